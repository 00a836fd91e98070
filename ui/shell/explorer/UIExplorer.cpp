/*
 * Shows a tree page by page in a pop-up and hands the chosen path to a handler. Load builds the
 * frame with a loading title and no rows; Activate then supplies the tree and the handler and
 * opens the top page. Row clicks and the back button lead either to another OpenPage or to report,
 * the one place that calls the handler. Calling Destroy directly closes the pop-up without telling
 * the handler.
 */
#include "ui/shell/explorer/UIExplorer.h"

#include "core/Extension.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "ui/shell/canvas/ShellWidgets.h"

namespace Quorvel::UI {

using namespace Engine::UI;
using Engine::SceneObject;

UIExplorer* UIExplorer::Load(SceneObject* container) {
    SceneObject* o = CreateUiObject("Explorer", container);
    RectOf(o)->StretchToParent();
    auto* e = o->AddComponent<UIExplorer>();
    ShellWidgets::Panel(o, "Bkg", ShellColors::Pane());
    SceneObject* header = CreateUiObject("Header", o);
    RectOf(header)->SetAnchors(glm::vec2(0.0f, 1.0f), glm::vec2(1.0f, 1.0f));
    RectOf(header)->SetPivot(glm::vec2(0.5f, 1.0f));
    RectOf(header)->SetSizeDelta(glm::vec2(0.0f, RowHeight));
    ShellWidgets::Panel(header, "Bkg", ShellColors::Bar());
    // Back also works while loading: with no page set, OnBack goes to report, which closes the
    // pop-up and finds no handler to call.
    Button* back = ShellWidgets::IconButton(header, "Back", "SVG/back", RowHeight - 8, [e] { e->OnBack(); });
    ShellWidgets::PlaceH(back->Owner(), 4.0f, RowHeight - 8, RowHeight - 8);
    e->title_ = ShellWidgets::Text(header, "Title", Extension::LocString("_loading"), 24.0f);
    e->title_->bold = true;
    ShellWidgets::PlaceH(e->title_->Owner(), RowHeight + 8, 500.0f, RowHeight);
    e->rows_ = CreateUiObject("Rows", o);
    RectOf(e->rows_)->StretchToParent(glm::vec2(0.0f), glm::vec2(0.0f, -RowHeight));
    return e;
}

void UIExplorer::Activate(std::shared_ptr<ExplorerData> tree, Handler handler) {
    // Holding the root keeps the whole tree alive, which the raw Parent links used by OnBack need.
    tree_ = std::move(tree);
    handler_ = std::move(handler);
    OpenPage(tree_);
}

void UIExplorer::Destroy() {
    handler_ = nullptr;
    SceneObject::Destroy(Owner());
}

void UIExplorer::OpenPage(const std::shared_ptr<ExplorerData>& page) {
    // A null tree leaves the loading title in place.
    if (!page) return;
    page_ = page;
    title_->SetText(Extension::LocString(page->Name));
    for (SceneObject* row : rows_->Children()) SceneObject::DestroyImmediate(row);
    float y = 0.0f;
    for (const auto& item : page->Subs) {
        SceneObject* row = CreateUiObject(item->Name, rows_);
        RectTransform* r = RectOf(row);
        r->SetAnchors(glm::vec2(0.0f, 1.0f), glm::vec2(1.0f, 1.0f));
        r->SetPivot(glm::vec2(0.5f, 1.0f));
        // Rows hang from the top edge and step down by RowHeight: the third starts at 128 and is
        // 62 high, which leaves a gap of 2.
        r->SetSizeDelta(glm::vec2(0.0f, RowHeight - 2));
        r->SetAnchoredPosition(glm::vec2(0.0f, -y));
        y += RowHeight;
        auto* bkg = row->AddComponent<Engine::UI::Image>();
        bkg->color = ShellColors::Bar();
        auto* button = row->AddComponent<Button>();
        // A weak pointer keeps the button from owning its node; a click on a node that is gone
        // does nothing.
        std::weak_ptr<ExplorerData> weak = item;
        button->onClick.AddListener([this, weak] {
            if (auto it = weak.lock()) OnPick(it);
        });
        // An "Icon" parameter wins over the default for leaves and pages. A name without a slash
        // gets the prefix below, so "add" becomes "SVG/add".
        const std::string icon = item->GetExtraParam("Icon").value_or(item->IsLeaf() ? "add" : "folder");
        SceneObject* iconObject = CreateUiObject("Icon", row);
        ShellWidgets::PlaceH(iconObject, 16.0f, 36.0f, 36.0f);
        auto* img = iconObject->AddComponent<Engine::UI::Image>();
        // The icon takes no pointer hits, so a click on it reaches the row's button.
        img->raycastTarget = false;
        img->preserveAspect = true;
        img->SetIcon(icon.find('/') != std::string::npos ? icon : "SVG/" + icon);
        Label* label = ShellWidgets::Text(row, "Label", Extension::LocString(item->Name), 22.0f);
        ShellWidgets::PlaceH(label->Owner(), 68.0f, 600.0f, RowHeight);
    }
}

void UIExplorer::OnBack() {
    if (page_ && page_->Parent) {
        // Parent is a raw pointer and OpenPage needs a shared one; this works because the nodes
        // are created by make_shared.
        OpenPage(page_->Parent->shared_from_this());
        return;
    }
    report("_Destroy");
}

void UIExplorer::OnPick(const std::shared_ptr<ExplorerData>& item) {
    if (!item->IsLeaf()) {
        OpenPage(item);
        return;
    }
    report(item->Path());
}

void UIExplorer::report(const std::string& path) {
    // The handler is moved to a local because Destroy clears the member. It runs last and no
    // member is used after it, so it may open another pop-up.
    Handler handler = std::move(handler_);
    Destroy();
    if (handler) handler(path);
}

} // namespace Quorvel::UI
