#pragma once
// A trim handle of a clip row, at the start or end of the kept part of its bar. Dragging trims
// the clip's head or tail with snapping (media cannot leave its source; other clips can grow
// past the bar), running ahead of the pointer near the viewport's edges; a quick tap cuts the
// clip at the play head. Each drag or tap is one time edit, keys included.
#include "engine/ui/EventHandlers.h"
#include "ui/kit/Widget.h"

namespace Engine::UI {
class Image;
}

namespace Quorvel::UI {

class UITimeEditorItem;

class UITimeLineTrim : public Widget {
public:
    // Its gestures come from the press-drag it composes on its object.
    void Awake() override;
    enum class EType { Left = 0, Right = 1 };
    EType Type = EType::Left;
    UITimeEditorItem* Container = nullptr;
    UITimeLineTrim* Opposite = nullptr;
    Engine::UI::Image* Bkg = nullptr;

    // Screen x of the handle.
    float X() const;
    void OnDrag(Engine::UI::PointerEventData& e);
    void OnBeginDrag(Engine::UI::PointerEventData& e);
    void OnEndDrag(Engine::UI::PointerEventData& e);
    void OnPointerDown(Engine::UI::PointerEventData& e);
    void OnPointerUp(Engine::UI::PointerEventData& e);
    void OnPointerClick(Engine::UI::PointerEventData&) {}

private:
    // x limited by the opposite handle and, for media, the bar.
    float limit(float x, bool media) const;
    void setX(float x);
    double lastDownTime_ = -1;
    float w_ = 0.0f;
};

} // namespace Quorvel::UI
