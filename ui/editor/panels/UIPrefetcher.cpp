/*
 * Fills a disk cache with the decoded frames of a video layer and shows its progress, size and the
 * storage in use. Activate checks the free space, opens a separate decoder at preview size and
 * gets the prefetcher that belongs to it. While the panel is shown, Update drives a small state
 * machine that alternates between requesting a frame and saving it, until the cache is finished, a
 * frame is missing or the user stops it. Closing keeps or deletes the cache depending on how much
 * it holds. Steps use the decoder, so the machine must be stopped before the decoder is disposed
 * of.
 */
#include "ui/editor/panels/UIPrefetcher.h"
#include "model/OpenProject.h"

#include "model/ProjectConfig.h"
#include "core/Extension.h"
#include "engine/log/Log.h"
#include "engine/platform/Platform.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiControls.h"
#include "media/QVAssetVideo.h"
#include "model/nodes/media/NodeMediaVideo.h"
#include "model/playback/PrefetchManager.h"
#include "model/playback/Prefetcher.h"
#include "ui/kit/UIDlg.h"
#include "ui/kit/UIOverlay.h"
#include "ui/kit/ShellWidgets.h"
#include "ui/timeline/TimelinePanels.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace Quorvel::UI {

using namespace Engine::UI;
using Engine::SceneObject;

namespace {

constexpr float PanelW = 560.0f, PanelH = 330.0f, Pad = 24.0f;
constexpr std::int64_t MiB = 1048576;

void refreshAllIcons() { TimelinePanels::RefreshNodeStripIcons(); }

} // namespace

UIPrefetcher* UIPrefetcher::Open(SceneObject* parent) {
    if (!parent) return nullptr;
    if (SceneObject* existing = parent->FindChild("Prefetcher")) return existing->GetComponent<UIPrefetcher>();
    SceneObject* root = CreateUiObject("Prefetcher", parent);
    RectOf(root)->StretchToParent();
    auto* p = root->AddComponent<UIPrefetcher>();
    ShellWidgets::Panel(root, "Shade", glm::vec4(0.0f, 0.0f, 0.0f, 0.45f));
    SceneObject* box = CreateUiObject("Panel", root);
    RectOf(box)->SetAnchors(glm::vec2(0.5f), glm::vec2(0.5f));
    RectOf(box)->SetSizeDelta(glm::vec2(PanelW, PanelH));
    box->AddComponent<Image>()->color = ShellColors::Bar();
    Label* title = ShellWidgets::Text(box, "Title", Extension::LocString("_prefetch"), 22.0f);
    title->bold = true;
    ShellWidgets::PlaceTopLeft(title->Owner(), Pad, 18.0f, PanelW - 100.0f, 32.0f);
    Button* close = ShellWidgets::IconButton(box, "Close", "SVG/close", 44.0f, [p] { p->Deactivate(); });
    ShellWidgets::PlaceTopLeft(close->Owner(), PanelW - 60.0f, 12.0f, 44.0f, 44.0f);

    p->Progress = UiControls::CreateSlider(box, "Progress", 0.0f, 1.0f);
    p->Progress->SetInteractable(false);
    ShellWidgets::PlaceTopLeft(p->Progress->Owner(), Pad, 76.0f, PanelW - 2 * Pad, 18.0f);
    p->SizeLabel = ShellWidgets::Text(box, "SizeLabel", "", 17.0f);
    ShellWidgets::PlaceTopLeft(p->SizeLabel->Owner(), Pad, 110.0f, PanelW - 2 * Pad, 26.0f);
    p->SpaceLabel = ShellWidgets::Text(box, "SpaceLabel", "", 17.0f);
    p->SpaceLabel->color = ShellColors::Dim();
    ShellWidgets::PlaceTopLeft(p->SpaceLabel->Owner(), Pad, 142.0f, PanelW - 2 * Pad, 26.0f);

    Button* start = ShellWidgets::TextButton(box, "StartBtn", "", [p] { p->OnClickStart(); });
    ShellWidgets::PlaceTopLeft(start->Owner(), Pad, PanelH - 130.0f, PanelW - 2 * Pad, 52.0f);
    // TextButton names its label object "Label"; RefreshIcon changes this text with the state.
    p->StartLabel = start->Owner()->FindChild("Label")->GetComponent<Label>();
    p->StartIcon = CreateUiObject("StartIcon", start->Owner())->AddComponent<Image>();
    // The icon lies over the button, so it must let taps through.
    p->StartIcon->raycastTarget = false;
    p->StartIcon->preserveAspect = true;
    ShellWidgets::PlaceH(p->StartIcon->Owner(), 14.0f, 28.0f, 28.0f);
    p->ClearBtn = ShellWidgets::TextButton(box, "ClearBtn", Extension::LocString("_clear"), [p] { p->OnClickClear(); });
    ShellWidgets::PlaceTopLeft(p->ClearBtn->Owner(), Pad, PanelH - 68.0f, (PanelW - 3 * Pad) / 2, 48.0f);
    p->SaveBtn = ShellWidgets::TextButton(box, "SaveBtn", Extension::LocString("_keep"), [p] { p->OnClickSave(); });
    // Two equal buttons with one padding between them: each is (560 - 72) / 2 = 244 wide, Clear
    // from 24 to 268 and Save from 292 to 536.
    ShellWidgets::PlaceTopLeft(p->SaveBtn->Owner(), PanelW / 2 + Pad / 2, PanelH - 68.0f, (PanelW - 3 * Pad) / 2,
                               48.0f);
    // Each step returns the name of the state to run next. The idle state returns itself, so
    // nothing happens until StartFetch resets the machine.
    p->state_.RegisterState("_None", [](StateProcess&) { return std::string("_None"); });
    p->state_.RegisterState("_Fetch", [p](StateProcess&) { return p->stepFetch(); });
    p->state_.RegisterState("_Save", [p](StateProcess&) { return p->stepSave(); });
    p->state_.Reset("_None");
    root->SetActive(false);
    return p;
}

