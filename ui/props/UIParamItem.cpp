/*
 * Implements what parameter rows share: binding to a parameter, expansion, background colour and
 * flash, scrolling into view, and the building of value controls. Activate binds a pooled row and
 * resets its look; CreateParam then picks control templates by the parameter's concrete type and
 * lists the refreshable ones. Expansion is kept on the parameter, and the resting colour is
 * computed from it, so state must be stored before colours are refreshed. Highlights run through
 * Flash to FlashBkg, which keeps one tween per row, and OnRelease ends that tween when the row is
 * given back.
 */
#include "ui/props/UIParamItem.h"

#include "core/Context.h"
#include "core/Dispatcher.h"
#include "core/Extension.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/UiPool.h"
#include "model/OpenProject.h"
#include "model/nodes/DataTransform.h"
#include "model/nodes/Node.h"
#include "model/params/ConstParams.h"
#include "model/params/GroupParam.h"
#include "model/params/PBool.h"
#include "model/params/PColor.h"
#include "model/params/PEnum.h"
#include "model/params/PFloat.h"
#include "model/params/PList.h"
#include "model/params/PText.h"
#include "ui/props/PSwap.h"
#include "ui/props/PSync.h"
#include "ui/props/PropTemplates.h"
#include "ui/props/UIParam.h"
#include "ui/props/UIPropContainer.h"
#include "ui/props/UIPropList.h"
#include "ui/kit/RowList.h"
#include "ui/kit/UIStyle.h"
#include "ui/hooks/EditorEvents.h"

#include <algorithm>

