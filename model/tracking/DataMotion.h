#pragma once
// One recorded frame of a region track: a small planar motion (translation, rotation, uniform
// scale) in the pixels of the tracking frames, relative to the frame centre, y down.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/serial/Serializer.h"
#include "model/matrix/Matrix.h"

namespace Quorvel::Data {

enum class EMotionType : std::int32_t { Translation = 0, Euclidean = 1, Similarity = 2, SimilarityNoRot = 3 };

// The label key a tracker editor shows for a motion model.
const char* MotionTypeLabel(EMotionType type);
bool IsKnownMotionType(EMotionType type);

using WarpParams4 = std::array<float, 4>;

class DataMotion : public Engine::Serial::Object {
    QV_SERIAL_CLASS(DataMotion)
    DataMotion() = default;
    explicit DataMotion(EMotionType type) : Type(type) {}
    DataMotion(EMotionType type, float time, WarpParams4 params)
        : Type(type), Time(time), WarpParams(params.begin(), params.end()) {}

    EMotionType Type = EMotionType::Translation;
    // Node-local seconds of the frame this motion leads to.
    float Time = 0.0f;
    // tx, ty and (angle) or (a, b); always four values.
    std::vector<float> WarpParams = std::vector<float>(4, 0.0f);

    std::shared_ptr<DataMotion> Clone() const;
    // The four parameters, zero-padded when a file held fewer.
    WarpParams4 Params() const;
    // 3x3: Translation [1 0 tx; 0 1 ty], Euclidean a rotation by p2, the similarity ones
    // [1+a -b tx; b 1+a ty]; the zero matrix for any other type.
    static QVLab::Mathematics::Matrix CreateMat(EMotionType type, const WarpParams4& wps);
    QVLab::Mathematics::Matrix GetMat() const { return CreateMat(Type, Params()); }
    // The parameters of a 3x3 matrix read for this motion's own type.
    WarpParams4 GetParams(const QVLab::Mathematics::Matrix& mat) const;
    WarpParams4 InvWarpParams() const;
    // (tx, ty, a, b) <-> (tx, ty, angle, scale).
    static WarpParams4 ParametersToCanonical(const WarpParams4& p);
    static WarpParams4 CanonicalToParameters(const WarpParams4& p);
    // The mean of two motions (similarity ones in canonical form).
    static WarpParams4 SmoothParams(EMotionType type, const WarpParams4& p1, const WarpParams4& p2);

    // A 2x3 canvas-space map read from projects of the earlier record format; turned into
    // parameters by DataTracking::Attach. Never written.
    std::vector<float> LegacyMatrix;
};

} // namespace Quorvel::Data
