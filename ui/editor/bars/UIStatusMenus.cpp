// The status bar's layer actions behind its icons: solo, rename, the layer and tool menus and
// the media information.
#include "ui/account/AccountScreens.h"
#include "ui/timeline/layers/UILayerManager.h"
#include "ui/editor/bars/UIStatus.h"
#include "model/OpenProject.h"

#include "core/AppServices.h"
#include "core/Env.h"
#include "core/Extension.h"
#include "engine/log/Log.h"
#include "engine/scene/Handle.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "media/QVAssetAudio.h"
#include "media/QVAssetImage.h"
#include "media/QVAssetVideo.h"
#include "model/nodes/NodeGroup.h"
#include "model/nodes/NodeKinds.h"
#include "mini/MINIHooks.h"
#include "model/nodes/media/NodeMediaAudio.h"
#include "model/nodes/media/NodeMediaImage.h"
#include "model/nodes/media/NodeMediaVideo.h"
#include "model/playback/FetchManager.h"
#include "model/playback/Playback.h"
#include "ops/OPManager.h"
#include "ops/OPNewProp.h"
#include "ops/OPNodeConvert.h"
#include "ui/kit/UIPopMenu.h"
#include "ui/editor/canvas/UICanvasApp.h"
#include "ui/kit/UILoading.h"
#include "ui/kit/UIOverlay.h"
#include "ui/editor/panels/UIMediaInfo.h"
#include "ui/editor/panels/UIOpticalFlowEditor.h"
#include "ui/editor/panels/UIPrefetcher.h"
#include "ui/editor/panels/UISceneEditDetection.h"
#include "ui/timeline/layers/UINodeContainer.h"
#include "ui/timeline/layers/UIPropNode.h"
#include "ui/timeline/TimelinePanels.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace Quorvel::UI {

using namespace Engine::UI;
using Logic::NodeMediaVideo;

namespace {

std::string loc(const char* key) { return Extension::LocString(key); }

// Builds an entry that has no action of its own and only opens a nested list. The list is moved
// into shared ownership, so copies of the entry refer to the same submenu.
UIPopMenuItemData sub(const char* key, const char* icon, UIPopMenuList entries) {
    UIPopMenuItemData d(loc(key), icon, nullptr);
    d.SubMenu = std::make_shared<UIPopMenuList>(std::move(entries));
    return d;
}

// Picks the object that menus and panels are opened under: the canvas's Helper when there is one,
// otherwise the caller's own object.
Engine::SceneObject* helperOf(Engine::SceneObject* fallback) {
    UICanvasApp* app = UICanvasApp::Instance();
    return app && app->Helper ? app->Helper->Owner() : fallback;
}

} // namespace

// The pointer is borrowed from the layer and stays valid only while the layer keeps that asset. It
// is also null for a media layer whose asset is not set.
const Native::QVAsset* UIStatus::MediaAsset(const Logic::Node& node) {
    if (auto* v = dynamic_cast<const Logic::NodeMediaVideo*>(&node)) return v->AssetVideo.get();
    if (auto* i = dynamic_cast<const Logic::NodeMediaImage*>(&node)) return i->AssetImage.get();
    if (auto* a = dynamic_cast<const Logic::NodeMediaAudio*>(&node)) return a->AssetAudio.get();
    return nullptr;
}

void UIStatus::OnSoloNode() {
    if (!node_) return;
    // The highlight's active state is itself the solo flag, which SoloOn reads back; hiding the
    // highlight for another reason would also report solo as off.
    const bool on = !SoloOnIcon->ActiveSelf();
    SoloOnIcon->SetActive(on);
    Canvas::MarkDirty();
    if (on) AppServices::Get().SoloNode(node_);
    else AppServices::Get().ClearSolo();
}

bool UIStatus::SoloOn() const { return SoloOnIcon && SoloOnIcon->ActiveSelf(); }

void UIStatus::OnReName() {
    if (!node_) return;
    NameInputField->Owner()->SetActive(true);
    // Filled without notifying, so putting the current name into the field does not count as an
    // edit.
    NameInputField->SetTextWithoutNotify(node_->Name);
    NameInputField->ActivateInputField();
    NameInputField->SelectAll();
}

void UIStatus::OnReNamed(const std::string& v) {
    NameInputField->DeactivateInputField();
    NameInputField->Owner()->SetActive(false);
    // Checked only after the field is closed, so the field goes away even when no layer is shown
    // any more.
    if (!node_) return;
    Name->SetText(v);
    node_->Name = v;
    // Must follow the assignment to the layer's Name, so that the path is built from the new one.
    PathInfo->SetText(pathOf(*node_));
    // The layer may have no item in the strip at the moment, in which case there is nothing to
    // update there.
    if (UINodeContainer* strip = UINodeContainer::Instance())
        if (UIPropNode* item = strip->FindByNode(node_.get())) item->RefreshName();
}

