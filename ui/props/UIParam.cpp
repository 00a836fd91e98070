#include "ui/props/UIParam.h"

#include "model/params/GroupParam.h"
#include "ui/props/UIParamItem.h"
#include "ui/shell/UIStyle.h"

namespace Quorvel::UI {

void UIParam::Activate(UIParamItem* owner, std::shared_ptr<Data::BaseParam> param) {
    _owner = owner;
    _param = std::move(param);
    _onSelectCB = nullptr;
    SetTextColor(UIStyle::Instance().FrameColor1());
}

void UIParam::SetBkgColor(const glm::vec4& color) {
    if (Bkg) Bkg->color = color;
}

void UIParam::SetTextColor(const glm::vec4& color) {
    if (Text) Text->color = color;
}

void UIParam::Select(bool) {
    if (_onSelectCB) _onSelectCB(this);
}

void UIParam::OnPointerUp(Engine::UI::PointerEventData&) {
    Select(false);
    if (_owner) _owner->Highlight(false);
}

void UIParam::ExpandRowWhenKeyed() {
    auto* anim = dynamic_cast<Data::AnimParam*>(_param.get());
    if (!anim || !_owner) return;
    // A component of a vector is keyed through its vector, whose row this is.
    auto* keyed = anim->Group ? static_cast<Data::AnimParam*>(anim->Group) : anim;
    if (!_owner->Expanded() && !keyed->GetKeyFrames(false).empty()) _owner->Expand(true);
}

} // namespace Quorvel::UI
