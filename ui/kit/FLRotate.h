#pragma once
// Spins its object clockwise about the view axis (loading spinners).
#include "engine/scene/Component.h"

namespace Quorvel::UI {

class FLRotate : public Engine::Behaviour {
public:
    float rotateSpeed = 300; // degrees per second
    void Update() override;
};

} // namespace Quorvel::UI
