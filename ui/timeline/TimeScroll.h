#pragma once
// A horizontal scroll of a time panel: a masking viewport and a content rect, pivot and anchor at
// the viewport's left edge, `viewport width x zoom` wide. The normalised position x puts content
// fraction x at fraction x of the viewport (0: left ends together, 1: right ends together). The
// time bar sets every panel's width and position from its own, so none scrolls by itself.
#include "engine/scene/Component.h"
#include "engine/ui/RectTransform.h"

#include <string>

namespace Quorvel::UI {

class TimeScroll : public Engine::Behaviour {
public:
    Engine::UI::RectTransform* viewport = nullptr;
    Engine::UI::RectTransform* content = nullptr;

    // A viewport filling `parent` (insets as given) with a content child named "Content".
    static TimeScroll* Create(Engine::SceneObject* parent, const std::string& name);

    float ViewWidth() const { return viewport->Width(); }
    float ContentWidth() const { return content->Width(); }
    void SetContentWidth(float width);
    float Normalized() const { return normalized_; }
    // Clamped to 0..1.
    void SetNormalized(float x);
    // Copies another scroll's width and position.
    void CopyFrom(const TimeScroll& other);
    // Screen x of content fraction q, and back.
    float ScreenXOf(float q) const;
    float FractionAt(float screenX) const;
    // Screen x of the viewport's edges and of the content's edges.
    float ViewLeft() const;
    float ViewRight() const;
    float ContentLeft() const;
    float ContentScreenWidth() const;
    bool Scrollable() const { return ContentWidth() > ViewWidth() + 0.5f; }

private:
    void place();
    float normalized_ = 0.0f;
};

} // namespace Quorvel::UI
