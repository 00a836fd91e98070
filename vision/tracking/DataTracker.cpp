#include "vision/tracking/DataTracker.h"

#include "engine/serial/GlmCodec.h"
#include "model/params/NodeBase.h"

#include <glm/mat3x3.hpp>
#include <glm/glm.hpp>

namespace Quorvel::Data {

QV_SERIAL_REGISTER(DataMotion, "Quorvel.Data.DataMotion", Engine::Serial::Object) {
    b.Field("Time", &DataMotion::Time);
    b.Field("Matrix", &DataMotion::Matrix);
}
QV_SERIAL_REGISTER(DataTracking, "Quorvel.Data.DataTracking", Engine::Serial::Object) {
    b.Field("Motion", &DataTracking::Motion);
    b.Field("AssetSize", &DataTracking::AssetSize);
    b.Field("NormSize", &DataTracking::NormSize);
    b.Field("AssetRotation", &DataTracking::AssetRotation);
}
QV_SERIAL_REGISTER(DataTracker, "Quorvel.Data.DataTracker", NData) {
    b.Field("TrackingData", &DataTracker::TrackingData);
    b.Field("MotionType", &DataTracker::MotionType);
    b.Field("Tolerance", &DataTracker::Tolerance);
}

namespace {

// Column-major 3 x 3 of a row-major 2 x 3 affine map.
bool ToMatrix(const DataMotion& m, glm::mat3& out) {
    if (m.Matrix.size() != 6) return false;
    const auto& a = m.Matrix;
    out = glm::mat3(a[0], a[3], 0.0f, a[1], a[4], 0.0f, a[2], a[5], 1.0f);
    return std::abs(glm::determinant(out)) > 1e-12f;
}

} // namespace

float DataTracking::Time() const { return Node ? Node->GetCurTime() : 0.0f; }

glm::vec2 DataTracking::ApplyTo(float x, float y) const {
    glm::vec3 p(x, y, 1.0f);
    const float t = Time();
    glm::mat3 m;
    for (const auto& motion : Motion)
        if (motion && motion->Time <= t && ToMatrix(*motion, m)) p = m * p;
    return {p.x, p.y};
}

std::array<float, 6> DataTracking::WarpParams() const {
    glm::mat3 product(1.0f), m;
    const float t = Time();
    for (const auto& motion : Motion)
        if (motion && motion->Time <= t && ToMatrix(*motion, m)) product = product * glm::inverse(m);
    return {product[0][0], product[1][0], product[2][0], product[0][1], product[1][1], product[2][1]};
}

DataTracker::DataTracker() : TrackingData(std::make_shared<DataTracking>()) {}

DataTracker::DataTracker(Logic::NodeBase* node) : NData(node), TrackingData(std::make_shared<DataTracking>()) {
    TrackingData->Node = node;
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
    const auto w = t.WarpParams();
    cmd.SetGlobalFloatArray("_warp_params", std::vector<float>(w.begin(), w.end()));
}

} // namespace Quorvel::Data
