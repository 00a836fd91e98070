#pragma once
// The lower half of an animated parameter row: the holder of the row's keyframe strip, which it
// keeps aligned with the time bar's scroll.
#include "ui/kit/Widget.h"

#include <glm/vec2.hpp>

namespace Quorvel::UI {

class UIParamItem;
class UIParamTimeLine;

class UIParamBottom : public Widget {
public:
    UIParamTimeLine* TimeLine = nullptr;

    // Binds the strip to the row's parameter when it is animatable (none otherwise) and shows itself.
    void Activate(UIParamItem* row);
    void SyncScroll(glm::vec2 normPos);
    UIParamItem* Row() const { return param_; }

private:
    UIParamItem* param_ = nullptr;
};

} // namespace Quorvel::UI
