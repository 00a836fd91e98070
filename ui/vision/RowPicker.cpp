/*
 * Keeps at most one explorer page open over a row's panel. Show fills the handle and the page
 * pointer together, Close empties both, and Forget drops the handle but keeps the page.
 */
#include "ui/vision/RowPicker.h"

#include "ui/kit/PanelFrame.h"
#include "ui/explorer/ExplorerData.h"
#include "ui/explorer/UIExplorer.h"

namespace Quorvel::UI {

UIExplorer* RowPicker::Open() const { return exp_.Get(); }

void RowPicker::Forget() { exp_ = nullptr; }

void RowPicker::Show(Engine::SceneObject* row, std::shared_ptr<ExplorerData> page,
                     std::function<void(const std::string& path)> onPick) {
    if (IsOpen() || !page) return;
    UIExplorer* exp = UIExplorer::Load(PanelFrame::PropPopupParent(row));
    if (!exp) return;
    exp_ = exp;
    page_ = std::move(page);
    page_->AssignParentRecursive();
    exp->Activate(page_, std::move(onPick));
}

std::string RowPicker::Close() {
    // The title is read first because page_ is released below; without a page it is empty.
    std::string title = page_ ? page_->Name : "";
    if (UIExplorer* e = exp_.Get()) e->Destroy();
    exp_ = nullptr;
    page_.reset();
    return title;
}

} // namespace Quorvel::UI
