#pragma once
// The row of a constant (not animatable) parameter: a label and the value controls, one row
// high, with no key strip.
#include "engine/ui/LayoutGroup.h"
#include "ui/props/UIParamItem.h"

namespace Quorvel::UI {

class UIParamItemConst : public UIParamItem {
public:
    Engine::UI::HorizontalLayoutGroup* Group = nullptr;

    void OnPooled() override;
    void Activate(ParamPtr param, UIPropItem* prop, bool forcesync) override;
    void Expand(bool flag) override;
    float GetHeight() override;
    void RefreshText() override;
    // The help button of the templates that carry one: the guide page in the system browser.
    void OnClickHelp();
};

} // namespace Quorvel::UI
