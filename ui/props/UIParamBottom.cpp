#include "ui/props/UIParamBottom.h"

#include "core/Context.h"
#include "engine/log/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/ScrollRect.h"
#include "model/OpenProject.h"
#include "model/nodes/Node.h"
#include "model/nodes/NodeGroup.h"
#include "model/params/AnimParam.h"
#include "ui/props/UIParamItem.h"
#include "ui/shell/UIStyle.h"

namespace Quorvel::UI {

void UIParamBottom::Activate(UIParamItem* row) {
    _param = row;
    if (row && dynamic_cast<Data::AnimParam*>(row->Param.get())) QV_PENDING("UIParamTimeLine.Activate");
    Owner()->SetActive(true);
}

void UIParamBottom::SyncScroll(glm::vec2 normPos) {
    const auto& context = OpenProject::Current().Context;
    if (!_param || !_param->Param || !context || !context->Node) return;
    auto* node = dynamic_cast<Logic::Node*>(_param->Param->Node());
    // A parameter editor showing a child of the shown group follows the group's time line.
    if (node && node != context->Node.get() && context->IsParamEditor() &&
        std::dynamic_pointer_cast<Logic::NodeGroup>(context->Node)) {
        const Logic::Node& group = *context->Node;
        const float d = node->GetTimeLineDuration();
        if (d > 0)
            normPos.x = (normPos.x * group.GetTimeLineDuration() + group.GetTimeLinePos() - node->GetTimeLinePos()) / d;
    }
    if (!ScrollRect) return;
    Engine::UI::RectTransform* content = ScrollRect->content;
    Engine::UI::RectTransform* view = ScrollRect->viewport ? ScrollRect->viewport
                                                           : Engine::UI::RectOf(ScrollRect->Owner());
    if (content && view)
        content->SetSizeDelta({view->Width() * UIStyle::Instance().TimeLineZoom, content->SizeDelta().y});
    ScrollRect->SetNormalizedPosition(normPos);
    QV_PENDING("UIParamTimeLine.RefreshKeyFrames");
}

} // namespace Quorvel::UI
