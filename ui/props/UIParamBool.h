#pragma once
// The switch of a boolean parameter: shows "_on" or "_off"; a tap toggles it as one edit.
#include "ui/props/ParamEdit.h"
#include "ui/props/UIParam.h"

namespace Quorvel::UI {

class UIParamBool : public UIParam {
public:
    void Activate(UIParamItem* owner, std::shared_ptr<Data::BaseParam> param) override;
    void OnPointerClick(Engine::UI::PointerEventData& e) override;
    void RefreshText() override;
    bool Value() const;

private:
    ParamEdit edit_{{true, false, [this] { RefreshText(); }}};
};

} // namespace Quorvel::UI
