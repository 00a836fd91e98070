/*
 * Builds a full-size layer in which the user walks the file system and hands the folder on view to
 * a callback. Open makes the widgets and ends in Navigate, and the up button and the folder rows
 * go through Navigate too: it sets the current folder, lists its sub-folders again and rebuilds
 * the rows. Choose and Cancel meet in finish, which takes the layer down and then reports one path
 * or an empty list.
 */
#include "ui/props/UIFolderChooser.h"

#include "core/Extension.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiControls.h"
#include "ui/kit/ShellWidgets.h"

#include <algorithm>
#include <cstdlib>

namespace Quorvel::UI {

using namespace Engine::UI;
using Engine::SceneObject;
namespace fs = std::filesystem;

namespace {
// Both anchors sit on one point, so the size delta is the full size and the position is the offset
// from that point to the pivot. Choose, with anchor and pivot {1, 0}, position {-16, 16} and size
// {200, 52}, lies 16 in from the bottom right corner.
void Pin(SceneObject* o, glm::vec2 anchor, glm::vec2 pivot, glm::vec2 pos, glm::vec2 size) {
    RectTransform* r = RectOf(o);
    r->SetAnchors(anchor, anchor);
    r->SetPivot(pivot);
    r->SetSizeDelta(size);
    r->SetAnchoredPosition(pos);
}
} // namespace

UIFolderChooser* UIFolderChooser::Open(SceneObject* parent, const std::string& title, const std::string& start,
                                       Done done) {
    SceneObject* layer = CreateUiObject("FolderChooser", parent);
    RectOf(layer)->StretchToParent();
    ShellWidgets::Panel(layer, "Shade", glm::vec4(0.0f, 0.0f, 0.0f, 0.6f));
    auto* c = layer->AddComponent<UIFolderChooser>();
    c->done_ = std::move(done);
    SceneObject* panel = CreateUiObject("Panel", layer);
    RectOf(panel)->StretchToParent(glm::vec2(60.0f, 40.0f), glm::vec2(-60.0f, -40.0f));
    ShellWidgets::Panel(panel, "Bkg", ShellColors::Pane());
    Label* t = ShellWidgets::Text(panel, "Title", title, 26.0f);
    t->bold = true;
    RectOf(t->Owner())->SetAnchors({0, 1}, {1, 1});
    RectOf(t->Owner())->SetPivot({0.5f, 1});
    // The anchors span the panel's width, so -40 makes the title 40 narrower than the panel, 20 on
    // each side of the centred pivot.
    RectOf(t->Owner())->SetSizeDelta({-40, 48});
    RectOf(t->Owner())->SetAnchoredPosition({0, -10});
    Button* up = ShellWidgets::IconButton(panel, "Up", "SVG/back", 48.0f, [c] { c->Up(); });
    Pin(up->Owner(), {0, 1}, {0, 1}, {12, -60}, {48, 48});
    c->path_ = ShellWidgets::Text(panel, "Path", "", 19.0f);
    c->path_->color = ShellColors::Dim();
    RectOf(c->path_->Owner())->SetAnchors({0, 1}, {1, 1});
    RectOf(c->path_->Owner())->SetPivot({0, 1});
    // Starting at 70, clear of the up button that ends at 60, and 90 narrower than the panel, the
    // path stops 20 short of the right edge.
    RectOf(c->path_->Owner())->SetSizeDelta({-90, 48});
    RectOf(c->path_->Owner())->SetAnchoredPosition({70, -60});
    c->list_ = UiControls::CreateScrollView(panel, "List", true);
    // Leaves 84 below for the buttons, which reach up to 16 + 52 = 68, and 116 above for the path
    // row, which reaches down to 60 + 48 = 108.
    RectOf(c->list_->Owner())->StretchToParent({12, 84}, {-12, -116});
    Button* choose = UiControls::CreateButton(panel, "Choose", Extension::LocString("_choose_folder"));
    Pin(choose->Owner(), {1, 0}, {1, 0}, {-16, 16}, {200, 52});
    choose->onClick.AddListener([c] { c->OnChoose(); });
    Button* cancel = UiControls::CreateButton(panel, "Cancel", Extension::LocString("_cancel"));
    // 232 is Choose's margin of 16, its width of 200 and a gap of 16.
    Pin(cancel->Owner(), {1, 0}, {1, 0}, {-232, 16}, {160, 52});
    cancel->onClick.AddListener([c] { c->OnCancel(); });
    // With an error code passed in, a start path that cannot be examined counts as no directory
    // instead of throwing.
    std::error_code ec;
    fs::path folder = start;
    if (folder.empty() || !fs::is_directory(folder, ec)) {
        const char* home = std::getenv("HOME");
        folder = home && fs::is_directory(home, ec) ? fs::path(home) : fs::current_path(ec);
    }
    // Comes last, because it fills the path label and the list made above.
    c->Navigate(folder);
    return c;
}

void UIFolderChooser::Navigate(const fs::path& folder) {
    folder_ = folder;
    folders_.clear();
    std::error_code ec;
    // A folder that cannot be opened gives an empty range: it still becomes the current folder,
    // with no rows. The rfind from position 0 looks at the first character only, so ".cache" is
    // left out and "a.b" is kept.
    for (const auto& entry : fs::directory_iterator(folder, fs::directory_options::skip_permission_denied, ec))
        if (entry.is_directory(ec) && entry.path().filename().string().rfind('.', 0) != 0)
            folders_.push_back(entry.path());
    // The directory iterator promises no order.
    std::sort(folders_.begin(), folders_.end());
    if (path_) path_->SetText(folder_.string());
    refreshRows();
}

void UIFolderChooser::Up() {
    // The root is its own parent ("/" gives "/"), so the second test stops the climb there.
    if (folder_.has_parent_path() && folder_.parent_path() != folder_) Navigate(folder_.parent_path());
}

void UIFolderChooser::OnChoose() { finish({folder_.string()}); }
void UIFolderChooser::OnCancel() { finish({}); }

void UIFolderChooser::finish(std::vector<std::string> paths) {
    // The callback is moved to a local first, because the member goes away with the layer that is
    // destroyed next.
    Done done = std::move(done_);
    SceneObject::Destroy(Owner());
    if (done) done(std::move(paths));
}

void UIFolderChooser::refreshRows() {
    if (!list_) return;
    SceneObject* content = list_->content->Owner();
    for (SceneObject* row : content->Children()) SceneObject::DestroyImmediate(row);
    for (const fs::path& folder : folders_) {
        SceneObject* row = CreateUiObject(folder.filename().string(), content);
        row->AddComponent<LayoutElement>()->preferredHeight = RowHeight;
        row->AddComponent<Image>()->color = ShellColors::Bar();
        auto* button = row->AddComponent<Button>();
        // The listener holds its own copy of the path, since Navigate clears the vector this one
        // comes from.
        button->onClick.AddListener([this, folder] { Navigate(folder); });
        SceneObject* icon = CreateUiObject("Icon", row);
        ShellWidgets::PlaceH(icon, 12.0f, 36.0f, 36.0f);
        auto* img = icon->AddComponent<Image>();
        img->raycastTarget = false;
        img->SetIcon("SVG/folder");
        Label* name = ShellWidgets::Text(row, "Label", folder.filename().string(), 20.0f);
        ShellWidgets::PlaceH(name->Owner(), 60.0f, 900.0f, RowHeight);
    }
    list_->SetNormalizedPosition(glm::vec2(0.0f, 1.0f));
    Canvas::MarkDirty();
}

} // namespace Quorvel::UI
