/*
 * Reuses the effect tile's rendering for fills, replacing only the path and the source picture.
 */
#include "ui/explorer/items/UIExplorerItemFill.h"
#include "model/OpenProject.h"

#include "engine/gpu/RenderTexture.h"
#include "model/nodes/NodeGroup.h"

namespace Quorvel::UI {

// "_Page/_Solid/_Plain" gives "_Solid/_Plain"; without a slash the result is empty.
std::string UIExplorerItemFill::effectPath() const {
    if (!exp_) return "";
    const std::string path = exp_->Path();
    const size_t slash = path.find('/');
    return slash == std::string::npos ? std::string() : path.substr(slash + 1);
}

std::shared_ptr<Engine::Texture> UIExplorerItemFill::previewSource() const {
    auto root = Quorvel::OpenProject::Current().Root;
    return root ? root->UIRT : nullptr;
}

} // namespace Quorvel::UI
