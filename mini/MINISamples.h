#pragma once
// The MINI sample templates a fresh machine starts with: small projects of our own, each a main
// video made here (moving colour bands) with a few exposed parameters, written into the projects
// folder under fixed GUIDs with the "mini" and "official_mini" markers.
#include <string>
#include <vector>

namespace Quorvel::MINI {

class MINISamples {
public:
    struct Sample {
        std::string Guid, Name;
    };
    static const std::vector<Sample>& All();
    // Writes every sample that is missing under `projectsFolder`; the number written.
    static int Make(const std::string& projectsFolder);
};

} // namespace Quorvel::MINI
