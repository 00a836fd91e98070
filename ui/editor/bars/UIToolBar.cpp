/*
 * Builds the transport bar with its bookmark, tips, zoom, meter, project and export controls, and
 * connects each to the time bar, player or export screen. Create makes the controls once; Activate
 * then resets them and lays them out for the orientation, and must run again when that changes.
 * SetExport swaps the transport for the stop button. The handlers look up the open project and the
 * other panels at each tap, because these come and go while the bar stays. The play icon follows
 * the player through LateUpdate, not through the button.
 */
#include "ui/editor/bars/UIToolBar.h"
#include "model/OpenProject.h"

#include "core/AppServices.h"
#include "ui/hooks/AppHooks.h"
#include "core/Config.h"
#include "core/Context.h"
#include "core/Logger.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiControls.h"
#include "model/nodes/NodeGroup.h"
#include "model/params/NData.h"
#include "model/playback/FetchManager.h"
#include "ui/editor/bars/UIAudioMonitor.h"
#include "media/export/Exporter.h"
#include "engine/scene/Handle.h"
#include "ui/export/UIExportEditor.h"
#include "ui/editor/bars/UIStatus.h"
#include "ui/kit/UILoading.h"
#include "ui/kit/UIOverlay.h"
#include "ui/kit/ShellWidgets.h"
#include "ui/editor/canvas/UICanvasApp.h"
#include "ui/viewport/UIViewContainer.h"
#include "ui/editor/panels/UITipManager.h"
#include "ui/timeline/TimelinePanels.h"
#include "ui/timeline/UITimeBar.h"
#include "ui/timeline/UITimeEditorHeader.h"
#include "ui/timeline/UITimeLine.h"
#include "ui/timeline/TimeScroll.h"
#include "ui/timeline/layers/UILayerManager.h"

#include <cmath>
#include <limits>

