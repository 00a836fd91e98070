#pragma once
// Poses the project's 3D camera for a time: a camera solve's pose when the 3D settings (or the
// camera-tracker tool being shown) supply one, moved by the layer the camera is linked to.
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <functional>

namespace Quorvel::Data {
class Data3DSettings;
}

namespace Quorvel::Logic {

struct CameraTransServices {
    // The solved camera's position and rotation (camera to world) at a project time, for the
    // settings' solve; false without one. The tracking folder installs it.
    std::function<bool(const Data::Data3DSettings& settings, float time, glm::vec3& pos, glm::quat& rot)> SolvedPose;

    static CameraTransServices& Get();
    static void Reset();
};

// The 3D camera at `time` (world seconds): a solve's pose, else the pose it had before any solve
// moved it; then carried by the layer the settings link it to. The 3D pass poses the camera from
// the settings' rows before each call, so a link carries that pose once.
void ApplyCameraTrans(float time, const Data::Data3DSettings* settings);

} // namespace Quorvel::Logic
