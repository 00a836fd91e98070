#pragma once
// The touch indicator drawn over everything for screen recordings: a finger at the pointer and
// a circle that shrinks on a press and grows and fades on a release.
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"
#include "ui/kit/Widget.h"

namespace Quorvel::UI {

class UICursor : public Widget {
public:
    static bool Show;

    Engine::UI::Image* Finger = nullptr;
    Engine::UI::Image* Circle = nullptr;

    void OnCreated() override;
    void LateUpdate() override;

private:
    void kill();
    Engine::Tween::Ptr tween_, fade_;
    bool wasDown_ = false;
};

} // namespace Quorvel::UI