namespace Quorvel::UI {

using namespace Data;

bool UIParamItem::Expanded() const { return Param && Param->Expanded; }

void UIParamItem::SetExpanded(bool flag) {
    if (!Param) return;
    Param->Expanded = flag;
    // A list parameter mirrors its state onto the list it refers to, so both report the same
    // expansion.
    if (auto* list = dynamic_cast<PList*>(Param.get()); list && list->RefList) list->RefList->Expanded = flag;
}

void UIParamItem::Activate(ParamPtr param, UIPropItem* prop, bool) {
    prop_ = prop;
    Param = std::move(param);
    if (Label) {
        Label->SetText(Param ? Extension::LocString(Param->Name) : "");
        Label->color = UIStyle::Instance().Front(0);
    }
    // These pointers belong to the previous binding's controls. Highlight comes after Param is set
    // because the resting colour is derived from it.
    UIParams.clear();
    Highlight(false);
}

void UIParamItem::OnExpand() {
    SetExpanded(!Expanded());
    if (Expanded()) EditorEvents::Get().TutorialAsked.Invoke(2);
    // The flag is read again instead of reusing the toggled value, because SetExpanded is virtual
    // and a row may store something else. Expand in turn may settle on a different state than it
    // was asked for.
    Expand(Expanded());
    if (OnExpandCB) OnExpandCB();
}

void UIParamItem::SetHeight(float height) { Rect()->SetSizeDelta({Rect()->SizeDelta().x, height}); }

void UIParamItem::HeightChanged() {
    SetHeight(GetHeight());
    RowList::RowChanged(Owner());
}

glm::vec4 UIParamItem::RestingColor() const { return RestingColorOf(Param.get(), Expanded(), List != nullptr); }

glm::vec4 UIParamItem::RestingColorOf(const Data::BaseParam* param, bool expanded, bool list) {
    float level = 1;
    // Constants and parameters with a parent stay at level 1 even when expanded. For the others
    // expansion wins over list membership: an expanded row inside a list gets level 3, a collapsed
    // one level 2.
    if (param && (dynamic_cast<const ConstParam*>(param) || param->Parent)) level = 1;
    else if (expanded) level = 3;
    else if (list) level = 2;
    const float brightness = param ? param->UIBrightness : 1.0f;
    return UIStyle::Instance().Bkg(level) * brightness;
}

glm::vec4 UIParamItem::HighlightColorOf(EHighlight type) {
    return type == EHighlight::Warning ? glm::vec4(0.72f, 0.52f, 0.10f, 1.0f) : glm::vec4(0.16f, 0.42f, 0.78f, 1.0f);
}

void UIParamItem::Highlight(bool flag, bool recenter, float fade, float delay, EHighlight type) {
    Flash(flag, recenter, fade, delay, type, RestingColor());
}

void UIParamItem::Flash(bool flag, bool recenter, float fade, float delay, EHighlight type, const glm::vec4& rest) {
    if (!Bkg) return;
    if (flag && recenter) {
        // Centring is queued so that it runs after the layout changes made in the current call.
        // The handle is checked then because the row may be gone; without a dispatcher the
        // centring happens at once.
        Engine::Handle<UIParamItem> self(this);
        auto center = [self] {
            if (UIParamItem* row = self.Get()) row->CenterOnMe();
        };
        if (auto* d = Dispatcher::Main()) d->Enqueue(center, 0);
        else center();
    }
    FlashBkg(Bkg, tweener_, flag, fade, delay, type == EHighlight::Warning ? HighlightWarning : HighlightInfo, rest);
}

void UIParamItem::FlashBkg(Engine::UI::Image* bkg, Engine::Tween::Ptr& tween, bool flag, float fade, float delay,
                           const glm::vec4& on, const glm::vec4& rest) {
    if (!bkg) return;
    bkg->color = flag ? on : rest;
    // With the default fade of -1 the colour simply stays until the next call. With a fade of 0.5
    // and a delay of 1, the background holds `on` for 1 and then eases to `rest` over 0.5.
    if (!(fade > 0)) return;
    // Two tweens on one background would both write its colour, so the earlier one ends first.
    if (tween) tween->Kill();
    tween = Engine::Tweens::To(bkg->color, rest, fade, [bkg](glm::vec4 c) { bkg->color = c; })
                ->SetDelay(delay)
                ->SetEase(Engine::Ease::InQuad)
                ->SetTarget(bkg->Owner());
}

void UIParamItem::CenterOnMe() {
    const auto& context = OpenProject::Current().Context;
    // While the parameter editor is open the panel keeps its scroll position.
    if (context && context->IsParamEditor()) return;
    UIPropContainer* panel = UIPropContainer::Instance();
    if (!panel || !panel->PropList || !panel->PropList->ScrollRect) return;
    Engine::UI::ScrollRect* scroll = panel->PropList->ScrollRect;
    const auto corners = scroll->content->WorldCorners();
    const float bottom = corners[0].y, top = corners[1].y;
    if (top - bottom <= 0) return;
    RefreshCorners();
    const float y = (TL().y + BL().y) * 0.5f;
    glm::vec2 pos = scroll->NormalizedPosition();
    // The scroll position is the height of the row's centre within the content, 0 at the bottom
    // and 1 at the top. With content from 100 to 1100 and a centre at 850 it is 0.75. The
    // empty-content test above keeps the division valid.
    pos.y = std::clamp((y - bottom) / (top - bottom), 0.0f, 1.0f);
    scroll->SetNormalizedPosition(pos);
}

void UIParamItem::OnRelease() {
    // A fade still running would go on colouring the background after the row has been given to
    // another parameter.
    if (tweener_) tweener_->Kill();
    tweener_.reset();
    List = nullptr; // the next use says where the row sits
}

namespace {

template <class T>
T* Control(const char* path, Engine::SceneObject* group) {
    Engine::SceneObject* o = Engine::UI::UiPool::Get(path, group);
    return o ? o->GetComponent<T>() : nullptr;
}

void AddField(UIParamItem* owner, const std::shared_ptr<BaseParam>& p, Engine::SceneObject* group,
              std::vector<UIParam*>& out) {
    if (!p) return;
    // A positive Cycle selects the cyclic control, anything else the plain number control. A
    // missing parameter, or a template without the control, adds nothing, so callers need no
    // checks of their own.
    const bool cyclic = p->Cycle > 0;
    UIParam* c = cyclic ? Control<UIParam>(PropTemplates::Cycle, group) : Control<UIParam>(PropTemplates::Float, group);
    if (!c) return;
    c->Activate(owner, p);
    out.push_back(c);
}

void AddSync(const std::shared_ptr<GroupParam>& g, Engine::SceneObject* group) {
    if (auto* s = Control<PSync>(PropTemplates::Sync, group)) s->Activate(g);
}

std::shared_ptr<BaseParam> ChildOf(const GroupParam& g, size_t i) {
    return i < g.Params.size() ? g.Params[i] : nullptr;
}

} // namespace

// Chooses by concrete type, composites first and single controls last; a type that matches nothing
// gets no control. Sync, range and swap widgets are created between or before the fields but stay
// out of `uiParams`, so code that walks that list meets value controls only.
void UIParamItem::CreateParam(UIParamItem* owner, const ParamPtr& param, Engine::SceneObject* group,
                              std::vector<UIParam*>& uiParams, bool forceSync) {
    if (!param) return;
    BaseParam* p = param.get();
    if (auto v3 = std::dynamic_pointer_cast<PVector3>(param)) {
        auto* trans = dynamic_cast<DataTransform*>(p->Prop);
        auto* node = p->Layer();
        // On a quad transform the 3D scale shows its first two components with the sync button
        // between them; the third gets no field.
        if (p->Name == "_3d_scale" && trans && DataTransform::IsQuadTransform(node)) {
            AddField(owner, ChildOf(*v3, 0), group, uiParams);
            AddSync(v3, group);
            AddField(owner, ChildOf(*v3, 1), group, uiParams);
            return;
        }
        if (forceSync || v3->CanSync) AddSync(v3, group);
        for (size_t i = 0; i < 3; ++i) AddField(owner, ChildOf(*v3, i), group, uiParams);
        return;
    }
    if (auto v2 = std::dynamic_pointer_cast<PVector2>(param)) {
        AddField(owner, ChildOf(*v2, 0), group, uiParams);
        if (forceSync || v2->CanSync) AddSync(v2, group);
        else if (v2->IsRange) Engine::UI::UiPool::Get(PropTemplates::Range, group);
        AddField(owner, ChildOf(*v2, 1), group, uiParams);
        return;
    }
    if (auto res = std::dynamic_pointer_cast<PResConst>(param)) {
        auto w = res->Get<ConstParam>(0), h = res->Get<ConstParam>(1);
        AddField(owner, w, group, uiParams);
        if (auto* swap = Control<PSwap>(PropTemplates::Swap, group)) {
            // A swap changes both numbers, so all fields of the owner are refreshed, not just one.
            // A caller without an owner row gets the swap without the refresh.
            swap->Activate(res, [owner] {
                if (!owner) return;
                for (UIParam* f : owner->UIParams) f->RefreshText();
            });
        }
        AddField(owner, h, group, uiParams);
        return;
    }
    const char* single = nullptr;
    if (dynamic_cast<PFloat*>(p) || dynamic_cast<PFloatConst*>(p)) {
        AddField(owner, param, group, uiParams);
        return;
    }
    if (dynamic_cast<PColor*>(p)) single = PropTemplates::Color;
    else if (dynamic_cast<PText*>(p) || dynamic_cast<PTextConst*>(p)) single = PropTemplates::Text;
    else if (dynamic_cast<PEnum*>(p) || dynamic_cast<PEnumConst*>(p)) single = PropTemplates::Enum;
    else if (dynamic_cast<PBool*>(p) || dynamic_cast<PBoolConst*>(p)) single = PropTemplates::Bool;
    if (!single) return;
    if (auto* c = Control<UIParam>(single, group)) {
        c->Activate(owner, param);
        uiParams.push_back(c);
    }
}

UIParamItem* UIParamItem::makeSubRow(const char* path, Engine::SceneObject* group, UIListInterface* list,
                                     const ParamPtr& param) {
    Engine::SceneObject* o = Engine::UI::UiPool::Get(path, group);
    auto* row = o ? o->GetComponent<UIParamItem>() : nullptr;
    if (!row) return nullptr;
    // List must be set before Activate, which paints the resting colour and reads List to choose
    // the level. The scale is reset because a pooled object can carry one from its last use.
    row->List = list;
    row->SetOwnerGroup(OwnerGroup());
    Engine::UI::RectOf(o)->SetLocalScale(glm::vec2(1.0f));
    o->SetActive(true);
    row->Activate(param, prop_, false);
    row->Select(false);
    return row;
}

void UIParamItem::releaseSubRows(std::vector<UIParamItem*>& rows) {
    for (UIParamItem* row : rows) {
        // Destroy hands the object to the pool, and OnPooled then lets the row return what it had
        // taken itself. Clearing the vector leaves the caller no pointers to rows that may be
        // reused.
        Engine::UI::UiPool::Destroy(row->Owner());
        row->OnPooled();
    }
    rows.clear();
}

} // namespace Quorvel::UI
