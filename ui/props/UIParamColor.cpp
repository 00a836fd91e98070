/*
 * Shows a colour parameter as a swatch and opens the picker on it, as a wheel from the swatch or
 * as a texture picker from the button. The swatch and the picker work on the same colour object,
 * so RefreshText only has to copy its current colour.
 */
#include "ui/props/UIParamColor.h"

#include "engine/log/Log.h"
#include "engine/scene/SceneObject.h"
#include "model/params/PColor.h"
#include "ui/props/PropTemplates.h"
#include "ui/props/UIColorPicker.h"

namespace Quorvel::UI {

namespace {
glm::vec4 ToVec(const Data::Color& c) { return {c.r, c.g, c.b, c.a}; }
} // namespace

void UIParamColor::Activate(UIParamItem* owner, std::shared_ptr<Data::BaseParam> param) {
    UIParam::Activate(owner, std::move(param));
    if (Text) Text->Owner()->SetActive(false);
    if (Bkg) Bkg->color = glm::vec4(0.0f);
    // Reads the member that the base has just set, since the argument was moved into it. For a
    // parameter of another type this is null, and refreshing or opening then leaves the picker and
    // swatch alone.
    color_ = std::dynamic_pointer_cast<Data::PColor>(param_);
    if (ColorBkg && color_) ColorBkg->color = ToVec(color_->Color);
    if (Picker) {
        const float side = PropTemplates::ParamHeight() - 20;
        Engine::UI::RectOf(Picker)->SetSizeDelta({side, side});
    }
}

void UIParamColor::RefreshText() {
    if (!color_) return;
    // While the picker is open the swatch shows the colour being picked.
    if (!UIColorPicker::IsShown()) color_->UpdateColor();
    if (ColorBkg) ColorBkg->color = ToVec(color_->Color);
}

void UIParamColor::open(UIColorPicker::EMode mode) {
    ExpandRowWhenKeyed();
    if (!color_) return;
    color_->UpdateColor(); // the picker starts from the colour at the current time
    // There may be no picker to be had, and the tap then opens nothing.
    if (UIColorPicker* picker = UIColorPicker::Instance(Owner())) picker->Activate(mode, color_, this);
}

void UIParamColor::OnPointerClick(Engine::UI::PointerEventData& e) {
    if (!e.dragging) open(UIColorPicker::EMode::ColorWheel);
}

void UIParamColor::OnClickPicker() { open(UIColorPicker::EMode::TexturePicker); }

} // namespace Quorvel::UI
