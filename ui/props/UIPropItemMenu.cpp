// The prop row's actions: the header toggles (hide, 3D, tracking, inner mask, manual), the row
// menu (reset, delete, presets, move, copy, paste, the colour grading's look-up table) and the
// two button rows (add a prop; export the project).
#include "core/Context.h"
#include "core/Dispatcher.h"
#include "core/Extension.h"
#include "core/PlayerConfig.h"
#include "engine/log/Log.h"
#include "engine/platform/Platform.h"
#include "engine/scene/SceneObject.h"
#include "model/nodes/Data3DSettings.h"
#include "model/OpenProject.h"
#include "model/nodes/DataTransform.h"
#include "model/nodes/Node.h"
#include "model/nodes/NodeGroup.h"
#include "model/params/NData.h"
#include "model/playback/Playback.h"
#include <filesystem>
#include "ops/DataUpdater.h"
#include "ops/OPCopyProp.h"
#include "ops/OPCopyPropAll.h"
#include "ops/OPDeleteProp.h"
#include "ops/OPManager.h"
#include "ops/OPMoveProp.h"
#include "ops/OPNewProp.h"
#include "props/colour/DataColorGrading.h"
#include "props/shapes/DataInnerMask.h"
#include "ui/props/PropKinds.h"
#include "ui/props/PropPresetStore.h"
#include "ui/props/UIPropItem.h"
#include "vision/tracking/TrackingUpdater.h"
#include "ui/props/UIPropItemInstance.h"
#include "ui/props/PropDialog.h"
#include "ui/props/ExportScreenHooks.h"
#include "ui/kit/UIPopMenu.h"
#include "ui/explorer/UIExplorer.h"
#include "ui/timeline/UIKeyMarks.h"
#include "ui/tools/ToolSpace.h"
#include "ui/kit/PanelFrame.h"
#include "ui/hooks/EditorEvents.h"

