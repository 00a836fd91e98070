/*
 * Shows a layer's box, handles and motion path, and turns drags into position, scale, rotation and
 * pivot values. A drag starts with initStart, which keeps the press point and a clone of the
 * transform; the move, scale and rotation steps measure from that clone, so rounding and clamping
 * do not build up from one step to the next. Values are written inside edit_.Step, between
 * edit_.Begin and edit_.End. Refresh then reads the live transform and places the lines and
 * handles again, while the matching property row is highlighted outside MINI mode.
 */
#include "ui/tools/UITransform.h"

#include "core/Config.h"
#include "model/nodes/DataTransform.h"
#include "model/nodes/Node.h"
#include "model/params/AnimParam.h"
#include "model/params/GroupParam.h"
#include "model/params/PFloat.h"
#include "ui/props/UIParamItem.h"
#include "ui/props/UIPropContainer.h"
#include "ui/props/UIPropItem.h"
#include "ui/props/UIPropList.h"
#include "ui/viewport/UIViewContainer.h"
#include "ui/tools/ToolPool.h"
#include "ui/tools/ToolSpace.h"
#include "ui/tools/UIBoundViewer.h"
#include "ui/kit/PressDrag.h"
#include "engine/scene/SceneObject.h"

#include <algorithm>
#include <cmath>

