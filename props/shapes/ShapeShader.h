#pragma once
// The shader routines that the shape layer and the masks share: the per-type globals of the
// analytic shapes and the noise-distortion globals, written on the command buffer of the pass.
#include "engine/gpu/CommandBuffer.h"

#include <glm/vec2.hpp>

namespace Quorvel::Data {
class NData;
class DataTransform;
} // namespace Quorvel::Data

namespace Quorvel::Shapes {

class ShapeShader {
public:
    static constexpr float kDegToRad = 0.017453292f;

    // The canvas aspect correction: the transform's viewport ratio without scale; without a
    // transform, that of the editor viewport.
    static glm::vec2 ViewportRatio(const Data::DataTransform* transform);

    // "_shape_width", "_shape_height" (from "_shape_size" times `sizeFactor`), the arc angles
    // and the inner cutout.
    static void SetEllipseShader(const Data::NData& prop, Engine::CommandBuffer& cmd,
                                 glm::vec2 sizeFactor = glm::vec2(1.0f));
    // "_shape_width", "_shape_height" as for the ellipse, and "_rectangle_roundness".
    static void SetRectangleShader(const Data::NData& prop, Engine::CommandBuffer& cmd,
                                   glm::vec2 sizeFactor = glm::vec2(1.0f));
    // The closed edge list of "_shape_poly_points" scaled by `ratio`, in a fixed array of 20 slots;
    // nothing at all for more than 20 points.
    static void SetPolygonShader(const Data::NData& prop, glm::vec2 ratio, Engine::CommandBuffer& cmd);
    // "_radius", "_inner_radius" and "_sides" (truncated).
    static void SetStarShader(const Data::NData& prop, Engine::CommandBuffer& cmd);
    // "_radius" and "_inner_radius".
    static void SetHeartShader(const Data::NData& prop, Engine::CommandBuffer& cmd);
    // The routine of the type (0 ellipse, 1 rectangle, 2 polygon, 6 star, 7 heart; others none).
    static void SetTypeShader(int type, const Data::NData& prop, glm::vec2 ratio, Engine::CommandBuffer& cmd,
                              glm::vec2 sizeFactor = glm::vec2(1.0f));
    // "_viewport_ratio", "_shape_center" (relative to the canvas centre), "_shape_rotation" (radians),
    // "_shape_scale" and "_shape_blur".
    static void SetPlacementShader(const Data::NData& prop, glm::vec2 ratio, Engine::CommandBuffer& cmd);
    // The "_s_" noise globals from "_distortion"; "_s_enable_distortion" 0 without the list.
    static void SetDistortionShader(const Data::NData& prop, Engine::CommandBuffer& cmd);

    // The partial flag of an arc range: 0 for the full turn (start at most the smallest positive
    // float and end at 360 or more), else 1.
    static float ArcPartial(float start, float end);
};

} // namespace Quorvel::Shapes
