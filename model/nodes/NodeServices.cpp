#include "model/nodes/NodeServices.h"

#include "model/ProjectConfig.h"
#include "engine/log/Log.h"
#include "render/RenderManager.h"

namespace Quorvel::Logic {

// The viewport's size, never zero.
static glm::vec2 ViewportExtent() {
    auto& size = NodeServices::Get().ViewportSize;
    const glm::vec2 s = size ? size() : glm::vec2(0.0f);
    return {s.x > 0 ? s.x : 1.0f, s.y > 0 ? s.y : 1.0f};
}

glm::vec2 NodeServices::ProjectViewportSize() {
    int w = 0, h = 0;
    ProjectConfig::Instance().GetRes(w, h, false);
    const glm::vec2 box(1600.0f, 900.0f);
    if (w <= 0 || h <= 0) return box;
    const float aspect = static_cast<float>(w) / static_cast<float>(h);
    return aspect >= box.x / box.y ? glm::vec2(box.x, box.x / aspect) : glm::vec2(box.y * aspect, box.y);
}

static NodeServices MakeDefaults() {
    NodeServices s;
    s.CreateRT = [](int w, int h, bool depth, bool hdr, bool aa) {
        return Renderer::RenderManager::CreateRT(w, h, depth, hdr, aa ? 1 : 0);
    };
    s.DestroyRT = [](std::shared_ptr<Engine::RenderTexture>& rt) { Renderer::RenderManager::DestroyRT(rt); };
    s.IsExporting = [] { return false; };
    s.ViewportSize = NodeServices::ProjectViewportSize;
    // The viewport spans its own size from the origin until the editor shell says otherwise.
    s.NormalizePoint = [](glm::vec2 p) { return p / ViewportExtent(); };
    s.DeNormalizePoint = [](glm::vec2 p) { return p * ViewportExtent(); };
    // The editor shell refreshes its viewport; the program gives the device's identifier (empty
    // here, so files written without it carry none).
    s.ShowOutput = [] {};
    return s;
}

NodeServices& NodeServices::Get() {
    static NodeServices services = MakeDefaults();
    return services;
}

void NodeServices::Reset() { Get() = MakeDefaults(); }

} // namespace Quorvel::Logic
