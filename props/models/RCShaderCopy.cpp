/*
 * Runs the 2D passes of the props by recording into the render manager's shared command buffer.
 * The two material passes upload the prop's globals and then blit through its material, or copy
 * the source unchanged when the buffer or the material is missing, so the target still gets a
 * picture. The twitch pass goes on to rework the target through temporary textures, and the
 * particle pass copies first and then shows the source to its view.
 */
#include "props/models/RCShaderCopy.h"

#include "model/params/ParamRead.h"
#include "model/ProjectConfig.h"
#include "props/models/DataParticulate.h"
#include "props/models/DataTwitch.h"
#include "props/models/ModelParams.h"
#include "props/models/ViewParticulate.h"
#include "render/RenderManager.h"

namespace Quorvel::Renderer {

using Models::ModelParams;

void RCShaderCopy::Render(const RenderTargetIdentifier& source, const RenderTargetIdentifier& target) {
    auto cmd = RenderManager::SharedCommandBuffer;
    auto mat = Prop() ? Prop()->GetMaterial() : nullptr;
    if (!cmd || !mat) {
        Copy(source, target);
        return;
    }
    Prop()->SetShader(source, *cmd);
    cmd->Blit(source, target, mat.get(), 0);
}

void RCTwitch::Render(const RenderTargetIdentifier& source, const RenderTargetIdentifier& target) {
    auto cmd = RenderManager::SharedCommandBuffer;
    auto* twitch = dynamic_cast<Data::DataTwitch*>(Prop().get());
    auto mat = twitch ? twitch->GetMaterial() : nullptr;
    if (!cmd || !mat) {
        Copy(source, target);
        return;
    }
    const float t = ModelParams::Time(*twitch);
    // One project frame back: at 50 frames a second and t = 2, the earlier shake is taken at 1.98.
    const glm::vec4 cur = twitch->GetShake(t), prev = twitch->GetShake(t - 1.0f / ProjectConfig::Instance().FPS());
    twitch->SetShader(source, *cmd, cur, prev);
    cmd->SetGlobalVector("_cur_shake", cur);
    cmd->SetGlobalVector("_prev_shake", prev);
    const std::string fx = "_additional_effects/";
    const bool blur = Data::BoolOf(*twitch, fx + "_blur/_enable");
    if (blur) {
        // The radius follows the movement between the two shakes: strength 0.5 and magnitude 2
        // give 0.5 x 2 x 4 = 4.
        const float radius = Data::FloatOf(*twitch, fx + "_blur/_strength") * twitch->GetMagnitude(cur, prev) * 4;
        DoGaussianBlur(source, -1, -1, radius, "_bluredTex");
        // Bound after SetShader, so that the blurred picture is the later binding of both names
        // when the blit runs.
        cmd->SetGlobalTexture("_SourceTexMirror", "_bluredTex");
        cmd->SetGlobalTexture("_SourceTex", "_bluredTex");
    }
    cmd->Blit(source, target, mat.get(), 0);
    if (Data::BoolOf(*twitch, fx + "_pixelsorting/_enable")) {
        // The sort reads the target, so it writes to a temporary that is copied back; the glow
        // below then starts from the sorted picture.
        RenderManager::GetTempRT("TempPixelSort", -1, -1);
        twitch->RenderPixelSort(*cmd, target, "TempPixelSort", cur, prev);
        Copy("TempPixelSort", target);
        RenderManager::ReleaseTempRT("TempPixelSort");
    }
    if (Data::BoolOf(*twitch, fx + "_glow/_enable")) {
        RenderManager::GetTempRT("TempGlow", -1, -1);
        twitch->RenderGlow(*cmd, target, "TempGlow", cur, prev);
        Copy("TempGlow", target);
        RenderManager::ReleaseTempRT("TempGlow");
    }
    // Kept until the end, since the two source globals still name it during the passes above.
    if (blur) RenderManager::ReleaseTempRT("_bluredTex");
}

void RCParticulate::Render(const RenderTargetIdentifier& source, const RenderTargetIdentifier& target) {
    Copy(source, target);
    auto* prop = dynamic_cast<Data::DataParticulate*>(Prop().get());
    if (auto* view = prop ? prop->View() : nullptr) view->UpdateMasking(source);
}

bool RCParticulate::CopiesThrough() {
    auto* prop = dynamic_cast<Data::DataParticulate*>(Prop().get());
    // A missing prop counts as type 0, which copies through.
    const int type = prop ? prop->EmitterType() : 0;
    return type != 2 && type != 3;
}

} // namespace Quorvel::Renderer
