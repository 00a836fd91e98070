#pragma once
// Matrix and point arithmetic of the transform prop, free of the parameter model so that every
// formula can be checked on plain values. Matrices act on column vectors (A * B: B acts first).
#include <glm/glm.hpp>

namespace Quorvel::Data::TransformMath {

constexpr float DEG2RAD = 0.017453292f;

glm::mat4 Translate(float x, float y, float z = 0.0f);
// Rotation about z by deg degrees, turning the x axis towards the y axis.
glm::mat4 RotateZ(float deg);
glm::mat4 Scale(float x, float y, float z);

// Normalised widget aspect (optionally weighted by a scale), or (0, 0) for a degenerate size.
glm::vec2 ViewportFixRatio(glm::vec2 widgetSize, const glm::vec2* scale);

// Angle in degrees between the up vector and the path normal, mirrored to 360 - a for a normal
// pointing left, as the move-along-path orientation needs.
float PathAngle(glm::vec2 normal);

struct LocalInputs {
    glm::vec2 ratio{0.0f};
    float rotation = 0.0f;    // "rotation_", degrees
    glm::vec2 scale{1.0f};    // "scale_"
    glm::vec2 position{0.5f}; // "position_", normalised canvas
    glm::vec2 pivot{0.5f};    // "_pivot", normalised canvas
    bool hasPath = false;     // a visible move-along-path prop delivered a point
    glm::vec2 pathPoint{0.0f};
    bool warpDir = false; // that prop turns the layer along the path
    glm::vec2 pathNormal{0.0f};
};

// The layer's own matrix from the parent's space to its picture, without the link.
glm::mat4 LocalMatrix(const LocalInputs& in);

// 3D: TRS(position, Euler(rotation turns * 360, z then x then y), scale) * T(pivot).
glm::mat4 LocalMatrix3D(glm::vec3 position, glm::vec3 rotationTurns, glm::vec3 scale, glm::vec3 pivot);

// Viewport-space helpers of the canvas tools.
glm::vec2 Rotate(glm::vec2 p, float deg);
glm::vec2 DeNormScreen(glm::vec2 v, glm::vec2 viewportSize);
float SafeInv(float x);

// One level of the canvas-tool chain: layer centre c, pivot offset pv, scale s, rotation theta
// and position offset pp, all in viewport units.
struct PointStep {
    glm::vec2 center{0.0f};
    glm::vec2 pivot{0.0f};
    glm::vec2 scale{1.0f};
    float rotation = 0.0f;
    glm::vec2 position{0.0f};

    glm::vec2 Forward(glm::vec2 x) const;
    glm::vec2 Inverse(glm::vec2 x) const;
};

} // namespace Quorvel::Data::TransformMath
