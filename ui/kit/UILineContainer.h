#pragma once
// Keeps the screen-space lines below it at the world origin: lines hold their points in screen
// coordinates, so their own rectangle must not move with the container. Given a region to clip
// to, the container takes that region's place on screen, so its mask shows the lines only there.
#include "engine/scene/Handle.h"
#include "ui/kit/Widget.h"

namespace Quorvel::UI {

class UILineContainer : public Widget {
public:
    void LayoutLines();
    void LateUpdate() override;
    // The lines show only within `region` (its screen rectangle, followed as it moves) once the
    // container clips (a RectMask2D on it); null: the container keeps the place its layout gives.
    void ClipTo(Engine::UI::RectTransform* region);

private:
    void fitToRegion();
    glm::vec2 lastSize_{-1.0f};
    Engine::UI::UiRect lastWorld_{};
    Engine::Handle<Engine::UI::RectTransform> region_;
};

} // namespace Quorvel::UI
