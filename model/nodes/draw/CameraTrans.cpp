#include "model/nodes/draw/CameraTrans.h"

#include "model/nodes/Data3DSettings.h"
#include "model/nodes/Node.h"
#include "model/params/GroupParam.h"
#include "model/params/PEnum.h"
#include "render/GlobalCamera.h"

#include <glm/gtc/matrix_transform.hpp>

#include <optional>
#include <utility>

namespace Quorvel::Logic {

namespace {
CameraTransServices MakeDefaults() {
    CameraTransServices s;
    s.SolvedPose = [](const Data::Data3DSettings&, float, glm::vec3&, glm::quat&) { return false; };
    return s;
}

// The camera's own pose while a solve moves it, put back when the solve goes.
std::optional<std::pair<glm::vec3, glm::quat>>& OwnPose() {
    static std::optional<std::pair<glm::vec3, glm::quat>> pose;
    return pose;
}
} // namespace

CameraTransServices& CameraTransServices::Get() {
    static CameraTransServices s = MakeDefaults();
    return s;
}

void CameraTransServices::Reset() { Get() = MakeDefaults(); }

void ApplyCameraTrans(float time, const Data::Data3DSettings* settings) {
    auto& camera = Renderer::GlobalCamera::Camera;
    auto& own = OwnPose();
    glm::vec3 pos(0.0f);
    glm::quat rot(1.0f, 0.0f, 0.0f, 0.0f);
    const auto& solved = CameraTransServices::Get().SolvedPose;
    if (settings && solved && solved(*settings, time, pos, rot)) {
        if (!own) own = std::make_pair(camera.position, camera.rotation);
    } else {
        if (own) {
            camera.position = own->first;
            camera.rotation = own->second;
            own.reset();
        }
        if (!settings) return;
        pos = camera.position;
        rot = camera.rotation;
    }
    auto link = settings->Get<Data::PEnum>("_global_camera/_link_with");
    if (auto* layer = link ? Node::FindByUID(link->PickedID) : nullptr) {
        // The camera (or the solved scene) rides on the linked layer.
        const glm::mat4 m = layer->GetWorldTransMat3D(layer->ToLocalTime(time));
        pos = glm::vec3(m * glm::vec4(pos, 1.0f));
        glm::mat3 basis(m);
        for (int i = 0; i < 3; ++i)
            if (glm::length(basis[i]) > 0.0f) basis[i] = glm::normalize(basis[i]);
        rot = glm::normalize(glm::quat_cast(basis) * rot);
    }
    camera.position = pos;
    camera.rotation = rot;
}

} // namespace Quorvel::Logic
