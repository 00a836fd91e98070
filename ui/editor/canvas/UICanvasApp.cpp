#include "ui/editor/canvas/UICanvasApp.h"
#include "ui/home/UIPermissionPurpose.h"
#include "engine/ui/Label.h"
#include "engine/ui/CanvasGroup.h"
#include "mini/MINIHooks.h"
#include "ui/mini/UIMINICanvas.h"
#include "ui/kit/UILoading.h"
#include "ui/kit/UIOverlay.h"
#include "ui/kit/UIDlg.h"
#include "ui/kit/UIStyle.h"
#include "model/OpenProject.h"

#include "core/Extension.h"
#include "core/AppServices.h"
#include "core/Config.h"
#include "model/ProjectConfig.h"
#include "core/Context.h"
#include "core/Dispatcher.h"
#include "core/PlayerConfig.h"
#include "engine/app/Time.h"
#include "engine/log/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "media/EMedia.h"
#include "media/audio/AudioSampler.h"
#include "model/nodes/NodeGroup.h"
#include "model/playback/FetchManager.h"
#include "model/playback/Playback.h"
#include "ops/OPManager.h"
#include "ops/OPNewMedia.h"
#include "ops/OPNewNode.h"
#include "ops/OPSelectNode.h"
#include "project/FileManager.h"
#include "ui/curves/UIParamEditor.h"
#include "ui/props/UIPropContainer.h"
#include "ui/props/UIPropItem.h"
#include "ui/props/UIPropList.h"
#include "ui/kit/ModalStack.h"
#include "ui/kit/PanelFrame.h"
#include "engine/ui/EventSystem.h"
#include "ui/export/UIExportEditor.h"
#include "ui/editor/UIAdjust.h"
#include "ui/editor/UILayout.h"
#include "ui/kit/UILineContainer.h"
#include "ui/kit/UIPopMenu.h"
#include "engine/ui/UiLineRenderer.h"
#include "ui/editor/bars/UIStatus.h"
#include "ui/editor/bars/UIToolBar.h"
#include "ui/editor/canvas/EditorIdle.h"
#include "ui/kit/ShellWidgets.h"
#include "ui/explorer/UIExplorer.h"
#include "ui/editor/newnode/GatherMedia.h"
#include "ui/editor/panels/UITipManager.h"
#include "ui/viewport/UIViewContainer.h"
#include "ui/viewport/UIViewport.h"
#include "ui/viewport/UIZoom.h"
#include "ui/timeline/TimelinePanels.h"
#include "ui/timeline/UITimeBar.h"
#include "ui/timeline/UITimeEditor.h"
#include "ui/timeline/UITimeLine.h"
#include "ui/editor/canvas/PanelRequests.h"
#include "ui/timeline/layers/UILayerManager.h"
#include "ui/timeline/layers/UINodeContainer.h"

#include <algorithm>

