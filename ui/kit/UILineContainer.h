#pragma once
// Keeps the screen-space lines below it at the world origin: lines hold their points in screen
// coordinates, so their own rectangle must not move with the container.
#include "ui/kit/Widget.h"

namespace Quorvel::UI {

class UILineContainer : public Widget {
public:
    void LayoutLines();
    void LateUpdate() override;

private:
    glm::vec2 lastSize_{-1.0f};
};

} // namespace Quorvel::UI
