#pragma once
// The panel that switches a video layer to optical-flow time interpolation and sets its
// options: frame mixing or motion blur along the flow, the blur's length, spread, direction and
// GPU use, preview, high quality, duplicate-frame removal, motion sensitivity and smoothness,
// with the estimated computing time. Every control writes straight into the layer; Apply turns
// the interpolation on, Cancel turns it off.
#include "engine/scene/Component.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Engine::UI {
class Button;
class Label;
class Slider;
} // namespace Engine::UI

namespace Quorvel::Logic {
class NodeMediaVideo;
}

namespace Quorvel::UI {

class UIOpticalFlowEditor : public Engine::Behaviour {
public:
    // One choice of a pair: selecting it when it was not selected runs its action.
    struct Option {
        Engine::UI::Button* Button = nullptr;
        std::function<void()> Action;
        bool Selected = false;
    };
    // The six pairs, in the order of the controls; each pair is {off-like, on-like}.
    enum EPair { Usage = 0, Preview, GPU, Direction, RemoveDuplicate, HD, PairCount };

    Engine::UI::Label* NodePath = nullptr;
    Engine::UI::Slider* LengthSlider = nullptr;
    Engine::UI::Slider* DispersionSlider = nullptr;
    Engine::UI::Slider* MotionSensitivitySlider = nullptr;
    Engine::UI::Slider* SmoothSlider = nullptr;
    Engine::UI::Label* TimeEstimate = nullptr;
    Engine::UI::Label* Info = nullptr;
    Engine::SceneObject* WarningGPU = nullptr;

    static UIOpticalFlowEditor* Open(Engine::SceneObject* parent);
    // A panel is open: video layers then show the frames the estimate is measured on.
    static bool AnyShown();

    void Activate(const std::shared_ptr<Logic::NodeMediaVideo>& node, float estimatedTime);
    void RefreshOptions();
    void OnOption(EPair pair, int choice);
    void OnOptionReEstimate(EPair pair, int choice);
    void ReEstimateTime();
    void Apply();
    void OnCancel();
    void OnHelp();
    bool IsShown() const;
    const Option& OptionOf(EPair pair, int choice) const { return options_[pair][choice]; }
    // The rows shown, by name, top to bottom.
    std::vector<std::string> ShownRows() const;

    // Minutes of computing for `seconds` of video at `fps` and `perFrame` seconds a frame, 0..60.
    static float TotalMinutes(float seconds, float fps, float perFrame);
    static std::string EstimateText(float perFrame, float minutes);

private:
    void build();
    void bind();
    void layoutRows();
    void refreshEstimate(float perFrame);
    void select(EPair pair, int choice, bool runAction);
    void markOptions();
    void endPanel();

    std::shared_ptr<Logic::NodeMediaVideo> node_;
    Option options_[PairCount][2];
    std::vector<Engine::SceneObject*> rows_;
    Engine::SceneObject* box_ = nullptr;
};

} // namespace Quorvel::UI
