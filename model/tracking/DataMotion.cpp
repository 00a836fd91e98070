#include "model/tracking/DataMotion.h"

#include <cmath>

namespace Quorvel::Data {

using QVLab::Mathematics::Matrix;

QV_SERIAL_REGISTER(DataMotion, "Quorvel.Data.DataMotion", Engine::Serial::Object) {
    b.Field("Type", &DataMotion::Type);
    b.Field("Time", &DataMotion::Time);
    b.Field("WarpParams", &DataMotion::WarpParams);
    b.Property<std::vector<float>>(
        "Matrix", [](const DataMotion&) { return std::vector<float>{}; },
        [](DataMotion& m, std::vector<float> v) { m.LegacyMatrix = std::move(v); });
}

const char* MotionTypeLabel(EMotionType type) {
    switch (type) {
    case EMotionType::Translation: return "_motion_pos";
    case EMotionType::Euclidean: return "_motion_pos_rot";
    case EMotionType::Similarity: return "_motion_pos_rot_scale";
    case EMotionType::SimilarityNoRot: return "_motion_pos_scale";
    }
    return "";
}

bool IsKnownMotionType(EMotionType type) {
    return type >= EMotionType::Translation && type <= EMotionType::SimilarityNoRot;
}

std::shared_ptr<DataMotion> DataMotion::Clone() const {
    auto m = std::make_shared<DataMotion>(Type, Time, Params());
    return m;
}

WarpParams4 DataMotion::Params() const {
    WarpParams4 p{0, 0, 0, 0};
    for (size_t i = 0; i < 4 && i < WarpParams.size(); ++i) p[i] = WarpParams[i];
    return p;
}

Matrix DataMotion::CreateMat(EMotionType type, const WarpParams4& wps) {
    Matrix m = Matrix::Zeros(3, 3);
    m(0, 2) = wps[0];
    m(1, 2) = wps[1];
    switch (type) {
    case EMotionType::Translation: m(0, 0) = m(1, 1) = 1.0; break;
    case EMotionType::Euclidean: {
        const double t = wps[2];
        m(0, 0) = std::cos(t);
        m(0, 1) = -std::sin(t);
        m(1, 0) = std::sin(t);
        m(1, 1) = std::cos(t);
        break;
    }
    case EMotionType::Similarity:
    case EMotionType::SimilarityNoRot:
        m(0, 0) = m(1, 1) = 1.0 + double(wps[2]);
        m(0, 1) = -double(wps[3]);
        m(1, 0) = wps[3];
        break;
    default: return Matrix::Zeros(3, 3);
    }
    m(2, 2) = 1.0;
    return m;
}

WarpParams4 DataMotion::GetParams(const Matrix& mat) const {
    WarpParams4 p{float(mat(0, 2)), float(mat(1, 2)), 0.0f, 0.0f};
    if (Type == EMotionType::Translation) return p;
    if (Type == EMotionType::Euclidean) {
        p[2] = float(std::asin(std::clamp(mat(1, 0), -1.0, 1.0)));
        return p;
    }
    p[2] = float(mat(0, 0) - 1.0);
    p[3] = float(mat(1, 0));
    return p;
}

WarpParams4 DataMotion::InvWarpParams() const {
    const WarpParams4 p = Params();
    if (Type == EMotionType::Translation) return {-p[0], -p[1], 0.0f, 0.0f};
    return GetParams(CreateMat(Type, p).Inverse());
}

WarpParams4 DataMotion::ParametersToCanonical(const WarpParams4& p) {
    const Matrix m = CreateMat(EMotionType::Similarity, p);
    const float angle = std::atan2(float(-m(0, 1)), float(m(0, 0)));
    const float scale = float(std::sqrt(m(0, 0) * m(0, 0) + m(0, 1) * m(0, 1)));
    return {p[0], p[1], angle, scale};
}

WarpParams4 DataMotion::CanonicalToParameters(const WarpParams4& p) {
    return {p[0], p[1], p[3] * std::cos(p[2]) - 1.0f, p[3] * std::sin(p[2])};
}

WarpParams4 DataMotion::SmoothParams(EMotionType type, const WarpParams4& p1, const WarpParams4& p2) {
    const bool similarity = type == EMotionType::Similarity || type == EMotionType::SimilarityNoRot;
    const WarpParams4 a = similarity ? ParametersToCanonical(p1) : p1;
    const WarpParams4 b = similarity ? ParametersToCanonical(p2) : p2;
    WarpParams4 mean;
    for (size_t i = 0; i < 4; ++i) mean[i] = (a[i] + b[i]) * 0.5f;
    return similarity ? CanonicalToParameters(mean) : mean;
}

} // namespace Quorvel::Data