// Scales by the shorter sides, so portrait and landscape compare alike: a 1280x720 preview of a
// 3840x2160 video gives 720 / 2160, about 0.33. Smaller videos are not enlarged, as the result
// stops at 1; an unknown size of 0 also gives 1.
float UIPrefetcher::DecodeScale(glm::vec2 preview, glm::vec2 video) {
    const float videoSide = std::min(video.x, video.y);
    if (videoSide <= 0.0f) return 1.0f;
    return std::clamp(std::min(preview.x, preview.y) / videoSide, 0.1f, 1.0f);
}

// Prepares the panel for a layer but does not start fetching. It hides itself again when storage
// is short or no prefetcher is available. A layer without a video asset is ignored.
void UIPrefetcher::Activate(const std::shared_ptr<Logic::NodeMediaVideo>& node) {
    if (!node || !node->AssetVideo) return;
    Owner()->SetActive(true);
    RectOf(Owner())->SetAsLastSibling();
    node_ = node;
    // With an error code the query does not throw. On failure both figures are 0, so the check
    // below sees no free space.
    std::error_code ec;
    const auto space = std::filesystem::space(Engine::Platform::PersistentDataPath(), ec);
    totalSpace_ = ec ? 0 : static_cast<std::int64_t>(space.capacity / MiB);
    busySpace_ = ec ? 0 : static_cast<std::int64_t>((space.capacity - space.available) / MiB);
    if (totalSpace_ - busySpace_ < MinFreeMB) {
        if (UIOverlay* o = UIOverlay::Instance(); o && o->Dlg)
            o->Dlg->ActivateError(Extension::LocString("_info_not_enough_storage_title"),
                                  Extension::LocString("_info_not_enough_storage"), "_ok", nullptr);
        Owner()->SetActive(false);
        return;
    }
    int w = 0, h = 0;
    ProjectConfig::Instance().GetRes(w, h, false);
    const Native::QVAssetVideo& source = *node->AssetVideo;
    // Dividing by the source's own scale recovers the full video size: 960 decoded at 0.5 stands
    // for 1920. The lower bound of 0.01 prevents a division by zero.
    const float scale = DecodeScale(glm::vec2(w, h),
                                    glm::vec2(source.Width, source.Height) / std::max(source.Res, 0.01f));
    // Releases the decoder of an earlier activation before its pointer is replaced.
    disposeDecoder();
    asset_ = std::make_shared<Native::QVAssetVideo>(scale, nullptr);
    asset_->Init(source.Path());
    Engine::Log::Info("Cache Texture Size:" + std::to_string(asset_->Width) + ":" + std::to_string(asset_->Height));
    prefetcher_ = Logic::PrefetchManager::GetPrefetcher(*asset_, true);
    if (!prefetcher_) {
        disposeDecoder();
        Owner()->SetActive(false);
        return;
    }
    state_.Reset("_None");
    RefreshIcon();
}

// Requests the next frame to cache, or ends when the cache is complete. With nothing written yet
// the decoder seeks to the start; otherwise it moves on from where it is.
std::string UIPrefetcher::stepFetch() {
    RefreshIcon();
    if (!prefetcher_ || prefetcher_->Finished()) return "_None";
    if (prefetcher_->WritedIndex > 0) asset_->NextFrame(-1);
    else asset_->SeekTo(0.0, false);
    return "_Save";
}

// Waits in this state while the decoder is loading, then hands the frame over and returns to
// fetching. A decoder that has finished loading without a frame ends the run.
std::string UIPrefetcher::stepSave() {
    if (asset_->IsLoading()) return "_Save";
    if (const std::uint8_t* frame = asset_->dataPtr()) {
        prefetcher_->Save(frame);
        return "_Fetch";
    }
    RefreshIcon();
    return "_None";
}

