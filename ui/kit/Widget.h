#pragma once
// The base of every panel, row and control: a cached copy of its rectangle's world corners
// (bottom-left, top-left, top-right, bottom-right) and size, and the height it takes as a row
// of a RowList.
#include "engine/scene/Component.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiRect.h"

#include <array>

namespace Quorvel::UI {

class Widget : public Engine::Behaviour {
public:
    // Seconds of real time since start-up on the event system's clock (the harness injects it).
    static double RealTime();

    // Reads the rectangle's four world corners into the cache and recomputes the size.
    void RefreshCorners();
    // The widget's own rectangle (looked up once; the first use refreshes the corners).
    Engine::UI::RectTransform* Rect();

    // The cached corners and size; refresh first when the rectangle may have moved.
    glm::vec2 Size() const { return size_; }
    glm::vec2 BL() const { return corners_[0]; }
    glm::vec2 TL() const { return corners_[1]; }
    glm::vec2 TR() const { return corners_[2]; }
    glm::vec2 BR() const { return corners_[3]; }
    glm::vec2 Center() const;
    bool ContainsPoint(glm::vec2 point) const;
    Engine::UI::UiRect GetWorldBound() const;

    // The height a RowList counts for this row: the rectangle's height when shown in the
    // hierarchy, else 0. Rows that know their height before their rectangle takes it override.
    virtual float GetLayoutHeight();

    void Awake() override { OnCreated(); }
    // Runs once when the widget is created.
    virtual void OnCreated() { RefreshCorners(); }

protected:
    Engine::UI::RectTransform* rect_ = nullptr;
    std::array<glm::vec2, 4> corners_{};
    glm::vec2 size_{0.0f};
};

// Anchors `rect` at its parent's lower-left corner and moves its pivot onto a screen point.
void PlaceAtScreen(Engine::UI::RectTransform* rect, glm::vec2 screen);
// The scale factor of the root canvas above `object` (1 when there is none).
float CanvasScaleOf(const Engine::SceneObject* object);

} // namespace Quorvel::UI