// menu_ is not cleared when the menu closes, so a menu that is inactive in the hierarchy is
// treated as closed.
UIPopMenu* UIStatus::OpenedMenu() const { return menu_ && menu_->Owner()->ActiveInHierarchy() ? menu_ : nullptr; }

void UIStatus::openMenu(Button* anchor, UIPopMenuList entries) {
    menu_ = UIPopMenu::Open(helperOf(Owner()));
    if (!menu_ || !anchor) return;
    const UiRect r = RectOf(anchor->Owner())->WorldRect();
    const glm::vec2 at = r.Center();
    // Near the bottom the menu opens upwards: the first entry stays next to the icon.
    if (at.y < UIPopMenu::HORIZON_HEIGHT() * Canvas::ScreenSize().y) std::reverse(entries.begin(), entries.end());
    menu_->Activate(at, std::nullopt, dynamic_cast<const Image*>(anchor->targetGraphic), entries);
}

// The number is cast to the enum with no range check, so callers must pass a valid mode; the menu
// passes 0 for off and 1 for blending.
void UIStatus::setTimeInterp(int mode) {
    auto* video = dynamic_cast<NodeMediaVideo*>(node_.get());
    if (!video) return;
    video->TimeInterp = static_cast<NodeMediaVideo::ETimeInterpolation>(mode);
    // Cached frames were made with the previous mode and would go on showing it until replaced.
    Logic::Playback::ClearFrameCache();
    TimelinePanels::RefreshNodeStripIcons();
}

// Entries that capture the node keep acting on the layer the menu was built for, while those that
// capture only this act on whatever node_ is when tapped. The two agree as long as the shown layer
// does not change while the menu is open.
UIPopMenuList UIStatus::ToolMenuEntries(const std::shared_ptr<Logic::Node>& node) {
    UIPopMenuList list;
    if (!node) return list;
    const bool media = dynamic_cast<const Logic::NodeMedia*>(node.get()) != nullptr;
    auto* video = dynamic_cast<NodeMediaVideo*>(node.get());
    const bool audio = Logic::IsKind(node.get(), Logic::kNodeMediaAudio);
    const bool adjustment = Logic::IsKind(node.get(), Logic::kNodeAdjustment);

    list.emplace_back(loc("_delete"), "delete", [this] { OnDeleteNode(); });
    list.emplace_back(loc("_duplicate"), "duplicate", [this] { OnDuplicateNode(); });
    if (media) list.emplace_back(loc("_replace"), "open_file", [node] { MINI::MINIHooks::OpenReplace(node); });
    if (video) {
        using E = NodeMediaVideo::ETimeInterpolation;
        // Makes a check that reads the mode each time it is called, not once when the list is
        // built. It holds a raw pointer, which stays valid through the shared node held by other
        // entries of the same list.
        auto is = [video](E e) { return [video, e] { return video->TimeInterp == e; }; };
        list.push_back(sub("_time_interpolation", "frame_blend",
                           {{loc("_off"), is(E::FrameSampling), [this] { setTimeInterp(0); }},
                            {loc("_frame_blending"), is(E::FrameBlending), [this] { setTimeInterp(1); }},
                            {loc("_optical_flow"), is(E::OpticalFlow), [this] { openOpticalFlow(); }}}));
    }
    if (!audio && !adjustment) {
        auto convert = [node](Ops::EConvertType type) {
            // The change is queued as an operation, not made here, and the operation holds the
            // layer alive until it has run.
            return [node, type] { Ops::OPManager::Main().Enqueue(std::make_shared<Ops::OPNodeConvert>(node, type)); };
        };
        list.push_back(sub("_convert_to", "effect",
                           {{loc("_saber"), "effect", convert(Ops::EConvertType::Saber)},
                            {loc("_path"), "effect", convert(Ops::EConvertType::Path)},
                            {"3D", "3d", [node] {
                                 // Unlike its two neighbours, the 3D entry does not convert the
                                 // layer: it queues a new property on it.
                                 Ops::OPManager::Main().Enqueue(
                                     std::make_shared<Ops::OPNewProp>(node, "_NewProp/_Effect/3D/_Extruder"));
                             }}}));
    }
    UIPopMenuList other;
    if (video)
        other.emplace_back(loc("_scene_edit_detection"), "cut", [this, node] {
            // The unchecked cast in this entry is valid because the entry is added only after the
            // dynamic cast to a video layer succeeded.
            if (UISceneEditDetection* panel = UISceneEditDetection::Open(helperOf(Owner())))
                panel->Activate(std::static_pointer_cast<NodeMediaVideo>(node));
        });
    other.emplace_back(loc("_capture_as_node"), "image", [this] { CaptureAsNode(); });
    other.emplace_back(loc("_capture_save"), "import", [this] { CaptureAndSave(); });
    // Render-ahead is for phones: the desktop decodes fast enough.
    if (video && !Env::IsPC())
        other.emplace_back(loc("_prefetch"), "power", [this, node] {
            if (UIPrefetcher* panel = UIPrefetcher::Open(helperOf(Owner())))
                panel->Activate(std::static_pointer_cast<NodeMediaVideo>(node));
        });
    if (media) other.emplace_back(loc("_info"), "info", [this] { OnShowMediaInfo(); });
    // The two capture entries are added unconditionally, so this submenu is never empty.
    list.push_back(sub("_other", "image", std::move(other)));
    return list;
}