namespace Quorvel::UI {

using namespace Engine::UI;
using Engine::Log;
using Engine::SceneObject;

// The listeners capture the raw component pointer. The buttons are descendants of the object that
// carries the component, so they go away together with it.
UIToolBar* UIToolBar::Create(SceneObject* parent) {
    SceneObject* region = CreateUiObject("ToolBar", parent);
    auto* t = region->AddComponent<UIToolBar>();
    t->Bkg = ShellWidgets::Panel(region, "Bkg", ShellColors::Pane());
    const float icon = 56.0f;
    t->PlayBtns = CreateUiObject("PlayBtns", region);
    RectOf(t->PlayBtns)->StretchToParent();
    Button* prev = ShellWidgets::IconButton(t->PlayBtns, "JumpPrevFrameIcon", "SVG/prev_frame", icon,
                                            [t] { t->JumpToPrevFrame(); });
    Button* play = ShellWidgets::IconButton(t->PlayBtns, "PlayBtn", "SVG/play", icon + 8, [t] { t->OnPlay(); });
    Button* next = ShellWidgets::IconButton(t->PlayBtns, "JumpNextFrameIcon", "SVG/next_frame", icon,
                                            [t] { t->JumpToNextFrame(); });
    // Null if the button's graphic is not an Image, which is why Activate and LateUpdate check
    // PlayIcon before using it.
    t->PlayIcon = dynamic_cast<Engine::UI::Image*>(play->targetGraphic);
    Button* prevKey = ShellWidgets::IconButton(t->PlayBtns, "JumpPrevIcon", "SVG/prev_key", icon,
                                               [t] { t->JumpToPrevKey(); });
    Button* nextKey = ShellWidgets::IconButton(t->PlayBtns, "JumpNextIcon", "SVG/next_key", icon,
                                               [t] { t->JumpToNextKey(); });
    // The transport sits in the middle of the bar.
    const float mid[] = {-2 * (icon + 8), -icon - 8, 0, icon + 8, 2 * (icon + 8)};
    Button* transport[] = {prevKey, prev, play, next, nextKey};
    for (int i = 0; i < 5; ++i) {
        RectTransform* r = RectOf(transport[i]->Owner());
        r->SetAnchoredPosition(glm::vec2(mid[i], 0.0f));
    }
    SceneObject* mark = CreateUiObject("BookMark", region);
    ShellWidgets::PlaceH(mark, 16.0f + icon, 20.0f, 28.0f);
    t->BookMark = mark->AddComponent<Engine::UI::Image>();
    // The mark only shows a state, so it must not catch taps meant for controls near it.
    t->BookMark->raycastTarget = false;
    t->BookMark->preserveAspect = true;
    t->BookMark->SetIcon("SVG/bookmark");
    t->BookMarkBtn = ShellWidgets::IconButton(region, "BookMarkBtn", "SVG/add", icon, [t] { t->OnAddBookMark(); });
    ShellWidgets::PlaceH(t->BookMarkBtn->Owner(), 8.0f, icon, icon);

    // The level meter sits between the transport and the project buttons.
    t->Meter = UIAudioMonitor::Create(region)->Owner();

    // Left of the transport: the tips switch and the time-line zoom.
    Button* tips = ShellWidgets::IconButton(region, "TipBtn", "SVG/tips", icon, [t] { t->OnTips(); });
    // Comes to 108. The left side is thus laid out as 8 for the bookmark button, 72 for the mark,
    // 108 for the tips and 180 for the zoom slider, so a change to the icon size has to be checked
    // against that fixed 180.
    ShellWidgets::PlaceH(tips->Owner(), 24.0f + 1.5f * icon, icon, icon);
    t->TipIcon = dynamic_cast<Engine::UI::Image*>(tips->targetGraphic);
    t->TipBkg = ShellWidgets::Panel(tips->Owner(), "TipBkg", ShellColors::Front(), false);
    // First among its siblings, so it is drawn beneath the button's other children.
    RectOf(t->TipBkg->Owner())->SetAsFirstSibling();
    t->TipBkg->Owner()->SetActive(false);
    t->ZoomSlider = UiControls::CreateSlider(t->PlayBtns, "ZoomSlider", 0.0f, 1.0f);
    t->ZoomSlider->onValueChanged.AddListener([t](float p) { t->OnZoom(p); });
    Button* home = ShellWidgets::IconButton(region, "HomeBtn", "SVG/home", icon, [t] { t->OnHome(); });
    ShellWidgets::PlaceH(home->Owner(), -8.0f, icon, icon);
    // Landscape: the time field under the zoom slider, the tools between the transport and the
    // level meter (placeOrientation).
    t->Time = UITimeParam::Create(t->PlayBtns, "Time");
    t->Time->Text->fontSize = 14.0f;
    t->ToolsBtns = CreateUiObject("ToolsBtns", region);
    RectOf(t->ToolsBtns)->StretchToParent();
    const float tool = 48.0f;
    Button* add = ShellWidgets::IconButton(t->ToolsBtns, "NewLayerBtn", "SVG/add", tool, [t] { t->OnNewLayer(); });
    Button* layers = ShellWidgets::IconButton(t->ToolsBtns, "LayerManagerBtn", "SVG/root", tool,
                                              [t] { t->OnLayerManager(); });
    // Both tools are offset from the meter's place: the layers button by 4 plus its width, 52, and
    // this one by 108. That is 56 further, one tool of 48 and a gap of 8.
    ShellWidgets::PlaceH(add->Owner(), -LandscapeMeterRight - LandscapeMeterWidth - 8.0f - 2 * tool - 4.0f, tool, tool);
    ShellWidgets::PlaceH(layers->Owner(), -LandscapeMeterRight - LandscapeMeterWidth - 4.0f - tool, tool, tool);
    t->ExportBtns = CreateUiObject("ExportBtns", region);
    RectOf(t->ExportBtns)->StretchToParent();
    // Placed on the bar itself and not in the export group, because it is needed in both modes: it
    // first opens the export screen and then starts the export.
    Button* exp = ShellWidgets::IconButton(region, "ExportBtn", "SVG/export", icon, [t] { t->OnExport(); });
    ShellWidgets::PlaceH(exp->Owner(), -16.0f - icon, icon, icon);
    Button* stop = ShellWidgets::IconButton(t->ExportBtns, "StopBtn", "SVG/close", icon, [t] { t->OnStop(); });
    // The two can share the place because SetExport never shows the play and export groups at the
    // same time.
    RectOf(stop->Owner())->SetAnchoredPosition(glm::vec2(0.0f)); // where the play button is
    t->ExportBtns->SetActive(false);
    return t;
}

namespace {
bool Landscape() { return Config::Instance().Orientation() == EOrientation::Landscape; }
} // namespace

// Portrait: the zoom slider beside the tips and a wide level meter. Landscape keeps the same
// row for the time field and the tools: the slider rises over the time field and the meter
// narrows.
void UIToolBar::placeOrientation() {
    const bool landscape = Landscape();
    const float zoomLeft = 180.0f;
    ShellWidgets::PlaceH(ZoomSlider->Owner(), zoomLeft, 80.0f, 16.0f);
    Time->Owner()->SetActive(landscape);
    if (landscape) {
        // Overrides the placement made above for both orientations: the slider goes up to y 18 to
        // make room for the time field, which is centred on y -14.
        RectOf(ZoomSlider->Owner())->SetAnchoredPosition(glm::vec2(zoomLeft, 18.0f));
        ShellWidgets::PlaceH(Time->Owner(), zoomLeft - 8.0f, TimeWidth, 28.0f);
        RectOf(Time->Owner())->SetAnchoredPosition(glm::vec2(zoomLeft - 8.0f, -14.0f));
        ShellWidgets::PlaceH(Meter, -LandscapeMeterRight, LandscapeMeterWidth, 24.0f);
    } else {
        ShellWidgets::PlaceH(Meter, -LandscapeMeterRight, 120.0f, 24.0f);
    }
}

// Returns the bar to its resting state: tips off, not exporting, no mark under the play head. It
// positions by orientation first, and SetExport then decides from the same orientation whether the
// tools show.
void UIToolBar::Activate() {
    if (UITipManager* tips = UITipManager::Existing()) tips->Deactivate();
    placeOrientation();
    TipBkg->Owner()->SetActive(false);
    TipIcon->color = ShellColors::Front();
    // The flag and the icon must be reset together, since LateUpdate touches the icon only when
    // the flag differs from the player. If playback is running, the next LateUpdate sees the
    // difference and puts the pause icon back.
    isPlaying_ = false;
    if (PlayIcon) PlayIcon->SetIcon("SVG/play");
    SetExport(false);
    RefreshBookMark(false);
    if (Bkg) Bkg->color = ShellColors::Pane();
}

void UIToolBar::SetExport(bool flag) {
    // Leaving export mode does not always bring the tools back: they show only in landscape.
    ToolsBtns->SetActive(!flag && Landscape());
    PlayBtns->SetActive(!flag);
    ExportBtns->SetActive(flag);
    HideBookMark(flag);
}

void UIToolBar::HideBookMark(bool flag) {
    BookMark->Owner()->SetActive(!flag);
    BookMarkBtn->Owner()->SetActive(!flag);
}

// Here hover means that the play head stands on a mark. The button's icon then changes from add to
// delete, matching what OnAddBookMark would do there.
void UIToolBar::RefreshBookMark(bool hover) {
    BookMark->color = hover ? ShellColors::Accent() : ShellColors::Front();
    if (auto* icon = dynamic_cast<Engine::UI::Image*>(BookMarkBtn->targetGraphic))
        icon->SetIcon(hover ? "SVG/del" : "SVG/add");
    Canvas::MarkDirty();
}

void UIToolBar::ActivateTime() {
    UITimeBar* bar = UITimeBar::Instance();
    const auto node = bar ? bar->Node() : nullptr;
    if (Landscape() && node) {
        // A typed world time moves the play head to its place on the time line, which seeks there
        // and scrolls to it.
        std::weak_ptr<Logic::Node> layer = node;
        auto setter = [layer](float f) {
            const auto n = layer.lock();
            UITimeBar* timeBar = UITimeBar::Instance();
            UITimeLine* line = timeBar ? timeBar->TimeLine : nullptr;
            // The negated test refuses a zero, negative or NaN duration before it is used as a
            // divisor.
            if (!n || !line || !(n->GetTimeLineDuration() > 0.0f)) return;
            const Engine::UI::UiRect content = line->Scroll->content->WorldRect();
            // Maps the time to its share of the content's width: with content from x 100 and 800
            // wide, and a layer starting at 2 and lasting 10, a typed 7 gives 100 + 5 / 10 * 800 =
            // 500.
            const float x = content.x + (f - n->GetTimeLinePos()) / n->GetTimeLineDuration() * content.width;
            timeBar->SetIndicatorPos(glm::vec2(x, content.Center().y), true, false, true);
        };
        auto getter = [layer] {
            const auto n = layer.lock();
            return n ? UITimeLine::PlayHeadTime(*n) : 0.0f;
        };
        Time->Activate(UITimeParam::EType::Time, setter, getter, node->GetTimeLinePos(), node->GetTimeLineDuration(),
                       false);
    }
    // Also reached when no layer or portrait skipped the setup above, so the field may be enabled
    // with the functions it had before.
    Time->Enable();
}

void UIToolBar::OnNewLayer() {
    auto& context = Quorvel::OpenProject::Current().Context;
    UICanvasApp* app = UICanvasApp::Instance();
    if (!context || !app) return;
    // Into the chosen group, else beside the chosen layer.
    std::shared_ptr<Logic::Node> group = context->Node;
    // For an image inside a group this gives that group. A layer without a parent gives null, and
    // so does no selection, and both then fall back to the root.
    if (group && !std::dynamic_pointer_cast<Logic::NodeGroup>(group))
        group = group->Parent ? group->Parent->shared_from_this() : nullptr;
    // Has to be set before the menu opens, as it records where the new layer is to go.
    context->AddForGroup = group ? group : std::static_pointer_cast<Logic::Node>(Quorvel::OpenProject::Current().Root);
    app->OpenNodeMenu();
}

void UIToolBar::OnLayerManager() {
    UICanvasApp* app = UICanvasApp::Instance();
    if (Quorvel::OpenProject::Current().Root && app)
        if (UILayerManager* manager = app->LayerManager()) manager->Activate();
}

// Leaves the icon alone; LateUpdate changes it once the player reports its new state.
void UIToolBar::OnPlay() {
    if (!Quorvel::OpenProject::Current().FetchMgr) return;
    if (Quorvel::OpenProject::Current().FetchMgr->IsPlaying())
        Quorvel::OpenProject::Current().FetchMgr->StopPlaying(true);
    else Quorvel::OpenProject::Current().FetchMgr->Play();
}

void UIToolBar::JumpToPrevFrame() { TimelinePanels::JumpFrame(-1); }

void UIToolBar::JumpToNextFrame() { TimelinePanels::JumpFrame(1); }

void UIToolBar::JumpToPrevKey() {
    auto& fetch = Quorvel::OpenProject::Current().FetchMgr;
    // Playback is stopped before the jump, since a running player would carry the play head on
    // from the key just reached.
    if (fetch && fetch->IsPlaying()) fetch->StopPlaying(false);
    if (UITimeBar* bar = UITimeBar::Instance()) bar->JumpToPrevKeyFrame();
}

void UIToolBar::JumpToNextKey() {
    auto& fetch = Quorvel::OpenProject::Current().FetchMgr;
    if (fetch && fetch->IsPlaying()) fetch->StopPlaying(false);
    if (UITimeBar* bar = UITimeBar::Instance()) bar->JumpToNextKeyFrame();
}

void UIToolBar::OnZoom(float p) {
    if (UITimeBar* bar = UITimeBar::Instance()) bar->OnZoom(p);
}

bool UIToolBar::TipsOn() const { return TipBkg->Owner()->ActiveSelf(); }

void UIToolBar::OnTips() {
    // The highlight behind the icon is the stored state, which TipsOn reads. It flips even when
    // there is no tip manager to tell.
    const bool on = !TipsOn();
    if (UITipManager* tips = UITipManager::Instance()) {
        if (on) tips->Activate();
        else tips->Deactivate();
    }
    TipBkg->Owner()->SetActive(on);
    // The highlight has the same Front colour as the idle icon, so the icon turns black to stay
    // visible on it.
    TipIcon->color = on ? glm::vec4(0.0f, 0.0f, 0.0f, 1.0f) : ShellColors::Front();
    Canvas::MarkDirty();
}

void UIToolBar::OnExport() {
    // In landscape full screen the export button only leaves full screen.
    UICanvasApp* app = UICanvasApp::Instance();
    // Tested before the export screen is looked at, so a tap in landscape full screen cannot open
    // or start an export.
    if (UIViewContainer* view = app ? app->View() : nullptr;
        view && view->IsFullScreen() && Config::Instance().Orientation() == EOrientation::Landscape) {
        view->OnFullScreen();
        return;
    }
    UIExportEditor* screen = UIExportEditor::Instance();
    if (!screen) return;
    // The first tap only opens the screen and switches the status bar to its export heading; a
    // further tap, with the screen shown, starts the export.
    if (!screen->Shown()) {
        screen->Activate();
        if (app && app->Status) app->Status->Activate(UIStatus::EType::Export, nullptr);
        return;
    }
    // While an export runs the button does nothing; stopped or paused it starts or continues.
    if (const auto& exporter = AppServices::Get().Exporter(); exporter && exporter->Exporting()) return;
    // The start may be delayed behind the loading overlay, and the handle turns it into nothing if
    // the screen is destroyed in the meantime.
    Engine::Handle<UIExportEditor> target(screen);
    auto start = [target] {
        if (UIExportEditor* s = target.Get()) s->OnExport();
    };
    UIOverlay* overlay = UIOverlay::Instance();
    if (overlay && overlay->Loading) overlay->Loading->Load(start, 0.8f, true, ELoadAnim::Circle, 0.1f);
    else start();
}

void UIToolBar::OnStop() {
    if (UIExportEditor* screen = UIExportEditor::Instance()) screen->OnStop();
}

void UIToolBar::OnHome() {
    const auto& context = Quorvel::OpenProject::Current().Context;
    // From the export screen, home goes back one step and the project stays open; a second tap can
    // then close it.
    if (context && context->UIState() == EUIState::Export) {
        if (UIExportEditor* screen = UIExportEditor::Instance()) screen->Deactivate(false);
        return;
    }
    // Playback ends before the project is closed, so the player is not running while its project
    // is taken down.
    if (Quorvel::OpenProject::Current().FetchMgr) Quorvel::OpenProject::Current().FetchMgr->StopPlaying(false);
    if (!Quorvel::OpenProject::Current().Root) return;
    // Writes out pending log lines while the project is still open, before the close, which may be
    // delayed by the overlay.
    Logger::Flush();
    auto close = [] { AppServices::Get().CloseProject(); };
    UIOverlay* overlay = UIOverlay::Instance();
    if (overlay && overlay->Loading) overlay->Loading->Load(close, 1.0f, true, ELoadAnim::Circle, 0.25f);
    else close();
}

// A tap adds a mark at the play head, or removes the mark the time line shows under it.
void UIToolBar::OnAddBookMark() {
    const auto& context = Quorvel::OpenProject::Current().Context;
    if (!context || !context->Node) return;
    // A copy of the shared pointer, so the layer stays alive through the calls below even if the
    // selection changes.
    const auto node = context->Node;
    UITimeBar* bar = UITimeBar::Instance();
    UITimeLine* line = bar ? bar->TimeLine : nullptr;
    std::shared_ptr<Data::BookMark> hit;
    const float at = line ? line->CheckBookMarkHover(node->GetLocalTimeP(), &hit) : -1.0f;
    // The bound is a hair below zero, so a mark at time 0 counts as a hit while the -1 used for no
    // time line does not.
    if (at > -std::numeric_limits<float>::min() && hit) {
        node->RemoveBookMark(hit);
    } else {
        // hit also serves as the result flag for the last line: set means a mark was removed, null
        // means one was added. A leftover value here would make the button show the wrong state.
        hit.reset();
        // The list is optional and is created with the first mark.
        if (!node->BookMarks) node->BookMarks.emplace();
        node->BookMarks->push_back(std::make_shared<Data::BookMark>(node->CCurTime, node.get()));
    }
    if (line) line->ResetBookMarks();
    // After adding, the play head stands on the new mark, so the button offers delete; after
    // removing it offers add again.
    RefreshBookMark(!hit);
}

void UIToolBar::OnDeleteAllBookmarks() {
    const auto& context = Quorvel::OpenProject::Current().Context;
    if (!context || !context->Node) return;
    auto node = context->Node;
    // Without a dialog hook nothing is deleted, so the marks are never cleared unasked. The
    // callback holds the layer itself, so a selection changed while the dialog is open does not
    // redirect the deletion.
    if (auto& ask = AppHooks::Get().Ask) {
        ask(true, "_info_delete_bookmarks_title", "_info_delete_bookmarks_info", "_delete", "_cancel", [node] {
            node->ClearBookMarks();
            if (UITimeBar* bar = UITimeBar::Instance(); bar && bar->TimeLine) bar->TimeLine->ResetBookMarks();
        });
    }
}

void UIToolBar::LateUpdate() {
    const bool playing = Quorvel::OpenProject::Current().FetchMgr &&
                         Quorvel::OpenProject::Current().FetchMgr->IsPlaying();
    // Polling also catches playback that starts or ends without the button, such as a stop made by
    // the key jumps. Returning early while nothing has changed avoids marking the canvas dirty
    // every frame.
    if (playing == isPlaying_ || !PlayIcon) return;
    isPlaying_ = playing;
    PlayIcon->SetIcon(playing ? "SVG/pause" : "SVG/play");
    Canvas::MarkDirty();
}

} // namespace Quorvel::UI
