#pragma once
// The panel that finds the scene cuts of a video layer and marks them with bookmarks or splits
// the layer at them. It decodes the layer's trimmed range at half size with its own decoder,
// compares each frame with the one before, keeps the strongest cuts at least 1.6 s apart and
// applies them; the work runs as a step machine, ten steps a frame, so the editor stays live.
#include "core/StateProcess.h"
#include "engine/scene/Component.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Engine::UI {
class Image;
class Label;
class Button;
} // namespace Engine::UI

namespace Quorvel::Native {
class QVAssetVideo;
}
namespace Quorvel::Logic {
class NodeMediaVideo;
}
namespace Quorvel::Ops {
class OPSceneSplit;
}

namespace Quorvel::UI {

class UISceneEditDetection : public Engine::Behaviour {
public:
    static constexpr float THRESHOLD = 30.0f;
    static constexpr int MAXCUTCOUNT = 15;
    static constexpr int MAXMARKERCOUNT = 30;
    static constexpr float MIN_INTERVAL = 1.6f;
    static constexpr int StepsPerFrame = 10;

    enum class ECutOption { CreateMaker = 0, SplitLayer = 1 };
    struct CutPoint {
        double Pos; // seconds of the video
        float Diff;
    };

    Engine::SceneObject* OptionGroup = nullptr;
    Engine::UI::Button* OptionCreateMaker = nullptr;
    Engine::UI::Button* OptionSplitLayer = nullptr;
    Engine::UI::Button* StartButton = nullptr;
    Engine::UI::Label* ProgressText = nullptr;
    Engine::UI::Image* ProgressFill = nullptr;
    Engine::UI::Image* ProgressBkg = nullptr;
    Engine::UI::Label* Path = nullptr;
    ECutOption CurOption = ECutOption::CreateMaker;

    // The panel under `parent`, made on first use.
    static UISceneEditDetection* Open(Engine::SceneObject* parent);

    void Activate(const std::shared_ptr<Logic::NodeMediaVideo>& node);
    void SetOption(ECutOption option);
    void Apply();
    void Deactivate();
    bool IsShown() const;
    const std::string& State() const { return state_.CurrentState(); }

    // The cut times to apply: neighbours closer than MIN_INTERVAL thinned to the stronger one,
    // then at most MAXCUTCOUNT (split) or MAXMARKERCOUNT (bookmarks) of the strongest, by time.
    static std::vector<float> SelectCuts(std::vector<CutPoint> cuts, ECutOption option);

    void Update() override;
    void OnDestroy() override;

private:
    void registerStates();
    std::string stepStart(StateProcess& s);
    std::string stepNext(StateProcess& s);
    std::string stepFinish();
    std::string stepCutting();
    void setProgress(float fraction);
    void setOptionMarks();
    void Release();

    std::shared_ptr<Logic::NodeMediaVideo> node_;
    StateProcess state_{true};
    std::shared_ptr<Native::QVAssetVideo> asset_;
    // The previous and the current frame (RGB24), alternating.
    std::vector<std::uint8_t> tex1_, tex2_;
    int frames_ = 0;
    double lastFrameTime_ = 0.0;
    std::vector<CutPoint> cutPoints_;
    std::shared_ptr<Ops::OPSceneSplit> opss_;
};

} // namespace Quorvel::UI
