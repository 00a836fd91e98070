#include "vision/tracking/DataTracker.h"

#include <cmath>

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

bool DataTracker::TrackMask(int w, int h, float aspect, std::vector<std::uint8_t>& rgba) const {
    auto type = Get<PEnum>("_shape_type");
    auto center = Get<PVector2>("_shape_center");
    auto size = Get<PVector2>("_shape_size");
    if (!type || !center || !size || !TrackingData || w <= 0 || h <= 0) return false;
    const float now = Node ? Node->GetCurTime() : 0.0f;
    const int shape = int(type->Eval(now));
    if (shape != 0 && shape != 1) return false;
    const float t = TrackingData->Time();
    const glm::vec2 c = center->EvalVec2(t, true), s = size->EvalVec2(t, true);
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
