/*
 * Edits one numeric parameter of a property row in two ways. A drag opens an edit in OnBeginDrag,
 * feeds it one value per move and closes it in OnEndDrag; dragged_ marks that span and keeps a
 * click from opening the typing field. Typed text travels from the field's events through OnSet,
 * which parses it, hides the field and applies one edit. Both ways ask EditList what to record,
 * and both write through BaseParam::Set. Whether typing is in progress is read from the field's
 * active state, so showing or hiding the field is itself a state change.
 */
#include "ui/props/UIParamFloat.h"

#include "core/Dispatcher.h"
#include "core/Env.h"
#include "core/Extension.h"
#include "core/Util.h"
#include "engine/app/Application.h"
#include "engine/log/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/EventSystem.h"
#include "model/nodes/Node.h"
#include "model/nodes/media/DataSpeedRamp.h"
#include "model/nodes/media/DataTimeRemap.h"
#include "model/params/AnimParam.h"
#include "model/params/GroupParam.h"
#include "model/params/NData.h"
#include "ui/props/ParamLookup.h"
#include "ui/props/UIParamItem.h"
#include "ui/props/UIPropItem.h"
#include "ui/kit/UIInfo.h"
#include "ui/kit/UIOverlay.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Quorvel::UI {

using namespace Data;

namespace {


float Duration(const BaseParam* p) {
    Logic::Node* node = p ? p->Layer() : nullptr;
    return node ? node->GetTimeLineDuration() : 0.0f;
}

// Returns the shared pointer the row already holds when the row shows the group itself, and
// otherwise looks the group up from its raw pointer. Null means the parameter stands alone.
std::shared_ptr<BaseParam> GroupOf(const BaseParam& p, const UIParamItem* row) {
    if (!p.Group) return nullptr;
    if (row && row->Param.get() == p.Group) return row->Param;
    return SharedParam(p.Group);
}

} // namespace

// strtof skips leading blanks and stops at the first character it can't use; trailing spaces are
// then stepped over, and anything left refuses the text. "12 " gives 12, while "12px", "" and
// "inf" return false and leave `out` untouched.
bool UIParamFloat::ParseNumber(const std::string& text, float& out) {
    const char* begin = text.c_str();
    char* end = nullptr;
    const float v = std::strtof(begin, &end);
    if (end == begin) return false;
    while (*end == ' ') ++end;
    if (*end != '\0' || !std::isfinite(v)) return false;
    out = v;
    return true;
}

void UIParamFloat::OnCreated() {
    UIParam::OnCreated();
    if (!InputField) return;
    InputField->onSubmit.AddListener([this](const std::string& t) { OnSubmit(t); });
    InputField->onEndEdit.AddListener([this](const std::string& t) { OnEndEdit(t); });
    InputField->openForTab = [this] { ActivateInput(); };
    InputField->tabScope = Owner();
}

void UIParamFloat::Activate(UIParamItem* owner, std::shared_ptr<BaseParam> param) {
    UIParam::Activate(owner, std::move(param));
    const std::string& name = param_ ? param_->Name : std::string();
    viewType_ = name == "_time_remap"     ? EViewType::Time
                : name == "_audio_volume" ? EViewType::Percentage
                                          : EViewType::Normal;
    // A time code is not a plain number, so the field's content type and character validation must
    // let its text through.
    if (InputField && viewType_ == EViewType::Time) {
        InputField->contentType = Engine::UI::InputField::ContentType::Standard;
        InputField->onValidateInput = nullptr;
    }
    if (Text) Text->Owner()->SetActive(true);
    if (Bkg) Bkg->color = glm::vec4(0.0f);
    dragged_ = false;
    // Must come after the base binding: a field left open for an earlier parameter closes here
    // without committing into the new one.
    hideInput();
    RefreshText();
}

void UIParamFloat::RefreshText() {
    if (!Text || !param_) return;
    const float v = param_->UIFloat();
    std::string s;
    // The stored value is a fraction in two of the views: 0.754 shows as 75%, and 0.25 on a node
    // lasting 8 shows the time code of 2. Whole-number parameters drop their decimals instead of
    // rounding.
    switch (viewType_) {
    case EViewType::Percentage: s = std::to_string(static_cast<long long>(std::nearbyint(v * 100))) + "%"; break;
    case EViewType::Time: s = Util::Time2Str(v * Duration(param_.get()), true); break;
    default:
        s = param_->SnapToInt || param_->MultipleOf2 ? std::to_string(TruncToInt(v))
                                                     : Extension::ToUIString(v, param_->Range(), 1);
    }
    Text->SetText(s);
}

