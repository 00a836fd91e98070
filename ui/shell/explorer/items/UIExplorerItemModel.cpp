/*
 * Prepares the tile of a model page: Activate passes its arguments to the base class, drops the
 * previous preview and gives the tile a new render texture, while TemplateOf derives the template
 * name from the node's path.
 */
#include "ui/shell/explorer/items/UIExplorerItemModel.h"

#include "core/Extension.h"
#include "engine/gpu/RenderTexture.h"
#include "engine/log/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "render/RenderManager.h"

#include <vector>

namespace Quorvel::UI {

std::string UIExplorerItemModel::TemplateOf(const std::string& path) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    // The empty checks also protect the calls below, since substr(1) throws on an empty string.
    if (parts.size() < 5 || parts[3].empty() || parts[4].empty()) return "";
    std::string name = parts[4].substr(1);
    // tolower is undefined for negative values, hence the cast to unsigned char.
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return parts[3].substr(1) + "/" + name;
}

void UIExplorerItemModel::Activate(UIExplorer* owner, std::shared_ptr<ExplorerData> exp, UIExplorer::Handler handler) {
    // The node is moved away here, so the code below reads exp_ instead of exp.
    UIExplorerItem::Activate(owner, std::move(exp), std::move(handler));
    // Runs before the null check, so a tile activated without a node loses its old preview too.
    releasePreview();
    loaded_ = false;
    if (!exp_) return;
    if (Text) Text->SetText(Extension::LocString(exp_->Name));
    rt_ = Renderer::RenderManager::CreateRT(PreviewSize, PreviewSize);
    if (Preview) Preview->texture = rt_;
    if (LoadingMark) LoadingMark->SetActive(true);
    QV_PENDING("model template " + TemplateOf(exp_->Path()) + " rendered into its tile (ViewModel.RenderTo)");
}

} // namespace Quorvel::UI
