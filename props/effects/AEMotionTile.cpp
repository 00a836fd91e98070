/*
 * Evaluates the tiling parameters at a neighbouring frame's time and sets them as "_prev" globals
 * ahead of the blit that uses the asset's material.
 */
#include "props/effects/AEMotionTile.h"

#include "model/ProjectConfig.h"
#include "engine/base/Numbers.h"
#include "props/effects/AEParamRead.h"

#include <algorithm>

namespace Quorvel::AE {

void AEMotionTile::Init(Data::NData* data) {
    AssetEffect::Init(data);
    de_ = dynamic_cast<Data::DataEffect*>(data);
}

float AEMotionTile::NeighbourTime() const {
    using namespace ParamRead;
    const bool ahead = Has(de_, "_motion_blur/_direction") &&
                       Engine::SaturateToInt(Float(de_, "_motion_blur/_direction")) == 1;
    // The floor of 1 rules out division by zero and limits the step to one second. At 25 fps, a
    // layer time of 2 gives 1.96 back or 2.04 ahead. Looking back from time 0 stays at 0, so both
    // samples coincide.
    const float fps = std::max(ProjectConfig::Instance().FPS(), 1.0f);
    return std::max(LayerTime(de_) + (ahead ? 1.0f : -1.0f) / fps, 0.0f);
}

void AEMotionTile::Render(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source,
                          const Engine::RenderTargetIdentifier& target, bool) {
    using namespace ParamRead;
    const float t = NeighbourTime();
    cmd.SetGlobalVector("_tile_center_prev", glm::vec4(Vec2At(de_, "_tile_center", t, glm::vec2(0.5f)), 0.0f, 0.0f));
    cmd.SetGlobalVector("_tile_scale_prev", glm::vec4(Vec2At(de_, "_tile_scale", t, glm::vec2(1.0f)), 0.0f, 0.0f));
    if (Has(de_, "_tile_rotation")) cmd.SetGlobalFloat("_tile_rotation_prev", FloatAt(de_, "_tile_rotation", t));
    cmd.SetGlobalFloat("_phase_prev", FloatAt(de_, "_phase", t));
    cmd.Blit(source, target, Mat());
}

} // namespace Quorvel::AE
