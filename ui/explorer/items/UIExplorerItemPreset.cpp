/*
 * Runs one row of a preset list, which is either a preset file or the save entry, told apart by
 * the entry's name. Activation shows the controls of that kind. Renaming and deleting act on the
 * file directly, while saving, loading and the notice of a deletion go to the handler as command
 * strings. The entry's name doubles as the file name in its folder.
 */
#include "ui/explorer/items/UIExplorerItemPreset.h"

#include "core/Env.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "ui/kit/UIStyle.h"

#include <filesystem>

namespace Quorvel::UI {

namespace fs = std::filesystem;

namespace {
bool IsSaveRow(const ExplorerData& d) { return d.Name == "_SavePreset"; }
fs::path FolderOf(const ExplorerData& d) { return fs::path(Env::DataPresetDir()) / d.ExtraParam; }
} // namespace

void UIExplorerItemPreset::Activate(UIExplorer* owner, std::shared_ptr<ExplorerData> exp, UIExplorer::Handler handler) {
    UIExplorerItem::Activate(owner, std::move(exp), std::move(handler));
    if (!exp_) return;
    const bool save = IsSaveRow(*exp_);
    if (Save) Save->Owner()->SetActive(save);
    if (Name) {
        Name->Owner()->SetActive(!save);
        Name->SetTextWithoutNotify(exp_->Name);
    }
    if (Delete) Delete->Owner()->SetActive(!save);
    if (Load) Load->Owner()->SetActive(!save);
    for (Engine::UI::Graphic* g : Fronts)
        if (g) g->color = UIStyle::Instance().Front(0);
}

// A new name moves the preset file, unless a file of that name is already there.
void UIExplorerItemPreset::OnRename(const std::string& name) {
    if (!exp_ || IsSaveRow(*exp_) || name.empty() || name == exp_->Name) return;
    const fs::path folder = FolderOf(*exp_);
    const fs::path to = folder / name;
    std::error_code ec;
    // A separator would make the path lead into another folder, so such a name is refused like a
    // taken one and the field shows the old name again.
    if (fs::exists(to, ec) || name.find('/') != std::string::npos || name.find('\\') != std::string::npos) {
        if (Name) Name->SetTextWithoutNotify(exp_->Name);
        return;
    }
    fs::rename(folder / exp_->Name, to, ec);
    if (ec) {
        if (Name) Name->SetTextWithoutNotify(exp_->Name);
        return;
    }
    // The entry takes the name only after the move succeeded, since later load commands and
    // deletions are built from it.
    exp_->Name = name;
    Owner()->SetName(name);
}

void UIExplorerItemPreset::OnLoad() {
    if (!exp_ || !handler_) return;
    const bool save = Save && Save->Owner()->ActiveSelf();
    // The copy keeps the callable alive if the call itself replaces handler_.
    UIExplorer::Handler h = handler_;
    h(save ? std::string("_SavePreset") : "_LoadPreset|" + exp_->Name);
}

void UIExplorerItemPreset::OnDelete() {
    if (!exp_) return;
    const fs::path folder = FolderOf(*exp_);
    std::error_code ec;
    fs::create_directories(folder, ec);
    fs::remove(folder / exp_->Name, ec);
    UIExplorer::Handler h = handler_;
    if (h) h("_DeletePreset|" + exp_->Name);
}

} // namespace Quorvel::UI
