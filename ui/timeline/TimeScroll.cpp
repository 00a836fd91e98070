/*
 * Positions a content rect under a masking viewport from two values, the content's width and the
 * normalised position. The setters and CopyFrom store their values and then call place(), which
 * turns them into an offset. The screen conversions read the placed rects' world corners, so they
 * follow the current layout.
 */
#include "ui/timeline/TimeScroll.h"

#include "engine/scene/SceneObject.h"
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>

namespace Quorvel::UI {

using namespace Engine::UI;

TimeScroll* TimeScroll::Create(Engine::SceneObject* parent, const std::string& name) {
    Engine::SceneObject* view = CreateUiObject(name, parent);
    RectOf(view)->StretchToParent();
    view->AddComponent<RectMask2D>();
    Engine::SceneObject* c = CreateUiObject("Content", view);
    auto* s = view->AddComponent<TimeScroll>();
    s->viewport = RectOf(view);
    s->content = RectOf(c);
    // Both horizontal anchors sit on the left edge, so the size delta's x is the width itself,
    // while the height follows the viewport.
    s->content->SetAnchors(glm::vec2(0.0f, 0.0f), glm::vec2(0.0f, 1.0f));
    s->content->SetPivot(glm::vec2(0.0f, 0.5f));
    s->content->SetSizeDelta(glm::vec2(100.0f, 0.0f));
    s->place();
    return s;
}

void TimeScroll::SetContentWidth(float width) {
    content->SetSizeDelta(glm::vec2(std::max(width, 1.0f), 0.0f));
    place();
}

void TimeScroll::SetNormalized(float x) {
    // Clamping alone would let NaN through into the offset.
    normalized_ = std::isfinite(x) ? std::clamp(x, 0.0f, 1.0f) : 0.0f;
    place();
}

void TimeScroll::CopyFrom(const TimeScroll& other) {
    content->SetSizeDelta(glm::vec2(other.ContentWidth(), 0.0f));
    normalized_ = other.normalized_;
    place();
}

// Content 300 wide in a view of 100 at position 0.5 shifts by -100. Content that fits stays at the
// left whatever the position.
void TimeScroll::place() {
    const float overflow = std::max(0.0f, ContentWidth() - ViewWidth());
    content->SetAnchoredPosition(glm::vec2(-overflow * normalized_, 0.0f));
}

float TimeScroll::ViewLeft() const { return viewport->WorldCorners()[0].x; }
float TimeScroll::ViewRight() const { return viewport->WorldCorners()[2].x; }
float TimeScroll::ContentLeft() const { return content->WorldCorners()[0].x; }
float TimeScroll::ContentScreenWidth() const {
    const auto c = content->WorldCorners();
    return c[2].x - c[0].x;
}

float TimeScroll::ScreenXOf(float q) const { return ContentLeft() + q * ContentScreenWidth(); }

// Points outside the content give results below 0 or above 1.
float TimeScroll::FractionAt(float x) const {
    const float w = ContentScreenWidth();
    return w > 0.0f ? (x - ContentLeft()) / w : 0.0f;
}

} // namespace Quorvel::UI