// The order of the tests decides the result. A constant records itself even when it has a group; a
// nested setting records the setting of the same name under each component of its parent's group;
// any other grouped component records its group; the rest record themselves. A null parameter
// gives an empty list.
std::vector<std::shared_ptr<BaseParam>> UIParamFloat::EditList(const std::shared_ptr<BaseParam>& param,
                                                               const UIParamItem* row) {
    if (!param) return {};
    if (dynamic_cast<ConstParam*>(param.get())) return {param};
    auto* anim = dynamic_cast<AnimParam*>(param.get());
    if (anim && anim->Nested && anim->Parent && anim->Parent->Group) {
        std::vector<std::shared_ptr<BaseParam>> list;
        for (const auto& child : anim->Parent->Group->Params)
            if (auto nested = SharedParam(child->GetNestedParam(param->Name))) list.push_back(nested);
        return list;
    }
    if (auto group = GroupOf(*param, row)) return {group};
    return {param};
}

float UIParamFloat::DragStep(glm::vec2 delta) {
    const float s = static_cast<float>(
        std::max(1, std::min(Engine::Application::ScreenWidth(), Engine::Application::ScreenHeight())));
    const float dx = delta.x / s, dy = delta.y / s;
    return std::fabs(dy) > std::fabs(dx) ? dy : dx;
}

void UIParamFloat::OnBeginDrag(Engine::UI::PointerEventData&) {
    if (!param_) return;
    Select(true);
    if (owner_) owner_->Highlight(true);
    dragged_ = true;
    edit_.Begin(EditList(param_, owner_), param_, owner_);
}

void UIParamFloat::OnDrag(Engine::UI::PointerEventData& e) {
    if (!dragged_ || !param_) return;
    // With a range of 100 and a sensitivity of 1, a step of 0.05 moves the value by 5. The value
    // sticks to OriValue within 0.2, so a single step from there must exceed 0.002 of the screen's
    // short side to leave it.
    const float range = param_->Max - param_->Min;
    const float candidate = param_->Value + param_->UISensitivity * DragStep(e.delta) * range;
    // The reset value holds a slow drag that crosses it.
    const float v = std::fabs(param_->OriValue - candidate) <= range * param_->UISensitivity * 0.002f ? param_->OriValue
                                                                                                      : candidate;
    // The copy of the shared pointer keeps the parameter alive for the edit, whatever happens to
    // this control's own param_.
    const auto param = param_;
    edit_.Step([param, v] { param->Set(v, true); });
    // On phones and tablets the value shows at the finger until the drag ends (never on a desktop).
    if (UIOverlay* overlay = UIOverlay::Instance(); overlay && overlay->Info && param_)
        overlay->Info->Activate(e.position, param_->GetUIName() + ":" + (Text ? Text->Text() : std::string()), -1.0f,
                                true);
}

void UIParamFloat::OnEndDrag(Engine::UI::PointerEventData&) {
    if (!dragged_) return;
    Select(false);
    if (owner_) owner_->Highlight(false);
    dragged_ = false;
    if (UIOverlay* overlay = UIOverlay::Instance(); overlay && overlay->Info && overlay->Info->Shown())
        overlay->Info->Deactivate();
    edit_.End();
}

void UIParamFloat::refreshRow() {
    if (owner_)
        for (UIParam* c : owner_->UIParams) c->RefreshText();
    else RefreshText();
    if (owner_ && owner_->PropRow()) owner_->PropRow()->RefreshEditor();
}

// A click that ends a drag must not open the field, and a control with a selection callback leaves
// the click to that callback.
void UIParamFloat::OnPointerClick(Engine::UI::PointerEventData& e) {
    if (dragged_ || e.dragging || onSelectCB_) return;
    ActivateInput();
}

bool UIParamFloat::Typing() const { return InputField && InputField->Owner()->ActiveSelf(); }

