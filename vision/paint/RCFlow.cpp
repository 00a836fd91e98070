/*
 * Draws a layer through the flow material, with the painted vector canvas and the prop's
 * parameters passed as shader globals. The canvas is brought up to date first, and the globals are
 * set before the blit that reads them. When something needed is absent, the source is copied
 * through unchanged.
 */
#include "vision/paint/RCFlow.h"

#include "model/nodes/Node.h"
#include "model/params/GroupParam.h"
#include "model/params/PBool.h"
#include "model/params/PFloat.h"
#include "render/RenderManager.h"
#include "vision/paint/DataPainter.h"

namespace Quorvel::Renderer {

void RCFlow::Render(const RenderTargetIdentifier& source, const RenderTargetIdentifier& target) {
    auto cmd = RenderManager::SharedCommandBuffer;
    auto* painter = dynamic_cast<Data::DataPainter*>(Prop().get());
    auto mat = Prop() ? Prop()->GetMaterial() : nullptr;
    if (!cmd || !painter || !mat) {
        Copy(source, target);
        return;
    }
    // This returns at once if the canvas is already restored, so calling it on each render is
    // cheap.
    painter->Restore();
    // There is no texture when the canvas could not be made, for example without an open project.
    if (!painter->Canvas().Texture()) {
        Copy(source, target);
        return;
    }
    auto* layer = painter->Layer();
    auto floatOf = [&](const char* key, float fallback) {
        auto p = painter->Get<Data::PFloat>(key);
        return p ? p->Eval() : fallback;
    };
    auto show = painter->Get<Data::PBool>("_brush/_show_canvas");
    auto blend = painter->Get<Data::PBool>("_blend");
    auto offset = painter->Get<Data::PVector2>("_offset");
    cmd->SetGlobalTexture("_SourceTex", source);
    cmd->SetGlobalFloat("_cur_time", layer ? layer->ToWorldTime(layer->CCurTime, false) : 0.0f);
    cmd->SetGlobalTexture("_flow_map", painter->Canvas().Texture());
    cmd->SetGlobalFloat("_strength", floatOf("_strength", 0.0f));
    // The switches reach the shader as 1 or -1, not 1 or 0; a missing parameter counts as off.
    cmd->SetGlobalInt("_show_canvas", show && show->Boolean() ? 1 : -1);
    cmd->SetGlobalVector("_offset", glm::vec4(offset ? offset->EvalVec2() : glm::vec2(0.0f), 0.0f, 0.0f));
    cmd->SetGlobalFloat("_speed", floatOf("_speed", 0.0f));
    cmd->SetGlobalInt("_blend", blend ? (blend->Boolean() ? 1 : -1) : -1);
    cmd->Blit(source, target, mat);
}

} // namespace Quorvel::Renderer
