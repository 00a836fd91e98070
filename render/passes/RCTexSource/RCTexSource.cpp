/*
 * Draws a media layer's source into its target with the texture-source prop's material. The
 * camera-tracker and segmentation masks come from two binders installed by other code. Render
 * first resets both mask globals, then runs the camera binder, the prop's own SetShader and the
 * segmentation binder, in that order, before the blit. Temporary targets returned by the binders
 * are released when Render returns.
 */
#include "render/passes/RCTexSource/RCTexSource.h"

#include "model/nodes/Node.h"
#include "model/params/NData.h"
#include "engine/gpu/Material.h"
#include "render/RenderManager.h"
#include "render/passes/RCTransform/RCTransform.h"

namespace Quorvel::Renderer {

namespace {
RCTexSource::MaskBinder& Sam2Binder() {
    static RCTexSource::MaskBinder binder;
    return binder;
}
RCTexSource::MaskBinder& CameraTrackerBinder() {
    static RCTexSource::MaskBinder binder;
    return binder;
}
} // namespace

void RCTexSource::SetSam2MaskBinder(Sam2MaskBinder binder) { Sam2Binder() = std::move(binder); }
void RCTexSource::SetCameraTrackerMaskBinder(MaskBinder binder) { CameraTrackerBinder() = std::move(binder); }

std::string RCTexSource::BindCameraTrackerMask(Logic::Node& layer, const RenderTargetIdentifier& source,
                                               Engine::CommandBuffer& cmd) {
    // Without an installed binder the answer is empty text, the same as for a layer without a
    // mask.
    return CameraTrackerBinder() ? CameraTrackerBinder()(layer, source, cmd) : std::string();
}

RCTexSource::ScopedTemp::~ScopedTemp() {
    if (!name.empty()) RenderManager::ReleaseTempRT(name);
}

void RCTexSource::SetMaskGlobals(Engine::CommandBuffer& cmd) {
    // The binders of the layers that have a mask set it on afterwards.
    cmd.SetGlobalInt("_has_sam2_mask", -1);
    cmd.SetGlobalInt("_has_camera_tracker_mask", -1);
}

void RCTexSource::Render(const RenderTargetIdentifier& source, const RenderTargetIdentifier& target) {
    auto cmd = RenderManager::SharedCommandBuffer;
    auto* data = dynamic_cast<Data::NData*>(Prop().get());
    if (!cmd || !data) return;
    // RCTransform::Record makes the same test and then draws the media itself, so drawing here as
    // well would do the work twice.
    if (RCTransform::DrawsLayerDirectly(data->Layer())) return;
    auto* layer = data->Layer();
    SetMaskGlobals(*cmd);
    // The binder draws with media globals, so it must run before SetShader, whose values have to
    // be the last ones set. The holder needs a name: an unnamed one would release the target
    // before the blit below is recorded.
    const ScopedTemp cameraMask{layer ? BindCameraTrackerMask(*layer, source, *cmd) : std::string()};
    Prop()->SetShader(source, *cmd);
    const ScopedTemp sam2{layer && Sam2Binder() ? Sam2Binder()(*layer, source, *cmd) : std::string()};
    std::shared_ptr<Engine::Material> mat = Prop()->GetMaterial();
    if (mat && !cameraMask.name.empty()) {
        // The keyword goes on a copy; on the prop's own material it would stay enabled after the
        // mask is gone.
        mat = std::make_shared<Engine::Material>(*mat);
        mat->EnableKeyword(kCameraTrackerMask);
    }
    cmd->Blit(source, target, mat, -1);
}

} // namespace Quorvel::Renderer
