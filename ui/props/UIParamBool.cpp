/*
 * Shows a boolean parameter as on or off text and turns a tap into one edit that stores the
 * opposite value as 1 or 0, reading either the animatable or the constant kind through Value.
 */
#include "ui/props/UIParamBool.h"

#include "core/Extension.h"
#include "model/nodes/Node.h"
#include "model/params/ConstParams.h"
#include "model/params/PBool.h"

namespace Quorvel::UI {

using namespace Data;

void UIParamBool::Activate(UIParamItem* owner, std::shared_ptr<BaseParam> param) {
    UIParam::Activate(owner, std::move(param));
    RefreshText();
}

bool UIParamBool::Value() const {
    if (auto* b = dynamic_cast<PBool*>(param_.get())) return b->Boolean();
    if (auto* c = dynamic_cast<PBoolConst*>(param_.get())) return c->Boolean();
    return false;
}

void UIParamBool::RefreshText() {
    if (Text) Text->SetText(Extension::LocString(Value() ? "_on" : "_off"));
}

void UIParamBool::OnPointerClick(Engine::UI::PointerEventData& e) {
    if (!param_ || e.dragging) return;
    if (dynamic_cast<AnimParam*>(param_.get())) {
        if (auto* node = param_->Layer()) node->ResetTimeData(-1);
        ExpandRowWhenKeyed();
    }
    // The old state is read before the edit starts, and the lambda holds its own reference to the
    // parameter, so the write depends on neither this control's binding nor a later read.
    const bool on = Value();
    const auto param = param_;
    edit_.Once(param, [param, on] { param->Set(on ? 0.0f : 1.0f, true); });
}

} // namespace Quorvel::UI
