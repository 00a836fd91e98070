#pragma once
// The effect classes an asset file may name in its "Class" member, by class name.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Quorvel::AE {

class AssetEffect;

class AEClassRegistry {
public:
    using Factory = std::function<std::shared_ptr<AssetEffect>()>;

    // A new, empty instance of the class; null for a name nobody registered.
    static std::shared_ptr<AssetEffect> Create(const std::string& className);
    static bool Has(const std::string& className);
    // Adds or replaces a class (tests; classes outside the built-in table).
    static void Register(const std::string& className, Factory factory);
    static std::vector<std::string> Names();
};

} // namespace Quorvel::AE
