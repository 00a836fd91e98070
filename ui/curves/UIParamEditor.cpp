/*
 * Activate opens the editor for one parameter, and Deactivate steps back out, either to the band
 * or wiggle editor that a nested curve came from or to the property panel. Opening may select the
 * layer of the clip chosen in the clip editor; prevContext_ keeps the selection from before,
 * nodeChanged_ says it is still owed back, and restoreSelection returns it. While the panel slides
 * out its object is still active, and closing_ marks that state. The refresh, play-head and scroll
 * calls are passed on to whichever editors are open at that moment.
 */
#include "ui/curves/UIParamEditor.h"

#include "core/Context.h"
#include "core/PlayerConfig.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Image.h"
#include "model/OpenProject.h"
#include "model/nodes/Node.h"
#include "model/params/AnimParam.h"
#include "model/params/GroupParam.h"
#include "ops/EditorHooks.h"
#include "ops/OPSelectNode.h"
#include "ui/curves/UICurveEditor.h"
#include "ui/curves/UICurveEditorSimple.h"
#include "ui/curves/UIExpressionEditor.h"
#include "ui/curves/UIInfluencerEditor.h"
#include "ui/curves/UIParamHeader.h"
#include "ui/props/UIPropContainer.h"
#include "ui/props/UIPropItem.h"
#include "ui/props/UIPropList.h"
#include "ui/kit/UIStyle.h"
#include "ui/viewport/UIViewContainer.h"
#include "ui/timeline/UITimeEditor.h"
#include "ui/timeline/UITimeEditorItem.h"
#include "ui/hooks/EditorEvents.h"

#include <algorithm>

