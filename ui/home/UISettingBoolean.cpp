/*
 * Draws the switch from the getter and keeps no on/off state of its own, so after a tap it shows
 * what the setter really stored.
 */
#include "ui/home/UISettingBoolean.h"

#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "ui/kit/UIStyle.h"

namespace Quorvel::UI {

void UISettingBoolean::Activate(std::function<void(bool)> setter, std::function<bool()> getter) {
    setter_ = std::move(setter);
    getter_ = std::move(getter);
    const UIStyle& style = UIStyle::Instance();
    if (Bkg) Bkg->color = style.Bkg(1);
    for (Engine::UI::Graphic* g : Fronts)
        if (g) g->color = style.Front(0);
    RefreshSwitchBtn();
}

void UISettingBoolean::RefreshSwitchBtn() {
    const bool on = Value();
    if (SwitchBkg) SwitchBkg->color = on ? UIStyle::Instance().FrameColor1() : glm::vec4(0.5f, 0.5f, 0.5f, 1.0f);
    // Offsets from the switch's centre: the 34-wide knob at 28 ends at 45, inside the 100-wide
    // switch's half of 50.
    if (Circle) Engine::UI::RectOf(Circle->Owner())->SetAnchoredPosition(on ? glm::vec2(28, -2) : glm::vec2(-26, -2));
    Engine::UI::Canvas::MarkDirty();
}

void UISettingBoolean::OnClickSwitch() {
    // Without a getter Value is false, so the setter is handed true.
    if (setter_) setter_(!Value());
    RefreshSwitchBtn();
}

} // namespace Quorvel::UI
