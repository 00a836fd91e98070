#include "engine/render3d/Camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

namespace Engine {

glm::mat4 Camera::CameraToWorldMatrix() const {
    return glm::translate(glm::mat4(1.0f), position) * glm::mat4_cast(rotation);
}

glm::mat4 Camera::WorldToCameraMatrix() const {
    return glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, -1.0f)) * glm::inverse(CameraToWorldMatrix());
}

float Camera::FocalLengthToFieldOfView(float f, float sensorHeight) {
    if (f <= 0.0f) return 180.0f;
    return glm::degrees(2.0f * std::atan(sensorHeight / (2.0f * f)));
}

glm::mat4 Camera::ProjectionMatrix() const {
    const float n = nearClip, fa = farClip;
    if (orthographic) {
        const float h = orthographicSize, w = orthographicSize * aspect;
        return glm::ortho(-w, w, -h, h, n, fa);
    }
    if (!usePhysicalProperties) return glm::perspective(glm::radians(fieldOfView), aspect, n, fa);
    // Physical camera: the sensor maps onto the viewport as it is (no gate fit stretches it).
    float sx = 2.0f * focalLength / sensorSize.x;
    float sy = 2.0f * focalLength / sensorSize.y;
    if (gateFit != GateFit::None) {
        const float sensorAspect = sensorSize.x / sensorSize.y;
        bool fitVertical = gateFit == GateFit::Vertical || (gateFit == GateFit::Fill && aspect < sensorAspect) ||
                           (gateFit == GateFit::Overscan && aspect >= sensorAspect);
        if (fitVertical) sx = sy / aspect;
        else sy = sx * aspect;
    }
    glm::mat4 p(0.0f);
    p[0][0] = sx;
    p[1][1] = sy;
    p[2][0] = 2.0f * lensShift.x;
    p[2][1] = 2.0f * lensShift.y;
    p[2][2] = -(fa + n) / (fa - n);
    p[2][3] = -1.0f;
    p[3][2] = -2.0f * fa * n / (fa - n);
    return p;
}

glm::vec3 Camera::WorldToViewportPoint(const glm::vec3& world) const {
    const glm::vec4 clip = ViewProjectionMatrix() * glm::vec4(world, 1.0f);
    if (clip.w == 0.0f) return glm::vec3(0.0f);
    const glm::vec3 ndc = glm::vec3(clip) / clip.w;
    const float depth = glm::dot(world - position, Forward());
    return {ndc.x * 0.5f + 0.5f, ndc.y * 0.5f + 0.5f, depth};
}

} // namespace Engine
