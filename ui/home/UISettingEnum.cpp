/*
 * Shows the current option of a setting and lets the user pick another from a browser. A tap
 * builds a one-level tree of the options, and the browser answers with a path that OnClickTheme
 * turns back into an option key. The current option is read from the getter, never stored here.
 */
#include "ui/home/UISettingEnum.h"

#include "core/Extension.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "ui/kit/UIStyle.h"
#include "ui/explorer/UIExplorer.h"

namespace Quorvel::UI {

void UISettingEnum::Activate(const std::string& title, std::vector<std::string> enums, Setter setter, Getter getter,
                             Setter handler) {
    title_ = title;
    enums_ = std::move(enums);
    setter_ = std::move(setter);
    getter_ = std::move(getter);
    handler_ = std::move(handler);
    Refresh();
    const UIStyle& style = UIStyle::Instance();
    if (Bkg) Bkg->color = style.Bkg(1);
    for (Engine::UI::Graphic* g : Fronts)
        if (g) g->color = style.Front(0);
    if (Text) Text->color = style.FrameColor1();
}

void UISettingEnum::Refresh() {
    if (Text && getter_) Text->SetText(Extension::LocString(getter_()));
    Engine::UI::Canvas::MarkDirty();
}

void UISettingEnum::OnClickText() {
    // A tap while a browser is open replaces it, so the row has one at most.
    if (curExp_) curExp_->Destroy();
    curExp_ = UIExplorer::Load(BrowserParent ? BrowserParent : Owner());
    if (!curExp_) return;
    auto root = std::make_shared<ExplorerData>();
    root->Name = Extension::LocString(title_);
    const std::string current = getter_ ? getter_() : std::string();
    // Leaves keep the raw key as their name, because the picked path must yield a key the setter
    // can look up.
    for (const std::string& key : enums_) {
        // The option in force is the one the list marks.
        if (key == current) root->SelectedSubIndex = static_cast<int>(root->Subs.size());
        auto leaf = std::make_shared<ExplorerData>();
        leaf->Name = key;
        root->Subs.push_back(leaf);
    }
    root->AssignParentRecursive();
    curExp_->ShowLoading(false);
    curExp_->Activate(root, [this](const std::string& path) { OnClickTheme(path); });
}

void UISettingEnum::OnClickTheme(const std::string& path) {
    curExp_ = nullptr; // a pick or a close ends the browser
    if (path == "_Destroy") return;
    // The path is the root's name, a slash, then the key: "Auto save/_15min" gives "_15min".
    const size_t slash = path.find('/');
    if (slash == std::string::npos) return;
    const std::string option = path.substr(slash + 1);
    // The setter goes first, so the handler and Refresh read the new value.
    if (setter_) setter_(option);
    if (handler_) handler_(option);
    Refresh();
}

} // namespace Quorvel::UI
