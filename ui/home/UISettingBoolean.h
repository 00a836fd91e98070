#pragma once
// A settings row with an on/off switch bound to a getter and a setter.
#include "ui/kit/Widget.h"

#include <functional>
#include <vector>

namespace Engine::UI {
class Graphic;
class Image;
} // namespace Engine::UI

namespace Quorvel::UI {

class UISettingBoolean : public Widget {
public:
    Engine::UI::Image* Bkg = nullptr;
    std::vector<Engine::UI::Graphic*> Fronts;
    Engine::UI::Image* SwitchBkg = nullptr;
    Engine::UI::Image* Circle = nullptr;

    void Activate(std::function<void(bool)> setter, std::function<bool()> getter);
    void RefreshSwitchBtn();
    void OnClickSwitch();
    bool Value() const { return getter_ && getter_(); }

private:
    std::function<void(bool)> setter_;
    std::function<bool()> getter_;
};

} // namespace Quorvel::UI
