/*
 * Shows one float of a MINI control as a ruler of ticks that slides under a fixed centre, and
 * changes it by drag, fling, wheel or double click. Create leaves the row hidden until Activate
 * binds it to a control and an index; P looks the parameter up from those two, and the input
 * handlers do nothing to the value when it finds none. New values go through Set, which updates
 * the control and then redraws. fling_ carries a drag's motion on into LateUpdate until it ends or
 * fresh input stops it.
 */
#include "ui/mini/UIMINIParamScroll.h"

#include "core/Extension.h"
#include "engine/app/Time.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "mini/MINIParamFloat.h"
#include "model/params/GroupParam.h"
#include "model/params/PFloat.h"
#include "ui/kit/ShellWidgets.h"
#include "ui/kit/PressDrag.h"

#include <cmath>

namespace Quorvel::UI {

using namespace Engine::UI;
using MINI::MINIScroll;

void UIMINIParamScroll::Awake() {
    ComposePressDrag(this);
    Widget::Awake();
}

UIMINIParamScroll* UIMINIParamScroll::Create(Engine::SceneObject* parent) {
    Engine::SceneObject* root = CreateUiObject("MINIParamScroll", parent);
    RectTransform* r = RectOf(root);
    r->SetAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
    r->SetPivot({0.5f, 1.0f});
    r->SetSizeDelta({0.0f, Height});
    auto* bkg = root->AddComponent<Image>();
    bkg->color = ShellColors::Pane();
    auto* w = root->AddComponent<UIMINIParamScroll>();
    w->Name = ShellWidgets::Text(root, "Name", "", 15.0f);
    ShellWidgets::PlaceTopLeft(w->Name->Owner(), 12.0f, 6.0f, 300.0f, 24.0f);
    w->ValueText = ShellWidgets::Text(root, "Value", "", 20.0f, HAlign::Center);
    RectTransform* vr = RectOf(w->ValueText->Owner());
    vr->SetAnchors({0.5f, 1.0f}, {0.5f, 1.0f});
    vr->SetPivot({0.5f, 1.0f});
    vr->SetSizeDelta({200.0f, 28.0f});
    vr->SetAnchoredPosition({0.0f, -4.0f});
    w->Group = CreateUiObject("Group", root);
    RectOf(w->Group)->StretchToParent({0.0f, 10.0f}, {0.0f, -40.0f});
    root->AddComponent<RectMask2D>();
    w->Ori = CreateUiObject("Ori", root)->AddComponent<Image>();
    w->Ori->color = ShellColors::Accent();
    w->Ori->raycastTarget = false;
    RectTransform* orr = RectOf(w->Ori->Owner());
    orr->SetAnchors({0.5f, 0.0f}, {0.5f, 0.0f});
    orr->SetPivot({0.5f, 0.0f});
    orr->SetSizeDelta({6.0f, 56.0f});
    orr->SetAnchoredPosition({0.0f, 8.0f});
    // The fixed centre that reads the value.
    Image* centre = CreateUiObject("Centre", root)->AddComponent<Image>();
    centre->color = glm::vec4(1.0f, 0.8f, 0.2f, 1.0f);
    centre->raycastTarget = false;
    RectTransform* cr = RectOf(centre->Owner());
    cr->SetAnchors({0.5f, 0.0f}, {0.5f, 0.0f});
    cr->SetPivot({0.5f, 0.0f});
    cr->SetSizeDelta({3.0f, 70.0f});
    cr->SetAnchoredPosition({0.0f, 4.0f});
    root->SetActive(false);
    return w;
}

// Looked up anew on each call, with null for no control or an index outside its list, so callers
// test the result before use.
Data::PFloat* UIMINIParamScroll::P() const {
    if (!minifloat_ || id_ < 0 || id_ >= static_cast<int>(minifloat_->FloatParams.size())) return nullptr;
    return minifloat_->FloatParams[id_].get();
}

// A component may have no limit of its own and still be bound by its group's.
bool UIMINIParamScroll::Clamps() const {
    const Data::PFloat* p = P();
    return p && (p->Clamp || (p->Group && p->Group->Clamp));
}

void UIMINIParamScroll::PlaceValueRight() {
    constexpr float kValueW = 80.0f;
    RectTransform* vr = RectOf(ValueText->Owner());
    vr->SetAnchors({1.0f, 1.0f}, {1.0f, 1.0f});
    vr->SetPivot({1.0f, 1.0f});
    vr->SetSizeDelta({kValueW, 28.0f});
    vr->SetAnchoredPosition({-8.0f, -4.0f});
    ValueText->alignment = HAlign::Right;
    RectTransform* nr = RectOf(Name->Owner());
    nr->SetAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
    nr->SetPivot({0.0f, 1.0f});
    // The name stretches with the row and gives up 104: its margin of 12, the value's margin of 8
    // and width of 80, and a gap of 4. In a row 400 wide it runs from 12 to 308 and the value from
    // 312 to 392.
    nr->SetSizeDelta({-(12.0f + 8.0f + kValueW + 4.0f), 24.0f});
    nr->SetAnchoredPosition({12.0f, -6.0f});
}

void UIMINIParamScroll::Activate(std::shared_ptr<MINI::MINIParamFloat> minifloat, int id,
                                 std::function<void()> dragCB) {
    Owner()->SetActive(true);
    minifloat_ = std::move(minifloat);
    id_ = id;
    dragCB_ = std::move(dragCB);
    // Motion left over from the parameter shown before must not move the new one.
    fling_.on = false;
    // The ticks are made once and reused on later activations; Refresh places them.
    if (units_.empty())
        for (int i = 0; i < MINIScroll::Ticks; ++i) {
            Image* tick = CreateUiObject("Unit", Group)->AddComponent<Image>();
            tick->raycastTarget = false;
            RectTransform* tr = RectOf(tick->Owner());
            tr->SetAnchors({0.0f, 0.0f}, {0.0f, 0.0f});
            tr->SetPivot({0.5f, 0.0f});
            units_.push_back(tick);
        }
    Name->SetText(minifloat_ ? minifloat_->GetName(id) : "");
    Refresh();
}

void UIMINIParamScroll::Refresh() {
    const Data::PFloat* p = P();
    if (!p) return;
    RefreshCorners();
    // A range of 0 is replaced by 1, since it divides in the next step.
    const float w = Size().x, range = p->Range() != 0.0f ? p->Range() : 1.0f;
    // The distance from the original value as a share of the range: a value of 3 with an original
    // of 1 and a range of 10 gives 0.2. It shifts the ticks and the original's mark together.
    const float f = (p->Value - p->OriMINIValue) / range;
    RectOf(Ori->Owner())->SetAnchoredPosition({-w * f, 8.0f});
    const float canvasScale = CanvasScaleOf(Owner());
    const float left = BL().x, right = BR().x;
    for (int i = 0; i < static_cast<int>(units_.size()); ++i) {
        Image* tick = units_[i];
        const bool longTick = i % 5 == 0;
        // Every fifth tick is long and white. The colour is set in full on each pass, which also
        // brings back a tick that was made transparent below on an earlier one.
        tick->color = longTick ? glm::vec4(1.0f) : glm::vec4(0.5f, 0.5f, 0.5f, 1.0f);
        const float x = MINIScroll::TickX(i, left, right, f);
        if (Clamps()) {
            // Each tick's position is turned back into the value it stands for, and ticks beyond
            // the limits vanish. The margin of 0.001 keeps a tick lying on the limit from
            // flickering out through rounding.
            const float v = MINIScroll::TickValue(x, left, w, p->OriMINIValue, range, f);
            if (v < p->Min - 0.001f || v > p->Max + 0.001f) tick->color.a = 0.0f;
        }
        RectTransform* tr = RectOf(tick->Owner());
        tr->SetSizeDelta({3.0f, longTick ? 40.0f : 20.0f});
        tr->SetAnchoredPosition({(x - left) / canvasScale, 0.0f});
    }
    const float shown = p->UIFloat();
    // Whole-number parameters drop the fraction toward zero: 3.9 reads 3 and -3.9 reads -3.
    ValueText->SetText(p->SnapToInt || p->MultipleOf2 ? std::to_string(static_cast<int>(std::trunc(shown)))
                                                      : Extension::ToUIString(shown, p->Range(), 1.0f));
    Canvas::MarkDirty();
}

// The redraw reads the parameter and not v, so the row shows what the control made of the value.
void UIMINIParamScroll::Set(float v) {
    if (minifloat_) minifloat_->Update(v, id_);
    Refresh();
}

// A press alone is enough to catch a moving ruler.
void UIMINIParamScroll::OnPointerDown(PointerEventData&) { fling_.on = false; }

void UIMINIParamScroll::OnPointerClick(PointerEventData& e) {
    // A single click changes nothing; the second one in a row returns to the original value.
    if (e.clickCount < 2 || !P()) return;
    fling_.on = false;
    Set(P()->OriMINIValue);
}

void UIMINIParamScroll::OnBeginDrag(PointerEventData& e) {
    if (!P()) return;
    // Measured from the press, so the drag threshold's travel is not lost.
    startDragPos_ = e.pressPosition;
    // The value and time at the start are kept for the whole drag: OnDrag measures from the first,
    // OnEndDrag from the second.
    startValue_ = P()->Value;
    startDragTime_ = RealTime();
    fling_.on = false;
    if (dragCB_) dragCB_();
}

void UIMINIParamScroll::OnDrag(PointerEventData& e) {
    if (!P()) return;
    RefreshCorners();
    // Worked out from the start value and the full travel, not step by step, so rounding in the
    // stored value does not add up along the drag.
    Set(MINIScroll::DragValue(startValue_, startDragPos_.x, e.position.x, Size().x, P()->Range()));
}

void UIMINIParamScroll::OnEndDrag(PointerEventData& e) {
    const Data::PFloat* p = P();
    if (!p) return;
    RefreshCorners();
    // Momentum comes from the travel and time of the whole drag, not from its last move. OnDrag
    // has already written the value, so a plain stop needs no further step.
    const float momentum = MINIScroll::ReleaseMomentum(startDragPos_.x, e.position.x, Size().x,
                                                       static_cast<float>(RealTime() - startDragTime_));
    switch (MINIScroll::Release(p->Value, p->OriMINIValue, p->Range(), momentum)) {
    case MINIScroll::ERelease::Snap: Set(p->OriMINIValue); break;
    case MINIScroll::ERelease::Stop: break;
    case MINIScroll::ERelease::Fling: fling_.Start(momentum); break;
    }
}

void UIMINIParamScroll::OnScroll(PointerEventData& e) {
    if (!P() || e.scrollDelta.y == 0.0f) return;
    // The wheel takes over from a fling, which would otherwise go on changing the value in
    // LateUpdate.
    fling_.on = false;
    if (dragCB_) dragCB_();
    Set(MINIScroll::WheelValue(P()->Value, e.scrollDelta.y, P()->Range()));
    // Reached just when the wheel was applied; with no parameter or no vertical movement the event
    // is left unused.
    e.Use();
}

void UIMINIParamScroll::LateUpdate() {
    const Data::PFloat* p = P();
    if (!fling_.on || !p) return;
    const float v = fling_.Step(p->Value, p->OriMINIValue, p->Range(), Engine::Time::DeltaTime());
    // A step that changes nothing is not written, which spares the control an update and the row a
    // redraw.
    if (v != p->Value) Set(v);
}

} // namespace Quorvel::UI
