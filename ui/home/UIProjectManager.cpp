/*
 * Builds the library panel once and refills it from disk after a change. The sort and layout
 * handlers write their choice to PlayerConfig and call RefreshItems, which has BuildTree read the
 * settings and project files again and hands the new tree to the explorer. Selection lives in the
 * explorer's tiles, so tagging and deleting ask the tiles for it at the moment of the click.
 * EditMode decides which of the two top rows shows and is pushed to the tiles by RefreshEditMode.
 * Create must run first, then Activate, which stores the load handler that later refreshes reuse.
 */
#include "ui/home/UIProjectManager.h"

#include "ui/kit/ModalStack.h"

#include "core/Env.h"
#include "core/Extension.h"
#include "core/PlayerConfig.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiControls.h"
#include "project/ProjectLibrary.h"
#include "ui/kit/ShellWidgets.h"
#include "ui/kit/ShellWidgets.h"
#include "ui/home/UIExplorerItemProject.h"
#include "ui/kit/UIOverlay.h"
#include "ui/kit/UIOverlayMenu.h"
#include "ui/kit/UIPopup.h"
#include "ui/kit/UIStyle.h"
#include "ui/explorer/UIExplorer.h"
#include "ui/explorer/UIExplorerGroup.h"

#include <filesystem>
#include <map>

namespace fs = std::filesystem;

