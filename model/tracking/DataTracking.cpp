#include "model/tracking/DataTracking.h"

#include <cmath>
#include <stdexcept>

#include "engine/gpu/CommandBuffer.h"
#include "engine/serial/GlmCodec.h"
#include "model/params/GroupParam.h"
#include "model/params/NodeBase.h"
#include "model/tracking/TrackingServices.h"

namespace Quorvel::Data {

using QVLab::Mathematics::Matrix;

QV_SERIAL_REGISTER(DataTracking, "Quorvel.Data.DataTracking", Engine::Serial::Object) {
    b.Field("CurTrackingTime", &DataTracking::CurTrackingTime);
    b.Field("StartPos", &DataTracking::StartPos);
    b.Field("StartPathPos", &DataTracking::StartPathPos);
    b.Field("ShapeType", &DataTracking::ShapeType);
    b.Field("Motion", &DataTracking::Motion);
    b.Field("AssetSize", &DataTracking::AssetSize);
    b.Field("NormSize", &DataTracking::NormSize);
    b.Field("AssetRotation", &DataTracking::AssetRotation);
}

float DataTracking::Time() const {
    if (Logic::TrackingServices::Get().IsTracking()) return CurTrackingTime;
    return Node ? Node->GetCurTime() : 0.0f;
}

// An unset normalised size (a record never started by the tracker) counts as the whole viewport.
glm::vec2 DataTracking::Size() const {
    return {NormSize.x != 0.0f ? NormSize.x : 1.0f, NormSize.y != 0.0f ? NormSize.y : 1.0f};
}

void DataTracking::Attach(Logic::NodeBase* node) {
    Node = node;
    bool legacy = false;
    for (const auto& m : Motion) legacy = legacy || (m && m->LegacyMatrix.size() == 6);
    if (!legacy) return;
    // The earlier format stored 2x3 maps of canvas UV; they become similarity motions in the
    // pixels of the tracking frames (a unit frame when the record had no size).
    if (AssetSize.x <= 0.0f || AssetSize.y <= 0.0f) AssetSize = glm::vec2(1.0f);
    const glm::vec2 n = Size();
    const double kx = AssetSize.x / n.x, ky = -AssetSize.y / n.y;
    for (auto& m : Motion) {
        if (!m || m->LegacyMatrix.size() != 6) continue;
        const auto& a = m->LegacyMatrix;
        // About the canvas centre: t_c = A (0.5, 0.5) + t - (0.5, 0.5); then scaled into pixels.
        const double tcx = a[0] * 0.5 + a[1] * 0.5 + a[2] - 0.5, tcy = a[3] * 0.5 + a[4] * 0.5 + a[5] - 0.5;
        const double l00 = a[0], l01 = a[1] * kx / ky, l10 = a[3] * ky / kx, l11 = a[4];
        const double sa = 0.5 * (l00 + l11) - 1.0, sb = 0.5 * (l10 - l01);
        const bool pure = std::abs(sa) < 1e-6 && std::abs(sb) < 1e-6;
        m->Type = pure ? EMotionType::Translation : EMotionType::Similarity;
        m->WarpParams = {float(kx * tcx), float(ky * tcy), pure ? 0.0f : float(sa), pure ? 0.0f : float(sb)};
        m->LegacyMatrix.clear();
    }
}

void DataTracking::RemoveAfter(float time, bool keep) {
    const float limit = keep ? time + 0.0001f : time - 0.0001f;
    for (size_t i = Motion.size(); i-- > 0;)
        if (!Motion[i] || Motion[i]->Time > limit) Motion.erase(Motion.begin() + long(i));
}

glm::vec2 DataTracking::GetStartCenter() const {
    return ShapeType.find("_PenTool") != std::string::npos ? StartPathPos : StartPos;
}

glm::vec2 DataTracking::GetCenter(PVector2* center) const {
    if (Empty()) return center ? center->EvalVec2(Node ? Node->GetCurTime() : 0.0f) : glm::vec2(0.5f);
    return ApplyTo(GetStartCenter());
}

glm::vec2 DataTracking::ToTexSpace(glm::vec2 uv) const {
    const glm::vec2 n = Size();
    float x = (uv.x - 0.5f) / n.x + 0.5f, y = (uv.y - 0.5f) / n.y + 0.5f;
    switch (AssetRotation) {
    case 90: std::tie(x, y) = std::make_pair(1.0f - y, x); break;
    case 180: std::tie(x, y) = std::make_pair(1.0f - x, 1.0f - y); break;
    case 270: std::tie(x, y) = std::make_pair(y, 1.0f - x); break;
    default: break;
    }
    return {x * AssetSize.x, (1.0f - y) * AssetSize.y};
}

glm::vec2 DataTracking::ToUVSpace(glm::vec2 pos) const {
    float x = AssetSize.x != 0.0f ? pos.x / AssetSize.x : 0.0f;
    float y = AssetSize.y != 0.0f ? 1.0f - pos.y / AssetSize.y : 1.0f;
    switch (AssetRotation) {
    case 90: std::tie(x, y) = std::make_pair(y, 1.0f - x); break;
    case 180: std::tie(x, y) = std::make_pair(1.0f - x, 1.0f - y); break;
    case 270: std::tie(x, y) = std::make_pair(1.0f - y, x); break;
    default: break;
    }
    const glm::vec2 n = Size();
    return {(x - 0.5f) * n.x + 0.5f, (y - 0.5f) * n.y + 0.5f};
}

glm::vec2 DataTracking::Apply(glm::vec2 pos, int last, bool byTime) const {
    const float t = Time();
    glm::vec2 p = ToTexSpace(pos) - AssetSize * 0.5f;
    for (int i = 0; i <= last && i < int(Motion.size()); ++i) {
        const auto& m = Motion[size_t(i)];
        if (!m || (byTime && m->Time > t)) continue;
        const WarpParams4 w = m->Params();
        switch (m->Type) {
        case EMotionType::Translation: p += glm::vec2(w[0], w[1]); break;
        case EMotionType::Euclidean: {
            const float c = std::cos(w[2]), s = std::sin(w[2]);
            p = glm::vec2(p.x * c - p.y * s + w[0], p.x * s + p.y * c + w[1]);
            break;
        }
        default: p = glm::vec2(p.x * (1.0f + w[2]) - p.y * w[3] + w[0], p.x * w[3] + p.y * (1.0f + w[2]) + w[1]); break;
        }
    }
    return ToUVSpace(p + AssetSize * 0.5f);
}

glm::vec2 DataTracking::ApplyTo(glm::vec2 pos) const {
    if (Empty()) return pos;
    return Apply(pos, int(Motion.size()) - 1, true);
}

glm::vec2 DataTracking::ApplyTo(glm::vec2 pos, int index) const { return Apply(pos, index, false); }

void DataTracking::SetCenter(PVector2& center, glm::vec2 v) {
    if (Logic::TrackingServices::Get().IsTracking()) return;
    center.Set(v, true);
    if (Empty()) return;
    const glm::vec2 c = center.EvalVec2(Node ? Node->GetCurTime() : 0.0f);
    const float now = Time();
    RemoveAfter(now, false);
    const glm::vec2 q = ApplyTo(StartPos);
    if (Motion.empty() || !Motion.front()) return;
    const glm::vec2 d = ToTexSpace(c) - ToTexSpace(q);
    Add(std::make_shared<DataMotion>(Motion.front()->Type, now, WarpParams4{d.x, d.y, 0.0f, 0.0f}));
}

std::array<float, 6> DataTracking::GetCurWarp(bool smooth) const {
    Matrix w = Matrix::Eye(3);
    const float t = Time();
    const int count = int(Motion.size());
    for (int i = 0; i < count; ++i) {
        const auto& m = Motion[size_t(i)];
        // A motion of an unknown model (a damaged file) moves nothing rather than failing the pass.
        if (!m || m->Time > t || !IsKnownMotionType(m->Type)) continue;
        WarpParams4 p = m->Params();
        if (smooth && i > 0 && i < count - 1 && Motion[size_t(i - 1)] && Motion[size_t(i + 1)])
            p = DataMotion::SmoothParams(m->Type, Motion[size_t(i - 1)]->Params(), Motion[size_t(i + 1)]->Params());
        try {
            w = w * DataMotion::CreateMat(m->Type, p).Inverse();
        } catch (const std::exception&) {
            continue; // a degenerate scale has no inverse: that frame is left out
        }
    }
    return {float(w(0, 0)), float(w(0, 1)), float(w(0, 2)), float(w(1, 0)), float(w(1, 1)), float(w(1, 2))};
}

std::shared_ptr<DataTracking> DataTracking::Clone() const {
    auto c = std::make_shared<DataTracking>();
    for (const auto& m : Motion)
        if (m) c->Motion.push_back(m->Clone());
    c->CurTrackingTime = CurTrackingTime;
    c->StartPos = StartPos;
    c->StartPathPos = StartPathPos;
    c->ShapeType = ShapeType;
    c->AssetRotation = AssetRotation;
    c->AssetSize = AssetSize;
    c->NormSize = NormSize;
    return c;
}

MotionWarp MotionWarp::Of(const DataTracking* record, bool smooth) {
    MotionWarp w;
    if (!record || record->Empty()) return w;
    w.on = true;
    w.assetSize = glm::vec4(record->AssetSize, 0.0f, 0.0f);
    w.normSize = glm::vec4(record->NormSize, 0.0f, 0.0f);
    w.rotation = record->AssetRotation;
    w.params = record->GetCurWarp(smooth);
    return w;
}

void MotionWarp::Bind(Engine::CommandBuffer& cmd) const {
    cmd.SetGlobalInt("_do_motion_warp", on ? 1 : 0);
    if (!on) return;
    cmd.SetGlobalVector("_asset_size", assetSize);
    cmd.SetGlobalVector("_norm_size", normSize);
    cmd.SetGlobalInt("_asset_rotation", rotation);
    cmd.SetGlobalFloatArray("_warp_params", std::vector<float>(params.begin(), params.end()));
}

} // namespace Quorvel::Data