namespace Quorvel::UI {

namespace {
UIParamEditor* gInstance = nullptr;
// A count rather than a flag: with two drags running, the end of the first leaves 1, and Activate
// still takes its refresh-only path.
int gGestures = 0;
} // namespace

void UIParamEditor::BeginGesture() { ++gGestures; }
// Held at zero, because an unmatched end taking it to -1 would make the next BeginGesture reach
// only 0 and go unnoticed by Activate.
void UIParamEditor::EndGesture() { gGestures = std::max(gGestures - 1, 0); }

UIParamEditor* UIParamEditor::Instance() { return gInstance; }

// A panel that is sliding out is still active in the scene, so closing_ has to be asked as well.
bool UIParamEditor::IsShown() { return gInstance && gInstance->Owner()->ActiveInHierarchy() && !gInstance->closing_; }

UIParamEditor* UIParamEditor::Create(Engine::SceneObject* parent) {
    Engine::SceneObject* o = Engine::UI::CreateUiObject("ParamEditor", parent);
    Engine::UI::RectOf(o)->StretchToParent();
    o->AddComponent<Engine::UI::Image>()->color = UIStyle::Instance().Bkg(0);
    auto* panel = o->AddComponent<UIParamEditor>();
    panel->_CurveEditor = UICurveEditor::Create(o);
    panel->_CurveEditorSimple = UICurveEditorSimple::Create(o);
    panel->InfluencerEditor = UIInfluencerEditor::Create(o);
    panel->ExpressionEditor = UIExpressionEditor::Create(o);
    panel->curType_ = EUIState::Prop;
    gInstance = panel;
    o->SetActive(false);
    return panel;
}

// A panel created later may have taken gInstance over, so it is cleared only while it still points
// here.
void UIParamEditor::OnDestroy() {
    killSlides();
    if (gInstance == this) gInstance = nullptr;
}

UICurveEditorBase* UIParamEditor::CurveEditor() const {
    if (PlayerConfig::CurveEditorMode() == ECurveEditorMode::Easy) return _CurveEditorSimple;
    return _CurveEditor;
}

void UIParamEditor::ShowPropPanel(bool show) {
    if (UIParamEditor* editor = Instance())
        if (Engine::SceneObject* region = editor->PropRegion.Get()) region->SetActive(show);
}

void UIParamEditor::SelectNow(const std::shared_ptr<Context>& ctx) {
    if (!ctx || !ctx->Node) return;
    Ops::OPSelectNode select(ctx->Node);
    select.Update(); // run at once: a selection from this panel leaves no history entry
}

// Opens the editor for `type` on `param`, or shows it again. The order matters: remember the
// selection, select the clip's layer, close the old editor, open the new one, then slide and lay
// out.
void UIParamEditor::Activate(EUIState type, const std::shared_ptr<Data::AnimParam>& param, bool doAnim) {
    auto& ctx = OpenProject::Current().Context;
    if (!ctx) return;
    // The early return spares the editor under a running drag from being closed and reopened. A
    // different type or parameter still goes the full way, even during a drag.
    if (gGestures > 0 && Owner()->ActiveSelf() && type == curType_ && param == param_) {
        RefreshKeyFrames();
        RefreshText();
        return;
    }
    // Switching between editors never slides.
    const bool editorOpen = InfluencerEditor->Owner()->ActiveSelf() || ExpressionEditor->Owner()->ActiveSelf() ||
                            (CurveEditor() && CurveEditor()->IsOpen());
    // A panel caught while sliding out may still have an editor active, yet it does slide in
    // again, hence the test of closing_.
    if (editorOpen && !closing_) doAnim = false;
    // Shown again while open on the layer its opening selected (an edit re-shows the panels): the
    // selection to go back to on closing stays the one from before that opening.
    const bool reshown = Owner()->ActiveSelf() && !closing_ && nodeChanged_ && prevContext_ && ctx->Node &&
                         ctx->Node == selectedByOpening_.lock();
    // The copy is made before ctx is changed below, so it holds the old selection. A re-show must
    // skip this, or the clip's layer would be stored as the selection to go back to.
    if (!reshown) {
        prevContext_ = ctx->Clone();
        nodeChanged_ = false;
        selectedByOpening_.reset();
    }
    curType_ = type;
    ctx->SetUIState(type);
    param_ = param;
    ctx->Param = param;
    // selecting_ makes CloseForSelection return at once while this selection runs; without it the
    // panel could be closed in the middle of its own opening. The UI state is set a second time
    // afterwards, so it holds whatever the selection did to it.
    if (!reshown && ctx->SelectedTimeEditorNode && ctx->SelectedTimeEditorNode != ctx->Node && ctx->TimeEditorOpened) {
        Ops::OPSelectNode select(ctx->SelectedTimeEditorNode);
        selecting_ = true;
        select.Update();
        selecting_ = false;
        ctx->SetUIState(type);
        nodeChanged_ = true;
        selectedByOpening_ = ctx->Node;
    }
    Owner()->SetActive(true);
    // The old editor closes before the new one opens, so going from wiggle to curve does not leave
    // both active.
    InfluencerEditor->Deactivate();
    if (UICurveEditorBase* curve = CurveEditor()) curve->Deactivate();
    ExpressionEditor->Deactivate(false);
    switch (type) {
    case EUIState::Curve: CurveEditor()->Activate(param, this); break;
    case EUIState::Band: InfluencerEditor->Activate(UIInfluencerEditor::EType::Band, param, this); break;
    case EUIState::Wiggle: InfluencerEditor->Activate(UIInfluencerEditor::EType::Wiggle, param, this); break;
    case EUIState::Expression: ExpressionEditor->Activate(param, this); break;
    default: break;
    }
    // A curve editor is always shown in place.
    slideIn(doAnim && type != EUIState::Curve);
    layoutEditors();
    // The view in full screen leaves no room for it: it closes again at once.
    if (const UIViewContainer* view = UIViewContainer::Shown(); view && view->IsFullScreen()) Deactivate(false, true);
}

// Closes the panel, or goes one step back when DeactivateEditor finds one. A forced close skips
// that step but still gives back the selection at the end. Does nothing when the panel is hidden
// or already sliding out.
void UIParamEditor::Deactivate(bool doAnim, bool force) {
    if (!Owner()->ActiveSelf() || closing_) return;
    auto& ctx = OpenProject::Current().Context;
    curType_ = EUIState::Prop;
    if (ctx) ctx->SetUIState(EUIState::Prop);
    // Read before the curve editor is closed below, since afterwards the answer would be lost; a
    // curve editor leaves without a slide, just as it came.
    const bool curveWasOpen = CurveEditor() && CurveEditor()->IsOpen();
    if (force) {
        if (UICurveEditorBase* curve = CurveEditor()) curve->Deactivate();
    } else if (DeactivateEditor()) {
        return;
    }
    ShowPropPanel(true);
    if (UIPropContainer* panel = UIPropContainer::Instance(); panel && OpenProject::Current().Root) {
        panel->ResetKeyFrames();
        panel->RefreshParamItemData();
        // The selected prop's canvas tool comes back.
        if (UIPropItem* prop = panel->PropList ? panel->PropList->SelectedProp() : nullptr) prop->DoEnter();
    }
    if (ctx) EditorEvents::Get().StatusShowsNode.Invoke(ctx->Node);
    slideOut(doAnim && !curveWasOpen);
    // nodeChanged_ is still set here only if the opening selected a clip's layer and nothing has
    // restored the selection since.
    if (nodeChanged_ && prevContext_) restoreSelection();
}

// The flag is cleared first: the selection made here can itself close the panel through
// CloseForSelection, and that must find nothing left to restore.
void UIParamEditor::restoreSelection() {
    nodeChanged_ = false;
    SelectNow(prevContext_);
    if (ShowAgain) ShowAgain(prevContext_);
    // The clip that was chosen in the clip editor is chosen again, its row marked as before.
    const auto& ctx = OpenProject::Current().Context;
    const auto clip = prevContext_->SelectedTimeEditorNode;
    UITimeEditor* clips = UITimeEditor::Instance();
    // No row is clicked when the clip is already the selected node or the clip editor is closed; a
    // row already marked is left alone too.
    if (!ctx || !clip || clip == ctx->Node || !ctx->TimeEditorOpened || !clips) return;
    if (UITimeEditorItem* row = clips->FindItem(clip.get()); row && !row->Selected) clips->OnClick(row);
}

// Returns true when the step back has been dealt with here and the caller must stop. Band, wiggle
// and expression editors give false, as only an open curve editor has a step of its own.
bool UIParamEditor::DeactivateEditor() {
    UICurveEditorBase* curve = CurveEditor();
    if (!curve || !curve->IsOpen()) return false;
    const auto& p = curve->Param();
    // A nested setting was opened from the band / wiggle editor of its owner: go back there.
    const std::shared_ptr<Data::AnimParam> target = InfluencerEditor->Param();
    // The owner is compared by its group if it has one. For a setting nested in one component of a
    // vector, p->Parent is the component while the band editor holds the vector, so the
    // component's Group is what matches. This relies on InfluencerEditor keeping Param and Type
    // after its Deactivate, which ran when the curve opened.
    if (p && p->Nested && p->Parent && target && target.get() == (p->Parent->Group ? p->Parent->Group : p->Parent)) {
        Activate(InfluencerEditor->Type == UIInfluencerEditor::EType::Band ? EUIState::Band : EUIState::Wiggle, target,
                 false);
        return true;
    }
    curve->Deactivate();
    if (!nodeChanged_ || !prevContext_) return false;
    restoreSelection();
    return true;
}

// Works without slides: the running ones are dropped, which can leave the property list and node
// strip part of the way, so both are put straight to their rest values, offset 0 and alpha 1.
void UIParamEditor::CloseForSelection() {
    if (selecting_ || !Owner()->ActiveSelf()) return;
    killSlides();
    SetPropListX(0.0f);
    SetNodeStripAlpha(1.0f);
    ShowPropPanel(true);
    DeactivateEditor();
    closing_ = false;
    curType_ = EUIState::Prop;
    Owner()->SetActive(false);
}

void UIParamEditor::layoutEditors() {
    if (ExpressionEditor->Owner()->ActiveSelf()) ExpressionEditor->Layout();
    if (UICurveEditorBase* curve = CurveEditor()) curve->RefreshView();
}

void UIParamEditor::OnLayoutChanged() { layoutEditors(); }

void UIParamEditor::RefreshText() {
    if (InfluencerEditor->Owner()->ActiveSelf()) InfluencerEditor->RefreshText();
    if (ExpressionEditor->Owner()->ActiveSelf()) ExpressionEditor->RefreshText();
    if (UICurveEditorBase* c = CurveEditor(); c && c->IsOpen()) c->RefreshText();
}

void UIParamEditor::RefreshKeyFrames() {
    if (UICurveEditorBase* c = CurveEditor(); c && c->IsOpen()) c->RefreshKeyFrames();
    if (InfluencerEditor->Owner()->ActiveSelf()) InfluencerEditor->RefreshKeyFrames();
    if (ExpressionEditor->Owner()->ActiveSelf()) ExpressionEditor->RefreshKeyFrames();
}

// With no curve open the keys belong to the row in ParamItem, which UIParamHeader::Replace sets.
void UIParamEditor::SortKeyFrames() {
    if (UICurveEditorBase* c = CurveEditor(); c && c->IsOpen()) c->SortKeyFrames();
    else if (ParamItem) ParamItem->SortKeyFrames();
}

void UIParamEditor::ResetKeyFrames() {
    if (InfluencerEditor->Owner()->ActiveSelf()) InfluencerEditor->ResetKeyFrames();
    if (ExpressionEditor->Owner()->ActiveSelf()) ExpressionEditor->ResetKeyFrames();
    // The curve editor needs more than its keys reset: the curve goes first, and the scroll is
    // synced last, once the new content is there.
    if (UICurveEditorBase* c = CurveEditor(); c && c->IsOpen()) {
        c->ResetCurve();
        c->ResetKeyFrames();
        c->RefreshCurve();
        c->SyncScroll();
    }
}

void UIParamEditor::UpdateIndicatorPos(float p) {
    if (InfluencerEditor->Owner()->ActiveSelf()) InfluencerEditor->UpdateIndicatorPos(p);
    if (UICurveEditorBase* c = CurveEditor(); c && c->IsOpen()) c->UpdateIndicatorPos(p);
    if (ExpressionEditor->Owner()->ActiveSelf()) ExpressionEditor->UpdateIndicatorPos(p);
}

void UIParamEditor::ShowPlayIndicatorPos(bool active, float p) {
    if (InfluencerEditor->Owner()->ActiveSelf()) InfluencerEditor->ShowPlayIndicatorPos(active, p);
    if (UICurveEditorBase* c = CurveEditor(); c && c->IsOpen()) c->ShowPlayIndicatorPos(active, p);
    if (ExpressionEditor->Owner()->ActiveSelf()) ExpressionEditor->ShowPlayIndicatorPos(active, p);
}

// A closed editor misses these calls, so it cannot count on knowing the scroll position when it is
// opened again.
void UIParamEditor::SyncScroll() {
    if (InfluencerEditor->Owner()->ActiveSelf()) InfluencerEditor->SyncScroll();
    if (UICurveEditorBase* c = CurveEditor(); c && c->IsOpen()) c->SyncScroll();
    if (ExpressionEditor->Owner()->ActiveSelf()) ExpressionEditor->SyncScroll();
}

} // namespace Quorvel::UI