void UIPrefetcher::Update() {
    if (!IsShown()) return;
    // Requesting and saving are separate steps, so a cached frame takes at least two of these, and
    // more while the decoder is loading.
    for (int i = 0; i < StepsPerFrame; ++i) state_.Update();
}

void UIPrefetcher::StartFetch() {
    RefreshIcon();
    state_.Reset("_Fetch");
}

void UIPrefetcher::Stop() { state_.Reset("_None"); }

// One button starts and pauses. A cache removed by Clear is initialised again first, so that it
// can take frames. The refresh comes last because the label depends on the new state.
void UIPrefetcher::OnClickStart() {
    if (!prefetcher_) return;
    if (prefetcher_->Destroyed()) prefetcher_->Init();
    if (IsFetching()) Stop();
    else StartFetch();
    RefreshIcon();
}

void UIPrefetcher::OnClickClear() {
    // Stopping first keeps a pending step from saving into the destroyed cache.
    Stop();
    if (prefetcher_) prefetcher_->Destroy();
    RefreshIcon();
}

// The frames were already stored as they arrived, so keeping them just means closing without
// deleting the prefetcher. Too little data leaves the panel open.
void UIPrefetcher::OnClickSave() {
    if (!prefetcher_ || !prefetcher_->HasEnoughData()) return;
    Stop();
    disposeDecoder();
    Owner()->SetActive(false);
    refreshAllIcons();
}

void UIPrefetcher::Deactivate() {
    Stop();
    // A cache with too little data is discarded on closing. The asset identifies it, so this must
    // come before the decoder is disposed of.
    if (asset_ && prefetcher_ && !prefetcher_->HasEnoughData()) Logic::PrefetchManager::DeletePrefetcher(*asset_);
    disposeDecoder();
    prefetcher_.reset();
    Owner()->SetActive(false);
    refreshAllIcons();
}

std::string UIPrefetcher::SizeText(std::int64_t bytes) {
    const std::int64_t mb = bytes / MiB;
    char text[96];
    // Switches to GB from exactly 1 GiB on: 1610612736 bytes are 1536 MiB, shown as 1.50GB.
    if (bytes > 1073741823) std::snprintf(text, sizeof text, ":[%.2fGB]", static_cast<double>(mb) / 1024.0);
    else std::snprintf(text, sizeof text, ":[%.1fM]", static_cast<double>(mb));
    return Extension::LocString("_cache_size") + text;
}

// Used against total storage, with all arguments in MiB. The total is cut to whole GB: 512 and
// 51200 of 122000 give 50.5GB/119.0GB.
std::string UIPrefetcher::SpaceText(std::int64_t cacheMB, std::int64_t busyMB, std::int64_t totalMB) {
    char text[96];
    std::snprintf(text, sizeof text, ":[%.1fGB/%.1fGB]", static_cast<double>(cacheMB + busyMB) / 1024.0,
                  static_cast<double>(totalMB / 1024));
    return Extension::LocString("_storage") + text;
}

// Brings all labels, colours and the progress bar in line with the prefetcher. Finished takes
// precedence over running, so the button does not offer a pause once the cache is complete.
void UIPrefetcher::RefreshIcon() {
    if (!prefetcher_) return;
    const bool finished = prefetcher_->Finished();
    const bool running = IsFetching() && !finished;
    StartLabel->SetText(Extension::LocString(finished ? "_finished" : running ? "_pause" : "_load_prefetch"));
    const std::int64_t bytes = prefetcher_->FileSize();
    SizeLabel->SetText(SizeText(bytes));
    SpaceLabel->SetText(SpaceText(bytes / MiB, busySpace_, totalSpace_));
    StartIcon->SetIcon(running ? "SVG/pause" : "SVG/play");
    // The grey is only a colour and does not disable the buttons; OnClickSave makes the same test
    // itself.
    const bool enough = prefetcher_->HasEnoughData();
    const glm::vec4 grey(0.5f, 0.5f, 0.5f, 1.0f);
    ClearBtn->targetGraphic->color = enough ? FillColor3 : grey;
    SaveBtn->targetGraphic->color = enough ? FillColor1 : grey;
    Progress->SetValueWithoutNotify(prefetcher_->Progress());
    Canvas::MarkDirty();
}

// Can be called repeatedly, since the pointer is null after the first time.
void UIPrefetcher::disposeDecoder() {
    if (asset_) asset_->Dispose();
    asset_.reset();
}

bool UIPrefetcher::IsShown() const { return Owner()->ActiveInHierarchy(); }

// Frees the decoder if the panel is destroyed without having been closed.
void UIPrefetcher::OnDestroy() { disposeDecoder(); }

} // namespace Quorvel::UI
