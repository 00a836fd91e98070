#include "vision/tracking/DataTracker.h"

#include <cmath>

#include "core/Config.h"
#include "model/nodes/DataTransform.h"
#include "model/nodes/Node.h"
#include "model/params/GroupParam.h"
#include "model/params/NodeBase.h"
#include "model/params/PEnum.h"
#include "model/params/PFloat.h"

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
    if (!TrackingData) TrackingData = std::make_shared<DataTracking>();
    TrackingData->Attach(node);
}

std::vector<glm::vec2> DataTracker::GetPath() const {
    std::vector<glm::vec2> path;
    if (!TrackingData) return path;
    const glm::vec2 start = TrackingData->GetStartCenter();
    path.push_back(start);
    for (int i = 0; i < int(TrackingData->Motion.size()); ++i) path.push_back(TrackingData->ApplyTo(start, i));
    return path;
}

void DataTracker::SetMotionWarpShader(Engine::CommandBuffer& cmd) const {
    if (!TrackingData || TrackingData->Motion.empty()) {
        cmd.SetGlobalInt("_do_motion_warp", 0);
        return;
    }
    cmd.SetGlobalInt("_do_motion_warp", 1);
    const auto& t = *TrackingData;
    cmd.SetGlobalVector("_asset_size", glm::vec4(t.AssetSize, 0.0f, 0.0f));
    cmd.SetGlobalVector("_norm_size", glm::vec4(t.NormSize, 0.0f, 0.0f));
    cmd.SetGlobalInt("_asset_rotation", t.AssetRotation);
    const auto w = t.GetCurWarp(false);
    cmd.SetGlobalFloatArray("_warp_params", std::vector<float>(w.begin(), w.end()));
}

void DataTracker::SetTrackShader(Engine::CommandBuffer& cmd) const {
    auto type = Get<PEnum>("_shape_type");
    const float now = Node ? Node->GetCurTime() : 0.0f;
    const int s = type ? int(type->Eval(now)) : 1;
    const int code = s == 2 ? 4 : s; // the shape pass numbers the pen tool 4
    int w = 0, h = 0;
    Config::Instance().GetRes(w, h, false);
    cmd.SetGlobalVector("_resolution", glm::vec4(float(w), float(h), 0.0f, 0.0f));
    SetMotionWarpShader(cmd);
    Data::DataTransform* transform = nullptr;
    if (auto* layer = dynamic_cast<Logic::Node*>(Node)) transform = layer->Transform().get();
    glm::mat4 space(1.0f);
    if (TransformSpace() == ETransformSpace::Canvas && transform)
        space = glm::inverse(transform->GetWorldTransMat(now, false));
    cmd.SetGlobalMatrix("_shape_trans_mat", space);
    cmd.SetGlobalInt("_shape_type", code);
    cmd.SetGlobalInt("_shape_invert", 0);
    const glm::vec2 ratio = transform ? transform->GetViewportFixRatio(true) : glm::vec2(0.0f);
    cmd.SetGlobalVector("_viewport_ratio", glm::vec4(ratio, 0.0f, 0.0f));
    const float t = TrackingData ? TrackingData->Time() : now;
    auto center = Get<PVector2>("_shape_center");
    const glm::vec2 c = center ? center->EvalVec2(t, true) : glm::vec2(0.5f);
    cmd.SetGlobalVector("_shape_center", glm::vec4(c - glm::vec2(0.5f), 0.0f, 0.0f));
    auto rotation = Get<PFloat>("_shape_rotation");
    cmd.SetGlobalFloat("_shape_rotation", (rotation ? rotation->Eval(t, true) : 0.0f) * 0.017453292f);
    auto scale = Get<PFloat>("_shape_scale");
    cmd.SetGlobalFloat("_shape_scale", scale ? scale->Eval(t, true) : 1.0f);
    cmd.SetGlobalFloat("_shape_blur", 0.0f);
    cmd.SetGlobalFloat("_shape_inner_size", 0.0f);
    cmd.SetGlobalColor("_fill_color", glm::vec4(1.0f));
    if (code == 1) SetRectangleTrackShader(cmd);
    else if (code == 0) SetEllipseTrackShader(cmd);
}

namespace {
glm::vec2 SizeOf(const NData& prop, float t) {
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
    cmd.SetGlobalVector("_ellipse_arc_angles", glm::vec4(0.0f, 360.0f, 0.0f, 0.0f));
    cmd.SetGlobalVector("_ellipse_inner_cutout", glm::vec4(0.0f));
}

bool DataTracker::TrackMask(int w, int h, float aspect, std::vector<std::uint8_t>& rgba) const {
    auto type = Get<PEnum>("_shape_type");
    auto center = Get<PVector2>("_shape_center");
    auto size = Get<PVector2>("_shape_size");
    if (!type || !center || !size || !TrackingData || w <= 0 || h <= 0) return false;
    const float now = Node ? Node->GetCurTime() : 0.0f;
    const int shape = int(type->Eval(now));
    if (shape != 0 && shape != 1) return false;
    const float t = TrackingData->Time();
    const glm::vec2 c = center->EvalVec2(t, true), s = SizeOf(*this, t);
    auto rot = Get<PFloat>("_shape_rotation");
    const float angle = rot ? rot->Eval(t) * 0.017453292f : 0.0f;
    // The shape pass's units: canvas UV scaled by a unit vector along the canvas's sides; sizes
    // are fractions of the shorter side.
    const glm::vec2 r = glm::normalize(glm::vec2(aspect > 0.0f ? aspect : 1.0f, 1.0f));
    const float unit = std::min(r.x, r.y);
    const glm::vec2 half = 0.5f * s * unit;
    const auto warp = TrackingData->GetCurWarp(false);
    const glm::vec2 mid = TrackingData->AssetSize * 0.5f;
    const float ca = std::cos(-angle), sa = std::sin(-angle);
    rgba.assign(size_t(w) * size_t(h) * 4, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The pixel carried back by the recorded motion to where the shape parameters place it.
            const glm::vec2 p(float(x) + 0.5f - mid.x, float(y) + 0.5f - mid.y);
            const glm::vec2 src(warp[0] * p.x + warp[1] * p.y + warp[2] + mid.x,
                                warp[3] * p.x + warp[4] * p.y + warp[5] + mid.y);
            const glm::vec2 d = (TrackingData->ToUVSpace(src) - c) * r;
            const glm::vec2 q(d.x * ca - d.y * sa, d.x * sa + d.y * ca);
            const bool inside = shape == 1
                                    ? (std::abs(q.x) <= half.x && std::abs(q.y) <= half.y)
                                    : (half.x > 0 && half.y > 0 &&
                                       (q.x * q.x) / (half.x * half.x) + (q.y * q.y) / (half.y * half.y) <= 1.0f);
            if (inside) std::fill_n(&rgba[(size_t(y) * size_t(w) + size_t(x)) * 4], 4, std::uint8_t(255));
        }
    return true;
}

} // namespace Quorvel::Data
