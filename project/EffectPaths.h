#pragma once
// The effect-asset paths that effect props store, and how paths of older layouts map onto them.
#include <string>
#include <vector>

namespace Quorvel::Project {

class EffectPaths {
public:
    // True for a path of the current catalogue.
    static bool IsCurrent(const std::string& path);
    // Every path of the current catalogue, category by category.
    static std::vector<std::string> All();
    // The current form of a stored path. Current paths and paths that match no rule come back
    // unchanged, so the mapping can be run on any path, any number of times.
    static std::string Migrate(const std::string& path);
};

} // namespace Quorvel::Project
