#pragma once
// The lower half of an animated parameter row: the holder of the row's keyframe strip, which it
// keeps aligned with the time bar's scroll.
#include "ui/shell/Widget.h"

#include <glm/vec2.hpp>

namespace Engine::UI {
class ScrollRect;
}

namespace Quorvel::UI {

class UIParamItem;

class UIParamBottom : public Widget {
public:
    // The strip's scroll view (viewport and content); the markers live in the content.
    Engine::UI::ScrollRect* ScrollRect = nullptr;

    void Activate(UIParamItem* row);
    void SyncScroll(glm::vec2 normPos);
    UIParamItem* Row() const { return _param; }

private:
    UIParamItem* _param = nullptr;
};

} // namespace Quorvel::UI
