#pragma once
// The scene templates of the lens-flare effect: "LensFlare/FlareSetup" (the flare camera with the
// batch under it) and one flare template "LensFlare/<asset name>" per lens-flare fill asset.
#include <string>
#include <vector>

namespace Quorvel::AE {

class LensFlareTemplates {
public:
    static constexpr const char* kSetup = "LensFlare/FlareSetup";
    // The asset names that have a flare template, in name order.
    static const std::vector<std::string>& FlareNames();
    static void Register();
};

} // namespace Quorvel::AE
