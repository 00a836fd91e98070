/*
 * Builds the row of one parameter: its name, one value box per component and a key strip below. A
 * box edits its parameter by a click, which steps a switch or choice, or by a sideways drag, which
 * moves a number; a box with OnSelect set hands its clicks over instead. A drag is wrapped in
 * UIParamEditor's gesture count, so the re-show its edit causes does not rebuild the editor in
 * mid-drag. The row's key, scroll and play-head calls are passed on to the strip.
 */
#include "ui/curves/UIParamHeader.h"

#include "model/params/PBool.h"
#include "model/params/PEnum.h"

#include "core/Extension.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "model/params/GroupParam.h"
#include "ui/curves/UIParamEditor.h"
#include "ui/curves/UIParamTimeLine.h"
#include "ui/props/ParamEdit.h"
#include "ui/props/UIParamItem.h"
#include "ui/kit/UIStyle.h"
#include "ui/kit/PressDrag.h"

#include <algorithm>
#include <cmath>

namespace Quorvel::UI {

using Engine::UI::RectOf;

void UIHeaderValue::Awake() {
    ComposePressDrag(this);
    Widget::Awake();
}

void UIHeaderValue::RefreshText() {
    // Both are filled in after the component is added, so a call before that shows nothing.
    if (!Text || !Param) return;
    // A choice shows its option in words, as its row in the property panel does.
    if (auto* choice = dynamic_cast<Data::PEnum*>(Param.get()); choice && choice->Enums) {
        const std::string option = choice->GetEnumStr(); // empty out of range
        // Only the part before the first '|' is looked up: "a|b" gives "a", and an option without
        // a bar is used whole, because substr then runs to the end.
        Text->SetText(Extension::LocString(option.empty() ? "_none" : option.substr(0, option.find('|'))));
        return;
    }
    if (auto* flag = dynamic_cast<Data::PBool*>(Param.get())) {
        Text->SetText(Extension::LocString(flag->Boolean() ? "_on" : "_off"));
        return;
    }
    Text->SetText(Extension::ToUIString(Param->UIFloat(), Param->Range(), 1));
}

// A box with OnSelect only selects and leaves the value alone. Otherwise a click acts just on
// ForceHold parameters, the very ones OnBeginDrag refuses.
void UIHeaderValue::OnPointerClick(Engine::UI::PointerEventData& e) {
    if (e.dragging) return;
    if (OnSelect) {
        OnSelect(this);
        return;
    }
    if (!Param || !Param->ForceHold()) return;
    const std::shared_ptr<Data::AnimParam> p = Param;
    // Past Max it wraps to Min. With Min 0 and Max 1, 0 goes to 1, and 1 would reach 2, so it goes
    // back to 0.
    const float next = p->Value + 1.0f > p->Max ? p->Min : p->Value + 1.0f; // a switch flips, a choice steps
    ParamEdit::Apply(p, [p, next] { p->Set(next, true); });
    RefreshText();
}

void UIHeaderValue::OnBeginDrag(Engine::UI::PointerEventData& e) {
    if (!Param || Param->ForceHold()) return;
    dragging_ = true;
    startValue_ = Param->Value;
    startX_ = e.position.x;
    // The gesture is counted before the edit begins, so a re-show set off by the edit already
    // finds it running.
    UIParamEditor::BeginGesture();
    edit_.Begin(Param);
}

void UIHeaderValue::OnDrag(Engine::UI::PointerEventData& e) {
    if (!dragging_) return;
    const std::shared_ptr<Data::AnimParam> p = Param;
    // Measured from where the drag began, not from the last event, so clamping and rounding do not
    // add up. With a Range of 100 and a start of 20, a quarter of the scaled DragSpan to the right
    // gives 20 + 25 = 45; half of it to the left gives -30, which a Min of 0 holds at 0.
    float v = startValue_ + (e.position.x - startX_) / (DragSpan * CanvasScaleOf(Owner())) * p->Range();
    v = std::clamp(v, p->Min, p->Max);
    // In the default rounding mode a half goes to the even neighbour, so 2.5 becomes 2.
    if (p->SnapToInt) v = std::nearbyint(v);
    edit_.Step([p, v] { p->Set(v, true); });
    RefreshText();
}

void UIHeaderValue::OnEndDrag(Engine::UI::PointerEventData&) {
    // A refused drag was never counted, so ending it must not lower the count that another drag
    // holds.
    if (!dragging_) return;
    dragging_ = false;
    // The edit ends while the gesture still counts, so a re-show from its finish only refreshes.
    edit_.End();
    UIParamEditor::EndGesture();
}

UIParamHeader* UIParamHeader::Create(const std::shared_ptr<Data::AnimParam>& param, Engine::SceneObject* parent) {
    if (!param || !parent) return nullptr;
    const UIStyle& style = UIStyle::Instance();
    Engine::SceneObject* o = Engine::UI::CreateUiObject("ParamHeader", parent);
    Engine::UI::RectTransform* r = RectOf(o);
    r->SetAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
    r->SetPivot({0.5f, 1.0f});
    r->SetSizeDelta({0.0f, TitleHeight + StripHeight});
    auto* h = o->AddComponent<UIParamHeader>();
    // Set before the background, whose RestingColor reads it.
    h->param_ = param;
    h->Bkg = o->AddComponent<Engine::UI::Image>();
    h->Bkg->color = h->RestingColor();

    Engine::SceneObject* name = Engine::UI::CreateUiObject("Name", o);
    Engine::UI::RectTransform* nr = RectOf(name);
    nr->SetAnchors({0.0f, 1.0f}, {0.4f, 1.0f});
    nr->SetPivot({0.0f, 1.0f});
    nr->SetOffsetMin({12.0f, -TitleHeight});
    nr->SetOffsetMax({0.0f, 0.0f});
    h->Name = name->AddComponent<Engine::UI::Label>();
    h->Name->fontSize = 21.0f;
    h->Name->wrap = false;
    h->Name->color = style.Front(0);
    h->Name->SetText(param->GetUIName());

    std::vector<std::shared_ptr<Data::AnimParam>> parts;
    if (auto* g = dynamic_cast<Data::GroupParam*>(param.get())) parts = g->Params;
    else parts.push_back(param);
    // The boxes share the right 0.6 of the width. Three components get 0.2 each, from 0.4 to 0.6,
    // 0.8 and 1.0; a single parameter takes the whole 0.6.
    const float w = 0.6f / static_cast<float>(parts.size());
    for (size_t i = 0; i < parts.size(); ++i) {
        Engine::SceneObject* v = Engine::UI::CreateUiObject("Value_" + std::to_string(i), o);
        Engine::UI::RectTransform* vr = RectOf(v);
        vr->SetAnchors({0.4f + w * i, 1.0f}, {0.4f + w * (i + 1), 1.0f});
        vr->SetPivot({0.0f, 1.0f});
        vr->SetOffsetMin({4.0f, -TitleHeight + 6.0f});
        vr->SetOffsetMax({-4.0f, -6.0f});
        auto* vb = v->AddComponent<Engine::UI::Image>();
        vb->color = style.Bkg(0);
        auto* value = v->AddComponent<UIHeaderValue>();
        value->Bkg = vb;
        value->Param = parts[i];
        Engine::SceneObject* t = Engine::UI::CreateUiObject("Text", v);
        RectOf(t)->StretchToParent();
        value->Text = t->AddComponent<Engine::UI::Label>();
        value->Text->fontSize = 19.0f;
        value->Text->wrap = false;
        value->Text->alignment = Engine::UI::HAlign::Center;
        value->Text->color = style.PaletteColor(0);
        value->RefreshText();
        h->Values.push_back(value);
    }

    h->TimeLine = UIParamTimeLine::Create(o);
    Engine::UI::RectTransform* tr = h->TimeLine->Rect();
    tr->SetAnchors({0.0f, 0.0f}, {1.0f, 0.0f});
    tr->SetPivot({0.5f, 0.0f});
    tr->SetSizeDelta({0.0f, StripHeight});
    tr->SetAnchoredPosition({0.0f, 0.0f});
    // The strip gets the whole parameter, so a vector has one strip for its components together.
    h->TimeLine->Activate(param);
    return h;
}

void UIParamHeader::Release(UIParamHeader* header) {
    if (header) Engine::SceneObject::Destroy(header->Owner());
}

UIParamHeader* UIParamHeader::Replace(UIParamHeader* old, const std::shared_ptr<Data::AnimParam>& param,
                                      Engine::SceneObject* parent, UIParamEditor* owner, bool expand) {
    Release(old);
    UIParamHeader* h = Create(param, parent);
    // Stored even when Create returned null, so the panel does not keep pointing at the row just
    // released.
    if (owner) owner->ParamItem = h;
    if (!h) return nullptr;
    h->Rect()->SetAsFirstSibling();
    // Set before Expand, which calls it, so the panel lays out its editors for the new row at
    // once. The panel is held by a plain pointer and has to outlive the row.
    if (owner) h->OnExpandCB = [owner] { owner->OnLayoutChanged(); };
    h->Expand(expand);
    return h;
}

// expanded_ changes first because RestingColor depends on it. The background is left alone while a
// flash from Highlight runs, as both write its colour.
void UIParamHeader::Expand(bool flag) {
    expanded_ = flag;
    Rect()->SetSizeDelta({0.0f, Height()});
    if (Bkg && !(tween_ && tween_->IsActive())) Bkg->color = RestingColor();
    if (TimeLine) {
        TimeLine->Owner()->SetActive(flag);
        TimeLine->SetPreview(!flag);
    }
    if (OnExpandCB) OnExpandCB();
}

glm::vec4 UIParamHeader::RestingColor() const { return UIParamItem::RestingColorOf(param_.get(), expanded_, false); }

void UIParamHeader::Highlight(bool flag, float fade, float delay) {
    UIParamItem::FlashBkg(Bkg, tween_, flag, fade, delay, UIParamItem::HighlightColorOf(UIParamItem::EHighlight::Info),
                          RestingColor());
}

void UIParamHeader::RefreshText() {
    for (UIHeaderValue* v : Values) v->RefreshText();
}
void UIParamHeader::ResetKeyFrames() {
    if (TimeLine) TimeLine->ResetKeyFrames();
}
void UIParamHeader::RefreshKeyFrames() {
    if (TimeLine) TimeLine->RefreshKeyFrames();
}
void UIParamHeader::SortKeyFrames() {
    if (TimeLine) TimeLine->SortKeyFrames();
}
// The text is refreshed too, since an animated value can differ at the new play-head position.
void UIParamHeader::UpdateIndicatorPos(float p) {
    if (TimeLine) TimeLine->UpdateIndicatorPos(p);
    RefreshText();
}
void UIParamHeader::ShowPlayIndicatorPos(bool active, float p) {
    if (TimeLine) TimeLine->ShowPlayIndicatorPos(active, p);
}
void UIParamHeader::SyncScroll() {
    if (TimeLine) TimeLine->SyncScroll();
}

} // namespace Quorvel::UI
