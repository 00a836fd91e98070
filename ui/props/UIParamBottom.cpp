/*
 * Binds a row's keyframe strip to its parameter and turns the time bar's normalised scroll into
 * the strip's own; SyncScroll does nothing until Activate has supplied a row with a parameter.
 */
#include "ui/props/UIParamBottom.h"

#include "core/Context.h"
#include "engine/scene/SceneObject.h"
#include "model/OpenProject.h"
#include "model/nodes/Node.h"
#include "model/nodes/NodeGroup.h"
#include "model/params/AnimParam.h"
#include "ui/curves/UIParamTimeLine.h"
#include "ui/props/UIParamItem.h"

namespace Quorvel::UI {

void UIParamBottom::Activate(UIParamItem* row) {
    param_ = row;
    if (TimeLine) TimeLine->Activate(row ? std::dynamic_pointer_cast<Data::AnimParam>(row->Param) : nullptr);
    Owner()->SetActive(true);
}

void UIParamBottom::SyncScroll(glm::vec2 normPos) {
    const auto& context = OpenProject::Current().Context;
    if (!param_ || !param_->Param || !context || !context->Node) return;
    auto* node = param_->Param->Layer();
    // A parameter editor showing a child of the shown group follows the group's time line.
    if (node && node != context->Node.get() && context->IsParamEditor() &&
        std::dynamic_pointer_cast<Logic::NodeGroup>(context->Node)) {
        const Logic::Node& group = *context->Node;
        const float d = node->GetTimeLineDuration();
        // Goes from the group's fraction to a time, then to a fraction of the child. With a group
        // at 2 lasting 10 and a child at 4 lasting 5, 0.5 becomes (5 + 2 - 4) / 5 = 0.6.
        if (d > 0)
            normPos.x = (normPos.x * group.GetTimeLineDuration() + group.GetTimeLinePos() - node->GetTimeLinePos()) / d;
    }
    if (TimeLine) TimeLine->ScrollTo(normPos.x);
}

} // namespace Quorvel::UI