// The panel sets the mode itself when applied; the estimate decodes, so it runs behind the overlay.
void UIStatus::openOpticalFlow() {
    auto video = std::dynamic_pointer_cast<NodeMediaVideo>(node_);
    if (!video || !video->AssetVideo) return;
    // The overlay may run the work after the status bar is gone, so the bar is held by handle and
    // no panel opens once it is destroyed. The video is held by shared pointer, so changing the
    // selection meanwhile does not affect it.
    Engine::Handle<UIStatus> self(this);
    auto open = [self, video] {
        UIStatus* s = self.Get();
        UIOpticalFlowEditor* panel = s ? UIOpticalFlowEditor::Open(helperOf(s->Owner())) : nullptr;
        if (panel) panel->Activate(video, video->AssetVideo->EstimateOpticalFlowTime());
    };
    UIOverlay* overlay = UIOverlay::Instance();
    // Without an overlay the same work runs at once in this call, so the caller waits for the
    // estimate.
    if (overlay && overlay->Loading) overlay->Loading->Load(open, 0.9f, true, ELoadAnim::Circle, 0.25f);
    else open();
}

// These entries do not depend on the shown layer, apart from the two captures, which work on the
// bar's current one. The canvas is looked up on the tap, not when the list is built.
UIPopMenuList UIStatus::LayerMenuEntries() {
    return {{loc("_open_layer_manager"), "root",
             [] {
                 UICanvasApp* app = UICanvasApp::Instance();
                 if (UILayerManager* manager = app ? app->LayerManager() : nullptr) manager->Activate();
             }},
            {loc("_capture_as_node"), "image", [this] { CaptureAsNode(); }},
            {loc("_capture_save"), "import", [this] { CaptureAndSave(); }},
            {loc("_share_project"), "link", [] { ShareOpenProject(); }},
            {loc("_load_share_picture"), "import", [] { PickSharePicture(); }},
            {loc("_tutorials"), "help", [] { OpenTutorials(); }},
            {loc("_account"), "info", [] { OpenAccount(); }}};
}

void UIStatus::OnToolMenu() { openMenu(ToolIcon, ToolMenuEntries(node_)); }

void UIStatus::OnOpenLayerManager() {
    const bool isRoot = node_ && node_ == Quorvel::OpenProject::Current().Root;
    // The menu opens at the position of its anchor, so this has to be the icon on show for the
    // current layer.
    openMenu(isRoot ? LayerManagerIconRoot : LayerManagerIcon, LayerMenuEntries());
}

std::string UIStatus::MediaInfoText(const std::string& description, std::uintmax_t bytes) {
    char size[48];
    // The division is done on integers before the conversion, so the decimal is always 0: 5767168
    // bytes, or 5.5 MiB, reads "|Size: 5.0M". The longest 64-bit size needs 14 digits, well within
    // the buffer.
    std::snprintf(size, sizeof size, "|Size: %.1fM", static_cast<double>(bytes / 1048576u));
    return description + size;
}

void UIStatus::OnShowMediaInfo() {
    const Native::QVAsset* asset = node_ ? MediaAsset(*node_) : nullptr;
    if (!asset) return;
    std::error_code ec;
    // The error-code form does not throw when the file is missing or unreadable; the size is then
    // given as 0 and the rest of the information still appears.
    const std::uintmax_t bytes = std::filesystem::file_size(asset->Path(), ec);
    if (UIMediaInfo* info = UIMediaInfo::Open(helperOf(Owner())))
        info->Activate(MediaInfoText(asset->DumpInfo(), ec ? 0 : bytes), 0.0f);
}

} // namespace Quorvel::UI
