#include "ui/viewport/UIViewContainer.h"

#include "core/Config.h"
#include "core/Context.h"
#include "core/Dispatcher.h"
#include "engine/log/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/RectTransform.h"
#include "model/OpenProject.h"
#include "ops/OPManager.h"
#include "ui/curves/UIParamEditor.h"
#include "ui/hooks/EditorEvents.h"
#include "ui/kit/PanelFrame.h"
#include "ui/kit/UILineContainer.h"
#include "ui/kit/ShellWidgets.h"
#include "ui/viewport/UISelectionBox.h"
#include "ui/viewport/UIViewport.h"
#include "ui/viewport/UIZoom.h"
#include "ui/tools/ViewTools.h"

namespace Quorvel::UI {

using namespace Engine::UI;
using Engine::Log;
using Engine::SceneObject;

namespace {
// `object` at `inset` from the region's bottom-right (`top` false) or top-right corner.
void placeRight(SceneObject* object, bool top, float x, float inset, float width, float height) {
    RectTransform* r = RectOf(object);
    const float y = top ? 1.0f : 0.0f;
    r->SetAnchors(glm::vec2(1.0f, y), glm::vec2(1.0f, y));
    r->SetPivot(glm::vec2(1.0f, y));
    r->SetSizeDelta(glm::vec2(width, height));
    r->SetAnchoredPosition(glm::vec2(-x, top ? -inset : inset));
}

std::function<UIViewContainer*()>& ShownRegion() {
    static std::function<UIViewContainer*()> shown;
    return shown;
}
} // namespace

UIViewContainer* UIViewContainer::Shown() { return ShownRegion() ? ShownRegion()() : nullptr; }

void UIViewContainer::SetShown(std::function<UIViewContainer*()> shown) { ShownRegion() = std::move(shown); }

UIViewContainer* UIViewContainer::Create(SceneObject* parent) {
    SceneObject* region = CreateUiObject("View", parent);
    auto* view = region->AddComponent<UIViewContainer>();
    // A zoomed layer's handles reach past the region: they are neither drawn nor hit there, so the
    // panels beside the viewer keep their clicks.
    region->AddComponent<RectMask2D>();
    view->Bkg = ShellWidgets::Panel(region, "Bkg", ShellColors::Bkg());
    SceneObject* vp = CreateUiObject("Viewport", region);
    RectOf(vp)->StretchToParent(glm::vec2(8.0f), glm::vec2(-8.0f));
    view->Viewport = vp->AddComponent<UIViewport>();
    view->Viewport->Build();
    // The tools lie over the picture, under the zoom's blocker and the region's buttons.
    ViewTools::Build(*view, vp);
    view->Zoom = region->AddComponent<UIZoom>();
    view->Zoom->Build(region, view->Viewport);

    view->FullScreen = ShellWidgets::IconButton(region, "FullScreen", "SVG/zoom", ButtonSize,
                                                [view] { view->OnFullScreen(); });
    placeRight(view->FullScreen->Owner(), false, ButtonInset, ButtonInset, ButtonSize, ButtonSize);
    view->ZoomIcon = view->FullScreen->Owner()->FindChild("Icon")->GetComponent<Image>();
    view->FullScreenUndoRedo = CreateUiObject("FullScreenUndoRedo", region);
    placeRight(view->FullScreenUndoRedo, true, ButtonInset, ButtonInset, 2 * ButtonSize, ButtonSize);
    Button* undo = ShellWidgets::IconButton(view->FullScreenUndoRedo, "Undo", "SVG/undo", ButtonSize,
                                            [view] { view->Undo(); });
    ShellWidgets::PlaceH(undo->Owner(), 0.0f, ButtonSize, ButtonSize);
    Button* redo = ShellWidgets::IconButton(view->FullScreenUndoRedo, "Redo", "SVG/redo", ButtonSize,
                                            [view] { view->Redo(); });
    ShellWidgets::PlaceH(redo->Owner(), -0.0f, ButtonSize, ButtonSize); // -0: at the right edge
    view->FullScreen->Owner()->SetActive(false);
    view->FullScreenUndoRedo->SetActive(false);
    return view;
}

UISelectionBox* UIViewContainer::SelectionBox() {
    if (UISelectionBox* box = selectionBox_.Get()) return box;
    SceneObject* editor = PanelFrame::Get().Root.Get();
    if (!editor) return nullptr;
    selectionBox_ = Engine::Handle<UISelectionBox>(UISelectionBox::Create(editor));
    return selectionBox_.Get();
}

UISelectionBox* UIViewContainer::SelectionBoxMade() const { return selectionBox_.Get(); }

void UIViewContainer::OnDestroy() {
    if (UISelectionBox* box = selectionBox_.Get()) SceneObject::Destroy(box->Owner());
}

bool UIViewContainer::IsFullScreen() const {
    const RectTransform* full = PanelFrame::Get().LandscapeFull.Get();
    return full && RectOf(Owner())->ParentRect() == full;
}

void UIViewContainer::OnFullScreen() {
    const PanelFrame& frame = PanelFrame::Get();
    if (!frame.Root.Get() || Config::Instance().Orientation() != EOrientation::Landscape) return;
    RectTransform* r = RectOf(Owner());
    const bool enter = !IsFullScreen();
    if (enter) {
        ZoomIcon->SetIcon("SVG/close");
        r->SetParent(frame.LandscapeFull.Get(), false);
        r->StretchToParent();
        if (UIParamEditor* editor = UIParamEditor::Instance(); editor && UIParamEditor::IsShown())
            editor->Deactivate(false, true);
    } else {
        ZoomIcon->SetIcon("SVG/zoom");
        const float width = r->Width();
        r->SetParent(frame.LandscapeRight.Get(), false);
        r->SetAsFirstSibling();
        r->SetAnchors(glm::vec2(0.0f, 1.0f), glm::vec2(0.0f, 1.0f));
        r->SetSizeDelta(glm::vec2(width, CurHeight));
    }
    refreshButtons();
    EditorEvents::Get().FullScreenChanged.Invoke(enter);
    auto relayLines = [] {
        const PanelFrame& f = PanelFrame::Get();
        for (RectTransform* c : {f.LineContainerLeft.Get(), f.LineContainerRight.Get()})
            if (auto* lines = c ? c->Owner()->GetComponent<UILineContainer>() : nullptr) lines->LayoutLines();
    };
    if (auto* d = Dispatcher::Main()) d->Enqueue(relayLines, 2);
    else relayLines();
}

void UIViewContainer::UpdateCurHeight() {
    if (!IsFullScreen()) CurHeight = RectOf(Owner())->Height();
}

void UIViewContainer::refreshButtons() {
    const auto& ctx = OpenProject::Current().Context;
    const bool landscape = Config::Instance().Orientation() == EOrientation::Landscape;
    const bool shown = landscape && !(ctx && (ctx->IsMINI() || ctx->UIState() == EUIState::Export));
    FullScreen->Owner()->SetActive(shown);
    FullScreenUndoRedo->SetActive(IsFullScreen());
}

void UIViewContainer::RefreshTool(float) {
    const auto& ctx = OpenProject::Current().Context;
    if (ctx && (ctx->IsTP() || ctx->IsBatchExporting())) {
        FullScreen->Owner()->SetActive(false);
        DeactivateTool();
        return;
    }
    if (!ctx || !ctx->Node) return;
    if (Bkg) Bkg->color = ShellColors::Bkg();
    refreshButtons();
    ViewTools::RefreshAll(*this);
}

void UIViewContainer::DeactivateTool() { ViewTools::DeactivateAll(*this); }

UIViewTool* UIViewContainer::Tool(const std::string& name) const { return ViewTools::Find(*this, name); }

UILineContainer* UIViewContainer::Lines() const {
    SceneObject* o = LineContainer;
    if (!o)
        if (RectTransform* lines = PanelFrame::Get().LineContainerRight.Get()) o = lines->Owner();
    return o ? o->GetComponent<UILineContainer>() : nullptr;
}

void UIViewContainer::Update() {
    if (UILineContainer* lines = Lines()) lines->ClipTo(RectOf(Owner()));
}

void UIViewContainer::Undo() { Quorvel::Ops::OPManager::Main().Undo(); }
void UIViewContainer::Redo() { Quorvel::Ops::OPManager::Main().Redo(); }

} // namespace Quorvel::UI