namespace Quorvel::UI {

using namespace Data;

namespace {

// Runs fn through the main dispatcher with a delay of `frames`. When there is no main dispatcher,
// fn runs at once inside this call, so callers can't rely on it happening after their own
// remaining code.
void Later(int frames, std::function<void()> fn) {
    if (auto* d = Dispatcher::Main()) d->Enqueue(std::move(fn), frames);
    else fn();
}

// The part after the first "|" of a command ("_LoadPreset|name|with|bars" gives "name|with|bars").
std::string Argument(const std::string& path) {
    // Only the first bar splits, so an argument may hold bars itself. A text without a bar, such
    // as "_Reset", gives an empty argument.
    const size_t bar = path.find('|');
    return bar == std::string::npos ? "" : path.substr(bar + 1);
}

} // namespace

// Flips the flag directly, without an operation or DataUpdater. The frame cache is cleared before
// drawing because frames cached so far show the prop in its former state.
void UIPropItem::OnClickHide() {
    if (!Data || !Node) return;
    Data->Hided = !Data->Hided;
    RefreshHideIcon();
    Logic::Playback::ClearFrameCache();
    if (const auto& root = OpenProject::Current().Root) {
        // The draw goes through the root, not this layer, so the root's time is first set to the
        // world time matching the layer's current time.
        root->LocalTime = Node->ToWorldTime(Node->CCurTime, true);
        root->Draw(-1, true);
    }
}

// Does nothing unless the prop is a transform, nor on a layer that forces 3D. The flag changes
// first, since the rows, canvas tool and icon refreshed afterwards all read the new state.
void UIPropItem::OnClick3D() {
    auto trans = std::dynamic_pointer_cast<DataTransform>(Data);
    if (!trans || !Node || Node->Force3D()) return;
    Ops::DataUpdater::Main().UpdateProp(false, Data, [trans] { trans->Enable3D = !trans->Enable3D; });
    ReBuild();
    rebindInstance();
    Refresh3DIcon();
    Refresh();
    Node->ResetRT(false);
    Node->Draw(-1, true);
    Logic::Playback::ClearFrameCache();
}

void UIPropItem::OnClickTrackingIcon() {
    // A running track would write into the record being cleared.
    if (Logic::TrackingUpdater::IsTracking()) Logic::TrackingUpdater::Main().Stop();
    if (DataTracking* t = TrackingData()) t->Clear();
    // Dropping a 3D camera's solve is one undoable edit; done before the icon is refreshed, so
    // the icon goes with it.
    if (auto settings = std::dynamic_pointer_cast<Quorvel::Data::Data3DSettings>(Data); settings && settings->SfmData)
        Ops::DataUpdater::Main().UpdateProp(false, Data, [settings] { settings->SfmData.reset(); });
    // Cached frames may still hold the result of the tracking data just cleared, so they go too.
    Logic::Playback::ClearFrameCache();
    RefreshEditor();
    RefreshTrackingIcon();
}

// Creates the mask the first time it is asked for, then offers the actions that suit its state.
// Creating it leaves UseMask and ShowMask alone; only a menu choice changes them.
void UIPropItem::OnClickMask() {
    if (!Data || !Node) return;
    if (!Data->GetMask()) {
        // A diamond around the viewport's centre, a quarter of its width from it.
        const glm::vec2 c = ToolSpace::ViewCenterOfSelection();
        const float d = 0.25f;
        // The four points run round the diamond in order. With the centre at (0.5, 0.5) they are
        // (0.25, 0.5), (0.5, 0.75), (0.75, 0.5) and (0.5, 0.25).
        Data->SetMask(std::make_shared<Quorvel::Data::DataInnerMask>(
            Node.get(), std::vector<glm::vec2>{c - glm::vec2(d, 0), c + glm::vec2(0, d), c + glm::vec2(d, 0),
                                               c - glm::vec2(0, d)}));
    }
    // The menu entries run after this method has returned, when the row may be gone, so they hold
    // a handle and look the row up again on each call.
    Engine::Handle<UIPropItem> self(this);
    // Switches the mask on or off as one edit. UseMask and ShowMask move together here, so a
    // closed mask is never left showing its rows.
    auto setMask = [self](bool on) {
        UIPropItem* row = self.Get();
        if (!row) return;
        const PropPtr prop = row->Data;
        // The edit captures the prop itself, not the row, so it keeps the prop alive and stays
        // tied to it even if the row shows another one later.
        Ops::DataUpdater::Main().UpdateProp(false, prop, [prop, on] {
            prop->UseMask = prop->ShowMask = on;
            if (auto mask = prop->GetMask()) mask->OnAddedOrRemoved(on);
        });
        row->_RebuildMaskProp();
    };
    // Changes only which rows are shown, the prop's or its mask's. UseMask stays as it is, and the
    // change doesn't go through DataUpdater.
    auto showMask = [self](bool on) {
        if (UIPropItem* row = self.Get()) {
            row->Data->ShowMask = on;
            row->_RebuildMaskProp();
        }
    };
    UIPopMenuList entries;
    auto loc = [](const char* k) { return Extension::LocString(k); };
    // Mask in use and shown: go back or close it. In use but not shown: close it or switch to it.
    // Not in use: only opening is offered, whatever ShowMask says.
    if (Data->ShowMask && Data->UseMask) {
        entries.emplace_back(loc("_back"), "", [showMask] { showMask(false); });
        entries.emplace_back(loc("_close_mask"), "", [setMask] { setMask(false); });
    } else if (!Data->ShowMask && Data->UseMask) {
        entries.emplace_back(loc("_close_mask"), "", [setMask] { setMask(false); });
        entries.emplace_back(loc("_switch_to_mask_editor"), "", [showMask] { showMask(true); });
    } else {
        entries.emplace_back(loc("_open_mask_editor"), "", [setMask] { setMask(true); });
    }
    if (UIPopMenu* menu = UIPopMenu::Open(PanelFrame::PopupLayer(Owner()))) {
        Engine::UI::Image* icon = MaskIcon ? MaskIcon->Icon : nullptr;
        if (MaskIcon) MaskIcon->RefreshCorners();
        // The menu opens at the mask icon, or at the row's centre when the row has no such icon.
        menu->Activate(MaskIcon ? MaskIcon->Center() : Center(), std::nullopt, icon, entries);
    }
}

// Called after ShowMask has changed. Rows are rebuilt first, because the flag decides whether they
// come from the prop or its mask; the canvas tool, icon and row then follow, and the layer is
// redrawn.
void UIPropItem::_RebuildMaskProp() {
    ReBuild();
    rebindInstance();
    RefreshMaskIcon();
    Refresh();
    if (Node) Node->Draw(-1, true);
    Logic::Playback::ClearFrameCache();
}

void UIPropItem::OnClickManual() {
    if (Data && !Data->GetManualUrl().empty()) Engine::Platform::OpenURL(Data->GetManualUrl());
}

// Each text is split at its first bar by OnClickMenu: "_Delete|Disable:true" becomes the name
// "_Delete" with the extra parameter "Disable:true". The names also form the paths that
// OnClickMenuOption compares, so both must change together.
std::vector<std::string> UIPropItem::MenuEntries() const {
    std::vector<std::string> texts;
    if (IsKind(Data.get(), "DataColorGrading")) texts.push_back("_ImportCube");
    texts.insert(texts.end(), {"_Reset", Data && !Data->AllowDelete() ? "_Delete|Disable:true" : "_Delete", "_Preset",
                               "_MoveUp", "_MoveDown", "_Copy", "_CopyAllEffects"});
    const auto& context = OpenProject::Current().Context;
    std::string paste = "_Paste|";
    // A copied prop comes before a copied layer, the same order in which the paste command looks
    // at them. With neither, the entry is disabled.
    if (context && context->ClippedProp) paste += "Info:" + context->ClippedProp->GetName();
    else if (context && context->ClippedNode) paste += "Info:" + Extension::LocString("_AllEffects");
    else paste += "Disable:true";
    texts.push_back(paste);
    return texts;
}

// Works as a toggle: when DestroyMenu reports that it closed a menu, nothing new is built.
// Otherwise the row is expanded if needed and the explorer tree is made from MenuEntries.
void UIPropItem::OnClickMenu() {
    if (!DestroyMenu()) {
        if (!Expanded()) OnExpand(true);
        if (MenuContainer) MenuContainer->Owner()->SetActive(true);
        umenu_ = UIExplorer::Load(MenuContainer ? MenuContainer->Owner() : Owner());
        auto tree = std::make_shared<ExplorerData>();
        tree->Name = "_PropMenu";
        for (const std::string& text : MenuEntries()) {
            auto entry = std::make_shared<ExplorerData>();
            entry->Name = text.substr(0, text.find('|'));
            entry->ExtraParam = Argument(text);
            if (entry->Name == "_Preset")
                for (const std::string& path : GetAllPresets()) {
                    auto preset = std::make_shared<ExplorerData>();
                    // Only the file name is shown and reported back; LoadPreset later finds the
                    // file from that name and the prop.
                    preset->Name = std::filesystem::path(path).filename().string();
                    preset->ExtraParam = Data->GetPresetFolder();
                    entry->Subs.push_back(preset);
                }
            if (entry->Name == "_Preset") {
                // Added after the presets, so the preset page has an entry even when no preset
                // exists yet.
                auto save = std::make_shared<ExplorerData>();
                save->Name = "_SavePreset";
                entry->Subs.push_back(save);
            }
            tree->Subs.push_back(entry);
        }
        // Done once the whole tree is in place, so that the entries and their nested presets all
        // get a parent.
        tree->AssignParentRecursive();
        Engine::Handle<UIPropItem> self(this);
        umenu_->Activate(tree, [self](const std::string& path) {
            if (UIPropItem* row = self.Get()) row->OnClickMenuOption(path);
        });
    }
    Refresh();
}

// Receives the path the explorer reports, from the row menu or from the page RefreshPresetPage
// builds. Preset commands are handled first and return early; the rest need a prop and a layer.
void UIPropItem::OnClickMenuOption(const std::string& path) {
    // The explorer closes itself on every report.
    umenu_ = nullptr;
    if (MenuContainer) MenuContainer->Owner()->SetActive(false);
    Refresh(); // the parameter rows again, whatever the command does next
    // A tap on a preset entry of the preset page loads it; its save entry saves.
    const std::string leaf = path.substr(path.rfind('/') + 1);
    // Both tests mean "starts with": "Dummy/" marks the page from RefreshPresetPage, the other the
    // preset branch of the row menu. So "Dummy/glow" becomes "_LoadPreset|glow", while
    // "_PropMenu/_Preset/_SavePreset" becomes "_SavePreset".
    const bool onPresetPage = path.rfind("Dummy/", 0) == 0 || path.rfind("_PropMenu/_Preset/", 0) == 0;
    std::string command = path;
    if (onPresetPage) command = leaf == "_SavePreset" ? "_SavePreset" : "_LoadPreset|" + leaf;

    if (command.find("_LoadPreset|") != std::string::npos) {
        if (LoadPreset(Argument(command)) && Node) {
            std::weak_ptr<Logic::Node> node = Node;
            // LoadPreset only queues the operation, so the redraw waits two frames. The weak
            // pointer keeps the wait from holding the layer alive.
            Later(2, [node] {
                if (auto n = node.lock()) n->Draw(-1, true);
            });
        } else {
            PropDialog::Error("_info_load_file_failed_title", "_info_load_file_failed_info");
        }
        Refresh();
        return;
    }
    if (command.find("_DeletePreset|") != std::string::npos) {
        if (Data) PropPresetStore::Delete(*Data, Argument(command));
        DestroyMenu();
        // The page is built anew so that its list no longer holds the deleted preset.
        RefreshPresetPage();
        return;
    }
    if (command == "_SavePreset") {
        if (!SavePreset()) PropDialog::Error("_save_failed", "_save_failed_info");
        DestroyMenu();
        RefreshPresetPage();
        return;
    }
    if (!Data || !Node) return;
    const auto& context = OpenProject::Current().Context;
    const int i = Node->IndexOfProp(Data);
    const int count = Node->Props ? static_cast<int>(Node->Props->size()) : 0;
    auto& ops = Ops::OPManager::Main();
    if (path == "_PropMenu/_Reset") {
        // A copy of the pointer, so the edit acts on this prop whatever the row shows later.
        const PropPtr prop = Data;
        Ops::DataUpdater::Main().UpdateProp(false, prop, [prop] { prop->ResetParameters(); });
    } else if (path == "_PropMenu/_Delete") {
        // Checked here as well as in MenuEntries, so the rule doesn't depend on the entry being
        // disabled.
        if (Data->AllowDelete()) ops.Enqueue(std::make_shared<Ops::OPDeleteProp>(Node, Data));
    } else if (path == "_PropMenu/_MoveUp" || path == "_PropMenu/_MoveDown") {
        const int to = path == "_PropMenu/_MoveUp" ? i - 1 : i + 1;
        // At either end the move is dropped. With three props, moving index 0 up gives -1 and
        // moving index 2 down gives 3, both outside 0 to 2, so the row is only refreshed.
        if (to >= 0 && to < count) ops.Enqueue(std::make_shared<Ops::OPMoveProp>(Node, i, to));
        else Refresh();
    } else if (path == "_PropMenu/_Copy" || path == "_PropMenu/_CopyAllEffects") {
        if (context) {
            const bool all = path == "_PropMenu/_CopyAllEffects";
            // Filling one slot clears the other, so a paste finds only the latest copy. The slots
            // hold shared pointers to the prop or layer itself; no clone is made here.
            context->ClippedProp = all ? nullptr : Data;
            context->ClippedNode = all ? Node : nullptr;
        }
        Refresh();
    } else if (path == "_PropMenu/_Paste") {
        if (context && context->ClippedProp) ops.Enqueue(std::make_shared<Ops::OPCopyProp>(Data, context->ClippedProp));
        else if (context && context->ClippedNode)
            ops.Enqueue(std::make_shared<Ops::OPCopyPropAll>(Node, context->ClippedNode));
        else return;
        // Reached only when a paste was queued. The redraw is put off two frames for the same
        // reason as after loading a preset.
        UIKeyMarks::ResetTimeBar();
        std::weak_ptr<Logic::Node> node = Node;
        Later(2, [node] {
            if (auto n = node.lock()) n->Draw(-1, true);
        });
    } else if (path == Quorvel::Data::DataColorGrading::kMenuImportCube) {
        // The cast leaves rows of any other prop kind untouched, even if this path arrives.
        if (auto grading = std::dynamic_pointer_cast<Quorvel::Data::DataColorGrading>(Data))
            Quorvel::Data::DataColorGrading::OnPropMenu(grading, path);
    } else if (path == "_Destroy") {
        Refresh();
    }
}

// Opens the effect browser, with recently used effects in front and entries filtered by the
// layer's type. The choice comes back through OnCreateProp.
void UIPropItem::OnAddProp() {
    Engine::UI::RectTransform* container = PanelFrame::Get().PopupContainerProp.Get();
    Engine::SceneObject* where = container ? container->Owner() : PanelFrame::PopupLayer(Owner());
    UIExplorer* browser = UIExplorer::Load(where);
    Later(2, [] { EditorEvents::Get().TutorialAsked.Invoke(7); });
    // Emptied before each opening, so a name can't resolve to a path remembered from an earlier
    // one.
    recentlyMap_.clear();
    auto tree = ExplorerData::FromResource("explorer/prop");
    if (!tree) {
        browser->Destroy();
        return;
    }
    const auto recent = PlayerConfig::RecentlyUsedEffects();
    if (!recent.empty()) {
        auto folder = std::make_shared<ExplorerData>();
        folder->Name = Extension::LocString("_recently_used");
        folder->ExtraParam = "Icon:folder";
        folder->Repeats = true; // each entry is in its own category as well
        for (const std::string& p : recent) {
            auto entry = std::make_shared<ExplorerData>();
            // The entry shows only the last part of the path: "Blur/Soft" is listed as "Soft", and
            // recentlyMap_ keeps the way back to the full path.
            entry->Name = p.substr(p.rfind('/') + 1);
            recentlyMap_.emplace(entry->Name, p); // the first path of a name wins
            folder->Subs.push_back(entry);
        }
        tree->Subs.insert(tree->Subs.begin(), folder);
        // The folder was inserted after the tree was loaded, so parents are assigned again to take
        // it in.
        tree->AssignParentRecursive();
    }
    // Runs after the recent folder is inserted, so the filter sees those entries too.
    if (Node) tree->Filter(std::string(Node->GetTypeInfo().ShortName()));
    const auto& context = OpenProject::Current().Context;
    const std::shared_ptr<Logic::Node> edited = context ? context->SubNode() : nullptr;
    if (edited && edited->Is3DPipeline() && !IsKind(edited.get(), "NodeMedia") &&
        !IsKind(edited.get(), "NodeViewText2"))
        tree->WarningBox = Extension::LocString("_info_3d_eft");
    tree->CanSearch = true;
    // The flag is set on every page as well as on the root, so search isn't limited to the first
    // page.
    for (const auto& page : tree->GetAllPages()) page->CanSearch = true;
    Engine::Handle<UIPropItem> self(this);
    browser->Activate(tree, [self](const std::string& name) {
        if (UIPropItem* row = self.Get()) row->OnCreateProp(name);
    });
}

void UIPropItem::OnCreateProp(const std::string& name) {
    if (name == "_Destroy" || !Node) return;
    std::string path = name;
    // A path through the recent folder isn't an effect's own path, so its last part is looked up
    // in recentlyMap_: ".../Soft" turns back into "Blur/Soft". A name that isn't in the map adds
    // nothing.
    if (name.find(Extension::LocString("_recently_used")) != std::string::npos) {
        auto it = recentlyMap_.find(name.substr(name.rfind('/') + 1));
        if (it == recentlyMap_.end()) return;
        path = it->second;
    }
    Ops::OPManager::Main().Enqueue(std::make_shared<Ops::OPNewProp>(Node, path));
    Later(4, [] { EditorEvents::Get().TutorialAsked.Invoke(10); }); // once it is added
}

void UIPropItem::OnExportVideo() { ExportScreenHooks::Get().Open(); }

} // namespace Quorvel::UI
