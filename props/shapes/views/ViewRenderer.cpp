/*
 * Converts between world space and render-target pixels through the view's own orthographic camera
 * and records the camera setup for 2D draws. The overloads without a size look up the project
 * resolution and forward to the sized ones. Both directions build on the same ViewProjection,
 * which keeps them inverse to each other in x and y.
 */
#include "props/shapes/views/ViewRenderer.h"

#include "core/Config.h"
#include "model/ProjectConfig.h"
#include "render/GlobalCamera.h"

#include <glm/gtc/matrix_transform.hpp>

namespace Quorvel::Shapes {

void ViewRenderer::CurrentRenderSize(int& width, int& height) {
    auto& config = ProjectConfig::Instance();
    width = config.ResWidth();
    height = config.ResHeight();
}

// With an orthographic size of 1 at 1920 x 1080, x runs from -0.5 to 0.5 and y from -0.28125 to
// 0.28125. Both sizes must be positive.
glm::mat4 ViewRenderer::Projection(int width, int height, float nearClip, float farClip) const {
    const float s = Camera.orthographicSize;
    const float a = static_cast<float>(height) / static_cast<float>(width);
    return glm::ortho(-s / 2.0f, s / 2.0f, -(s * a) / 2.0f, (s * a) / 2.0f, nearClip, farClip);
}

glm::mat4 ViewRenderer::ViewProjection(int width, int height) const {
    return Projection(width, height, 0.3f, 1000.0f) * Camera.WorldToCameraMatrix();
}

glm::mat4 ViewRenderer::PictureToLayerPlane() const {
    int w = 0, h = 0;
    CurrentRenderSize(w, h);
    return Renderer::GlobalCamera::PictureToLayerPlane(ViewProjection(w, h), w, h);
}

glm::vec3 ViewRenderer::WorldToRT(glm::vec3 wp, int width, int height) const {
    const glm::vec4 c = ViewProjection(width, height) * glm::vec4(wp, 1.0f);
    if (c.w == 0.0f) return glm::vec3(0.0f);
    // Clip range -1 to 1 becomes 0 to the size, so clip x 0 at width 1920 is pixel 960.
    return {(c.x / c.w + 1.0f) * 0.5f * static_cast<float>(width),
            (c.y / c.w + 1.0f) * 0.5f * static_cast<float>(height), wp.z};
}

glm::vec3 ViewRenderer::RTToWorld(glm::vec2 sp, int width, int height) const {
    // Without the world z column the projection is invertible in x and y alone.
    glm::mat4 c = ViewProjection(width, height);
    c[2] = glm::vec4(0.0f, 0.0f, 1.0f, 0.0f);
    // Takes pixels to clip space: x = 0 becomes -1 and x = width becomes 1.
    const glm::mat4 q = glm::ortho(0.0f, static_cast<float>(width), 0.0f, static_cast<float>(height), -1.0f, 1.0f);
    const glm::vec4 r = glm::inverse(c) * q * glm::vec4(sp, 0.0f, 1.0f);
    return glm::vec3(r) / r.w;
}

glm::vec3 ViewRenderer::WorldToRT(glm::vec3 wp) const {
    int w = 0, h = 0;
    CurrentRenderSize(w, h);
    return WorldToRT(wp, w, h);
}

glm::vec3 ViewRenderer::RTToWorld(glm::vec2 sp) const {
    int w = 0, h = 0;
    CurrentRenderSize(w, h);
    return RTToWorld(sp, w, h);
}

void ViewRenderer::SetupCamera2D(Engine::CommandBuffer& cmd, int width, int height) const {
    const glm::mat4 proj = Projection(width, height, Camera.nearClip, Camera.farClip);
    const glm::mat4 view = Camera.WorldToCameraMatrix();
    cmd.SetViewport(0, 0, width, height);
    cmd.SetViewProjectionMatrices(view, proj);
    cmd.SetGlobalVector("_WorldSpaceCameraPos", glm::vec4(Camera.position, 0.0f));
    cmd.ClearRenderTarget(true, true, glm::vec4(0.0f));
}

} // namespace Quorvel::Shapes