namespace Quorvel::UI {

using namespace Engine::UI;
using Engine::Log;
using Engine::SceneObject;
using Engine::Time;

namespace {
UICanvasApp* g_instance = nullptr;

RectTransform* container(SceneObject* parent, const std::string& name) {
    SceneObject* o = CreateUiObject(name, parent);
    RectOf(o)->StretchToParent();
    return RectOf(o);
}

RectTransform* lineContainer(SceneObject* parent, const std::string& name, bool clips) {
    RectTransform* r = container(parent, name);
    r->Owner()->AddComponent<UILineContainer>();
    if (clips) r->Owner()->AddComponent<RectMask2D>();
    return r;
}

// Places `region` across its pane, `top` below the pane's top edge (or `bottom` above its bottom
// edge), `height` tall.
void stackTop(SceneObject* region, float top, float height) {
    RectTransform* r = RectOf(region);
    r->SetAnchors(glm::vec2(0.0f, 1.0f), glm::vec2(1.0f, 1.0f));
    r->SetPivot(glm::vec2(0.5f, 1.0f));
    r->SetSizeDelta(glm::vec2(0.0f, height));
    r->SetAnchoredPosition(glm::vec2(0.0f, -top));
}
void stackBottom(SceneObject* region, float bottom, float height) {
    RectTransform* r = RectOf(region);
    r->SetAnchors(glm::vec2(0.0f, 0.0f), glm::vec2(1.0f, 0.0f));
    r->SetPivot(glm::vec2(0.5f, 0.0f));
    r->SetSizeDelta(glm::vec2(0.0f, height));
    r->SetAnchoredPosition(glm::vec2(0.0f, bottom));
}

// A region of a panel family that is not built yet: its pane area and background.
SceneObject* placeholderRegion(SceneObject* parent, const std::string& name, const glm::vec4& color) {
    SceneObject* o = CreateUiObject(name, parent);
    ShellWidgets::Panel(o, "Bkg", color, false);
    return o;
}

bool isMediaPath(const std::string& path) {
    return path == "_NewNode/_Media/_Video" || path == "_NewNode/_Media/_Image" ||
           path == "_NewNode/_Media/_ExtractAudio" || path == "_NewNode/_Media/_LoadFromFile" ||
           path == "_NewNode/_3D/_Import";
}
} // namespace

UICanvasApp* UICanvasApp::Instance() { return g_instance; }

UICanvasApp* UICanvasApp::Create() {
    SceneObject* root = CreateUiObject("EditorCanvas", nullptr);
    auto* canvas = root->AddComponent<Canvas>();
    auto* scaler = root->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = glm::vec2(RefPortraitW, RefH);
    scaler->matchWidthOrHeight = 0.0f;
    auto* app = root->AddComponent<UICanvasApp>();
    app->_Canvas = canvas;
    app->AppCanvasScaler = scaler;
    app->Bkg = ShellWidgets::Panel(root, "Bkg", ShellColors::Bkg(), false);
    app->Portrait = container(root, "Portrait");
    app->LandscapeLeft = container(root, "LandscapeLeft");
    app->LeftBkg = ShellWidgets::Panel(app->LandscapeLeft->Owner(), "LeftBkg", ShellColors::Bkg(), false);
    app->LandscapeRight = container(root, "LandscapeRight");
    app->RightBkg = ShellWidgets::Panel(app->LandscapeRight->Owner(), "RightBkg", ShellColors::Pane(), false);
    app->LandscapeFull = container(root, "LandscapeFull");
    app->LineContainerLeft = lineContainer(root, "LineContainerLeft", true);
    app->LineContainerRight = lineContainer(root, "LineContainerRight", true);
    app->LineContainerFull = lineContainer(root, "LineContainerFull", false);
    app->Helper = container(root, "Helper");
    app->Layout = root->AddComponent<UILayout>();
    // Window resizes re-lay the editor out. The scaler is not handed over: the editor follows the
    // window whatever the UI-size setting says.
    app->Adjust = root->AddComponent<UIAdjust>();
    app->Layout->Group = RectOf(root);
    app->Layout->LandscapeLeft = app->LandscapeLeft;
    app->Layout->LandscapeRight = app->LandscapeRight;
    app->Layout->LandscapeFull = app->LandscapeFull;
    app->Layout->LineContainerLeft = app->LineContainerLeft;
    app->Layout->LineContainerRight = app->LineContainerRight;
    app->Layout->LineContainerFull = app->LineContainerFull;
    app->Layout->PlaceRegions = [app] { app->placeRegions(); };
    app->Layout->RegionsPlaced = [app] { app->regionsPlaced(); };
    app->Layout->OnBack = [app] {
        if (app->Status) app->Status->OnBack();
    };
    app->Layout->ViewHeightSet = [app] { app->viewHeightSet(); };
    app->Layout->ViewHeightChanged = [app] {
        if (app->_View) app->_View->UpdateCurHeight();
    };
    app->ToolBar = UIToolBar::Create(root);
    app->Cover = ShellWidgets::Panel(root, "Cover", ShellColors::Bkg());
    app->Cover->Owner()->SetActive(false);
    app->events_ = Engine::Handle<Engine::UI::EventSystem>(Engine::UI::EventSystem::Current());
    for (Engine::Key key : {Engine::Key::Delete, Engine::Key::Backspace})
        app->shortcuts_.push_back(app->events_.Get()->AddShortcut(key, false, false, [app] { app->OnDeleteKey(); }));
    app->shortcuts_.push_back(
        app->events_.Get()->AddShortcut(Engine::Key::S, true, false, [app] { app->OnSaveKey(); }));
    app->shortcuts_.push_back(
        app->events_.Get()->AddShortcut(Engine::Key::D, true, false, [app] { app->OnDuplicateKey(); }));
    app->shortcuts_.push_back(
        app->events_.Get()->AddShortcut(Engine::Key::C, true, false, [app] { app->OnCopyKey(); }));
    app->shortcuts_.push_back(
        app->events_.Get()->AddShortcut(Engine::Key::V, true, false, [app] { app->OnPasteKey(); }));
    PanelRequests::Follow();
    UIViewContainer::SetShown([] {
        UICanvasApp* ui = Instance();
        return ui ? ui->View() : nullptr;
    });
    // The layers the panels open their pop-ups over and draw their lines into.
    PanelFrame& frame = PanelFrame::Get();
    frame.Root = root;
    frame.Helper = app->Helper;
    frame.Portrait = app->Portrait;
    frame.LandscapeLeft = app->LandscapeLeft;
    frame.LandscapeRight = app->LandscapeRight;
    frame.LandscapeFull = app->LandscapeFull;
    frame.LineContainerLeft = app->LineContainerLeft;
    frame.LineContainerRight = app->LineContainerRight;
    root->SetActive(false);
    g_instance = app;
    return app;
}

void UICanvasApp::OnDestroy() {
    if (g_instance == this) g_instance = nullptr;
    if (Engine::UI::EventSystem* events = events_.Get())
        for (int id : shortcuts_) events->RemoveShortcut(id);
    shortcuts_.clear();
}

bool UICanvasApp::EditKeysHeld() const {
    const Engine::UI::EventSystem* events = events_.Get();
    return ModalStack::Count() > 0 || popup_ || (events && events->IsTextFocus());
}

bool UICanvasApp::LayerKeysActive() const {
    const auto& ctx = Quorvel::OpenProject::Current().Context;
    return IsShown() && !EditKeysHeld() && ctx && !ctx->IsMINI() && ctx->UIState() == EUIState::Prop;
}

void UICanvasApp::OnDeleteKey() {
    if (!LayerKeysActive()) return;
    if (UIPropContainer* panel = PropPanel(); panel && panel->DeleteSelectedKeys()) return;
    if (Status) Status->OnDeleteNode();
}

void UICanvasApp::OnDuplicateKey() {
    if (LayerKeysActive() && Status) Status->OnDuplicateNode();
}

void UICanvasApp::OnCopyKey() {
    if (!LayerKeysActive()) return;
    UIPropContainer* panel = PropPanel();
    UIPropItem* row = panel && panel->PropList ? panel->PropList->SelectedProp() : nullptr;
    if (row) row->OnClickMenuOption("_PropMenu/_Copy");
}

void UICanvasApp::OnPasteKey() {
    if (!LayerKeysActive()) return;
    UIPropContainer* panel = PropPanel();
    if (!panel || !panel->PropList) return;
    UIPropItem* row = panel->PropList->SelectedProp();
    if (!row)
        for (UIPropItem* r : panel->PropList->Rows())
            if (r->Type() == UIPropItem::EType::Prop) {
                row = r;
                break;
            }
    if (row) row->OnClickMenuOption("_PropMenu/_Paste");
}

bool UICanvasApp::IsShown() const { return Owner()->ActiveSelf(); }

UITimeBar* UICanvasApp::TimeBarPanel() const { return TimeBar ? TimeBar->GetComponent<UITimeBar>() : nullptr; }

UILayerManager* UICanvasApp::LayerManager() {
    if (UILayerManager* manager = layerManager_.Get()) return manager;
    UIOverlay* overlay = UIOverlay::Instance();
    if (!overlay) return nullptr;
    layerManager_ = Engine::Handle<UILayerManager>(UILayerManager::Create(overlay->Owner()));
    return layerManager_.Get();
}

UIPropContainer* UICanvasApp::PropPanel() const {
    return PropContainer ? PropContainer->GetComponentInChildren<UIPropContainer>(true) : nullptr;
}

UITimeEditor* UICanvasApp::ClipEditorPanel() const {
    return TimeEditor ? TimeEditor->GetComponent<UITimeEditor>() : nullptr;
}

bool UICanvasApp::IsLandscape() const { return Config::Instance().Orientation() == EOrientation::Landscape; }

void UICanvasApp::Activate(bool init) {
    if (init) {
        waitFrames_ = -1;
        _Activate();
        return;
    }
    waitFrames_ = 0; // a later change replaces the running wait
}

void UICanvasApp::_Activate() {
    elapsedTime_ = 0.0f;
    Owner()->SetActive(true);
    if (UIExportEditor* screen = UIExportEditor::Instance(); screen && screen->Shown()) screen->Deactivate(false);
    closeMenus();
    Cover->Owner()->SetActive(true);
    if (UITipManager* tips = UITipManager::Existing()) tips->Deactivate();
    UIStyle::Instance().TimeLineZoom = 1.0f; // every opening starts at the whole time line
    if (Logic::AudioSampler* sampler = AppServices::Get().AudioSampler()) sampler->Reset();
    Bkg->color = ShellColors::Bkg();
    LeftBkg->color = ShellColors::Bkg();
    RightBkg->color = ShellColors::Pane();
    ResetLayout([this] { postBuild(); });
    PlayerConfig::SetHomeMode(EHomeMode::PRO);
}

// The menus opened by controls of the layout being replaced: the new-layer menu sits in one of its
// panes (left there unseen it would refuse every later opening), and a context menu would float
// where its control was, acting on a layer no longer selected.
void UICanvasApp::closeMenus() {
    if (popup_) {
        UIExplorer* menu = popup_;
        popup_ = nullptr;
        menu->Destroy();
    }
    if (Helper)
        for (UIPopMenu* menu : Helper->Owner()->GetComponentsInChildren<UIPopMenu>())
            if (menu->Owner()->ActiveSelf()) menu->Deactivate();
}

void UICanvasApp::Deactivate(bool force) {
    if (_View) _View->DeactivateTool();
    if (ParamEditor) ParamEditor->Deactivate(false, true);
    // The tips point at the editor's controls: they go with it, not over the screen shown next.
    if (UITipManager* tips = UITipManager::Existing()) tips->Deactivate();
    (void)force;
    Owner()->SetActive(false);
    elapsedTime_ = 0.0f;
}

void UICanvasApp::destroyRegions() {
    exportLayout_ = 0.0f; // rebuilt regions start in the editor's layout
    for (SceneObject** o : {&StatusLeft, &NodeContainer, &TimeBar, &TimeEditor, &PropContainer}) {
        if (*o) SceneObject::DestroyImmediate(*o);
        *o = nullptr;
    }
    if (Split) SceneObject::DestroyImmediate(Split->Owner());
    Split = nullptr;
    Layout->View = nullptr;
    Layout->PropContainer = nullptr;
    Layout->Status = nullptr;
    Layout->ParamEditor = nullptr;
    if (_View) SceneObject::DestroyImmediate(_View->Owner());
    EnableLineMasks(true); // a rebuilt view starts in its pane
    if (Status) SceneObject::DestroyImmediate(Status->Owner());
    if (ParamEditor) SceneObject::DestroyImmediate(ParamEditor->Owner());
    _View = nullptr;
    Status = nullptr;
    ParamEditor = nullptr;
    // The tools draw their lines into the line containers, not under the view: those lines would
    // outlive the view and stay on screen over the new regions.
    for (RectTransform* c : {LineContainerLeft, LineContainerRight, LineContainerFull})
        if (c)
            for (SceneObject* child : c->Owner()->Children())
                if (child->GetComponent<Engine::UI::UiLineRenderer>()) SceneObject::DestroyImmediate(child);
}

void UICanvasApp::ResetLayout(std::function<void()> cb) {
    if (_View && _View->Zoom) _View->Zoom->DisableBlocker();
    destroyRegions();
    if (Quorvel::OpenProject::Current().FetchMgr && Quorvel::OpenProject::Current().FetchMgr->IsPlaying())
        Quorvel::OpenProject::Current().FetchMgr->StopPlaying(false);
    const bool landscape = IsLandscape();
    builtLandscape_ = landscape;
    viewHeight_ = 0.0f;
    AppCanvasScaler->referenceResolution = glm::vec2(landscape ? RefLandscapeW : RefPortraitW, RefH) /
                                           UIAdjust::SizeMultiplier();
    auto build = [this, cb = std::move(cb)] {
        buildRegions();
        if (cb) cb();
    };
    if (auto* d = Quorvel::Dispatcher::Main()) d->Enqueue(build, 1);
    else build();
}

void UICanvasApp::buildRegions() {
    // The shape the reset chose (and scaled the canvas for); a turn since then builds again.
    const bool landscape = builtLandscape_;
    SceneObject* right = landscape ? LandscapeRight->Owner() : Portrait->Owner();
    SceneObject* left = landscape ? LandscapeLeft->Owner() : Portrait->Owner();
    _View = UIViewContainer::Create(right);
    Status = UIStatus::Create(right);
    NodeContainer = placeholderRegion(right, "Node", ShellColors::Pane());
    TimelinePanels::BuildNodeStrip(NodeContainer, 16.0f);
    if (UINodeContainer* strip = UINodeContainer::Instance()) strip->OpenNodeMenu = [this] { return OpenNodeMenu(); };
    SceneObject* bar = nullptr;
    TimelinePanels::BuildTimePanels(right, bar, TimeEditor);
    TimeBar = bar;
    if (landscape) StatusLeft = placeholderRegion(left, "StatusLeft", ShellColors::Bar());
    PropContainer = UIPropContainer::CreateRegion(left);
    UIExportEditor::CreateRegion(PropContainer); // over the property panel, which it replaces while shown
    // The parameter editor is placed on the whole canvas (over the property panel and, in portrait,
    // the strips below the status bar), under the pop-up menus.
    ParamEditor = UIParamEditor::Create(Owner());
    ParamEditor->PropRegion = PropContainer;
    ParamEditor->NodeStrip = NodeContainer;
    ParamEditor->ShowAgain = [this](const std::shared_ptr<Context>& context) { ResetUI(context, true); };
    RectOf(ParamEditor->Owner())->SetSiblingIndex(RectOf(Helper->Owner())->SiblingIndex());
    RectOf(ToolBar->Owner())->SetParent(RectOf(right), false);
    SceneObject* split = CreateUiObject("Split", right);
    ShellWidgets::Panel(split, "Grip", ShellColors::Bar(), true);
    Split = split->AddComponent<UILayoutSplit>();
    Split->Layout = Layout;
    Layout->View = RectOf(_View->Owner());
    Layout->PropContainer = RectOf(PropContainer);
    Layout->Status = RectOf(Status->Owner());
    Layout->ParamEditor = RectOf(ParamEditor->Owner());
    Canvas::ForceUpdateCanvases();
    Layout->Reset();
    Layout->Refresh(false);
    _View->UpdateCurHeight();
}

// The panes come from the screen layout (UILayout.Reset). The pane of the view stacks the view
// region (whose height the splitter sets), the status bar, the node strip and the clip editor from
// the top, and keeps the bottom band for the time bar over the tool bar; the property panel
// follows the clip editor in portrait and fills the other pane below its status bar in landscape.
// The clip editor's and the property panel's heights are the layout's (UILayout.Refresh).
void UICanvasApp::placeRegions() {
    if (!_View || !Status) return;
    // The regions of the layout they were built for: a window just turned keeps them until the
    // editor builds the new ones (the export screen closing on the way places them meanwhile).
    const bool landscape = builtLandscape_;
    Portrait->Owner()->SetActive(!landscape);
    Canvas::ForceUpdateCanvases();
    const float paneHeight = RectOf(Owner())->Height();
    const float nodeHeight = static_cast<float>(Layout->NodeHeight);
    const float bottom = Layout->BottomHeight();
    if (!(viewHeight_ > 0.0f)) viewHeight_ = paneHeight * (landscape ? ViewHeightLandscape : ViewHeightPortrait);
    const float maxView = std::max(paneHeight - StatusHeight - nodeHeight - bottom, MinViewHeight);
    // The chosen height stays for when the window is tall again.
    const float chosenView = std::clamp(viewHeight_, MinViewHeight, maxView);
    // The export layout: the view takes the pane down to the bottom band, the tool bar the band.
    const float t = exportLayout_;
    const float toolBar = ToolBarHeight + (ExportToolBarHeight - ToolBarHeight) * (landscape ? t : 0.0f);
    float viewHeight = landscape ? chosenView + (std::max(paneHeight - bottom, chosenView) - chosenView) * t
                                 : chosenView;
    // A short window takes the room from the view, not from the clip editor below it (which in
    // landscape fills the pane down to the bottom band): the clip editor keeps its header and a
    // row while the view keeps its least height.
    if (landscape && t <= 0.0f && TimeEditor->ActiveSelf() && !_View->IsFullScreen())
        viewHeight = std::min(viewHeight,
                              std::max(paneHeight - StatusHeight - nodeHeight - bottom - UITimeEditor::MinHeight(),
                                       MinViewHeight));
    float y = 0.0f;
    if (_View->IsFullScreen()) RectOf(_View->Owner())->StretchToParent();
    else stackTop(_View->Owner(), y, viewHeight);
    y += viewHeight;
    Split->Owner()->SetActive(t <= 0.0f);
    stackTop(Split->Owner(), y - SplitHeight, SplitHeight);
    RectTransform* grip = RectOf(Split->Owner());
    grip->SetAnchors(glm::vec2(0.5f, 1.0f), glm::vec2(0.5f, 1.0f));
    grip->SetSizeDelta(glm::vec2(120.0f, SplitHeight));
    stackTop(Status->Owner(), y, StatusHeight);
    y += StatusHeight;
    stackTop(NodeContainer, y, nodeHeight);
    y += nodeHeight;
    // The clip editor keeps the height it laid itself out with (UITimeEditor.Layout).
    RectTransform* clips = RectOf(TimeEditor);
    stackTop(TimeEditor, y, clips->Height());
    if (!landscape && TimeEditor->ActiveSelf()) y += clips->Height();
    stackBottom(ToolBar->Owner(), 0.0f, toolBar);
    stackBottom(TimeBar, ToolBarHeight, RectOf(TimeBar)->Height());
    if (landscape) {
        stackTop(StatusLeft, 0.0f, StatusHeight);
        stackTop(PropContainer, StatusHeight, RectOf(PropContainer)->Height());
    } else {
        stackTop(PropContainer, y, RectOf(PropContainer)->Height());
    }
}

void UICanvasApp::SetExportLayout(float t) {
    exportLayout_ = std::clamp(t, 0.0f, 1.0f);
    // The strips fade as the preview grows over them (in portrait only the node strip).
    auto fade = [this](SceneObject* region) {
        if (!region) return;
        auto* group = region->GetComponent<Engine::UI::CanvasGroup>();
        if (!group) group = region->AddComponent<Engine::UI::CanvasGroup>();
        group->alpha = 1.0f - exportLayout_;
        group->blocksRaycasts = exportLayout_ <= 0.0f;
    };
    fade(NodeContainer);
    if (builtLandscape_) {
        fade(Status ? Status->Owner() : nullptr);
        fade(TimeEditor);
        if (ToolBar) RectOf(ToolBar->Owner())->SetAsLastSibling(); // it grows over the time bar
    }
    placeRegions();
    regionsPlaced();
    Canvas::MarkDirty();
}

// Steps 3 and 7 of the layout refresh: the viewport reads its new corners and the on-canvas
// tools follow.
void UICanvasApp::regionsPlaced() {
    if (!_View) return;
    Canvas::ForceUpdateCanvases();
    _View->Viewport->RefreshCorners();
    _View->RefreshTool(-1.0f);
}

// A splitter drag set the view region's height, measured from the pane's top.
void UICanvasApp::viewHeightSet() {
    if (!_View || _View->IsFullScreen()) return;
    viewHeight_ = RectOf(_View->Owner())->Height();
}

void UICanvasApp::postBuild() {
    if (Quorvel::OpenProject::Current().Context) Quorvel::OpenProject::Current().Context->Reset();
    _View->Viewport->Reset();
    _View->UpdateCurHeight();
    TimelinePanels::OnProjectOpened();
    ProjectConfig::Instance().UpdateResolution(true);
    if (Quorvel::OpenProject::Current().Root) Ops::OPSelectNode(Quorvel::OpenProject::Current().Root).Update();
    ToolBar->Activate();
    Status->Activate(UIStatus::EType::Node, Quorvel::OpenProject::Current().Root);
    auto lift = [this] {
        Cover->Owner()->SetActive(false);
        if (UITipManager* tips = UITipManager::Instance()) tips->ShowTutorial(0);
    };
    if (auto* d = Quorvel::Dispatcher::Main()) d->Enqueue(lift, 10);
    else lift();
}

UIViewContainer* UICanvasApp::View() const {
    if (const auto& ctx = Quorvel::OpenProject::Current().Context; ctx && ctx->IsMINI())
        if (UIMINICanvas* mini = UIMINICanvas::Existing(); mini && mini->View) return mini->View;
    return _View;
}

void UICanvasApp::ResetUI(const std::shared_ptr<Context>& context, bool) {
    if (!context) return;
    if (context->IsMINI()) {
        if (auto& reset = MINI::MINIHooks::Get().ResetUI) reset();
        return;
    }
    Bkg->color = ShellColors::Bkg();
    // The status bar names the layer whose props the panel shows: a clip chosen in the clip editor.
    std::shared_ptr<Logic::Node> node = context->SubNode();
    // An edit begun before the export screen opened (a text field ended by the tap on the export
    // button) finishes with the editor's context of then: the screen keeps its bars all the same.
    const auto& live = Quorvel::OpenProject::Current().Context;
    const EUIState state = live && live->UIState() == EUIState::Export ? EUIState::Export : context->UIState();
    switch (state) {
    case EUIState::Export: break;
    case EUIState::Prop:
        if (UIPropContainer* panel = PropPanel()) panel->ActivateFor(*context);
        if (Status && node) Status->Activate(UIStatus::EType::Node, node);
        break;
    default:
        if (ParamEditor && context->Param) ParamEditor->Activate(context->UIState(), context->Param, false);
        break;
    }
    Logic::Playback::ClearFrameCache();
    if (UITimeBar* bar = TimeBarPanel(); bar && bar->Node()) bar->TimeLine->ResetKeyFrames();
}

void UICanvasApp::RefreshKeyFrames() {
    if (auto ctx = Quorvel::OpenProject::Current().Context; ctx && ctx->IsMINI()) return;
    if (UIPropContainer* panel = PropPanel()) panel->RefreshKeyFrames();
}

void UICanvasApp::ResetKeyFrames() {
    if (auto ctx = Quorvel::OpenProject::Current().Context; ctx && ctx->IsMINI()) return;
    if (UIPropContainer* panel = PropPanel()) panel->ResetKeyFrames();
}

void UICanvasApp::EnableLineMasks(bool on) {
    for (RectTransform* c : {LineContainerLeft, LineContainerRight})
        if (auto* mask = c ? c->Owner()->GetComponent<RectMask2D>() : nullptr) mask->SetEnabled(on);
}

void UICanvasApp::SyncScrollWithTimebar() {
    if (UIPropContainer* panel = PropPanel()) panel->SyncScrollWithTimebar();
}

bool UICanvasApp::OpenNodeMenu() { return openMenu(false); }
bool UICanvasApp::OpenNodeMenuForSequencer() { return openMenu(true); }

bool UICanvasApp::openMenu(bool sequencer) {
    if (popup_) {
        Log::Error("popup already opend, please destroy previous popup");
        return false;
    }
    SceneObject* where = IsLandscape() ? LandscapeRight->Owner() : Portrait->Owner();
    popup_ = UIExplorer::Load(where);
    if (!popup_) return false;
    if (Quorvel::OpenProject::Current().FetchMgr) Quorvel::OpenProject::Current().FetchMgr->StopPlaying(false);
    UIExplorer* popup = popup_;
    auto arrived = [this, popup, sequencer] {
        if (popup_ != popup) return;
        auto tree = ExplorerData::FromResource("explorer/node");
        if (!tree) {
            popup_->Destroy();
            popup_ = nullptr;
            return;
        }
        if (sequencer)
            for (const char* name : {"_Group", "_Text", "_Shape", "_3D", "_ToolBox"}) tree->RemoveSubByName(name);
        else tree->AppendImportMenu();
        popup_->Activate(tree, [this](const std::string& path) { OnCreateNode(path); });
    };
    if (auto* d = Quorvel::Dispatcher::Main()) d->Enqueue(arrived, 1);
    else arrived();
    return true;
}

void UICanvasApp::OnCreateNode(const std::string& path) {
    if (path == "_Destroy") {
        popup_ = nullptr;
        return;
    }
    if (path.find("_NewNode/_Import") != std::string::npos) {
        popup_ = nullptr;
        if (path.find("_ImportProject") != std::string::npos) {
            const std::string folder = path.substr(path.rfind('/') + 1);
            Quorvel::Project::FileManager::Main().ImportProjectByDir(folder);
        } else if (path.find("_ImportTemplate") != std::string::npos) {
            if (auto& import = MINI::MINIHooks::Get().ImportTemplate) import();
        }
        return;
    }
    // Media paths go straight to their operation, which shows the loading overlay itself once
    // the file chooser has answered (the chooser must stay reachable above it).
    if (isMediaPath(path)) {
        if (PlayerConfig::PermissionRequested()) {
            _NewMedia(path);
            return;
        }
        PlayerConfig::SetPermissionRequested(true);
        auto later = [this, path] { _NewMedia(path); };
        if (UIPermissionPurpose* panel = UIPermissionPurpose::Instance()) panel->Activate(0, later);
        else later();
        return;
    }
    // The screen dims while the layer is made, and brightens again on its own: a layer that
    // cannot be made (no selection follows to end the fade) must not leave the editor dark.
    popup_ = nullptr;
    auto add = [path] { Quorvel::Ops::OPManager::Main().Enqueue(std::make_shared<Ops::OPNewNode>(path)); };
    UIOverlay* overlay = UIOverlay::Instance();
    if (overlay && overlay->Loading) overlay->Loading->Load(add, 0.8f, true, ELoadAnim::Circle, 0.1f);
    else add();
}

void UICanvasApp::_NewMedia(const std::string& path) {
    popup_ = nullptr;
    using Logic::EMedia;
    Ops::OPManager::OPPtr op;
    if (path == "_NewNode/_Media/_Video") op = std::make_shared<Ops::OPNewMedia>(EMedia::Video);
    else if (path == "_NewNode/_Media/_Image") op = std::make_shared<Ops::OPNewMedia>(EMedia::Image);
    else if (path == "_NewNode/_Media/_ExtractAudio") op = std::make_shared<Ops::OPNewMedia>(EMedia::Audio);
    else if (path == "_NewNode/_Media/_LoadFromFile") op = std::make_shared<Ops::OPNewMedia>(EMedia::File);
    else if (path == "_NewNode/_3D/_Import") op = std::make_shared<Ops::OPNewModel>();
    else op = std::make_shared<Ops::OPNewNode>(path);
    Quorvel::Ops::OPManager::Main().Enqueue(op);
}

namespace {
// The saving mark, with its words: "_auto_saving" for the automatic save, "_saving" for Ctrl+S.
void ShowSavingMark(bool shown, const char* words = "") {
    UIOverlay* overlay = UIOverlay::Existing();
    if (!overlay || !overlay->AutoSaving) return;
    overlay->AutoSaving->SetActive(shown);
    // Looked up once shown: a hidden mark's label is not found among its active children.
    auto* label = shown ? overlay->AutoSaving->GetComponentInChildren<Engine::UI::Label>() : nullptr;
    if (label) label->SetText(Extension::LocString(words));
    Engine::UI::Canvas::MarkDirty();
}
} // namespace

// Auto-save: checked twice a second; saves at the first idle check once the interval passed.
void UICanvasApp::autoSave() {
    elapsedTime_ += Time::DeltaTime();
    elapsedTime2_ += Time::DeltaTime();
    if (elapsedTime2_ < 0.5f) return;
    elapsedTime2_ = 0.0f;
    const int setting = PlayerConfig::UIAutoSave();
    const float interval = setting == 1 ? 900.0f : setting == 2 ? 1800.0f : -1.0f;
    if (interval < 0.0f || elapsedTime_ < interval || !EditorIdle::Check()) return;
    elapsedTime_ = 0.0f;
    Log::Info("Auto Saving...");
    saveWithTheMark(60, "_auto_saving");
}

void UICanvasApp::OnSaveKey() {
    const auto& ctx = Quorvel::OpenProject::Current().Context;
    if (!IsShown() || ModalStack::Count() > 0 || !ctx || !ctx->DoShortcut()) return;
    elapsedTime_ = 0.0f; // the next auto-save counts from this save
    // The mark shows a moment before the save holds the frame.
    GatherMedia::BeforeSave([self = Engine::Handle<UICanvasApp>(this)] {
        if (UICanvasApp* app = self.Get()) app->saveWithTheMark(10, "_saving");
    });
}

void UICanvasApp::saveWithTheMark(int delayFrames, const char* words) {
    ShowSavingMark(true, words);
    auto save = [] {
        // Only a project still open in the editor when the save comes can fail to be saved.
        const auto& project = Quorvel::OpenProject::Current();
        const bool open = project.Root && !(project.Context && project.Context->IsMINI());
        const bool saved = Quorvel::Project::FileManager::Main().SaveProject(true, false);
        ShowSavingMark(false);
        if (!open || saved) return;
        ShowSaveFailed();
    };
    if (auto* d = Quorvel::Dispatcher::Main()) d->Enqueue(save, delayFrames);
    else save();
}

// The file on disk is the last one that was saved: the user has to know this one is not.
void UICanvasApp::ShowSaveFailed() {
    Log::Error("the project could not be saved");
    if (UIOverlay* overlay = UIOverlay::Existing(); overlay && overlay->Dlg)
        overlay->Dlg->ActivateError(Extension::LocString("_save_failed"), Extension::LocString("_save_failed_info"),
                                    Extension::LocString("_ok"), nullptr);
}

void UICanvasApp::Update() {
    if (waitFrames_ >= 0) {
        // Re-activation after an orientation change: two frames, then the first frame with no
        // project load, no dispatcher task and no UI animation.
        if (++waitFrames_ > 2) {
            auto* d = Quorvel::Dispatcher::Main();
            if (!Quorvel::Project::FileManager::Main().IsLoading() && !(d && d->HasTask()) &&
                Engine::Tweens::ActiveCount() == 0) {
                waitFrames_ = -1;
                _Activate();
            }
        }
    }
    if (!IsShown()) return;
    // The orientation the regions were built for changed: open again once things are quiet.
    if (waitFrames_ < 0 && _View && IsLandscape() != builtLandscape_) Activate(false);
    hideLinesUnderMenu();
    autoSave();
}

// The tools' guide lines sit above the panes, so the node menu would show them through: while it
// is open, the lines of the panes it covers (the right pane, or the whole portrait screen) go.
void UICanvasApp::hideLinesUnderMenu() {
    const bool landscape = IsLandscape();
    for (RectTransform* c : {LineContainerLeft, LineContainerRight}) {
        if (!c) continue;
        const bool covered = popup_ && (!landscape || c == LineContainerRight);
        if (c->Owner()->ActiveSelf() == covered) c->Owner()->SetActive(!covered);
    }
}

} // namespace Quorvel::UI
