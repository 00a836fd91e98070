/*
 * Translates shape parameters into the global shader values that the shape material reads.
 * SetTypeShader picks the routine for one type, while placement and distortion are separate calls
 * that apply across types. Degrees become radians here, and the centre becomes an offset from the
 * middle of the canvas. The values are global on the command buffer, so one that a routine does
 * not write keeps what an earlier pass left there.
 */
#include "props/shapes/ShapeShader.h"

#include "engine/base/Numbers.h"
#include "model/nodes/DataTransform.h"
#include "model/nodes/NodeServices.h"
#include "model/nodes/TransformMath.h"
#include "model/params/GroupParam.h"
#include "model/params/NData.h"
#include "model/params/PBool.h"
#include "model/params/PEnum.h"
#include "model/params/PFloat.h"
#include "model/params/PList.h"
#include "model/params/ParamRead.h"
#include "props/shapes/ShapeParamSet.h"

#include <limits>
#include <vector>

namespace Quorvel::Shapes {

using namespace Data;

glm::vec2 ShapeShader::ViewportRatio(const DataTransform* transform) {
    if (transform) return transform->GetViewportFixRatio(false);
    return TransformMath::ViewportFixRatio(Logic::NodeServices::Get().ViewportSize(), nullptr);
}

// Takes degrees. A range of 0 to 360 gives 0, while 0 to 270 or 10 to 360 gives 1. A start below
// zero still counts as a full turn when the end reaches 360.
float ShapeShader::ArcPartial(float start, float end) {
    return end >= 360.0f && start <= std::numeric_limits<float>::denorm_min() ? 0.0f : 1.0f;
}

void ShapeShader::SetEllipseShader(const NData& prop, Engine::CommandBuffer& cmd, glm::vec2 sizeFactor) {
    const glm::vec2 size = Vec2Of(prop, "_shape_size", glm::vec2(0.4f));
    cmd.SetGlobalFloat("_shape_width", size.x * sizeFactor.x);
    cmd.SetGlobalFloat("_shape_height", size.y * sizeFactor.y);
    const glm::vec2 arc = Vec2Of(prop, "_ellipse_arc_range", glm::vec2(0.0f, 360.0f));
    // The flag is worked out from the degrees, before the conversion: an arc of 0 to 270 is sent
    // as 0, about 4.712 and 1.
    cmd.SetGlobalVector("_ellipse_arc_angles",
                        glm::vec4(arc.x * kDegToRad, arc.y * kDegToRad, ArcPartial(arc.x, arc.y), 0.0f));
    const glm::vec2 cut = Vec2Of(prop, "_ellipse_inner_cutout", glm::vec2(0.0f));
    cmd.SetGlobalVector("_ellipse_inner_cutout", glm::vec4(cut.x, cut.y, 0.0f, 0.0f));
}

void ShapeShader::SetRectangleShader(const NData& prop, Engine::CommandBuffer& cmd, glm::vec2 sizeFactor) {
    const glm::vec2 size = Vec2Of(prop, "_shape_size", glm::vec2(0.4f));
    cmd.SetGlobalFloat("_shape_width", size.x * sizeFactor.x);
    cmd.SetGlobalFloat("_shape_height", size.y * sizeFactor.y);
    cmd.SetGlobalFloat("_rectangle_roundness", FloatOf(prop, "_rectangle_roundness", 0.0f));
}

// Each slot holds one edge as its start and end point, and the modulo closes the outline. A
// triangle fills three slots, p0 to p1, p1 to p2 and p2 to p0, and the other seventeen stay zero.
// An empty list sends a count of 0.
void ShapeShader::SetPolygonShader(const NData& prop, glm::vec2 r, Engine::CommandBuffer& cmd) {
    const std::vector<glm::vec2> p = ShapeParamSet::PolyPoints(prop);
    // Leaves before any value is written, so an oversized polygon does not change the point count,
    // the edges or the size.
    if (p.size() > static_cast<size_t>(ShapeParamSet::kMaxPolyPoints)) return;
    std::vector<glm::vec4> edges(ShapeParamSet::kMaxPolyPoints, glm::vec4(0.0f));
    for (size_t i = 0; i < p.size(); ++i) {
        // Scaled by the ratio here, so the edges reach the shader already corrected for the canvas
        // aspect.
        const glm::vec2 a = p[i] * r, b = p[(i + 1) % p.size()] * r;
        edges[i] = glm::vec4(a.x, a.y, b.x, b.y);
    }
    cmd.SetGlobalInt("_shape_poly_point_count", static_cast<int>(p.size()));
    cmd.SetGlobalVectorArray("_shape_poly_points", std::move(edges));
    // The points already carry the polygon's size, so width and height are neutral. They are still
    // written, because an ellipse or rectangle drawn earlier would have left its own.
    cmd.SetGlobalFloat("_shape_width", 1.0f);
    cmd.SetGlobalFloat("_shape_height", 1.0f);
}

void ShapeShader::SetStarShader(const NData& prop, Engine::CommandBuffer& cmd) {
    cmd.SetGlobalFloat("_radius", FloatOf(prop, "_radius", 0.4f));
    cmd.SetGlobalFloat("_inner_radius", FloatOf(prop, "_inner_radius", 0.5f));
    cmd.SetGlobalInt("_sides", Engine::SaturateToInt(FloatOf(prop, "_sides", 5.0f)));
}

void ShapeShader::SetHeartShader(const NData& prop, Engine::CommandBuffer& cmd) {
    cmd.SetGlobalFloat("_radius", FloatOf(prop, "_radius", 0.4f));
    cmd.SetGlobalFloat("_inner_radius", FloatOf(prop, "_inner_radius", 0.5f));
}

// Linear, pen-tool and painted shapes, and any number outside the enum, write nothing here. The
// ratio matters only to the polygon and the size factor only to the ellipse and rectangle.
void ShapeShader::SetTypeShader(int type, const NData& prop, glm::vec2 ratio, Engine::CommandBuffer& cmd,
                                glm::vec2 sizeFactor) {
    switch (static_cast<EShapeType>(type)) {
    case EShapeType::Ellipse: SetEllipseShader(prop, cmd, sizeFactor); break;
    case EShapeType::Rectangle: SetRectangleShader(prop, cmd, sizeFactor); break;
    case EShapeType::Polygon: SetPolygonShader(prop, ratio, cmd); break;
    case EShapeType::Star: SetStarShader(prop, cmd); break;
    case EShapeType::Heart: SetHeartShader(prop, cmd); break;
    default: break;
    }
}

void ShapeShader::SetPlacementShader(const NData& prop, glm::vec2 r, Engine::CommandBuffer& cmd) {
    cmd.SetGlobalVector("_viewport_ratio", glm::vec4(r.x, r.y, 0.0f, 0.0f));
    const glm::vec2 c = Vec2Of(prop, "_shape_center", glm::vec2(0.5f));
    // A centre of 0.5, 0.5 is sent as 0, 0, and 0.75, 0.5 as 0.25, 0.
    cmd.SetGlobalVector("_shape_center", glm::vec4(c.x - 0.5f, c.y - 0.5f, 0.0f, 0.0f));
    cmd.SetGlobalFloat("_shape_rotation", FloatOf(prop, "_shape_rotation", 0.0f) * kDegToRad);
    cmd.SetGlobalFloat("_shape_scale", FloatOf(prop, "_shape_scale", 1.0f));
    // Sent as the raw parameter; the blur factor of ShapeGenerator applies only to its separate
    // blur pass.
    cmd.SetGlobalFloat("_shape_blur", FloatOf(prop, "_shape_blur", 0.0f));
}

void ShapeShader::SetDistortionShader(const NData& prop, Engine::CommandBuffer& cmd) {
    if (!prop.Params.contains("_distortion")) {
        // The switch must be written as 0 even without the list, or a distortion enabled by an
        // earlier shape would carry over to this one.
        cmd.SetGlobalInt("_s_enable_distortion", 0);
        return;
    }
    cmd.SetGlobalInt("_s_enable_distortion", BoolOf(prop, "_distortion/_enable") ? 1 : 0);
    // The chosen option is read as a number, and its fallback 1 is "_Liquid", the default of the
    // parameter set.
    cmd.SetGlobalInt("_s_distortion_type", Engine::SaturateToInt(FloatOf(prop, "_distortion/_distortion_type", 1.0f)));
    cmd.SetGlobalFloat("_s_noise_evolution", FloatOf(prop, "_distortion/_evolution", 0.0f));
    cmd.SetGlobalFloat("_s_noise_strength", FloatOf(prop, "_distortion/_strength", 0.2f));
    const glm::vec2 scale = Vec2Of(prop, "_distortion/_noise_scale", glm::vec2(2.0f));
    cmd.SetGlobalVector("_s_noise_scale", glm::vec4(scale.x, scale.y, 0.0f, 0.0f));
    cmd.SetGlobalFloat("_s_noise_complexity", FloatOf(prop, "_distortion/_noise_complexity", 5.0f));
}

} // namespace Quorvel::Shapes
