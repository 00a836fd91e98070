/*
 * Builds and drives the mask panel of a DataAISAM2 prop. Build lays out the controls, and each
 * button calls a method that checks the prop before passing the work on to it. Refresh swaps the
 * menu for the progress bar, recolours the buttons and redraws the strip, reading everything
 * afresh from the prop, the segmenter and the point tool. The segmenter and the tool are looked up
 * on each use and may be absent, so the methods test them before calling them.
 */
#include "ui/tools/SAM2TrackerEditor.h"

#include "core/Extension.h"
#include "engine/gpu/Texture.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Templates.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiControls.h"
#include "model/OpenProject.h"
#include "model/nodes/Node.h"
#include "model/nodes/media/NodeMediaImage.h"
#include "model/playback/FetchManager.h"
#include "props/shapes/DataAISAM2.h"
#include "ui/viewport/UIViewContainer.h"
#include "ui/kit/ShellWidgets.h"
#include "ui/kit/UIStyle.h"
#include "ui/tools/UISAM2.h"
#include "vision/segment/SAM2.h"

#include <algorithm>
#include <cmath>

namespace Quorvel::UI {

using Engine::UI::RectOf;

namespace {
constexpr float kHeight = 180.0f;

// A shape-drawn button whose fill colour says whether it would act.
Engine::UI::Image* FillButton(Engine::SceneObject* parent, const char* name, const char* key, float x,
                              std::function<void()> fn) {
    Engine::UI::Button* b = ShellWidgets::TextButton(parent, name, Extension::LocString(key), std::move(fn));
    ShellWidgets::PlaceTopLeft(b->Owner(), x, 10.0f, 150.0f, 48.0f);
    // The image is returned rather than the button, since RefreshButtons changes nothing but its
    // colour.
    return b->Owner()->GetComponent<Engine::UI::Image>();
}

void Build(Engine::SceneObject& root) {
    RectOf(&root)->SetSizeDelta({0.0f, kHeight});
    auto* e = root.AddComponent<SAM2TrackerEditor>();
    e->Menu = Engine::UI::CreateUiObject("Menu", &root);
    RectOf(e->Menu)->StretchToParent();
    // Buttons 150 wide with gaps of 16 put the next ones at 16 + 150 + 16 = 182 and 182 + 166 =
    // 348.
    e->AnalyzeBtn = FillButton(e->Menu, "AnalyzeBtn", "_start_analyze", 16.0f, [e] { e->StartAnalyze(); });
    e->SaveBtn = FillButton(e->Menu, "SaveBtn", "_save", 182.0f, [e] { e->SaveMask(); });
    e->ClearBtn = FillButton(e->Menu, "ClearBtn", "_clear", 348.0f, [e] { e->ClearData(); });
    // Stop lies over the analyse button, the bar beside it: a late click on stop, when the analysis
    // has just ended and the menu is back, finds nothing to analyse and never clears the masks.
    e->Progress = Engine::UI::UiControls::CreateSlider(&root, "Progress");
    // The bar ends at 182 + 316 = 498, level with the right edge of the clear button (348 + 150).
    ShellWidgets::PlaceTopLeft(e->Progress->Owner(), 182.0f, 24.0f, 316.0f, 20.0f);
    e->Progress->SetInteractable(false);
    Engine::UI::Button* stop = ShellWidgets::TextButton(e->Progress->Owner(), "StopBtn",
                                                        Extension::LocString("_stop_analyze"), [e] { e->StopTrack(); });
    // Stop is a child of the bar, so it shows and hides with it and is placed relative to it: 182
    // - 166 = 16 across and 24 - 14 = 10 down, the analyse button's own corner.
    ShellWidgets::PlaceTopLeft(stop->Owner(), 16.0f - 182.0f, -14.0f, 150.0f, 48.0f);
    e->Progress->Owner()->SetActive(false);
    // The strip spans the panel, over a dim track so its extent shows before any mask is stored.
    Engine::UI::Image* track = ShellWidgets::Panel(&root, "StatusTrack", ShellColors::Bar(), false);
    RectOf(track->Owner())->SetAnchors({0, 1}, {1, 1});
    RectOf(track->Owner())->SetPivot({0.5f, 1});
    // With anchors on both top corners the width is the panel's less 32, which leaves 16 on each
    // side.
    RectOf(track->Owner())->SetSizeDelta({-32.0f, 16.0f});
    RectOf(track->Owner())->SetAnchoredPosition({0.0f, -84.0f});
    Engine::SceneObject* strip = Engine::UI::CreateUiObject("StatusImage", track->Owner());
    RectOf(strip)->StretchToParent();
    e->StatusImage = strip->AddComponent<Engine::UI::RawImage>();
    e->StatusImage->raycastTarget = false;
    e->Indicator = ShellWidgets::Panel(strip, "Indicator", glm::vec4(1.0f), false);
    // Anchored to the strip's left edge, so that UpdateIndicatorPos can give x as a plain distance
    // from it; the height is the strip's plus 8.
    RectOf(e->Indicator->Owner())->SetAnchors({0, 0}, {0, 1});
    RectOf(e->Indicator->Owner())->SetSizeDelta({3.0f, 8.0f});
    e->Tip = ShellWidgets::Text(&root, "Tip", Extension::LocString("_sam2_tip"), 17.0f);
    ShellWidgets::PlaceTopLeft(e->Tip->Owner(), 16.0f, 112.0f, 532.0f, 24.0f);
}
} // namespace

void SAM2TrackerEditor::RegisterTemplate() { Engine::Templates::Register(Template, Build); }

UISAM2* SAM2TrackerEditor::Tool() {
    // Null when no view is shown or its SAM2 member is not a UISAM2, so callers have to test the
    // result.
    UIViewContainer* view = UIViewContainer::Shown();
    return view ? dynamic_cast<UISAM2*>(view->SAM2) : nullptr;
}

bool SAM2TrackerEditor::IsImageLayer() const {
    return data_ && dynamic_cast<Logic::NodeMediaImage*>(data_->Layer()) != nullptr;
}

void SAM2TrackerEditor::Redraw() const {
    // What the fetch manager holds is dropped before the layer draws, so the draw does not reuse
    // results from before the mask changed.
    if (auto& fetch = OpenProject::Current().FetchMgr) fetch->Clear();
    if (Logic::Node* layer = data_ ? data_->Layer() : nullptr) layer->Draw(-1.0f, true);
}

float SAM2TrackerEditor::LayoutHeight() const { return kHeight; }

void SAM2TrackerEditor::Activate(UIPropItem* prop, std::shared_ptr<Data::NData> data) {
    UIpropEditor::Activate(prop, std::move(data));
    GetHeight();
    Refresh();
}

void SAM2TrackerEditor::Refresh() {
    auto* sam = dynamic_cast<Data::DataAISAM2*>(data_.get());
    if (!sam) return;
    RefreshButtons();
    // Without a segmenter the menu and the bar keep the state they are in; Build leaves the bar
    // hidden.
    if (Data::SAM2* engine = Data::SAM2::Instance()) {
        const bool running = engine->IsTracking();
        if (Menu) Menu->SetActive(!running);
        if (Progress) {
            Progress->Owner()->SetActive(running);
            if (running) Progress->SetValueWithoutNotify(engine->Progress());
        }
    }
    if (!strip_.Clear()) return;
    Logic::Node* layer = sam->Layer();
    const float duration = layer ? layer->GetTimeLineDuration() : 0.0f;
    // A mask at time 2.5 on a timeline of 10 is marked at 0.25. Without a layer, or with a
    // duration of 0, the division is skipped and the cleared strip is shown with no marks.
    if (duration > 0.0f)
        for (const auto& m : sam->MaskDatas)
            if (m) strip_.Mark(m->Time / duration, {255, 235, 4, 255});
    strip_.Show(StatusImage);
}

void SAM2TrackerEditor::RefreshButtons() {
    auto* sam = dynamic_cast<Data::DataAISAM2*>(data_.get());
    if (!sam) return;
    if (Tip) Tip->Owner()->SetActive(false);
    const UIStyle& style = UIStyle::Instance();
    const bool hasMask = !sam->MaskDatas.empty();
    UISAM2* tool = Tool();
    const bool points = tool && tool->HasPoint();
    // Only the fill changes; the buttons still take clicks, so the click methods keep checks of
    // their own.
    const auto fill = [](Engine::UI::Image* b, bool on, glm::vec4 colour) {
        if (b) b->color = on ? colour : kGrey;
    };
    fill(ClearBtn, hasMask, style.FrameColor2());
    if (IsImageLayer()) {
        // StartAnalyze refuses an image layer, so its button stays grey here. Saving needs points
        // and a segmenter instead of a stored mask.
        fill(AnalyzeBtn, false, style.FrameColor1());
        fill(SaveBtn, points && Data::SAM2::Instance(), style.FrameColor1());
    } else {
        fill(AnalyzeBtn, points, style.FrameColor1());
        fill(SaveBtn, sam->State != Data::DataAISAM2::EState::Saved && hasMask, style.FrameColor1());
    }
}

void SAM2TrackerEditor::UpdateIndicatorPos(float p) {
    if (!Indicator || !StatusImage) return;
    auto* r = RectOf(Indicator->Owner());
    const float width = RectOf(StatusImage->Owner())->Rect().width;
    // p is a fraction of the strip: 0.25 on a strip 400 wide gives x = 100. The width is read on
    // each call, so it follows a resized panel.
    r->SetAnchoredPosition({p * width, r->AnchoredPosition().y});
}

void SAM2TrackerEditor::DoExit() {
    if (Data::SAM2* engine = Data::SAM2::Instance(); engine && engine->IsTracking()) StopTrack();
}

void SAM2TrackerEditor::OnDestroy() { strip_ = StatusStrip(); }

void SAM2TrackerEditor::StartAnalyze() {
    auto* sam = dynamic_cast<Data::DataAISAM2*>(data_.get());
    UISAM2* tool = Tool();
    // The points are tested before the segmenter, so a click without any point never reaches
    // CheckInit and its download offer.
    if (!sam || !tool || !tool->HasPoint() || IsImageLayer()) return;
    // Without the models this offers their download again; the points wait for the analysis.
    if (!Data::SAM2::Instance() && !Data::SAM2::CheckInit()) return;
    // Points made before the segmenter existed have not reached it yet.
    if (!Data::SAM2::Annotated()) tool->AnnotatePoints();
    if (!sam->StartAnalyze()) return;
    // The handlers go only once the analysis has started; each return above leaves the user's
    // points in place.
    tool->DestroyHandlers();
    tool->Refresh();
}

void SAM2TrackerEditor::StopTrack() {
    if (auto* sam = dynamic_cast<Data::DataAISAM2*>(data_.get())) sam->StopAnalyze();
    Refresh();
}

void SAM2TrackerEditor::SaveMask() {
    auto* sam = dynamic_cast<Data::DataAISAM2*>(data_.get());
    if (!sam) return;
    if (IsImageLayer()) sam->SaveImageMask();
    else sam->SaveMask();
    Redraw();
    RefreshButtons();
}

void SAM2TrackerEditor::ClearData() {
    auto* sam = dynamic_cast<Data::DataAISAM2*>(data_.get());
    if (!sam) return;
    sam->ClearData();
    if (Data::SAM2* engine = Data::SAM2::Instance()) engine->ClearMemoryBank();
    if (auto& fetch = OpenProject::Current().FetchMgr) fetch->Clear();
    if (UISAM2* tool = Tool()) {
        tool->DestroyHandlers();
        tool->Refresh();
    }
    // Comes after the masks and the tool's handlers are gone, because the button colours and the
    // strip are worked out from what is left.
    Refresh();
    Redraw();
}

} // namespace Quorvel::UI
