#pragma once
// The lens flare of a 3D scene: the lens-flare effect's sunburst flare, fed from the 3D settings'
// flare rows (the sun's size scales its glow, the shaft its glints and streaks, the iris the
// reflections) and screened over the scene's picture.
#include "props/effects/AELensFlare.h"
#include "render/GlobalCamera.h"

namespace Quorvel::AE {

class SceneLensFlare {
public:
    static constexpr const char* kAsset = "_Fill/_LensFlare/_Sunburst";
    static constexpr int kScreen = 8; // the "_Screen" composite: black adds nothing
    static AELensFlare::Look LookOf(const Renderer::SceneFlare& flare);
    // Installs the 3D pass's flare (GlobalCamera::FlarePass).
    static void Register();
};

} // namespace Quorvel::AE
