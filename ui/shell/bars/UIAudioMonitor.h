#pragma once
// The stereo level meter of the tool bar: per channel a bar that jumps up to a new level and
// falls at 1 per second, and a held peak that falls at 0.4 per second. The audio sampler hands
// the newest levels over from the audio thread; the meter takes them once a frame.
#include "engine/scene/Component.h"

namespace Engine::UI { class Image; }

namespace Quorvel::UI {

class UIAudioMonitor : public Engine::Behaviour {
public:
    static UIAudioMonitor* Create(Engine::SceneObject* parent);

    // Advance one channel by one frame of `dt` seconds with the channel's newest level.
    void UpdatePeakL(float peak, float dt);
    void UpdatePeakR(float peak, float dt);

    float BarL() const { return _curPeakL; }
    float BarR() const { return _curPeakR; }
    float HeldL() const { return _curPeakLB; }
    float HeldR() const { return _curPeakRB; }

    void LateUpdate() override;

private:
    static void advance(float peak, float dt, float& bar, float& held);
    void show();

    float _curPeakL = 0.0f, _curPeakR = 0.0f, _curPeakLB = 0.0f, _curPeakRB = 0.0f;
    // Bars fill to the square root of the level; the markers sit at the held level's.
    Engine::UI::Image* _barL = nullptr;
    Engine::UI::Image* _barR = nullptr;
    Engine::UI::Image* _heldL = nullptr;
    Engine::UI::Image* _heldR = nullptr;
};

} // namespace Quorvel::UI
