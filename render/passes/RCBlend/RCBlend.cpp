#include "render/passes/RCBlend/RCBlend.h"

#include "model/nodes/draw/DataBlend.h"
#include "model/params/PEnum.h"
#include "render/RenderManager.h"
#include "render/tasks/RTNode/RTNode.h"

namespace Quorvel::Renderer {

void RCBlend::Render(const RenderTargetIdentifier& source, const RenderTargetIdentifier& target) {
    if (auto* blend = dynamic_cast<Data::DataBlend*>(Prop().get())) Composite(*blend, source, target);
    else Copy(source, target);
}

void RCBlend::Composite(Data::DataBlend& blend, const RenderTargetIdentifier& source, const RenderTargetIdentifier& target) {
    auto cmd = RenderManager::SharedCommandBuffer;
    if (!cmd) return;
    blend.SetShader(source, *cmd);
    cmd->SetGlobalTexture("_source", source);
    cmd->SetGlobalTexture("_dst", target);
    int w = 0, h = 0;
    RTNode::SizeOf(target, w, h);
    auto mat = blend.GetMaterial();
    if (!mat) return;
    RenderManager::GetTempRT("temp_blend", w, h);
    Engine::Material variant(*mat);
    if (auto mode = blend.Get<Data::PEnum>("_blend_mode")) {
        const int m = mode->GetShaderBinding().i; // the value SetShader bound
        if (m >= 0 && m < static_cast<int>(Data::DataBlend::BlendModes().size()))
            variant.EnableKeyword("_BLEND_MODE_" + std::to_string(m));
    }
    cmd->Blit(source, "temp_blend", &variant, -1);
    cmd->Blit("temp_blend", target);
    RenderManager::ReleaseTempRT("temp_blend");
}

} // namespace Quorvel::Renderer
