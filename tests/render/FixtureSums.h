#pragma once
// Checksums of a project's pictures, drawn as the editor draws them (the output target and the
// root's picture) and as an export does (the root's picture, which the exporter reads). Fixture
// tests compare them with the sums taken when the renderer was first built: any change to the
// draw cycle, its passes or its shaders must leave them unchanged.
#include "model/OpenProject.h"
#include "model/nodes/NodeGroup.h"
#include "model/nodes/NodeServices.h"

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace QvTest {

inline std::uint64_t Fnv1a(const std::vector<std::uint8_t>& bytes) {
    std::uint64_t h = 1469598103934665603ull;
    for (std::uint8_t b : bytes) {
        h ^= b;
        h *= 1099511628211ull;
    }
    return h;
}

struct Sums {
    std::uint64_t output = 0, root = 0, exported = 0;
    bool operator==(const Sums& o) const { return output == o.output && root == o.root && exported == o.exported; }

    // The table row a failure prints, to paste when a change of pictures is intended.
    std::string Line(const std::string& name) const {
        char buf[200];
        std::snprintf(buf, sizeof buf, "{\"%s\", {0x%016" PRIx64 "ull, 0x%016" PRIx64 "ull, 0x%016" PRIx64 "ull}},",
                      name.c_str(), output, root, exported);
        return buf;
    }
};

// Draws `root` at `t` in the editor and during an export.
inline Sums DrawSums(Quorvel::Logic::NodeGroup& root, float t) {
    auto& services = Quorvel::Logic::NodeServices::Get();
    services.IsExporting = [] { return false; };
    root.Draw(t, false);
    Sums got;
    got.output = Fnv1a(Quorvel::OpenProject::Current().Output->RT->ReadRGBA8());
    got.root = Fnv1a(root.RT->ReadRGBA8());
    services.IsExporting = [] { return true; };
    root.Draw(t, false);
    got.exported = Fnv1a(root.RT->ReadRGBA8());
    services.IsExporting = [] { return false; };
    return got;
}

} // namespace QvTest
