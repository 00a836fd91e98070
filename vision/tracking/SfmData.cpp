/*
 * Keeps the result of a camera solve, saves and loads it, and answers where the camera is at a
 * given time. The constructor sorts the cameras by frame, and GetCameraPose walks neighbouring
 * pairs, using TimeMap to turn frame indices into source times. For rendering, RenderPose picks
 * the record to use, takes its pose and passes the solved lens to the global camera.
 */
#include "vision/tracking/SfmData.h"

#include "model/nodes/Data3DSettings.h"
#include "render/GlobalCamera.h"
#include "vision/tracking/TrackerServices.h"
#include <algorithm>

#include "engine/serial/OrderedMap.h"
#include "model/nodes/media/NodeMediaVideo.h"

namespace Quorvel::Data {

QV_SERIAL_REGISTER(QVSfMCamera, "Quorvel.Data.QVSfMCamera", Engine::Serial::Object) {
    b.Field("frame", &QVSfMCamera::frame);
    b.Field("rx", &QVSfMCamera::rx);
    b.Field("ry", &QVSfMCamera::ry);
    b.Field("rz", &QVSfMCamera::rz);
    b.Field("rw", &QVSfMCamera::rw);
    b.Field("x", &QVSfMCamera::x);
    b.Field("y", &QVSfMCamera::y);
    b.Field("z", &QVSfMCamera::z);
}

QV_SERIAL_REGISTER(QVSfMPoint3D, "Quorvel.Data.QVSfMPoint3D", Engine::Serial::Object) {
    b.Field("frame", &QVSfMPoint3D::frame);
    b.Field("x", &QVSfMPoint3D::x);
    b.Field("y", &QVSfMPoint3D::y);
    b.Field("z", &QVSfMPoint3D::z);
    b.Field("RMSE", &QVSfMPoint3D::RMSE);
}

QV_SERIAL_REGISTER(SfmData, "Quorvel.Data.SfmData", Engine::Serial::Object) {
    b.Field("Points3D", &SfmData::Points3D);
    b.Field("Cameras", &SfmData::Cameras);
    // Written as an object whose keys are the frame indices as text.
    b.Property<Engine::Serial::OrderedMap<std::string, double>>(
        "TimeMap",
        [](const SfmData& d) {
            Engine::Serial::OrderedMap<std::string, double> m;
            for (const auto& [k, v] : d.TimeMap) m.insert(std::to_string(k), v);
            return m;
        },
        [](SfmData& d, Engine::Serial::OrderedMap<std::string, double> m) {
            d.TimeMap.clear();
            for (const auto& [k, v] : m) {
                char* end = nullptr;
                const long key = std::strtol(k.c_str(), &end, 10);
                // Only a key that is a whole decimal number is kept: "12" becomes frame 12, while
                // "12a" and an empty key are skipped.
                if (end && *end == '\0' && !k.empty()) d.TimeMap[int(key)] = v;
            }
        });
    b.Field("NodeID", &SfmData::NodeID);
    b.Field("FocalLen", &SfmData::FocalLen);
    b.Field("SensorWidth", &SfmData::SensorWidth);
    b.Field("SensorHeight", &SfmData::SensorHeight);
    b.Field("Error", &SfmData::Error);
    b.Field("Completeness", &SfmData::Completeness);
}

SfmData::SfmData(std::vector<std::shared_ptr<QVSfMPoint3D>> points, std::vector<std::shared_ptr<QVSfMCamera>> cameras,
                 std::string nodeID, std::map<int, double> timeMap, double error, double completeness, float focal,
                 float w, float h)
    : Points3D(std::move(points)), Cameras(std::move(cameras)), TimeMap(std::move(timeMap)), NodeID(std::move(nodeID)),
      FocalLen(focal), SensorWidth(w), SensorHeight(h), Error(error), Completeness(completeness) {
    // GetCameraPose blends neighbours in this list, so they must be in frame order. The comparison
    // reads each camera, so none may be null here.
    std::stable_sort(Cameras.begin(), Cameras.end(), [](const auto& a, const auto& b) { return a->frame < b->frame; });
}

std::vector<std::shared_ptr<QVSfMPoint3D>> SfmData::GetFilteredPoints(float p) const {
    // The share is the square of p, so 0.5 of 1000 points returns the first 250 in stored order.
    // Values above 1 are capped at the full list.
    const int n = int(p * p * float(Points3D.size()));
    if (n <= 0) return {};
    return {Points3D.begin(), Points3D.begin() + std::min<long>(n, long(Points3D.size()))};
}

void SfmData::GetCameraPose(float time, glm::vec3& pos, glm::quat& rot) {
    // Fewer than two cameras leave this neutral pose: the origin without rotation.
    pos = glm::vec3(0.0f);
    rot = glm::quat(1, 0, 0, 0);
    if (Cameras.size() < 2) return;
    if (!video_) video_ = dynamic_cast<Logic::NodeMediaVideo*>(Logic::Node::FindByUID(NodeID));
    // The layer's timeline position is taken off and the rest mapped back to source time, the
    // scale TimeMap uses. If the layer is not found, the time is used unchanged.
    const double t = video_ ? double(video_->MapbackTime(time - video_->GetTimeLinePos())) : double(time);
    // A record without a frame's time (a damaged file) skips that pair rather than failing.
    auto timeOf = [this](int frame, double& out) {
        auto it = TimeMap.find(frame);
        if (it == TimeMap.end()) return false;
        out = it->second;
        return true;
    };
    for (size_t i = 0; i + 1 < Cameras.size(); ++i) {
        double t0 = 0, t1 = 0;
        if (!Cameras[i] || !Cameras[i + 1] || !timeOf(Cameras[i]->frame, t0) || !timeOf(Cameras[i + 1]->frame, t1))
            continue;
        if (t0 <= t && t <= t1) {
            // With frames at 2.0 and 2.5 seconds, a time of 2.1 gives a weight of 0.2 for the
            // second camera. Two equal times use the first camera instead of dividing by zero.
            const float c = t1 > t0 ? float(std::clamp((t - t0) / (t1 - t0), 0.0, 1.0)) : 0.0f;
            pos = glm::mix(Cameras[i]->Pos(), Cameras[i + 1]->Pos(), c);
            glm::quat a = Cameras[i]->Q(), b = Cameras[i + 1]->Q();
            // A linear blend of two quaternions loses unit length, so it is normalised before use
            // as a rotation.
            rot = glm::normalize(a * (1.0f - c) + b * c);
            return;
        }
    }
    // No pair contained the time, so one end is held: the first camera up to the first known time,
    // the last camera after it. View 0 may have no camera, but its time is still preferred as the
    // start.
    double first = 0;
    const bool hasFirst = timeOf(0, first) || (Cameras.front() && timeOf(Cameras.front()->frame, first));
    const auto& held = (!hasFirst || t <= first) ? Cameras.front() : Cameras.back();
    if (!held) return;
    pos = held->Pos();
    rot = held->Q();
}

std::shared_ptr<SfmData> SfmData::GetRenderSfm(const Data3DSettings& settings) {
    // A solve currently shown by the tracker tool takes precedence over the one stored in the
    // settings.
    if (auto shown = TrackerServices::Get().ShownSolve()) return shown;
    return std::dynamic_pointer_cast<SfmData>(settings.SfmData);
}

// Returns false without a solve and leaves pos and rot as they were, so the caller can keep its
// own camera.
bool SfmData::RenderPose(const Data3DSettings& settings, float time, glm::vec3& pos, glm::quat& rot) {
    auto sfm = GetRenderSfm(settings);
    if (!sfm) return false;
    sfm->GetCameraPose(time, pos, rot);
    // The solved lens too, so that 3D layers meet the footage where the points showed them.
    if (sfm->FocalLen > 0 && sfm->SensorWidth > 0 && sfm->SensorHeight > 0)
        Renderer::GlobalCamera::ApplySfmData2Camera(sfm->SensorWidth, sfm->SensorHeight, sfm->FocalLen);
    return true;
}

} // namespace Quorvel::Data
