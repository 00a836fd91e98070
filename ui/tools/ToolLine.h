#pragma once
// One named guide line of a canvas tool: a screen-space line under its view region's line
// container (the editor canvas's right one for the editor's region), fed with screen points.
// Straight lines are Bezier curves with their controls on the end points, sampled like every
// curve of the tools (60 segments unless the style says otherwise).
#include "engine/scene/Handle.h"

#include <glm/glm.hpp>

#include <string>
#include <vector>

namespace Engine {
class SceneObject;
}
namespace Engine::UI {
class UiLineRenderer;
}

namespace Quorvel::UI {

class ToolLine {
public:
    struct Style {
        std::string name;
        float width = 4.0f;
        glm::vec4 color{1.0f};
        bool dashed = false;
        float textureScale = 1.0f;
        int points = 61;
    };

    ToolLine() = default;
    // A new line under the line container of the region `fallback` (the tool's object) lies in,
    // else the editor's right one (under `fallback` without an editor canvas).
    static ToolLine Create(const Style& style, Engine::SceneObject* fallback = nullptr);

    bool Exists() const;
    Engine::UI::UiLineRenderer* Renderer() const;
    void SetActive(bool flag);
    bool Active() const;
    void Destroy();
    void SetColor(glm::vec4 color);

    void SetPoints(const std::vector<glm::vec2>& screen);
    void Straight(glm::vec2 a, glm::vec2 b);
    void Bezier(glm::vec2 a, glm::vec2 c0, glm::vec2 c1, glm::vec2 b);
    // The points as drawn, in screen pixels.
    std::vector<glm::vec2> Points() const;
    int Samples() const { return points_; }

    // `segments` + 1 points of a cubic Bezier.
    static std::vector<glm::vec2> SampleBezier(glm::vec2 a, glm::vec2 c0, glm::vec2 c1, glm::vec2 b, int segments);

private:
    Engine::Handle<Engine::SceneObject> object_;
    int points_ = 61;
};

// Destroys every line of a list and empties it.
void DestroyLines(std::vector<ToolLine>& lines);

} // namespace Quorvel::UI