namespace Quorvel::UI {

using Engine::UI::PointerButton;
using Engine::UI::PointerEventData;
namespace TS = ToolSpace;

namespace {
constexpr float kRadToDeg = 57.29578f;
constexpr float kDegToRad = 0.017453292f;

bool Finite(glm::vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }
glm::vec2 Mid(glm::vec2 a, glm::vec2 b) { return (a + b) * 0.5f; }
} // namespace

void UITransform::Awake() {
    ComposePressDrag(this);
    UIViewTool::Awake();
}

std::shared_ptr<Data::BaseParam> UITransform::param(const char* key) const {
    return Data ? Data->GetParam(key) : nullptr;
}

// Entries can be null, so Activate and Deactivate test each one before using it.
std::vector<UIHandler*> UITransform::handles() const {
    return {ScaleTopHandler,  ScaleLeftHandler, ScaleRightHandler, ScaleBottomHandler,
            ScaleSyncHandler, PivotHandler,     RotHandler};
}

void UITransform::createHandles() {
    // RotHandler is the last one taken below, so finding it set means the others were requested
    // too. The handles stay with the tool between activations; a new handle has to be added above
    // it for this test to hold.
    if (RotHandler) return;
    ScaleTopHandler = ToolPool::Get<UIHandler>("Scale", Owner());
    ScaleLeftHandler = ToolPool::Get<UIHandler>("Scale", Owner());
    ScaleRightHandler = ToolPool::Get<UIHandler>("Scale", Owner());
    ScaleBottomHandler = ToolPool::Get<UIHandler>("Scale", Owner());
    ScaleSyncHandler = ToolPool::Get<UIHandler>("ScaleSync", Owner());
    PivotHandler = ToolPool::Get<UIHandler>("Pivot", Owner());
    RotHandler = ToolPool::Get<UIHandler>("Rot", Owner());
}

void UITransform::recreateOutline() {
    const float w = Config::Instance().LINE_WIDTH();
    // A line gets its width when it is created, so the outline is rebuilt to pick up the
    // configured width.
    for (ToolLine& l : dashLines_) {
        l.Destroy();
        l = ToolLine::Create({"dash_line", w, {1.0f, 1.0f, 1.0f, 0.2f}, true, 2.0f}, Owner());
    }
}

void UITransform::Activate(const NodePtr& node, const PropPtr& data, UIPropItem* prop) {
    UIViewTool::Activate(node, data, prop);
    Data = node ? node->Transform() : nullptr;
    Show(true);
    EnableSurface(true);
    // Outline and handles must exist before the first Refresh: it returns at once without the
    // outline, and it uses the handles with no null test.
    recreateOutline();
    createHandles();
    for (ToolLine& l : dashLines_) l.SetActive(true);
    for (ToolLine& l : pathLines_) l.SetActive(true);
    // The cached row belongs to the previous transform, so the lookup is reopened for the new one.
    propLooked_ = false;
    propUI_ = nullptr;
    Refresh();
    // The bound viewer shows the parent here, not the edited layer; a layer without a parent
    // leaves it alone.
    if (node && node->Parent && Region && Region->BoundViewer)
        Region->BoundViewer->Activate(node->Parent->shared_from_this());
    for (UIHandler* h : handles())
        if (h) h->Activate(this, h == PivotHandler);
    recreateOutline();
    Refresh();
}

// The panel is searched once per activation and a miss is remembered as well, so a row that
// appears later is not found until the tool is activated again.
UIPropItem* UITransform::PropUI() {
    if (!propLooked_) {
        propLooked_ = true;
        UIPropContainer* panel = UIPropContainer::Instance();
        propUI_ = panel && panel->PropList && Data ? panel->PropList->FindProp(Data.get()) : nullptr;
    }
    return propUI_;
}

void UITransform::refreshPath() {
    Data::PVector2* pos = Data ? Data->Pos() : nullptr;
    const size_t n = pos && pos->X() ? pos->X()->KeyFrames.size() : 0;
    // A path needs two keys to join. The count comes from the X channel alone, and n keys give n -
    // 1 segments: four keys, three lines.
    if (n < 2) {
        DestroyLines(pathLines_);
        return;
    }
    // Lines are rebuilt only when the number of segments changes; moved keys just get new points
    // in the loop below.
    if (pathLines_.size() != n - 1) {
        DestroyLines(pathLines_);
        for (size_t i = 0; i + 1 < n; ++i)
            pathLines_.push_back(ToolLine::Create({"trans_path_line",
                                                   1.5f * Config::Instance().LINE_WIDTH(),
                                                   {1.0f, 235.0f / 255.0f, 4.0f / 255.0f, 1.0f},
                                                   true,
                                                   1.0f,
                                                   50},
                                                  Owner()));
    }
    for (size_t i = 0; i < pathLines_.size(); ++i) {
        std::vector<glm::vec2> pts(50);
        // Dividing by 49 makes the 50 samples run from exactly 0 to exactly 1, so neighbouring
        // segments meet at their shared key.
        for (int j = 0; j < 50; ++j) pts[j] = Data->SamplePathSeg(static_cast<int>(i), static_cast<float>(j) / 49.0f);
        pathLines_[i].SetPoints(pts);
    }
}

void UITransform::Refresh() {
    if (!dashLines_[0].Exists() || !Data) return;
    refreshPath();
    DrawBox(*Data, dashLines_);
    const glm::vec2 wtr = Data->WTR();
    // With a corner that is not finite the handles stay where they were instead of being sent to
    // an invalid position.
    if (!Finite(wtr)) return;
    const glm::vec2 wtl = Data->WTL(), wbl = Data->WBL(), wbr = Data->WBR();
    RotHandler->Place(wtr);
    PivotHandler->Place(Data->WPIVOT());
    ScaleTopHandler->Place(Mid(wtl, wtr));
    ScaleBottomHandler->Place(Mid(wbl, wbr));
    ScaleLeftHandler->Place(Mid(wbl, wtl));
    ScaleRightHandler->Place(Mid(wbr, wtr));
    ScaleSyncHandler->Place(wbl);
    // The pivot can lie over another handle, so it is kept last among its siblings.
    Engine::UI::RectOf(PivotHandler->Owner())->SetAsLastSibling();
    if (node_ && node_->Parent && Region && Region->BoundViewer) Region->BoundViewer->Refresh();
    const float s = TS::HandleScale(Data.get());
    for (UIHandler* h :
         {ScaleTopHandler, ScaleLeftHandler, ScaleRightHandler, ScaleBottomHandler, ScaleSyncHandler, RotHandler})
        h->SetScale(s, 0.5f);
    PivotHandler->SetScale(s, 0.0f);
}

void UITransform::OnPointerDown(PointerEventData&) {
    if (node_) node_->Draw(-1.0f, true);
    Refresh();
}

void UITransform::initStart(glm::vec2 p) {
    const glm::vec2 pivotOffset = Data->Pivot() ? TS::DeNormScreen(Data->Pivot()->EvalVec2() - glm::vec2(0.5f))
                                                : glm::vec2(0.0f);
    Data::DataTransform* parent = Data->Parent();
    // moveStep builds its point by the same formula, so centre and pivot offset cancel in the
    // subtraction and only the drag distance in the parent's space remains. Change both places
    // together.
    startPosForOffset_ = parent ? parent->ToLocal(p) - node_->GetCenter() - pivotOffset : p;
    // Kept relative to the pivot, since the rotation is the angle between this vector and the
    // current one.
    startPosForRot_ = p - Data->WPIVOT();
    dataClone_ = std::dynamic_pointer_cast<Data::DataTransform>(Data->Clone());
}

void UITransform::highlight(const char* key, bool on, bool recenter) {
    UIPropItem* row = PropUI();
    auto p = param(key);
    UIParamItem* item = row && p ? row->FindParam(p) : nullptr;
    if (!item) return;
    item->Highlight(on, recenter);
    if (on) item->RefreshText();
}

// ---- moving by the surface

void UITransform::OnBeginDrag(PointerEventData& e) {
    if (PassToPan(e, 0) || !Data) return;
    // Measuring from the press point includes the distance the pointer covered before the drag was
    // recognised.
    initStart(e.pressPosition);
    edit_.Begin(param("_position"));
}

void UITransform::moveStep(glm::vec2 p) {
    Data::DataTransform* parent = Data->Parent();
    const glm::vec2 pivotOffset = Data->Pivot() ? TS::DeNormScreen(Data->Pivot()->EvalVec2() - glm::vec2(0.5f))
                                                : glm::vec2(0.0f);
    const glm::vec2 q = parent ? parent->ToLocal(p) - node_->GetCenter() - pivotOffset : p;
    const glm::vec2 start = dataClone_ && dataClone_->Pos() ? dataClone_->Pos()->EvalVec2() : glm::vec2(0.5f);
    // Positions are normalised with 0.5 as the middle, so a layer starting at 0.5 adds nothing
    // here and the offset is the drag distance alone.
    const glm::vec2 offset = q - startPosForOffset_ + TS::DeNormScreen(start - glm::vec2(0.5f));
    edit_.Step([this, offset] {
        // The clamp comes before the 0.5 is added, so each coordinate ends up between -1.5 and
        // 2.5.
        const glm::vec2 n = glm::clamp(TS::NormScreen(offset), glm::vec2(-2.0f), glm::vec2(2.0f)) + glm::vec2(0.5f);
        if (Data && Data->Pos()) Data->Pos()->Set(n, true);
    });
    Refresh();
}

void UITransform::OnDrag(PointerEventData& e) {
    if (PassToPan(e, 1) || !Data || !dataClone_) return;
    if (!InMINI()) {
        // Outside MINI mode the move needs the property row: without one the drag changes nothing.
        UIPropItem* row = PropUI();
        if (!row) return;
        auto pos = param("_position");
        if (UIParamItem* item = pos ? row->FindParam(pos) : nullptr) {
            // A keyed position opens its row, so the moved key shows on the row's strip.
            auto* anim = dynamic_cast<Data::AnimParam*>(pos.get());
            const bool keyed = anim && !anim->GetKeyFrames(true).empty();
            if (item->Expanded() || !keyed) item->Highlight(true, true);
            else item->OnExpand();
            item->RefreshText();
        }
    }
    moveStep(e.position);
}

void UITransform::OnEndDrag(PointerEventData& e) {
    if (PassToPan(e, 2)) return;
    Refresh();
    if (!InMINI()) highlight("_position", false, true);
    edit_.End();
}

// ---- handles

void UITransform::OnBeginDragHandler(UIHandler& h, PointerEventData& e) {
    if (!Data) return;
    initStart(h.StartDragPos);
    // A pivot drag opens the edit on two parameters because pivotStep also rewrites the position.
    if (&h == RotHandler) edit_.Begin(param("_rotation"));
    else if (&h == PivotHandler) edit_.Begin({param("_pivot"), param("_position")});
    else edit_.Begin(param("_scale"));
}

// Solves the scale that brings a corner of the clone to a target point. For an edge handle the
// target keeps the corner's own coordinate along that edge and takes only the other one from the
// pointer, so sliding along the edge has no effect. Negative results are allowed down to -3, so
// dragging past the opposite side can mirror the layer.
void UITransform::scaleStep(UIHandler& h, glm::vec2 p) {
    const Data::DataTransform& c = *dataClone_;
    const glm::vec2 local = c.ToLocal(p);
    glm::vec2 s(NAN);
    if (&h == ScaleTopHandler || &h == ScaleBottomHandler) {
        const bool top = &h == ScaleTopHandler;
        const glm::vec2 corner = top ? c.TL() : c.BL();
        s = c.SolveScale(top ? c.WTL() : c.WBL(), c.ToWorld(glm::vec2(corner.x, local.y)));
        s.y = std::clamp(s.y, -3.0f, 3.0f);
    } else if (&h == ScaleLeftHandler || &h == ScaleRightHandler) {
        const bool left = &h == ScaleLeftHandler;
        const glm::vec2 corner = left ? c.BL() : c.BR();
        s = c.SolveScale(left ? c.WBL() : c.WBR(), c.ToWorld(glm::vec2(local.x, corner.y)));
        s.x = std::clamp(s.x, -3.0f, 3.0f);
    } else {
        const glm::vec2 s0 = c.Scale() ? c.Scale()->EvalVec2() : glm::vec2(1.0f);
        s.x = std::clamp(c.SolveScale(c.WBL(), c.ToWorld(local)).x, -3.0f, 3.0f);
        // Keeps the starting proportions: from a scale of (2, 1), a solved x of 3 gives y = 3 / 2
        // * 1 = 1.5. A starting x of zero has no ratio, and the NAN makes the check below drop the
        // step.
        s.y = s0.x != 0.0f ? s.x / s0.x * s0.y : NAN;
    }
    if (!Finite(s)) return;
    edit_.Step([this, s] {
        if (Data && Data->Scale()) Data->Scale()->Set(s, true);
    });
}

void UITransform::pivotStep(glm::vec2 p) {
    const glm::vec2 half = node_->GetSize(true) * 0.5f;
    // Limiting the point to half the size on either side of the centre keeps the pivot inside the
    // layer's box.
    const glm::vec2 l = glm::clamp(dataClone_->ToLocal(p) - node_->GetCenter(), -half, half);
    edit_.Step([this, l] {
        if (!Data || !Data->Pivot() || !Data->Pos()) return;
        const glm::vec2 pivot = TS::NormScreen(l) + glm::vec2(0.5f);
        // A new pivot alone would make the layer jump. A copy with that pivot shows how far the
        // bottom left corner would go, and the position is moved back by as much: a shift of (10,
        // 0) turns an offset of (50, 0) into (40, 0).
        auto moved = std::dynamic_pointer_cast<Data::DataTransform>(Data->Clone());
        moved->Pivot()->Set(pivot, false);
        const glm::vec2 b1 = moved->WBL(), b0 = Data->WBL();
        const glm::vec2 pos = TS::NormScreen(TS::DeNormScreen(Data->Pos()->EvalVec2() - glm::vec2(0.5f)) - (b1 - b0)) +
                              glm::vec2(0.5f);
        // Both corners and the new position are worked out before either write, as they have to be
        // measured against the same old state.
        Data->Pos()->Set(pos, true);
        Data->Pivot()->Set(pivot, true);
    });
}

void UITransform::OnDragHandler(UIHandler& h, PointerEventData& e) {
    if (e.button != PointerButton::Left || !Data || !dataClone_) return;
    if (!InMINI() && !PropUI()) return;
    // Tested on the clone, so shrinking a layer below the limit during a drag does not turn that
    // scaling into a move halfway.
    const glm::vec2 ws = dataClone_->GetWorldScale();
    if (std::min(std::abs(ws.x), std::abs(ws.y)) < 0.05f) {
        moveStep(e.position); // too small to grab a handle: the drag moves the layer
        return;
    }
    const char* key = "_scale";
    if (&h == RotHandler) {
        const glm::vec2 b = e.position - Data->WPIVOT();
        const float a0 = std::atan2(startPosForRot_.y, startPosForRot_.x), a1 = std::atan2(b.y, b.x);
        const float start = dataClone_->Rot() ? dataClone_->Rot()->Eval() : 0.0f;
        edit_.Step([this, a0, a1, start] {
            // The angles are in radians and the stored rotation in degrees: a quarter turn from a
            // start of 30 gives 120.
            if (Data && Data->Rot()) Data->Rot()->Set((a1 - a0 + start * kDegToRad) * kRadToDeg, true);
        });
        key = "_rotation";
    } else if (&h == PivotHandler) {
        pivotStep(e.position);
        key = "_pivot";
    } else {
        scaleStep(h, e.position);
    }
    Refresh();
    if (!InMINI()) highlight(key, true, true);
}

void UITransform::OnEndDragHandler(UIHandler&, PointerEventData&) {
    // Clears all four rows whichever handle was dragged, so the tool need not remember which one
    // it lit.
    if (!InMINI() && Data && PropUI())
        for (const char* key : {"_scale", "_rotation", "_pivot", "_position"}) highlight(key, false, false);
    edit_.End();
    Refresh();
}

// Hides the lines and handles without giving them up: the next activation reuses the handles and
// path lines and replaces the outline.
void UITransform::Deactivate() {
    Show(false);
    for (ToolLine& l : dashLines_) l.SetActive(false);
    for (ToolLine& l : pathLines_) l.SetActive(false);
    for (UIHandler* h : handles())
        if (h) h->Deactivate();
    if (Region && Region->BoundViewer) Region->BoundViewer->Deactivate();
}

} // namespace Quorvel::UI
