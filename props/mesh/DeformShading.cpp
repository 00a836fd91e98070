/*
 * Picks the picture a deforming mesh samples and records it, with its row order and rotation, as
 * command buffer globals, then names the material to match.
 */
#include "props/mesh/DeformShading.h"

#include "model/nodes/Node.h"
#include "model/nodes/NodeKinds.h"
#include "props/mesh/LayerPictures.h"
#include "render/RenderManager.h"

namespace Quorvel::Mesh::DeformShading {

void SetShader(Logic::Node* layer, const Engine::RenderTargetIdentifier& source, Engine::CommandBuffer& cmd) {
    // Globals outlast a draw, so the rotation is cleared first; otherwise a turned video would
    // leave its angle to the next layer.
    cmd.SetGlobalInt("_tex_rotation", 0);
    auto image = ImageTexture(layer);
    // This follows the layer's kind, not the picture found: an image layer without its image
    // reports 1 yet samples `source`.
    cmd.SetGlobalInt("_is_image_asset", Logic::IsKind(layer, Logic::kNodeMediaImage) ? 1 : 0);
    int rotation = 0;
    // Media pictures are stored top row first, the layer's own target bottom row first.
    cmd.SetGlobalInt("_source_top_first", 1);
    if (image) {
        cmd.SetGlobalTexture("_source_puppet", std::shared_ptr<Engine::Texture>(image));
    } else if (auto video = VideoTexture(layer, &rotation)) {
        cmd.SetGlobalTexture("_source_puppet", video);
        cmd.SetGlobalInt("_tex_rotation", rotation);
    } else {
        cmd.SetGlobalTexture("_source_puppet", source);
        cmd.SetGlobalInt("_source_top_first", 0);
    }
}

std::shared_ptr<Engine::Material> Material(Logic::Node* layer) {
    const bool media = Logic::IsKind(layer, "Quorvel.Logic.NodeMedia");
    return Renderer::RenderManager::GetMat(media ? "puppet_tex" : "puppet_rt", "Quorvel/RenderCommand/");
}

} // namespace Quorvel::Mesh::DeformShading
