/*
 * Builds the scene cut dialog and runs its analysis as named states, where each step returns the
 * name of the state to enter next. Activate opens a private decoder and sizes two frame buffers
 * from it, Apply starts the machine and Update drives it. The first frame is stored, later frames
 * are compared with their predecessor, and differences above the threshold collect in cutPoints_.
 * The finishing step filters that list and either writes bookmarks or queues a split, whose
 * progress is then polled. Deactivate drops the decoder and buffers, so Activate has to run before
 * another Apply.
 */
#include "ui/editor/panels/UISceneEditDetection.h"
#include "model/OpenProject.h"

#include "core/Extension.h"
#include "engine/log/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "media/QVAssetVideo.h"
#include "media/QVOF.h"
#include "model/nodes/media/NodeMediaVideo.h"
#include "model/params/NData.h"
#include "ops/OPManager.h"
#include "ops/OPSceneSplit.h"
#include "ui/kit/ShellWidgets.h"
#include "ui/editor/canvas/UICanvasApp.h"
#include "ui/timeline/UITimeBar.h"
#include "ui/timeline/UITimeLine.h"

#include <algorithm>
#include <cstring>

namespace Quorvel::UI {

using namespace Engine::UI;
using Engine::SceneObject;

namespace {

constexpr float PanelW = 560.0f, PanelH = 300.0f, BarW = 480.0f;

} // namespace

// Finds an earlier panel by its object name, so a second call with the same parent returns that
// one instead of building again. A new panel is left inactive until Activate gives it a layer. A
// null parent gives null.
UISceneEditDetection* UISceneEditDetection::Open(SceneObject* parent) {
    if (!parent) return nullptr;
    if (SceneObject* existing = parent->FindChild("SceneEditDetection"))
        return existing->GetComponent<UISceneEditDetection>();
    SceneObject* root = CreateUiObject("SceneEditDetection", parent);
    RectOf(root)->StretchToParent();
    auto* p = root->AddComponent<UISceneEditDetection>();
    ShellWidgets::Panel(root, "Shade", glm::vec4(0.0f, 0.0f, 0.0f, 0.45f));
    SceneObject* box = CreateUiObject("Panel", root);
    RectTransform* br = RectOf(box);
    br->SetAnchors(glm::vec2(0.5f), glm::vec2(0.5f));
    br->SetSizeDelta(glm::vec2(PanelW, PanelH));
    box->AddComponent<Image>()->color = ShellColors::Bar();

    Label* title = ShellWidgets::Text(box, "Title", Extension::LocString("_scene_edit_detection"), 22.0f);
    title->bold = true;
    ShellWidgets::PlaceTopLeft(title->Owner(), 24.0f, 18.0f, PanelW - 100.0f, 32.0f);
    Button* close = ShellWidgets::IconButton(box, "Close", "SVG/close", 44.0f, [p] { p->Deactivate(); });
    ShellWidgets::PlaceTopLeft(close->Owner(), PanelW - 60.0f, 12.0f, 44.0f, 44.0f);
    p->Path = ShellWidgets::Text(box, "Path", "", 16.0f);
    p->Path->color = ShellColors::Dim();
    ShellWidgets::PlaceTopLeft(p->Path->Owner(), 24.0f, 56.0f, PanelW - 48.0f, 24.0f);

    p->OptionGroup = CreateUiObject("OptionGroup", box);
    RectOf(p->OptionGroup)->StretchToParent();
    p->OptionCreateMaker = ShellWidgets::TextButton(p->OptionGroup, "OptionCreateMaker",
                                                    Extension::LocString("_ceate_markers"),
                                                    [p] { p->SetOption(ECutOption::CreateMaker); });
    ShellWidgets::PlaceTopLeft(p->OptionCreateMaker->Owner(), 24.0f, 100.0f, 248.0f, 56.0f);
    p->OptionSplitLayer = ShellWidgets::TextButton(p->OptionGroup, "OptionSplitLayer",
                                                   Extension::LocString("_split_layer"),
                                                   [p] { p->SetOption(ECutOption::SplitLayer); });
    ShellWidgets::PlaceTopLeft(p->OptionSplitLayer->Owner(), 288.0f, 100.0f, 248.0f, 56.0f);
    p->StartButton = ShellWidgets::TextButton(p->OptionGroup, "Start", Extension::LocString("_start"),
                                              [p] { p->Apply(); });
    p->StartButton->targetGraphic->color = ShellColors::Accent();
    ShellWidgets::PlaceTopLeft(p->StartButton->Owner(), PanelW - 184.0f, PanelH - 76.0f, 160.0f, 52.0f);

    p->ProgressText = ShellWidgets::Text(box, "ProgressText", "", 18.0f);
    ShellWidgets::PlaceTopLeft(p->ProgressText->Owner(), 40.0f, 120.0f, BarW, 28.0f);
    p->ProgressBkg = CreateUiObject("ProgressBkg", box)->AddComponent<Image>();
    p->ProgressBkg->color = ShellColors::Pane();
    ShellWidgets::PlaceTopLeft(p->ProgressBkg->Owner(), 40.0f, 160.0f, BarW, 14.0f);
    p->ProgressFill = CreateUiObject("ProgressFill", p->ProgressBkg->Owner())->AddComponent<Image>();
    p->ProgressFill->color = ShellColors::Accent();
    ShellWidgets::PlaceTopLeft(p->ProgressFill->Owner(), 0.0f, 0.0f, 0.0f, 14.0f);
    p->registerStates();
    root->SetActive(false);
    return p;
}

// A state that returns its own name is run again on the next step, which is how the steps wait
// without blocking. "_None" does so for good and is the idle state.
void UISceneEditDetection::registerStates() {
    state_.RegisterState("_None", [](StateProcess&) { return std::string("_None"); });
    state_.RegisterState("_Start", [this](StateProcess& s) { return stepStart(s); });
    state_.RegisterState("_Next", [this](StateProcess& s) { return stepNext(s); });
    state_.RegisterState("_Finish", [this](StateProcess&) { return stepFinish(); });
    state_.RegisterState("_Cutting", [this](StateProcess&) { return stepCutting(); });
    state_.Reset("_None");
}

// Prepares a run without starting it. A node without a video asset is refused before anything
// changes, so a panel already open keeps its layer.
void UISceneEditDetection::Activate(const std::shared_ptr<Logic::NodeMediaVideo>& node) {
    if (!node || !node->AssetVideo) return;
    Owner()->SetActive(true);
    RectOf(Owner())->SetAsLastSibling();
    Path->SetText(node->Path());
    ProgressBkg->Owner()->SetActive(false);
    ProgressText->Owner()->SetActive(false);
    OptionGroup->SetActive(true);
    SetOption(ECutOption::CreateMaker);
    node_ = node;
    // A panel activated again while open still holds the previous decoder, which has to be
    // disposed before its pointer is replaced.
    Release();
    asset_ = std::make_shared<Native::QVAssetVideo>(0.5f, nullptr);
    if (!asset_->Init(node->AssetVideo->Path())) Engine::Log::Error("scene cuts: the video could not be opened");
    cutPoints_.clear();
    // Three bytes per pixel at the decoder's own scaled size, so this must follow Init. A width or
    // height of zero or less gives empty buffers, which stepStart takes as a reason to finish.
    const size_t bytes = static_cast<size_t>(std::max(asset_->Width, 0)) * std::max(asset_->Height, 0) * 3;
    tex1_.assign(bytes, 0);
    tex2_.assign(bytes, 0);
    state_.Reset("_None");
}

void UISceneEditDetection::SetOption(ECutOption option) {
    CurOption = option;
    setOptionMarks();
}

void UISceneEditDetection::setOptionMarks() {
    auto mark = [](Button* b, bool on) {
        if (b && b->targetGraphic) b->targetGraphic->color = on ? ShellColors::Accent() : ShellColors::Pane();
    };
    mark(OptionCreateMaker, CurOption == ECutOption::CreateMaker);
    mark(OptionSplitLayer, CurOption == ECutOption::SplitLayer);
    Canvas::MarkDirty();
}

// Only sets the machine going; the decoding happens in Update. Hiding the option group also hides
// the start button and both choices, so CurOption cannot be changed from the panel during a run.
void UISceneEditDetection::Apply() {
    state_.Reset("_Start");
    ProgressText->Owner()->SetActive(true);
    ProgressText->SetText(Extension::LocString("_analyzing") + "[0]");
    ProgressBkg->Owner()->SetActive(true);
    setProgress(0.0f);
    OptionGroup->SetActive(false);
}

// Sizes the fill as a share of the background's current width: 0.25 of 480 units gives 120.
// Fractions outside 0..1 are clamped, so the fill never leaves its track.
void UISceneEditDetection::setProgress(float fraction) {
    const float w = RectOf(ProgressBkg->Owner())->Rect().width;
    RectOf(ProgressFill->Owner())->SetSizeDelta(glm::vec2(w * std::clamp(fraction, 0.0f, 1.0f), 14.0f));
    Canvas::MarkDirty();
}

// Stores the frame at the start of the trimmed range as the first one to compare against. If
// something needed is missing it goes to "_Finish", where the still empty cut list closes the
// panel.
std::string UISceneEditDetection::stepStart(StateProcess& s) {
    if (!asset_ || !node_ || !node_->TimeLine) return "_Finish";
    // Guarded by OnStep(0) because this state re-enters itself while the decoder loads.
    if (s.OnStep(0)) asset_->SeekTo(node_->TimeLine->Start, false);
    if (asset_->IsLoading()) return "_Start";
    const std::uint8_t* frame = asset_->dataPtr();
    if (!frame || tex1_.empty()) return "_Finish";
    std::memcpy(tex1_.data(), frame, tex1_.size());
    // Zero makes stepNext read tex1_, filled just above, as the previous frame.
    frames_ = 0;
    lastFrameTime_ = asset_->CurFrameTime();
    return "_Next";
}

// Handles at most one new frame per call. The parity of frames_ swaps the buffers' roles: at 0 the
// new frame goes to tex2_ and is compared with tex1_, at 1 it goes to tex1_ and is compared with
// tex2_. The last frame is thus kept without a second copy.
std::string UISceneEditDetection::stepNext(StateProcess&) {
    if (asset_->IsLoading()) return "_Next";
    const std::vector<std::uint8_t>& previous = frames_ % 2 == 0 ? tex1_ : tex2_;
    std::vector<std::uint8_t>& current = frames_ % 2 == 0 ? tex2_ : tex1_;
    asset_->NextFrame(-1);
    const std::uint8_t* frame = asset_->dataPtr();
    const double t = asset_->CurFrameTime();
    const float start = node_->TimeLine->Start, end = node_->TimeLine->End;
    // Running out of frames and passing the trimmed end both finish normally, with the cuts found
    // so far.
    if (!frame || t >= end) return "_Finish";
    // With a range of 10 to 30 s, a frame at 15 s shows 0.25. An empty range is skipped to avoid
    // dividing by zero.
    if (end > start) setProgress(static_cast<float>((t - start) / (end - start)));
    std::memcpy(current.data(), frame, current.size());
    const float diff = Native::QVOF::GetDiff(previous.data(), current.data(), asset_->Width, asset_->Height);
    if (diff > THRESHOLD) {
        // The cut lies between the two frames, so their midpoint is kept: frames at 2.00 and 2.04
        // s give 2.02 s.
        cutPoints_.push_back({(lastFrameTime_ + t) * 0.5, diff});
        ProgressText->SetText(Extension::LocString("_analyzing") + "[" + std::to_string(cutPoints_.size()) + "]");
    }
    lastFrameTime_ = t;
    ++frames_;
    return "_Next";
}

// Expects the cuts in time order, as stepNext appends them, because only neighbours are compared.
// Works on its own copy, so the caller's list stays whole.
std::vector<float> UISceneEditDetection::SelectCuts(std::vector<CutPoint> cuts, ECutOption option) {
    // The weaker of the first pair closer than the interval goes, then the scan starts over.
    for (bool removed = true; removed;) {
        removed = false;
        // Written as i + 1 < size so that an empty list does not wrap around. Each restart follows
        // an erase, so the loop must end.
        for (size_t i = 0; i + 1 < cuts.size(); ++i) {
            if (cuts[i + 1].Pos - cuts[i].Pos < static_cast<double>(MIN_INTERVAL)) {
                // On equal strength the later cut goes. Cuts at 0, 1 and 2 s with strengths 40, 50
                // and 60 lose the first, then the second, and leave only the one at 2 s.
                cuts.erase(cuts.begin() + static_cast<std::ptrdiff_t>(cuts[i].Diff < cuts[i + 1].Diff ? i : i + 1));
                removed = true;
                break;
            }
        }
    }
    auto byTime = [](const CutPoint& a, const CutPoint& b) { return a.Pos < b.Pos; };
    std::sort(cuts.begin(), cuts.end(), byTime);
    const size_t most = option == ECutOption::SplitLayer ? MAXCUTCOUNT : MAXMARKERCOUNT;
    if (cuts.size() > most) {
        // Ranks by strength to drop the weakest, then the sort below restores time order. Being
        // stable, it prefers the earlier of two equal cuts at the limit; 40 cuts for a split come
        // down to 15.
        std::stable_sort(cuts.begin(), cuts.end(),
                         [](const CutPoint& a, const CutPoint& b) { return a.Diff > b.Diff; });
        cuts.resize(most);
        std::sort(cuts.begin(), cuts.end(), byTime);
    }
    std::vector<float> times;
    times.reserve(cuts.size());
    for (const CutPoint& c : cuts) times.push_back(static_cast<float>(c.Pos));
    return times;
}

// Applies the result according to CurOption. Bookmarks are written at once and the panel closes,
// while a split stays open in "_Cutting" until its operation is done.
std::string UISceneEditDetection::stepFinish() {
    if (cutPoints_.empty() || !node_) {
        Deactivate();
        return "_None";
    }
    const std::vector<float> times = SelectCuts(cutPoints_, CurOption);
    if (CurOption == ECutOption::SplitLayer) {
        // The panel keeps its own reference to the queued operation so that stepCutting can poll
        // it.
        opss_ = std::make_shared<Ops::OPSceneSplit>(node_, times);
        Ops::OPManager::Main().Enqueue(opss_);
        ProgressText->SetText(Extension::LocString("_cutting"));
        return "_Cutting";
    }
    // Each cut becomes a mark of its own: an existing mark near a cut is left as it is.
    if (!node_->BookMarks) node_->BookMarks.emplace();
    // Cut times are seconds of the video, and the stretch factor scales them for the bookmark: 3 s
    // at a stretch of 2 is stored as 6.
    for (float t : times)
        node_->BookMarks->push_back(std::make_shared<Data::BookMark>(t * node_->TimeLine->Stretch, node_.get()));
    if (UITimeBar* bar = UITimeBar::Instance()) bar->TimeLine->ResetBookMarks();
    if (UICanvasApp* app = UICanvasApp::Instance()) app->ResetUI(OpenProject::Current().Context, false);
    Deactivate();
    return "_None";
}

// Only watches the split, which the operation manager carries out. The reference is dropped once
// it reports finished, before the panel closes.
std::string UISceneEditDetection::stepCutting() {
    if (!opss_) return "_None";
    setProgress(opss_->Progress());
    if (!opss_->Finished()) return "_Cutting";
    opss_.reset();
    Deactivate();
    return "_None";
}

void UISceneEditDetection::Update() {
    if (!IsShown()) return;
    // A step may close the panel, so its active flag is tested before each further step.
    for (int i = 0; i < StepsPerFrame && Owner()->ActiveSelf(); ++i) state_.Update();
}

// Can be called repeatedly: the decoder pointer is cleared after its disposal, and the emptied
// buffers make stepStart refuse to copy a frame.
void UISceneEditDetection::Release() {
    if (asset_) asset_->Dispose();
    asset_.reset();
    tex1_ = {};
    tex2_ = {};
}

// Resetting the state stops a run in progress, so the next opening begins idle. node_ and
// cutPoints_ keep their values until Activate replaces them.
void UISceneEditDetection::Deactivate() {
    Owner()->SetActive(false);
    Release();
    state_.Reset("_None");
}

bool UISceneEditDetection::IsShown() const { return Owner()->ActiveInHierarchy(); }

void UISceneEditDetection::OnDestroy() { Release(); }

} // namespace Quorvel::UI