void UIParamFloat::ActivateInput() {
    if (!InputField || !param_) return;
    // An animated parameter is brought to its current value before UIFloat is read, or the field
    // could open with an outdated number.
    if (auto* anim = dynamic_cast<AnimParam*>(param_.get())) {
        anim->UpdateCurValue();
        if (Logic::Node* node = anim->Layer()) node->ResetTimeData(-1);
    }
    const float v = param_->UIFloat();
    const std::string text = viewType_ == EViewType::Time ? Util::Time2Str(v * Duration(param_.get()), true)
                                                          : Extension::ToUIString(v, param_->Range(), 0.1f);
    if (InputBkg) InputBkg->Owner()->SetActive(true);
    InputField->Owner()->SetActive(true);
    InputField->SetTextWithoutNotify(text);
    InputField->ActivateInputField();
    InputField->SelectAll();
}

void UIParamFloat::OnSubmit(const std::string& text) {
    // OnSubmit commits off the PC and OnEndEdit commits on it. The two conditions exclude each
    // other, so a field that raises both events applies the text once.
    if (!Env::IsPC()) OnSet(text);
}

void UIParamFloat::OnEndEdit(const std::string& text) {
    if (Env::IsPC() && Typing() && !closing_) OnSet(text);
}

void UIParamFloat::hideInput() {
    if (!InputField) return;
    // Hiding a focused field ends its edit, which must not commit.
    closing_ = true;
    InputField->Owner()->SetActive(false);
    closing_ = false;
    if (InputBkg) InputBkg->Owner()->SetActive(false);
}

void UIParamFloat::OnSet(const std::string& text) {
    if (!param_) return;
    // Empty text counts as giving up: the field closes and no edit is recorded.
    if (text.empty()) {
        hideInput();
        return;
    }
    float value = 0;
    if (viewType_ == EViewType::Time) {
        const float t = Util::Str2Time(text);
        const float d = Duration(param_.get());
        // A malformed time code reads -1: refused like any other unreadable number.
        if (t < 0 || d <= 0) {
            Engine::Log::Warning("parse value failed:" + text);
            hideInput();
            return;
        }
        // A time is stored as a fraction of the node's duration: time 3 on a duration of 12
        // becomes 0.25, and a time past the end becomes 1. The check above has already excluded a
        // zero duration.
        value = std::clamp(t / d, 0.0f, 1.0f);
    } else {
        if (!ParseNumber(text, value)) {
            Engine::Log::Warning("parse value failed:" + text);
            hideInput();
            return;
        }
        if (dynamic_cast<AnimParam*>(param_.get())) {
            ExpandRowWhenKeyed();
            if (param_->Group) param_->Group->UpdateCurValue();
        }
    }
    const auto param = param_;
    // The field closes before the edit runs, so refreshes caused by the edit find no typing in
    // progress and the lost focus can't commit a second time.
    hideInput();
    edit_.Once(EditList(param_, owner_), [param, value] { param->Set(value, true); });
    refetch();
}

void UIParamFloat::refetch() {
    Logic::Node* node = param_ ? param_->Layer() : nullptr;
    NData* prop = param_ ? param_->Prop : nullptr;
    if (!node || !prop || node->IsLoading()) return;
    // Only speed ramps and time remaps go on to fetch; a ramp also rebuilds its cache first, since
    // the fetch follows the new timing. Other data returns here.
    if (auto* ramp = dynamic_cast<DataSpeedRamp*>(prop)) ramp->RebuildCache(false);
    else if (!dynamic_cast<DataTimeRemap*>(prop)) return;
    node->Fetch(-1);
    // The fetch may still be loading when this returns, so the function re-enqueues itself until
    // loading ends and then redraws. The weak pointer lets the wait stop once the node is gone.
    auto weak = std::weak_ptr<Logic::Node>(std::static_pointer_cast<Logic::Node>(node->shared_from_this()));
    auto finish = std::make_shared<std::function<void()>>();
    *finish = [weak, finish] {
        auto n = weak.lock();
        if (!n) return;
        if (n->IsLoading()) {
            if (auto* d = Dispatcher::Main()) d->Enqueue(*finish, 1);
            return;
        }
        n->RefreshNativeTex(-1);
        n->Draw(-1, true);
    };
    if (auto* d = Dispatcher::Main()) d->Enqueue(*finish, 1);
}

void UIParamFloat::OnPressAnywhere(glm::vec2 screen) {
    // Closing goes through hideInput, so the press itself commits nothing.
    if (Typing() && InputBkg && PressDrag::Outside(InputBkg->Owner(), screen)) hideInput();
}

} // namespace Quorvel::UI
