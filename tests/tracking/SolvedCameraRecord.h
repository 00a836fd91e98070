#pragma once
// A solved camera as the native solve records it: the pose's position, and its rotation stored
// inverted with w first.
#include "vision/tracking/SfmData.h"

#include <glm/gtc/quaternion.hpp>

#include <memory>

namespace QvTest {

inline std::shared_ptr<Quorvel::Data::QVSfMCamera> SolvedCameraRecord(int frame, glm::vec3 pos, glm::quat q) {
    auto c = std::make_shared<Quorvel::Data::QVSfMCamera>();
    c->frame = frame;
    const glm::quat stored = glm::inverse(q);
    c->rx = stored.w;
    c->ry = stored.x;
    c->rz = stored.y;
    c->rw = stored.z;
    c->x = pos.x;
    c->y = pos.y;
    c->z = pos.z;
    return c;
}

} // namespace QvTest
