#include "render/passes/RCTexSource/RCTexSource.h"

#include "model/nodes/Node.h"
#include "model/params/NData.h"
#include "render/RenderManager.h"
#include "render/passes/RCTransform/RCTransform.h"

namespace Quorvel::Renderer {

namespace {
RCTexSource::Sam2MaskBinder& Sam2Binder() {
    static RCTexSource::Sam2MaskBinder binder;
    return binder;
}
} // namespace

void RCTexSource::SetSam2MaskBinder(Sam2MaskBinder binder) { Sam2Binder() = std::move(binder); }

void RCTexSource::SetMaskGlobals(Engine::CommandBuffer& cmd) {
    // Camera-tracker masks come with the camera solve; the segmentation mask is bound by the
    // media-source pass of a layer that has one.
    cmd.SetGlobalInt("_has_sam2_mask", -1);
    cmd.SetGlobalInt("_has_camera_tracker_mask", -1);
}

void RCTexSource::Render(const RenderTargetIdentifier& source, const RenderTargetIdentifier& target) {
    auto cmd = RenderManager::SharedCommandBuffer;
    auto* data = dynamic_cast<Data::NData*>(Prop().get());
    if (!cmd || !data) return;
    if (RCTransform::DrawsLayerDirectly(dynamic_cast<Logic::Node*>(data->Node))) return;
    Prop()->SetShader(source, *cmd);
    SetMaskGlobals(*cmd);
    auto* layer = dynamic_cast<Logic::Node*>(data->Node);
    const std::string temp = layer && Sam2Binder() ? Sam2Binder()(*layer, source, *cmd) : std::string();
    cmd->Blit(source, target, Prop()->GetMaterial(), -1);
    if (!temp.empty()) RenderManager::ReleaseTempRT(temp);
}

} // namespace Quorvel::Renderer
