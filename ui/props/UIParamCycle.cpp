/*
 * Edits one number as two halves, the whole turns and the remainder, by rebuilding the full value
 * from the changed half and the kept one. A typed number goes through OnSetLeft or OnSetRight to
 * store as a single edit; a drag opens an edit, adds a step on each move and closes it at the end.
 * The input fields stay hidden until a tap or the tab key opens one over its label.
 */
#include "ui/props/UIParamCycle.h"

#include "core/Env.h"
#include "core/Extension.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/EventSystem.h"
#include "model/nodes/Node.h"
#include "model/params/AnimParam.h"
#include "ui/props/UIParamFloat.h"
#include "ui/props/UIParamItem.h"
#include "ui/kit/UIStyle.h"

#include <cmath>

namespace Quorvel::UI {

using namespace Data;

void UIParamCycle::OnCreated() {
    UIParam::OnCreated();
    auto bind = [this](Engine::UI::InputField* input, void (UIParamCycle::*set)(const std::string&)) {
        if (!input) return;
        auto commit = [this, input, set](const std::string& t) {
            // A commit raised while hide closes the field, or after it is hidden, is dropped, so
            // closing a field never stores its text.
            if (!closing_ && input->Owner()->ActiveSelf()) (this->*set)(t);
        };
        // On a PC leaving the field commits it as well; elsewhere only submitting does.
        if (Env::IsPC()) input->onEndEdit.AddListener(commit);
        else input->onSubmit.AddListener(commit);
        const bool left = input == LeftInput;
        // The field is hidden between edits, so reaching it by tab has to show it and fill it from
        // its label.
        input->openForTab = [this, input, left] {
            const Engine::UI::Label* shown = left ? LeftText : RightText;
            ActivateInput(input, shown ? shown->Text() : "");
        };
        input->tabScope = Owner();
    };
    bind(LeftInput, &UIParamCycle::OnSetLeft);
    bind(RightInput, &UIParamCycle::OnSetRight);
}

void UIParamCycle::Activate(UIParamItem* owner, std::shared_ptr<BaseParam> param) {
    UIParam::Activate(owner, std::move(param));
    if (Bkg) Bkg->color = glm::vec4(0.0f);
    // A field left open by the previous binding is closed without storing its text in the new
    // parameter.
    hide(LeftInput);
    hide(RightInput);
    dragged_ = false;
    RefreshText();
    if (X) X->color = UIStyle::Instance().Front(2);
}

void UIParamCycle::SetTextColor(const glm::vec4& color) {
    if (LeftText) LeftText->color = color;
    if (RightText) RightText->color = color;
}

void UIParamCycle::RefreshText() {
    if (!param_ || param_->Cycle <= 0) return;
    // With a cycle of 360, 800 shows as 2 and 80. For -400 both halves are negative, -1 and -40,
    // so turns times cycle plus remainder still gives the value.
    const float c = param_->Cycle, v = param_->UIFloat();
    if (LeftText) LeftText->SetText(std::to_string(TruncToInt(v / c)));
    if (RightText) RightText->SetText(Extension::ToUIString(std::fmod(v, c), param_->Range(), 1));
}

bool UIParamCycle::IsPointerLeft(glm::vec2 position) {
    RefreshCorners();
    const float w = Size().x;
    return w > 0 && (position.x - BL().x) / w < 0.5f;
}

void UIParamCycle::OnPointerClick(Engine::UI::PointerEventData& e) {
    if (dragged_ || e.dragging) return;
    if (IsPointerLeft(e.position)) ActivateInput(LeftInput, LeftText ? LeftText->Text() : "");
    else ActivateInput(RightInput, RightText ? RightText->Text() : "");
}

void UIParamCycle::ActivateInput(Engine::UI::InputField* input, const std::string& text) {
    if (!input) return;
    input->Owner()->Parent()->SetActive(true); // its background
    input->Owner()->SetActive(true);
    // Filled without notifying, so that opening the field does not count as an edit.
    input->SetTextWithoutNotify(text);
    input->ActivateInputField();
    input->SelectAll();
}

void UIParamCycle::hide(Engine::UI::InputField* input) {
    if (!input) return;
    closing_ = true;
    input->Owner()->SetActive(false);
    input->Owner()->Parent()->SetActive(false);
    closing_ = false;
}

// Hides the field first, so that a commit raised by the closing is dropped and the value is
// written once.
void UIParamCycle::store(float value, Engine::UI::InputField* input) {
    hide(input);
    const auto param = param_;
    edit_.Once(param, [param, value] { param->Set(value, true); });
}

void UIParamCycle::OnSetLeft(const std::string& text) {
    float turns = 0;
    if (!param_ || !UIParamFloat::ParseNumber(text, turns)) {
        hide(LeftInput);
        return;
    }
    const float c = param_->Cycle;
    // Keeps the remainder: at 800, typing 3 gives 3 * 360 + 80 = 1160. A typed fraction of a turn
    // is cut off.
    store(static_cast<float>(TruncToInt(turns)) * c + std::fmod(param_->UIFloat(), c), LeftInput);
}

void UIParamCycle::OnSetRight(const std::string& text) {
    float rest = 0;
    if (!param_ || !UIParamFloat::ParseNumber(text, rest)) {
        hide(RightInput);
        return;
    }
    const float turns = static_cast<float>(TruncToInt(param_->UIFloat() / param_->Cycle));
    // Keeps the turns: at 800, typing 30 gives 720 + 30 = 750. The remainder may exceed the cycle:
    // 400 gives 1120, which then shows as 3 and 40.
    store(param_->Cycle * turns + rest, RightInput);
}

void UIParamCycle::OnBeginDrag(Engine::UI::PointerEventData& e) {
    if (!param_ || param_->Cycle <= 0) return;
    Select(true);
    if (owner_) owner_->Highlight(true);
    dragged_ = true;
    dragOnLeft_ = IsPointerLeft(e.position);
    edit_.Begin({param_}, param_, owner_);
    auto* anim = dynamic_cast<AnimParam*>(param_.get());
    // The turns are held with their fraction, so that small moves add up until the whole number
    // changes.
    startSnap_ = anim ? anim->Eval() / param_->Cycle : 0;
}

void UIParamCycle::OnDrag(Engine::UI::PointerEventData& e) {
    if (!dragged_) return;
    const float c = param_->Cycle, d = UIParamFloat::DragStep(e.delta);
    float v = 0;
    if (dragOnLeft_) {
        // A step of 0.05 is one turn: from 2.2 the sum becomes 3.2, and 3 turns are written with
        // the remainder unchanged.
        startSnap_ += 20 * d;
        v = std::fmod(param_->Value, c) + c * static_cast<float>(TruncToInt(startSnap_));
    } else {
        // Moves the whole value by a share of its range, so the right half can carry into the
        // turns: with a cycle of 360, 359 plus 3.6 shows as 1 and 2.6.
        v = param_->Value + d * (param_->Max - param_->Min);
    }
    const auto param = param_;
    edit_.Step([param, v] { param->Set(v, true); });
}

void UIParamCycle::OnEndDrag(Engine::UI::PointerEventData&) {
    // A drag refused at its start has no open edit to end.
    if (!dragged_) return;
    Select(false);
    if (owner_) owner_->Highlight(false);
    dragged_ = false;
    edit_.End();
}

void UIParamCycle::OnPressAnywhere(glm::vec2 screen) {
    for (Engine::UI::InputField* input : {LeftInput, RightInput})
        if (input && input->Owner()->ActiveSelf() && PressDrag::Outside(input->Owner(), screen)) hide(input);
}

} // namespace Quorvel::UI
