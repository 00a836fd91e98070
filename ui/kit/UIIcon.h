#pragma once
// An icon button with a selected look (the selection image shown) and an enabled look (the icon
// in the theme's frame colour, or dimmed).
#include "engine/ui/Image.h"
#include "ui/kit/Widget.h"

namespace Quorvel::UI {

class UIIcon : public Widget {
public:
    enum class EState : int { Normal = 0, Selected = 1 };

    Engine::UI::Image* Icon = nullptr;
    Engine::UI::Image* Frame = nullptr;
    Engine::UI::Image* Selected = nullptr;
    EState State = EState::Normal;

    void SetState(EState state);
    void SetEnabled(bool enabled);

    void OnCreated() override;
};

} // namespace Quorvel::UI
