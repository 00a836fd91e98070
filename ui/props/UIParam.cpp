/*
 * Binds a control to its row and parameter and passes the gestures of its DragToValue on to the
 * virtual handlers, so a derived control only overrides what it needs. Awake wires the gestures,
 * while Activate runs on each binding and drops the select callback, so a selector has to set its
 * callback after Activate.
 */
#include "ui/props/UIParam.h"

#include "model/params/GroupParam.h"
#include "ui/props/ParamEdit.h"
#include "ui/props/UIParamItem.h"
#include "ui/kit/UIStyle.h"

namespace Quorvel::UI {

void UIParam::Activate(UIParamItem* owner, std::shared_ptr<Data::BaseParam> param) {
    owner_ = owner;
    param_ = std::move(param);
    onSelectCB_ = nullptr;
    SetTextColor(UIStyle::Instance().FrameColor1());
}

void UIParam::SetBkgColor(const glm::vec4& color) {
    if (Bkg) Bkg->color = color;
}

void UIParam::SetTextColor(const glm::vec4& color) {
    if (Text) Text->color = color;
}

// The flag is ignored here: the callback runs for true and for false.
void UIParam::Select(bool) {
    if (onSelectCB_) onSelectCB_(this);
}

void UIParam::Awake() {
    press_ = Owner()->AddComponent<DragToValue>();
    press_->ForwardTo(this);
    PressDrag::Reactions& on = press_->On;
    on.beginDrag = [this](Engine::UI::PointerEventData& e) { OnBeginDrag(e); };
    on.drag = [this](Engine::UI::PointerEventData& e) { OnDrag(e); };
    on.endDrag = [this](Engine::UI::PointerEventData& e) { OnEndDrag(e); };
    on.pressAnywhere = [this](glm::vec2 screen) { OnPressAnywhere(screen); };
    Widget::Awake();
}

void UIParam::OnPointerUp(Engine::UI::PointerEventData&) {
    Select(false);
    if (owner_) owner_->Highlight(false);
}

void UIParam::ExpandRowWhenKeyed() { ParamEdit::ExpandWhenKeyed(owner_, param_.get()); }

} // namespace Quorvel::UI
