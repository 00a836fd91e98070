#pragma once
// One tip of the tips overlay: the control it points at, the arrow's length, the text, an
// optional tutorial clip, where the box sits and whether a tapping finger shows.
#include "engine/scene/Handle.h"
#include "engine/scene/SceneObject.h"

#include <glm/glm.hpp>

#include <string>

namespace Quorvel::UI {

struct TipInfo {
    enum class EPos { Up = 0, Center = 1, Bottom = 2 };

    glm::vec2 pos{0.0f}; // screen point of the control
    // The control itself, when known: the tip follows it while it shows (rows above it change).
    Engine::Handle<Engine::SceneObject> control;
    float height = 0.0f; // arrow length, canvas units
    std::string text;
    std::string video;
    glm::vec4 frameColor{1.0f};
    EPos Pos = EPos::Up;
    bool ShowTap = false;

    // The frame colour of the tip at list index `i`: fully saturated hues spread over the list.
    static glm::vec4 ColorOf(int i);
    static float HueOf(int i);
};

} // namespace Quorvel::UI
