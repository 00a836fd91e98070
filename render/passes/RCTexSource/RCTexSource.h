#pragma once
// The media-source pass: the texture-source prop's globals, then source drawn into target through
// its material ("tex_source"). Nothing when the 2D transform pass draws the layer directly.
#include "render/RenderCommand.h"

#include <functional>
#include <string>

namespace Quorvel::Logic {
class Node;
}

namespace Quorvel::Renderer {

class RCTexSource : public RenderCommand {
public:
    explicit RCTexSource(std::shared_ptr<IRenderProperty> prop)
        : RenderCommand(ERenderCommand::TexSource, std::move(prop)) {}
    void Render(const RenderTargetIdentifier& source, const RenderTargetIdentifier& target) override;
    // The segmentation and camera-tracker mask globals both passes write (-1: no mask).
    static void SetMaskGlobals(Engine::CommandBuffer& cmd);

    // Binds a layer's mask globals when it has that mask; returns a temporary target to release
    // after the pass, or empty text.
    using MaskBinder = std::function<std::string(Logic::Node&, const RenderTargetIdentifier&, Engine::CommandBuffer&)>;
    using Sam2MaskBinder = MaskBinder;
    // The segmentation mask ("_has_sam2_mask" 1 and the "_sam2_" globals), installed by the
    // segmentation mask prop.
    static void SetSam2MaskBinder(Sam2MaskBinder binder);
    // The camera tracker's masking shape shown over the layer ("_has_camera_tracker_mask" 1 and
    // "_camera_tracker_mask"), installed by the camera-tracker prop. It draws with the media
    // globals, so a pass binds it before its own. The mask shows in the program variant
    // kCameraTrackerMask only, so layers without it keep their programs.
    static void SetCameraTrackerMaskBinder(MaskBinder binder);
    static constexpr const char* kCameraTrackerMask = "_CAMERA_TRACKER_MASK";
    static std::string BindCameraTrackerMask(Logic::Node& layer, const RenderTargetIdentifier& source,
                                             Engine::CommandBuffer& cmd);
    // Releases a pass's temporary target when the pass ends.
    struct ScopedTemp {
        std::string name;
        ~ScopedTemp();
    };
};

} // namespace Quorvel::Renderer
