#pragma once
// Base of the scene-object views through which props and layers draw geometry. A view owns one
// camera that never presents anything: its view matrix, orthographic size (the visible width in
// world units), clip planes and position are read to record draws and to convert points between
// render-target pixels (origin bottom left, y up, at the current render size) and world space.
#include "engine/gpu/CommandBuffer.h"
#include "engine/render3d/Camera.h"
#include "engine/scene/Component.h"
#include "model/nodes/draw/NodeView.h"

#include <glm/glm.hpp>

namespace Quorvel::Shapes {

class ViewRenderer : public Engine::Component, public Logic::IViewRenderer {
public:
    ~ViewRenderer() override = default;

    // Set up by the view's template; never reassigned by the views themselves.
    Engine::Camera Camera;

    // Draws the view for the 2D pipeline into `target`; `source` is the layer's image before the pass.
    void Render2D(const Engine::RenderTargetIdentifier& source,
                  const Engine::RenderTargetIdentifier& target) override = 0;
    // Draws into the 3D scene pass (an ERenderMode). Nothing in the base.
    void Render3D(int mode) override {}

    // Render-target pixel (current render size) to world; only x and y are meaningful.
    glm::vec3 RTToWorld(glm::vec2 sp) const;
    // World to render-target pixels; z passes through. The zero vector when w is 0.
    glm::vec3 WorldToRT(glm::vec3 wp) const;
    // The same for an explicit render size.
    glm::vec3 RTToWorld(glm::vec2 sp, int width, int height) const;
    glm::vec3 WorldToRT(glm::vec3 wp, int width, int height) const;

    // Orthographic projection s wide and s * h / w high around the camera axis.
    glm::mat4 Projection(int width, int height, float nearClip, float farClip) const;

protected:
    ViewRenderer() = default;
    // The conversions' view projection (near 0.3 and far 1000 whatever the camera's planes).
    glm::mat4 ViewProjection(int width, int height) const;
    // Binds nothing; records viewport, matrices, "_WorldSpaceCameraPos" and a clear of the bound
    // target for a w x h draw through the camera with its own clip planes.
    void SetupCamera2D(Engine::CommandBuffer& cmd, int width, int height) const;
    // The model matrix part that puts what the 2D camera shows onto the 3D layer plane as large
    // as the 2D picture (at the current render size).
    glm::mat4 PictureToLayerPlane() const;
    static void CurrentRenderSize(int& width, int& height);
};

} // namespace Quorvel::Shapes
