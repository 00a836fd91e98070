#pragma once
// The value control of a text parameter: a text field bound to the parameter. An animated
// text is stored as one edit at the current time (and rebuilds the text layer); a constant text
// changes at once, without an undo step.
#include "ui/props/UIParam.h"

namespace Quorvel::UI {

class UITextParam;

class UIParamText : public UIParam {
public:
    UITextParam* TextParam = nullptr;

    void Activate(UIParamItem* owner, std::shared_ptr<Data::BaseParam> param) override;
    void OnPointerClick(Engine::UI::PointerEventData& e) override;
    void RefreshText() override;
};

} // namespace Quorvel::UI
