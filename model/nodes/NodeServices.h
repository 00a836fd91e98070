#pragma once
// What the node tree asks of subsystems around it (render targets, the exporter, the editor's
// viewport). Each hook has a default that stands in until the subsystem is wired:
// pending services log once and do nothing observable.
#include <functional>
#include <memory>
#include <string>

#include <glm/vec2.hpp>

namespace Engine {
class RenderTexture;
}

namespace Quorvel::Logic {

class Node;

struct NodeServices {
    // Render targets from the render manager.
    std::function<std::shared_ptr<Engine::RenderTexture>(int w, int h, bool depth, bool hdr, bool aa)> CreateRT;
    std::function<void(std::shared_ptr<Engine::RenderTexture>&)> DestroyRT;
    // True while a video export runs.
    std::function<bool()> IsExporting;
    // The editor viewport widget's size and centre in its own units; without a viewport (the
    // command line, before the editor is laid out) ProjectViewportSize.
    std::function<glm::vec2()> ViewportSize;
    // Viewport points to 0..1 from its bottom-left corner and back (UIViewport).
    std::function<glm::vec2(glm::vec2)> NormalizePoint;
    std::function<glm::vec2(glm::vec2)> DeNormalizePoint;
    // Shows the output group's picture in the editor viewport after a draw that asks for it.
    std::function<void()> ShowOutput;
    // The canvas tools' 3D gizmos drawn into a group's 3D picture (editor only; none by default).
    std::function<void(Node& cameraNode)> DrawGizmos;

    static NodeServices& Get();
    // A viewport of the project's aspect ratio, as large as fits in 1600 x 900: the picture a
    // layer's normalised points map onto when no editor shows it.
    static glm::vec2 ProjectViewportSize();
    // Back to the stand-in defaults (tests).
    static void Reset();
};

} // namespace Quorvel::Logic
