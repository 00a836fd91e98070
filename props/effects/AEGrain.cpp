#include "props/effects/AEGrain.h"

#include "engine/log/Log.h"
#include "model/params/PBool.h"
#include "props/effects/AEParamRead.h"
#include "render/RenderManager.h"

namespace Quorvel::AE {

void AEGrain::Init(Data::NData* data) {
    AssetEffect::Init(data);
    _de = dynamic_cast<Data::DataEffect*>(data);
}

void AEGrain::Release() { Renderer::RenderManager::DestroyRT(_grainLookupRT); }

void AEGrain::Render(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source,
                     const Engine::RenderTargetIdentifier& target, bool) {
    if (!_grainLookupRT) {
        Engine::RenderTextureDesc desc;
        desc.width = kTileSize;
        desc.height = kTileSize;
        desc.format = GetLookupFormat();
        desc.filter = Engine::FilterMode::Bilinear;
        desc.wrap = Engine::WrapMode::Repeat;
        _grainLookupRT = Engine::RenderTexture::Create(desc);
        if (!_grainLookupRT) {
            Engine::Log::Error("grain effect: can't make its grain tile");
            cmd.Blit(source, target);
            return;
        }
        _grainLookupRT->SetName("grain_lookup");
    }
    using namespace ParamRead;
    const bool colored = Float(_de, "_colored") > 0.0f; // a switch stores 1 on, 0 or -1 off
    const glm::vec2 scale = Vec2(_de, "_scale", glm::vec2(1.0f));
    cmd.SetGlobalVector("_scale", glm::vec4(scale, 0.0f, 0.0f));
    cmd.SetGlobalFloat("_amount", Float(_de, "_amount"));
    cmd.SetGlobalFloat("_intensity", Float(_de, "_intensity"));
    cmd.SetGlobalVector("_NoiseParameters", glm::vec4(12.9898f, 78.233f, 43758.547f, 0.0f));
    cmd.Blit(source, _grainLookupRT, Mat(), colored ? 1 : 0);
    cmd.SetGlobalTexture("_texture0", _grainLookupRT);
    cmd.Blit(source, target, Mat(), 2);
}

} // namespace Quorvel::AE
