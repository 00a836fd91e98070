#pragma once
// Pulses its object: each time it is enabled, after `delay` seconds its scale runs to
// `scaleSize` and back without end (in-out sine).
#include "engine/scene/Component.h"
#include "engine/tween/Tween.h"

namespace Quorvel::UI {

class FLScaleTween : public Engine::Behaviour {
public:
    float delay = 0;
    float scaleSize = 1.2f;
    float animatTime = 0.5f;
    void OnEnable() override;
    void OnDisable() override;

private:
    Engine::Tween::Ptr tween_;
};

} // namespace Quorvel::UI
