/*
 * Shows a parameter without keys as a row of fixed height, creating its value controls on
 * activation and returning them to the pool when the row is released.
 */
#include "ui/props/UIParamItemConst.h"

#include "engine/scene/SceneObject.h"
#include "engine/ui/UiPool.h"
#include "ui/props/PropLinks.h"
#include "ui/props/PropTemplates.h"
#include "ui/props/UIParam.h"
#include "ui/props/UIPropItem.h"

namespace Quorvel::UI {

void UIParamItemConst::OnPooled() {
    if (Group) Engine::UI::UiPool::DestroyAllChildren(Group->Owner());
}

void UIParamItemConst::Activate(ParamPtr param, UIPropItem* prop, bool forcesync) {
    UIParamItem::Activate(std::move(param), prop, forcesync);
    if (Group) CreateParam(this, Param, Group->Owner(), UIParams, false);
    SetHeight(GetHeight());
    Highlight(false);
    RefreshText();
}

// The flag is ignored because the height does not depend on it; only the height notification is
// passed on.
void UIParamItemConst::Expand(bool) { HeightChanged(); }

float UIParamItemConst::GetHeight() { return PropTemplates::ParamHeight(); }

// Only the value controls are refreshed here.
void UIParamItemConst::RefreshText() {
    for (UIParam* c : UIParams) c->RefreshText();
}

void UIParamItemConst::OnClickHelp() { PropLinks::OpenGuide("super_resolution.html"); }

} // namespace Quorvel::UI
