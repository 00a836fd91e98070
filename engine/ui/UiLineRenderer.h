#pragma once
// Screen-space polylines: points in the canvas's units (relative to this rect's pivot), a width,
// an optional closed loop; segments weld at the joints (mitred, bevelled past a limit). The
// texture runs along the line: solid, or dashed with `textureScale` (dash period in widths) and
// `textureOffset` (animated marching ants). Odd pixel widths sit on pixel centres so they stay sharp.
#include "engine/ui/Graphic.h"

#include <vector>

namespace Engine::UI {

class UiLineRenderer : public Graphic {
public:
    enum class TextureMode { Solid, Dashed };
    UiLineRenderer() { raycastTarget = false; }

    float width = 2.0f;
    bool loop = false;
    TextureMode textureMode = TextureMode::Solid;
    float textureScale = 2.0f;
    float textureOffset = 0.0f;
    float miterLimit = 4.0f; // in half widths

    // False (and nothing changes) for fewer than two points.
    bool SetPositions(std::vector<glm::vec2> points);
    const std::vector<glm::vec2>& Positions() const { return points_; }
    int PositionCount() const { return static_cast<int>(points_.size()); }
    void SetPosition(int index, glm::vec2 p);

    void PopulateMesh(UiMeshBuilder& out) override;

private:
    std::vector<glm::vec2> points_;
};

} // namespace Engine::UI