namespace Quorvel::UI {

using namespace Engine::UI;
using Engine::SceneObject;
using Project::ProjectLibrary;
using Project::ProjetFileInfo;

namespace {
// Set at the end of Create and cleared in OnDestroy, so Instance() gives null outside that span.
UIProjectManager* g_instance = nullptr;
constexpr float kToolHeight = 56;

// The layout is stamped on the page when it is made, so a changed layout setting shows up only in
// a tree built afterwards.
std::shared_ptr<ExplorerData> Page(const std::string& name) {
    auto page = std::make_shared<ExplorerData>();
    page->Name = name;
    page->PageType = ExplorerData::EPage::Project;
    page->Layout = static_cast<ExplorerData::EGroupLayout>(PlayerConfig::HomeProjectLayout());
    page->AutoDestroy = false;
    return page;
}

// A leaf is a page without Subs; the project's info travels in Extra and its Dir serves as the
// name.
std::shared_ptr<ExplorerData> Leaf(const ProjetFileInfo& info) {
    auto leaf = Page(info.Dir);
    leaf->Extra = info;
    return leaf;
}

// The page's leaves in the stored order.
void SortPage(ExplorerData& page, std::vector<ProjetFileInfo> infos) {
    // infos came in by value, so sorting here leaves the caller's list in its own order.
    ProjectLibrary::Sort(infos, PlayerConfig::HomeSortType(), PlayerConfig::HomeSortMethod());
    for (const auto& info : infos) page.Subs.push_back(Leaf(info));
}

} // namespace

UIProjectManager* UIProjectManager::Instance() { return g_instance; }

// The button callbacks hold the raw m, a component of the root that those buttons hang under. The
// panel stays hidden until Activate.
UIProjectManager* UIProjectManager::Create(SceneObject* parent) {
    SceneObject* root = CreateUiObject("ProjectManager", parent);
    RectOf(root)->StretchToParent();
    auto* m = root->AddComponent<UIProjectManager>();

    m->TopTool = CreateUiObject("TopTool", root);
    ShellWidgets::PlaceTop(m->TopTool, 0, kToolHeight);
    Button* layout = ShellWidgets::IconButton(m->TopTool, "Layout", "SVG/list", kToolHeight,
                                              [m] { m->OnClickLayout(); });
    ShellWidgets::PlaceH(layout->Owner(), 8, kToolHeight, kToolHeight);
    m->LayoutIcon = ShellWidgets::IconOf(layout);
    Button* sortType = ShellWidgets::TextButton(m->TopTool, "SortType", "", [m] { m->OnClickSortType(); });
    // The row is laid out by hand with gaps of 8: the layout button spans 8 to 64, this one 72 to
    // 212, and the direction button starts at 220. Changing one width means moving what follows.
    ShellWidgets::PlaceH(sortType->Owner(), 72, 140, kToolHeight - 12);
    m->SortTypeLabel = ShellWidgets::LabelOf(sortType);
    Button* sortMethod = ShellWidgets::IconButton(m->TopTool, "SortMethod", "SVG/back", kToolHeight,
                                                  [m] { m->OnClickSortMethod(); });
    ShellWidgets::PlaceH(sortMethod->Owner(), 220, kToolHeight, kToolHeight);
    m->SortMethodIcon = ShellWidgets::IconOf(sortMethod);

    // Hangs on the root and not on TopTool, because TopTool is hidden in edit mode and this same
    // button is then the way to cancel.
    Button* manage = ShellWidgets::TextButton(root, "Manage", "", [m] { m->OnClickEditMode(); });
    ShellWidgets::PlaceTopRight(manage->Owner(), 8, 6, 140, kToolHeight - 12);
    m->EditLabel = ShellWidgets::LabelOf(manage);

    m->TopMenu = CreateUiObject("TopMenu", root);
    // Takes the same strip as TopTool; RefreshEditMode shows one of the two at a time.
    ShellWidgets::PlaceTop(m->TopMenu, 0, kToolHeight);
    Button* tag = ShellWidgets::IconTextButton(m->TopMenu, "Tag", "SVG/tag", "_tag", [m] { m->OnEditTag(); });
    ShellWidgets::PlaceH(tag->Owner(), 8, 150, kToolHeight - 12);
    m->TagIcon = ShellWidgets::IconOf(tag);
    m->TagLabel = ShellWidgets::LabelOf(tag);
    Button* del = ShellWidgets::IconTextButton(m->TopMenu, "Delete", "SVG/delete", "_Delete", [m] { m->OnDelete(); });
    ShellWidgets::PlaceH(del->Owner(), 166, 150, kToolHeight - 12);
    m->DelIcon = ShellWidgets::IconOf(del);
    m->DelLabel = ShellWidgets::LabelOf(del);
    m->TopMenu->SetActive(false);

    m->TagInputField = UiControls::CreateInputField(root, "TagInput", "_tag");
    ShellWidgets::PlaceTopLeft(m->TagInputField->Owner(), 330, 6, 300, kToolHeight - 12);
    // Enter tags the selection; Escape or leaving the field cancels.
    m->TagInputField->onSubmit.AddListener([m](const std::string& v) { m->OnTagEdited(v); });
    // Ending the edit may follow a submit. The tagEditing_ flag lets the first of the two handlers
    // act and turns the other into a no-op.
    m->TagInputField->onEndEdit.AddListener([m](const std::string&) { m->CancelTagEdit(); });
    m->TagInputField->Owner()->SetActive(false);

    m->ProjectContainer = CreateUiObject("ProjectContainer", root);
    // Keeps the top 56 units free for the tool row or the edit row.
    RectOf(m->ProjectContainer)->StretchToParent(glm::vec2(0.0f), glm::vec2(0.0f, -kToolHeight));
    m->EmptyHint = ShellWidgets::Text(root, "EmptyHint", "", 24, Engine::UI::HAlign::Center);
    m->EmptyHint->wrap = true;
    ShellWidgets::PlaceTop(m->EmptyHint->Owner(), kToolHeight + 80, 120);
    RectOf(m->EmptyHint->Owner())->SetSizeDelta(glm::vec2(-160.0f, 120.0f));
    m->EmptyHint->Owner()->SetActive(false);
    // Graphics that Activate paints in one readable colour. The tag and delete graphics are left
    // out because LateUpdate colours them by selection.
    m->Fronts = {m->LayoutIcon, m->SortTypeLabel, m->SortMethodIcon, m->EditLabel, m->EmptyHint};
    root->SetActive(false);
    g_instance = m;
    return m;
}

// Compares first, so destroying an older panel does not drop the pointer to a newer one.
void UIProjectManager::OnDestroy() {
    if (g_instance == this) g_instance = nullptr;
}

bool UIProjectManager::IsShown() const { return Owner()->ActiveInHierarchy(); }

// Starts from a fresh browser with edit mode off. The mode is reset after RefreshItems, so
// RefreshEditMode reaches the new tiles as well as the two rows.
void UIProjectManager::Activate(Handler onLoad) {
    handler_ = std::move(onLoad);
    Owner()->SetActive(true);
    std::error_code ec;
    // The error_code form does not throw on a file system error; a failure is ignored and the
    // listing goes ahead.
    fs::create_directories(Env::ProjectBaseDir(), ec);
    RefreshItems(handler_, true);
    EditMode = false;
    RefreshEditMode();
    RefreshIcons();
    // The tool row stands on the shell's dark panes, whatever the theme.
    const glm::vec4 front = ShellWidgets::ReadableOn(ShellColors::Pane(),
                                                     UIStyle::Instance().CurTheme().StatusFrontColor);
    for (Graphic* g : Fronts)
        if (g) g->color = front;
}

// The browser goes first, so RefreshEditMode finds no tiles and just puts the rows and the label
// back. The next Activate loads a new browser.
void UIProjectManager::Deactivate() {
    DestroyExplorer();
    EditMode = false;
    RefreshEditMode();
    Owner()->SetActive(false);
}

void UIProjectManager::DestroyExplorer() {
    if (!explorer_) return;
    UIExplorer* e = explorer_;
    // Cleared before Destroy, so code called back during the destruction sees no browser instead
    // of a dying one.
    explorer_ = nullptr;
    e->Destroy();
}

// The page of all projects is pushed first, even when empty, and RefreshItems relies on that place
// for its empty hint. Tag pages follow, and one whose projects are all filtered out is still
// added.
std::shared_ptr<ExplorerData> UIProjectManager::BuildTree() {
    const EHomeMode mode = PlayerConfig::HomeMode();
    auto root = Page("_ProjectBrowser");
    root->ShowHeader = false;
    auto all = Page("_all_projects");
    const std::vector<std::string> files = ProjectLibrary::ListProjectFiles();
    // Info by folder for the projects that passed the filters, so the tag pages need not read
    // those folders again.
    std::map<std::string, ProjetFileInfo> seen;
    std::vector<ProjetFileInfo> shown;
    for (const std::string& file : files) {
        const fs::path folder = fs::path(file).parent_path();
        std::error_code ec;
        // The marker is looked for in PRO mode only. With the error code, a failed check counts as
        // no marker and the folder stays.
        if (mode == EHomeMode::PRO && fs::exists(folder / "official_mini", ec)) continue;
        if (seen.count(folder.string())) continue; // the first file of a folder wins
        ProjetFileInfo info = ProjectLibrary::GetProjectInfo(folder.string());
        if (mode == EHomeMode::MINI && !info.MINI) continue;
        // An empty QVPath means there is no project to open in the folder, so it gets no leaf.
        if (info.QVPath.empty()) continue;
        seen.emplace(folder.string(), info);
        shown.push_back(info);
    }
    SortPage(*all, shown);
    root->Subs.push_back(all);
    // Tag pages list every tagged project, official samples included.
    for (const auto& [tag, folders] : ProjectLibrary::GetTagedFiles(files)) {
        auto page = Page(tag);
        std::vector<ProjetFileInfo> infos;
        for (const std::string& folder : folders) {
            auto it = seen.find(folder);
            // A folder missing from seen was filtered out above or not listed there, so its info
            // is read now.
            ProjetFileInfo info = it != seen.end() ? it->second : ProjectLibrary::GetProjectInfo(folder);
            if (info.QVPath.empty() || (mode == EHomeMode::MINI && !info.MINI)) continue;
            // Compares the resolved Dir, so a project reached twice under one tag gets a single
            // leaf.
            if (std::any_of(infos.begin(), infos.end(), [&](const auto& i) { return i.Dir == info.Dir; })) continue;
            infos.push_back(info);
        }
        SortPage(*page, infos);
        root->Subs.push_back(page);
    }
    // Comes last because it walks the finished tree; a page attached later would be missed.
    root->AssignParentRecursive();
    return root;
}

void UIProjectManager::RefreshItems(bool reset) { RefreshItems(handler_, reset); }

// With reset, or without a browser, a new one is loaded; otherwise the existing one gets the new
// tree. If loading fails, explorer_ stays null and Tiles() returns an empty list.
void UIProjectManager::RefreshItems(Handler handler, bool reset) {
    handler_ = handler;
    auto root = BuildTree();
    std::string lastTag;
    // Read before DestroyExplorer, since the old browser holds the tag that is handed to the new
    // one.
    if (explorer_) lastTag = explorer_->LastTag();
    if (reset || !explorer_) {
        DestroyExplorer();
        explorer_ = UIExplorer::Load(ProjectContainer);
        if (!explorer_) return;
    }
    explorer_->SetLastTag(lastTag);
    if (EmptyHint) {
        // Worded when shown: the library is made before the text tables are read.
        EmptyHint->SetText(Extension::LocString("_library_empty_hint"));
        // The first test protects front(); the second looks at the page of all projects, so leaves
        // on tag pages do not count.
        EmptyHint->Owner()->SetActive(root->Subs.empty() || root->Subs.front()->Subs.empty());
    }
    explorer_->ShowLoading(false);
    // The last callback pushes EditMode again to whatever tiles are up when the browser calls it,
    // since tiles do not read the mode from here.
    explorer_->Activate(
        root, handler, nullptr, nullptr, [this](const std::string&) { RefreshEditMode(); }, false);
    if (explorer_->CloseArea) explorer_->CloseArea->SetActive(false);
    // The library is part of the home screen, not a pop-up: Escape is for what opens over it.
    ModalStack::Remove(explorer_);
    RefreshIcons();
    Canvas::MarkDirty();
}

// Covers the preview group alone and drops items that are not project tiles. The pointers are
// borrowed: ask again after a refresh instead of keeping them.
std::vector<UIExplorerItemProject*> UIProjectManager::Tiles() const {
    std::vector<UIExplorerItemProject*> tiles;
    if (!explorer_ || !explorer_->PreviewGroup) return tiles;
    for (GroupItem* item : explorer_->PreviewGroup->ItemList())
        if (auto* tile = dynamic_cast<UIExplorerItemProject*>(item)) tiles.push_back(tile);
    return tiles;
}

std::vector<UIExplorerItemProject*> UIProjectManager::SelectedTiles() const {
    std::vector<UIExplorerItemProject*> selected;
    for (UIExplorerItemProject* tile : Tiles())
        if (tile->Selected) selected.push_back(tile);
    return selected;
}

void UIProjectManager::RefreshIcons() {
    const bool grid = PlayerConfig::HomeProjectLayout() == EGroupLayout::Grid;
    if (LayoutIcon) LayoutIcon->SetIcon(grid ? "SVG/grid_order" : "SVG/list");
    const bool ascending = PlayerConfig::HomeSortMethod() == ESortMethod::Ascending;
    if (SortMethodIcon) RectOf(SortMethodIcon->Owner())->SetLocalZRotation(ascending ? -90.0f : 90.0f);
    // Indexed by the numeric value of ESortType, so this order must follow that enum and not the
    // menu in OnClickSortType. A stored value out of range, such as 7, shows "_Time".
    static const char* kTypes[] = {"_Time", "_Name", "_Size"};
    const int type = static_cast<int>(PlayerConfig::HomeSortType());
    if (SortTypeLabel) SortTypeLabel->SetText(Extension::LocString(kTypes[type >= 0 && type < 3 ? type : 0]));
    Canvas::MarkDirty();
}

void UIProjectManager::RefreshEditMode() {
    for (UIExplorerItemProject* tile : Tiles()) tile->SetEditMode(EditMode);
    if (EditLabel) EditLabel->SetText(Extension::LocString(EditMode ? "_cancel" : "_manage"));
    if (TopMenu) TopMenu->SetActive(EditMode);
    if (TopTool) TopTool->SetActive(!EditMode);
    Canvas::MarkDirty();
}

void UIProjectManager::OnClickEditMode() {
    EditMode = !EditMode;
    RefreshEditMode();
}

// Stores the other layout before refreshing, because Page() reads it back while the tree is built.
// The browser itself is kept.
void UIProjectManager::OnClickLayout() {
    const bool grid = PlayerConfig::HomeProjectLayout() == EGroupLayout::Grid;
    PlayerConfig::SetHomeProjectLayout(grid ? EGroupLayout::List : EGroupLayout::Grid);
    RefreshItems(handler_, false);
}

void UIProjectManager::OnClickSortType() {
    UIOverlay* overlay = UIOverlay::Instance();
    if (!overlay || !overlay->OverlayMenu) return;
    // Makes one menu action per sort key. The inner lambda copies type, because the call that
    // supplied it is over long before the user clicks.
    auto choose = [this](ESortType type) {
        return [this, type] {
            PlayerConfig::SetHomeSortType(type);
            RefreshItems(handler_, false);
        };
    };
    UIPopMenuList items;
    items.emplace_back(Extension::LocString("_Time"), "", choose(ESortType::Time));
    items.emplace_back(Extension::LocString("_Size"), "", choose(ESortType::Size));
    items.emplace_back(Extension::LocString("_Name"), "", choose(ESortType::Name));
    overlay->OverlayMenu->Activate(items, nullptr);
}

void UIProjectManager::OnClickSortMethod() {
    const bool ascending = PlayerConfig::HomeSortMethod() == ESortMethod::Ascending;
    PlayerConfig::SetHomeSortMethod(ascending ? ESortMethod::Descending : ESortMethod::Ascending);
    RefreshItems(handler_, false);
}

void UIProjectManager::OnDelete() {
    auto selected = SelectedTiles();
    if (selected.empty()) return;
    std::vector<ProjetFileInfo> infos;
    // The infos are copied before the dialog opens, so the answer does not depend on tiles that
    // may be gone by then. Without a popup nothing is deleted.
    for (auto* tile : selected) infos.push_back(tile->Info());
    if (UIPopup* popup = UIPopup::Instance())
        popup->ShowDlg(Extension::LocString("_tip"), Extension::LocString("_info_delete_project_info"), [this, infos] {
            for (const auto& info : infos) ProjectLibrary::Delete(info);
            RefreshItems(handler_, false);
        });
}

// Opens one field for the whole selection, filled with the first selected tile's tag; submitting
// gives that text to all of them.
void UIProjectManager::OnEditTag() {
    auto selected = SelectedTiles();
    if (selected.empty() || !TagInputField) return;
    TagInputField->Owner()->SetActive(true);
    TagInputField->SetTextWithoutNotify(selected.front()->MyTag());
    // Must be set before typing starts, as both end handlers ignore the field while it is false.
    tagEditing_ = true;
    TagInputField->ActivateInputField();
}

void UIProjectManager::OnTagEdited(const std::string& v) {
    if (!tagEditing_) return;
    // Cleared before the field is hidden, so an end-of-edit event raised by hiding it finds
    // nothing to cancel.
    tagEditing_ = false;
    TagInputField->Owner()->SetActive(false);
    auto selected = SelectedTiles();
    if (selected.empty()) return;
    // Tags are written and the last tag is set before RefreshItems, which reads both. Edit mode
    // ends afterwards, unlike after a deletion.
    for (auto* tile : selected) tile->SetTag(v);
    if (explorer_) explorer_->SetLastTag(v);
    RefreshItems(handler_, false);
    EditMode = false;
    RefreshEditMode();
}

void UIProjectManager::CancelTagEdit() {
    if (!tagEditing_) return;
    tagEditing_ = false;
    TagInputField->Owner()->SetActive(false);
    Canvas::MarkDirty();
}

// Looks at the selection every frame in edit mode, as tiles do not report a change here: grey with
// nothing selected, white otherwise. The canvas is marked dirty only when a colour really changes.
void UIProjectManager::LateUpdate() {
    if (!EditMode || !explorer_) return;
    const glm::vec4 c = SelectedTiles().empty() ? glm::vec4(0.5f, 0.5f, 0.5f, 1.0f) : glm::vec4(1.0f);
    for (Graphic* g : std::initializer_list<Graphic*>{TagIcon, TagLabel, DelIcon, DelLabel})
        if (g && g->color != c) {
            g->color = c;
            Canvas::MarkDirty();
        }
}

} // namespace Quorvel::UI
