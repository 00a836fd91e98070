/*
 * Looks up a layer's picture by its concrete type, giving null for other layers.
 */
#include "props/mesh/LayerPictures.h"

#include "media/QVAssetImage.h"
#include "media/QVAssetVideo.h"
#include "model/nodes/media/NodeMediaImage.h"
#include "model/nodes/media/NodeMediaVideo.h"

namespace Quorvel::Mesh {

std::shared_ptr<Engine::Texture2D> ImageTexture(Logic::Node* n) {
    auto* i = dynamic_cast<Logic::NodeMediaImage*>(n);
    return i && i->AssetImage ? i->AssetImage->Texture : nullptr;
}

std::shared_ptr<Engine::Texture> VideoTexture(Logic::Node* n, int* rotation) {
    auto* v = dynamic_cast<Logic::NodeMediaVideo*>(n);
    if (!v || !v->AssetVideo) return nullptr;
    // Written before the frame is fetched, so it may be set even when no texture comes back; for
    // other layers it stays untouched.
    if (rotation) *rotation = v->AssetVideo->Rotation;
    return v->AssetVideo->GetTexture();
}

} // namespace Quorvel::Mesh
