#include "ui/props/UIParamColor.h"

#include "engine/log/Log.h"
#include "engine/scene/SceneObject.h"
#include "model/params/PColor.h"
#include "ui/props/PropTemplates.h"

namespace Quorvel::UI {

namespace {
glm::vec4 ToVec(const Data::Color& c) { return {c.r, c.g, c.b, c.a}; }
} // namespace

void UIParamColor::Activate(UIParamItem* owner, std::shared_ptr<Data::BaseParam> param) {
    UIParam::Activate(owner, std::move(param));
    if (Text) Text->Owner()->SetActive(false);
    if (Bkg) Bkg->color = glm::vec4(0.0f);
    _color = std::dynamic_pointer_cast<Data::PColor>(_param);
    if (ColorBkg && _color) ColorBkg->color = ToVec(_color->Color);
    if (Picker) {
        const float side = PropTemplates::ParamHeight() - 20;
        Engine::UI::RectOf(Picker)->SetSizeDelta({side, side});
    }
}

void UIParamColor::RefreshText() {
    if (!_color) return;
    QV_PENDING("UIColorPicker showing check");
    _color->Color = _color->EvalColor();
    if (ColorBkg) ColorBkg->color = ToVec(_color->Color);
}

void UIParamColor::open(const char* mode) {
    ExpandRowWhenKeyed();
    if (_color) _color->Color = _color->EvalColor();
    QV_PENDING(std::string("UIColorPicker.Activate(") + mode + ")");
}

void UIParamColor::OnPointerClick(Engine::UI::PointerEventData& e) {
    if (!e.dragging) open("ColorWheel");
}

void UIParamColor::OnClickPicker() { open("TexturePicker"); }

} // namespace Quorvel::UI
