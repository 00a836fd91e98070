#pragma once
// Sets its canvas's scale factor from the screen size. Constant pixel size: the factor is
// `scaleFactor`. Scale with screen size: the factor maps `referenceResolution` onto the screen,
// matching the width (matchWidthOrHeight 0), the height (1) or a logarithmic blend in between;
// or, with `expand`, the smaller of the two, so that the whole reference area fits on the screen.
// With a `landscapeReferenceResolution`, that reference is used while the screen is wider than tall.
#include "engine/scene/Component.h"

#include <glm/glm.hpp>

namespace Engine::UI {

enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };

class CanvasScaler : public Component {
public:
    ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
    float scaleFactor = 1.0f;
    glm::vec2 referenceResolution{800.0f, 600.0f};
    glm::vec2 landscapeReferenceResolution{0.0f}; // 0: the same as referenceResolution
    float matchWidthOrHeight = 0.0f;
    bool expand = false; // fit the whole reference area; matchWidthOrHeight is then not read

    glm::vec2 ActiveReference(glm::vec2 screen) const;
    float ComputeScale(glm::vec2 screen) const;
};

} // namespace Engine::UI
