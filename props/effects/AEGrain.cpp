/*
 * Draws a small grain tile and then blends it over the layer, both with the asset's material. The
 * tile's texture is made by the first Render and reused until Release, but its content is redrawn
 * on each render. The parameters are set as globals before the tile is drawn, so both blits see
 * the same values.
 */
#include "props/effects/AEGrain.h"

#include "engine/log/Log.h"
#include "model/params/PBool.h"
#include "props/effects/AEParamRead.h"
#include "render/RenderManager.h"

namespace Quorvel::AE {

void AEGrain::Init(Data::NData* data) {
    AssetEffect::Init(data);
    de_ = dynamic_cast<Data::DataEffect*>(data);
}

void AEGrain::Release() { Renderer::RenderManager::DestroyRT(grainLookupRT_); }

void AEGrain::Render(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source,
                     const Engine::RenderTargetIdentifier& target, bool) {
    if (!grainLookupRT_) {
        Engine::RenderTextureDesc desc;
        desc.width = kTileSize;
        desc.height = kTileSize;
        desc.format = GetLookupFormat();
        desc.filter = Engine::FilterMode::Bilinear;
        // Repeat lets coordinates beyond the 128-pixel tile wrap round instead of stretching its
        // edge.
        desc.wrap = Engine::WrapMode::Repeat;
        grainLookupRT_ = Engine::RenderTexture::Create(desc);
        // The layer passes through unchanged, and as the pointer is still null the next render
        // tries again.
        if (!grainLookupRT_) {
            Engine::Log::Error("grain effect: can't make its grain tile");
            cmd.Blit(source, target);
            return;
        }
        grainLookupRT_->SetName("grain_lookup");
    }
    using namespace ParamRead;
    const bool colored = Float(de_, "_colored") > 0.0f; // a switch stores 1 on, 0 or -1 off
    const glm::vec2 scale = Vec2(de_, "_scale", glm::vec2(1.0f));
    cmd.SetGlobalVector("_scale", glm::vec4(scale, 0.0f, 0.0f));
    cmd.SetGlobalFloat("_amount", Float(de_, "_amount"));
    cmd.SetGlobalFloat("_intensity", Float(de_, "_intensity"));
    cmd.SetGlobalVector("_NoiseParameters", glm::vec4(12.9898f, 78.233f, 43758.547f, 0.0f));
    // Comes before the tile is bound as "_texture0" and read by pass 2, which needs this render's
    // grain.
    cmd.Blit(source, grainLookupRT_, Mat(), colored ? 1 : 0);
    cmd.SetGlobalTexture("_texture0", grainLookupRT_);
    cmd.Blit(source, target, Mat(), 2);
}

} // namespace Quorvel::AE
