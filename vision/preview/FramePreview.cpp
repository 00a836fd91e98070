/*
 * Records the passes that turn one video frame into the picture its layer would show. A caller
 * draws the source into a temporary target, sets the placement and blits with the transform
 * material itself, then blends that result into the preview. The steps talk to the shaders through
 * shared global names, some of which are written by more than one step, so each step's globals
 * must be set just before its own blit.
 */
#include "vision/preview/FramePreview.h"

#include "model/OpenProject.h"
#include "model/nodes/DataTransform.h"
#include "model/nodes/Node.h"
#include "model/nodes/NodeGroup.h"
#include "model/nodes/NodeServices.h"
#include "render/RenderCommand.h"
#include "render/RenderManager.h"

namespace Quorvel::Logic::FramePreview {

using Renderer::RenderManager;

// Each axis is handled alone: a layer 960 wide in a viewport 1920 wide gives 0.5, while an axis
// with a zero or negative size on either side falls back to 1, which also avoids dividing by zero.
glm::vec2 NormalizedSize(const Node& layer) {
    const glm::vec2 view = NodeServices::Get().ViewportSize();
    const glm::vec2 size = layer.GetSize(false);
    return {view.x > 0.0f && size.x > 0.0f ? size.x / view.x : 1.0f,
            view.y > 0.0f && size.y > 0.0f ? size.y / view.y : 1.0f};
}

void DrawSource(Engine::CommandBuffer& cmd, const std::shared_ptr<Engine::Texture>& frame, int rotation,
                glm::vec2 normSize, const Data::DataTransform* transform, const Engine::RenderTargetIdentifier& into) {
    // This pass asks for the ratio with false, the placement pass with true, so the value left
    // here does not serve the next pass.
    const glm::vec2 ratio = transform ? transform->GetViewportFixRatio(false) : glm::vec2(0.0f);
    cmd.SetGlobalVector("_tex_size", glm::vec4(normSize, 0.0f, 0.0f));
    cmd.SetGlobalInt("_link_broken", 0);
    cmd.SetGlobalTexture("_tex_source", frame);
    cmd.SetGlobalVector("_viewport_ratio", glm::vec4(ratio, 0.0f, 0.0f));
    cmd.SetGlobalInt("_is_image_asset", 0);
    cmd.SetGlobalInt("_tex_rotation", rotation);
    cmd.SetGlobalFloat("_start_pos", 0.0f);
    cmd.SetGlobalFloat("_end_pos", 1.0f);
    cmd.SetGlobalFloat("_crop_offset", 0.0f);
    cmd.Blit(Engine::RenderTargetIdentifier(), into, RenderManager::GetMat("tex_source"));
}

// Only sets globals; the caller must blit afterwards. It has to follow DrawSource, which writes
// _viewport_ratio too. Without a transform the layer is placed by an identity matrix and a zero
// ratio.
void SetPlacement(Engine::CommandBuffer& cmd, const Data::DataTransform* transform, float localTime) {
    cmd.SetGlobalInt("_do_motion_warp", 0);
    const glm::vec2 ratio = transform ? transform->GetViewportFixRatio(true) : glm::vec2(0.0f);
    cmd.SetGlobalVector("_viewport_ratio", glm::vec4(ratio, 0.0f, 0.0f));
    cmd.SetGlobalMatrix("_trans_mat", transform ? transform->GetWorldTransMat(localTime, false) : glm::mat4(1.0f));
    cmd.SetGlobalInt("_enable_motion_blur", -1);
    cmd.SetGlobalInt("_texture_wrap_mode", 0);
    cmd.SetGlobalFloat("_trans_alpha", 1.0f); // the frame at full opacity, whatever the layer's
}

void BlendToOutput(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& image,
                   const std::shared_ptr<Engine::RenderTexture>& preview) {
    auto& output = OpenProject::Current().Output;
    // A project without an output group, or a group without a transform, is blended with the
    // identity matrix.
    auto transform = output ? output->Transform() : nullptr;
    const glm::vec2 ratio = transform ? transform->GetViewportFixRatio(true) : glm::vec2(0.0f);
    // Replaces the layer matrix left by SetPlacement, so the layer's own transform blit must
    // already be recorded.
    cmd.SetGlobalMatrix("_trans_mat",
                        transform ? transform->GetTransMat(ratio, -1.0f, false, nullptr) : glm::mat4(1.0f));
    cmd.SetGlobalVector("_viewport_ratio", glm::vec4(ratio, 0.0f, 0.0f));
    cmd.SetGlobalTexture("_g_SrcTex", image);
    cmd.SetGlobalFloat("_blend_alpha", 1.0f);
    Renderer::RenderCommand::Clear(preview);
    cmd.Blit(image, preview, RenderManager::GetMat("_blend_trans"));
}

} // namespace Quorvel::Logic::FramePreview
