/*
 * Renders an effect prop's asset from source to target, after binding the globals for the picture,
 * sizes and times. Without a buffer, an effect prop or its asset, Render falls back to a copy. A
 * mask comes from the mask hooks as the name of a temporary target; either the asset applies it,
 * or the effect is drawn to a second temporary target and mixed with the source afterwards.
 * PaintsOneColour and PaintedColour answer, without drawing the effect, whether it is a plain
 * colour fill and which colour it has.
 */
#include "render/passes/RCEffect/RCEffect.h"

#include "model/ProjectConfig.h"
#include "engine/log/Log.h"
#include "model/nodes/DataTransform.h"
#include "model/nodes/Node.h"
#include "model/nodes/draw/NodeFill.h"
#include "model/nodes/NodeServices.h"
#include "model/params/BaseParam.h"
#include "props/effects/DataEffect.h"
#include "props/effects/EffectMaskHooks.h"
#include "render/RenderManager.h"


namespace Quorvel::Renderer {

namespace {
// Recognised by the asset path, so another effect that happens to fill with one colour does not
// count.
bool SolidColour(const Data::DataEffect& effect) { return effect.DataPath == Logic::NodeFill::kSolidColor; }
} // namespace

void RCEffect::Render(const RenderTargetIdentifier& source, const RenderTargetIdentifier& target) {
    auto cmd = RenderManager::SharedCommandBuffer;
    auto* effect = dynamic_cast<Data::DataEffect*>(Prop().get());
    AE::AssetEffect* ae = effect ? effect->AE() : nullptr;
    if (!cmd || !ae) {
        Copy(source, target);
        return;
    }
    effect->SetShader(source, *cmd);
    std::string mask;
    // From here on an empty name means no mask, whether the effect has none, has it switched off,
    // or the hook returned nothing.
    if (effect->HasMask() && effect->UseMask && effect->GetMask()) {
        mask = Data::EffectMaskHooks::Get().Begin(*effect->GetMask(), source);
        if (!mask.empty()) cmd->SetGlobalTexture("_Mask", mask);
    }
    int w = 0, h = 0;
    ProjectConfig::Instance().GetRes(w, h, true);
    if (ae->UseTextureWrap()) cmd->SetGlobalTexture("_SourceTexMirror", source);
    cmd->SetGlobalTexture("_SourceTex", source);
    cmd->SetGlobalVector("_resolution", glm::vec4(static_cast<float>(w), static_cast<float>(h), 0.0f, 0.0f));
    auto* layer = effect->Layer();
    const glm::vec2 view = Logic::NodeServices::Get().ViewportSize();
    // Without a layer the viewport stands in for its size, so the ratio below comes out as 1.
    const glm::vec2 size = layer ? layer->GetSize(true) : view;
    // The layer's size as a share of the viewport: 960 x 540 in 1920 x 1080 gives (0.5, 0.5). A
    // viewport side of zero gives 1 instead of a division by zero.
    cmd->SetGlobalVector("_node_size",
                         glm::vec4(view.x > 0 ? size.x / view.x : 1.0f, view.y > 0 ? size.y / view.y : 1.0f, 0, 0));
    const float now = layer ? layer->CCurTime : 0.0f;
    cmd->SetGlobalFloat("_cur_time", now);
    cmd->SetGlobalFloat("_prev_time", now + 1.0f / ProjectConfig::Instance().FPS());
    auto t = layer ? layer->Transform() : nullptr;
    const glm::vec2 ratio = t ? t->GetViewportFixRatio(false) : glm::vec2(1.0f);
    cmd->SetGlobalVector("_viewport_ratio", glm::vec4(ratio, 0.0f, 0.0f));
    // The solid colour's program reads nothing of the layer (a read would cost a copy of the
    // target it draws into): its mask is mixed here too.
    if (mask.empty() || (ae->AppliesInnerMask() && !SolidColour(*effect))) {
        ae->Render(*cmd, source, target, false);
    } else {
        // The effect ends in shared materials that know nothing of the mask: mix its picture here.
        RenderManager::GetTempRT("_effect_unmasked", -1, -1);
        // Drawn aside at the full render size, so that the target still lacks the effect where the
        // mask will hold it back.
        ae->Render(*cmd, source, "_effect_unmasked", false);
        // Bound again because the asset's own passes may have put another picture under this name,
        // and the mix needs the untouched source.
        cmd->SetGlobalTexture("_SourceTex", source);
        cmd->Blit("_effect_unmasked", target, RenderManager::GetMat("inner_mask_mix", "Quorvel/Effect/"), 0);
        // The release is a recorded command too, so it must come after the blit that reads the
        // target.
        RenderManager::ReleaseTempRT("_effect_unmasked");
    }
    // Comes last because both branches may still read the mask in their draws.
    if (!mask.empty()) RenderManager::ReleaseTempRT(mask);
}

bool RCEffect::PaintsOneColour() {
    auto* effect = dynamic_cast<Data::DataEffect*>(Prop().get());
    if (!effect || !SolidColour(*effect) || !effect->AE()) return false;
    // The same conditions as in Render, but without calling the mask hook: an effect whose hook
    // would return no mask still counts as masked here.
    return !(effect->HasMask() && effect->UseMask && effect->GetMask());
}

std::optional<glm::vec4> RCEffect::PaintedColour(const RenderTargetIdentifier& source) {
    auto cmd = RenderManager::SharedCommandBuffer;
    auto* effect = dynamic_cast<Data::DataEffect*>(Prop().get());
    if (!cmd || !effect) return std::nullopt;
    // This also records the effect's globals on the shared buffer, so asking for the colour is not
    // free of side effects.
    effect->SetShader(source, *cmd); // brings the colour parameter up to the current time
    auto it = effect->Params.find("_color");
    if (it == effect->Params.end() || !it->second) return std::nullopt;
    const Data::ShaderBinding b = it->second->GetShaderBinding();
    // Only a colour binding is read as four components. The effect's kind is not tested here, so a
    // different effect with a "_color" parameter gets an answer too; PaintsOneColour is what tells
    // a solid fill.
    if (b.kind != Data::ShaderBinding::Kind::Color) return std::nullopt;
    return glm::vec4(b.v[0], b.v[1], b.v[2], b.v[3]);
}

} // namespace Quorvel::Renderer
