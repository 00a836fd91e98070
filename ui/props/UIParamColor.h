#pragma once
// The colour swatch of a colour parameter, with an eyedropper button beside it; both open the
// colour picker, which owns the edit while it is open.
#include "engine/ui/Image.h"
#include "ui/props/UIColorPicker.h"
#include "ui/props/UIParam.h"

namespace Quorvel::Data {
class PColor;
}

namespace Quorvel::UI {

class UIParamColor : public UIParam {
public:
    Engine::UI::Image* ColorBkg = nullptr;
    Engine::SceneObject* Picker = nullptr;

    void Activate(UIParamItem* owner, std::shared_ptr<Data::BaseParam> param) override;
    void OnPointerClick(Engine::UI::PointerEventData& e) override;
    void OnClickPicker();
    void RefreshText() override;

private:
    void open(UIColorPicker::EMode mode);
    std::shared_ptr<Data::PColor> color_;
};

} // namespace Quorvel::UI
