/*
 * Renders a tracker's region as a mask and exposes its recorded motion as a path and as shader
 * values. RenderMask is the entry point: ellipses and rectangles go through SetTrackShader, which
 * fills the shader globals for a blit with the shape material, while pen-tool regions are drawn by
 * the tracker services. TrackingData supplies the time, rotation and size used for the mask; most
 * methods have a fallback for when it is null.
 */
#include "vision/tracking/DataTracker.h"

#include <cmath>

#include "model/ProjectConfig.h"
#include "model/nodes/DataTransform.h"
#include "model/nodes/Node.h"
#include "model/params/GroupParam.h"
#include "model/params/NodeBase.h"
#include "model/params/PEnum.h"
#include "model/params/PFloat.h"
#include "render/RenderCommand.h"
#include "render/RenderManager.h"
#include "vision/tracking/RegionMask.h"
#include "vision/tracking/TrackerServices.h"

namespace Quorvel::Data {

QV_SERIAL_REGISTER(DataTracker, "Quorvel.Data.DataTracker", NData) {
    b.Field("TrackingData", &DataTracker::TrackingData);
    b.Field("MotionType", &DataTracker::MotionType);
    b.Field("Tolerance", &DataTracker::Tolerance);
}

DataTracker::DataTracker() : TrackingData(std::make_shared<DataTracking>()) {}

DataTracker::DataTracker(Logic::NodeBase* node) : NData(node), TrackingData(std::make_shared<DataTracking>()) {
    TrackingData->Node = node;
}

void DataTracker::OnFixRef(Logic::NodeBase* node) {
    NData::OnFixRef(node);
    // Guarantees an object for Attach, whatever the registered field held.
    if (!TrackingData) TrackingData = std::make_shared<DataTracking>();
    TrackingData->Attach(node);
}

std::vector<glm::vec2> DataTracker::GetPath() const {
    std::vector<glm::vec2> path;
    if (!TrackingData) return path;
    const glm::vec2 start = TrackingData->GetStartCenter();
    path.push_back(start);
    // Each point is derived from the start, not from the point before it. The path is one longer
    // than Motion: three motions give four points, and motion i is found at path[i + 1].
    for (int i = 0; i < int(TrackingData->Motion.size()); ++i) path.push_back(TrackingData->ApplyTo(start, i));
    return path;
}

void DataTracker::SetMotionWarpShader(Engine::CommandBuffer& cmd) const {
    MotionWarp::Of(TrackingData.get(), false).Bind(cmd);
}

glm::mat4 DataTracker::ShapeSpace() const {
    auto* layer = Layer();
    // Only trackers in canvas space need a conversion. For them the inverse of the layer's world
    // matrix at the current time takes canvas positions into the layer's space; the rest get the
    // identity.
    if (TransformSpace() != ETransformSpace::Canvas || !layer || !layer->Transform()) return glm::mat4(1.0f);
    return glm::inverse(layer->Transform()->GetWorldTransMat(Node->GetCurTime(), false));
}

void DataTracker::SetTrackShader(Engine::CommandBuffer& cmd) const {
    auto type = Get<PEnum>("_shape_type");
    const float now = Node ? Node->GetCurTime() : 0.0f;
    // The shape type is read at the node's current time, whereas centre, rotation and scale below
    // use the recording's time when there is one. A missing parameter counts as a rectangle.
    const int s = type ? int(type->Eval(now)) : 1;
    const int code = s == 2 ? 4 : s; // the shape pass numbers the pen tool 4
    int w = 0, h = 0;
    ProjectConfig::Instance().GetRes(w, h, false);
    cmd.SetGlobalVector("_resolution", glm::vec4(float(w), float(h), 0.0f, 0.0f));
    SetMotionWarpShader(cmd);
    Data::DataTransform* transform = nullptr;
    if (auto* layer = Layer()) transform = layer->Transform().get();
    cmd.SetGlobalMatrix("_shape_trans_mat", ShapeSpace());
    cmd.SetGlobalInt("_shape_type", code);
    cmd.SetGlobalInt("_shape_invert", 0);
    const glm::vec2 ratio = transform ? transform->GetViewportFixRatio(true) : glm::vec2(0.0f);
    cmd.SetGlobalVector("_viewport_ratio", glm::vec4(ratio, 0.0f, 0.0f));
    const float t = TrackingData ? TrackingData->Time() : now;
    auto center = Get<PVector2>("_shape_center");
    const glm::vec2 c = center ? center->EvalVec2(t, true) : glm::vec2(0.5f);
    // Stored centres have 0.5 as the middle and the shader gets offsets from it: (0.75, 0.25)
    // becomes (0.25, -0.25).
    cmd.SetGlobalVector("_shape_center", glm::vec4(c - glm::vec2(0.5f), 0.0f, 0.0f));
    auto rotation = Get<PFloat>("_shape_rotation");
    // Converts degrees to radians: 90 becomes about 1.571.
    cmd.SetGlobalFloat("_shape_rotation", (rotation ? rotation->Eval(t, true) : 0.0f) * 0.017453292f);
    auto scale = Get<PFloat>("_shape_scale");
    cmd.SetGlobalFloat("_shape_scale", scale ? scale->Eval(t, true) : 1.0f);
    // Neutral values are written explicitly so that the mask does not depend on what an earlier
    // draw left in these globals. The result is an unblurred shape in opaque white.
    cmd.SetGlobalFloat("_shape_blur", 0.0f);
    cmd.SetGlobalFloat("_shape_inner_size", 0.0f);
    cmd.SetGlobalColor("_fill_color", glm::vec4(1.0f));
    // Must follow the shared values and precede the blit. Code 4 gets no width or height here, as
    // RenderMask sends pen-tool regions elsewhere.
    if (code == 1) SetRectangleTrackShader(cmd);
    else if (code == 0) SetEllipseTrackShader(cmd);
}

namespace {
glm::vec2 SizeOf(const NData& prop, float t) {
    // The fallback equals the default size that DataMotionTracker declares.
    auto size = prop.Get<PVector2>("_shape_size");
    return size ? size->EvalVec2(t, true) : glm::vec2(0.1f);
}
} // namespace

void DataTracker::SetRectangleTrackShader(Engine::CommandBuffer& cmd) const {
    const glm::vec2 s = SizeOf(*this, TrackingData ? TrackingData->Time() : 0.0f);
    cmd.SetGlobalFloat("_shape_width", s.x);
    cmd.SetGlobalFloat("_shape_height", s.y);
    cmd.SetGlobalFloat("_rectangle_roundness", 0.0f);
}

void DataTracker::SetEllipseTrackShader(Engine::CommandBuffer& cmd) const {
    const glm::vec2 s = SizeOf(*this, TrackingData ? TrackingData->Time() : 0.0f);
    cmd.SetGlobalFloat("_shape_width", s.x);
    cmd.SetGlobalFloat("_shape_height", s.y);
    // The full turn from 0 to 360 degrees keeps the ellipse whole instead of cutting it to a
    // sector.
    cmd.SetGlobalVector("_ellipse_arc_angles", glm::vec4(0.0f, 360.0f, 0.0f, 0.0f));
    cmd.SetGlobalVector("_ellipse_inner_cutout", glm::vec4(0.0f));
}

void DataTracker::RenderMask(const Engine::RenderTargetIdentifier& rt) const {
    using Renderer::RenderManager;
    // Without a recording the mask is laid out unrotated and with a size of 1 x 1.
    const int rotation = TrackingData ? TrackingData->AssetRotation : 0;
    const glm::vec2 size = TrackingData ? TrackingData->NormSize : glm::vec2(1.0f);
    RenderRegionMask(rt, rotation, size, [this](Engine::CommandBuffer& cmd, int w, int h) {
        auto type = Get<PEnum>("_shape_type");
        // A missing type takes this branch too, in line with the rectangle fallback in
        // SetTrackShader.
        if (!type || type->GetEnumStr().find("_PenTool") == std::string::npos) {
            // The globals have to be recorded before the blit that reads them.
            SetTrackShader(cmd);
            cmd.Blit(Engine::RenderTargetIdentifier(), "Temp", RenderManager::GetMat("shape"));
        } else {
            // The pen branch skips SetTrackShader, so the matrix has to be set here as well.
            cmd.SetGlobalMatrix("_shape_trans_mat", ShapeSpace());
            TrackerServices::Get().RenderPenRegion(*this, "Temp", w, h);
        }
    });
}

} // namespace Quorvel::Data
