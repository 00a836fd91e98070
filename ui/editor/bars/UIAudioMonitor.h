#pragma once
// The stereo level meter of the tool bar: per channel a bar that jumps up to a new level and
// falls at 1 per second, and a held peak that falls at 0.4 per second. The audio sampler hands
// the newest levels over from the audio thread; the meter takes them once a frame.
#include "engine/scene/Component.h"

namespace Engine::UI {
class Image;
}

namespace Quorvel::UI {

class UIAudioMonitor : public Engine::Behaviour {
public:
    static UIAudioMonitor* Create(Engine::SceneObject* parent);

    // Advance one channel by one frame of `dt` seconds with the channel's newest level.
    void UpdatePeakL(float peak, float dt);
    void UpdatePeakR(float peak, float dt);

    float BarL() const { return curPeakL_; }
    float BarR() const { return curPeakR_; }
    float HeldL() const { return curPeakLB_; }
    float HeldR() const { return curPeakRB_; }

    void LateUpdate() override;

private:
    static void advance(float peak, float dt, float& bar, float& held);
    void show();

    float curPeakL_ = 0.0f, curPeakR_ = 0.0f, curPeakLB_ = 0.0f, curPeakRB_ = 0.0f;
    // Bars fill to the square root of the level; the markers sit at the held level's.
    Engine::UI::Image* barL_ = nullptr;
    Engine::UI::Image* barR_ = nullptr;
    Engine::UI::Image* heldL_ = nullptr;
    Engine::UI::Image* heldR_ = nullptr;
};

} // namespace Quorvel::UI
