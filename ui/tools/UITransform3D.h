#pragma once
// The 3D transform tool: the move arrows at a 3D layer's position and, for the root's 3D
// settings, a ground grid of two spacings ten times apart that fade into each other as the camera
// rises; both drawn by the 3D camera into the 3D picture of the group that holds the layer. It
// takes no input and edits nothing (3D values are edited in the rows).
#include "ui/tools/UIViewTool.h"

#include <glm/glm.hpp>

#include <memory>

namespace Engine {
class Camera;
class Material;
class Mesh;
} // namespace Engine

namespace Quorvel::UI {

class UITransform3D : public UIViewTool {
public:
    glm::u8vec4 GridColor{255, 255, 255, 26};
    float m_alpha = 1.0f;
    float m_gridSize = 0.5f;
    glm::vec3 m_gridOffset{0.0f, -0.1f, 0.0f};
    static constexpr int kGridLines = 150;

    void Activate(const NodePtr& node, const PropPtr& data, UIPropItem* prop) override;
    void Refresh() override {}
    void Deactivate() override;
    // Records the gizmo into the shared command buffer when `cameraNode` is the tool's camera.
    void DrawGizmos(Logic::Node& cameraNode, const Engine::Camera& camera);
    // What the last draw recorded (for tests and pictures): 0 nothing, 1 the arrows, 2 the grid.
    int LastDrawn() const { return lastDrawn_; }

    void Rebuild();
    void Cleanup();
    Logic::Node* GetMyCameraNode() const;

    // The grid's placement and fading.
    static float GetCameraOffset(const Engine::Camera& camera);
    static int CountOfDigits(float number);
    // Alpha of the fine (grid 0) or coarse (grid 1) grid at camera height h, p digits.
    static float GetAlpha(int grid, float h, int p);
    glm::vec3 GetGridPostion(const Engine::Camera& camera, float spacing) const;
    const std::shared_ptr<Engine::Material>& FineMaterial() const { return grid0Material_; }
    const std::shared_ptr<Engine::Material>& CoarseMaterial() const { return grid1Material_; }

private:
    std::shared_ptr<Engine::Material> CreateGridMaterial(float scale, bool zTest) const;
    void SetGridAlpha(const Engine::Camera& camera, Engine::Material& material, float alpha, float fadeDistance) const;
    void DrawPos(const Engine::Camera& camera);
    void DrawGrid(const Engine::Camera& camera);

    std::shared_ptr<Engine::Mesh> grid0Mesh_, grid1Mesh_, arrows_;
    std::shared_ptr<Engine::Material> grid0Material_, grid1Material_, arrowMaterial_;
    int lastDrawn_ = 0;
};

} // namespace Quorvel::UI
