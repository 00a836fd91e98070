#include "ui/explorer/UIExplorerItem.h"

#include "engine/scene/SceneObject.h"
#include "engine/ui/EventSystem.h"

namespace Quorvel::UI {

void UIExplorerItem::Activate(UIExplorer* owner, std::shared_ptr<ExplorerData> exp, UIExplorer::Handler handler) {
    owner_ = owner;
    exp_ = std::move(exp);
    handler_ = std::move(handler);
    // Named after its node, so a row can be found by what it shows.
    if (exp_) Owner()->SetName(exp_->Name);
}

void UIExplorerItem::OnPointerClick(Engine::UI::PointerEventData& e) {
    if (e.dragging) return;
    GroupItem::OnPointerClick(e);
    OnClick();
}

void UIExplorerItem::OnClick() { openOrReport(); }

void UIExplorerItem::openOrReport() {
    if (!exp_ || !owner_) return;
    if (!exp_->IsLeaf()) {
        owner_->Activate(exp_, handler_);
        return;
    }
    // Reported first, then the explorer closes (unless the handler already closed or reused it).
    UIExplorer* owner = owner_;
    const auto page = owner->CurrentPage();
    const std::string path = exp_->Path();
    if (UIExplorer::Handler h = handler_) h(path);
    if (owner->CurrentPage() == page && page) owner->Destroy();
}

} // namespace Quorvel::UI
