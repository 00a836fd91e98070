#include "render/passes/RCBlend/RCBlend.h"

#include "model/nodes/draw/DataBlend.h"
#include "model/params/PEnum.h"
#include "render/RenderManager.h"

namespace Quorvel::Renderer {

void RCBlend::Render(const RenderTargetIdentifier& source, const RenderTargetIdentifier& target) {
    if (auto* blend = dynamic_cast<Data::DataBlend*>(Prop().get())) Composite(*blend, source, target);
    else Copy(source, target);
}

void RCBlend::Composite(Data::DataBlend& blend, const RenderTargetIdentifier& source,
                        const RenderTargetIdentifier& target, const LayerBounds::Area& area) {
    auto cmd = RenderManager::SharedCommandBuffer;
    if (!cmd) return;
    blend.SetShader(source, *cmd);
    cmd->SetGlobalTexture("_source", source);
    cmd->SetGlobalTexture("_dst", target);
    auto mat = blend.GetMaterial();
    if (!mat) return;
    Engine::Material variant(*mat);
    SelectMode(variant, blend);
    cmd->Blit(source, target, &variant, -1, 0, 0, area);
}

void RCBlend::SelectMode(Engine::Material& mat, Data::DataBlend& blend) {
    if (auto mode = blend.Get<Data::PEnum>("_blend_mode")) {
        const int m = mode->GetShaderBinding().i; // the value SetShader binds
        if (m >= 0 && m < static_cast<int>(Data::DataBlend::BlendModes().size()))
            mat.EnableKeyword("_BLEND_MODE_" + std::to_string(m));
    }
}

} // namespace Quorvel::Renderer
