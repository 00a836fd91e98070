#pragma once
// The result of a camera solve: the solved camera of every sampled frame, the solved 3D points
// and the sampled frames' media times. The camera-tracker prop and the root's 3D settings refer to
// one record; the project's 3D camera asks it for a pose at every time.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/serial/Serializer.h"

namespace Quorvel::Logic {
class NodeMediaVideo;
}

namespace Quorvel::Data {

class QVSfMCamera : public Engine::Serial::Object {
    QV_SERIAL_CLASS(QVSfMCamera)
    QVSfMCamera() = default;
    std::int32_t frame = 0;
    float rx = 1, ry = 0, rz = 0, rw = 0; // quaternion w, x, y, z (world to camera)
    float x = 0, y = 0, z = 0;
    glm::vec3 Pos() const { return {x, y, z}; }
    // The camera's orientation: the inverse of the stored rotation.
    glm::quat Q() const { return glm::inverse(glm::quat(rx, ry, rz, rw)); }
};

class QVSfMPoint3D : public Engine::Serial::Object {
    QV_SERIAL_CLASS(QVSfMPoint3D)
    QVSfMPoint3D() = default;
    std::int32_t frame = 0;
    float x = 0, y = 0, z = 0;
    float RMSE = 0;
    glm::vec3 Pos() const { return {x, y, z}; }
};

class Data3DSettings;

class SfmData : public Engine::Serial::Object {
    QV_SERIAL_CLASS(SfmData)
    SfmData() = default;
    // Sorts the cameras by frame.
    SfmData(std::vector<std::shared_ptr<QVSfMPoint3D>> points, std::vector<std::shared_ptr<QVSfMCamera>> cameras,
            std::string nodeID, std::map<int, double> timeMap, double error, double completeness, float focal, float w,
            float h);

    std::vector<std::shared_ptr<QVSfMPoint3D>> Points3D; // best first
    std::vector<std::shared_ptr<QVSfMCamera>> Cameras;   // by frame
    std::map<int, double> TimeMap;                       // sampled frame -> media seconds
    std::string NodeID;
    float FocalLen = 0, SensorWidth = 0, SensorHeight = 0;
    double Error = 0, Completeness = 0;

    // The first (int)(p x p x count) points.
    std::vector<std::shared_ptr<QVSfMPoint3D>> GetFilteredPoints(float p) const;
    // The camera at a project time: interpolated between the two samples around the media time
    // (nlerp for the rotation), the first or last camera outside them; the origin and the identity
    // with fewer than two cameras.
    void GetCameraPose(float time, glm::vec3& pos, glm::quat& rot);

    // The solve the 3D camera follows: the camera-tracker tool's while it is shown, else the 3D
    // settings' record; none without either.
    static std::shared_ptr<SfmData> GetRenderSfm(const Data3DSettings& settings);
    // Its pose at a project time; false without a solve.
    static bool RenderPose(const Data3DSettings& settings, float time, glm::vec3& pos, glm::quat& rot);

private:
    Logic::NodeMediaVideo* video_ = nullptr; // the solved layer, found by NodeID; not stored
};

} // namespace Quorvel::Data
