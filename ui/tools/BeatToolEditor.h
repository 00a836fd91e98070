#pragma once
// The beat panel in the row of a layer's audio prop: detects the beats of the layer's sound into
// the layer's bookmarks (on a worker; only the completion comes back to the main thread) and turns
// them into keys and effect props of a chosen layer, so it scales, jumps, flashes, glows or changes
// speed on every beat. The generated keys and props are written directly, not as an undo step.
// On the MINI screen it shows a reduced form, detecting at once when the layer has no beats yet.
#include "ui/vision/RowPicker.h"
#include "engine/scene/Handle.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/Slider.h"
#include "media/audio/SpectralFluxAnalyzer.h"
#include "ui/kit/UIpropEditor.h"

#include <memory>
#include <string>
#include <vector>

namespace Quorvel::Logic {
class Node;
}

namespace Quorvel::UI {

class ExplorerData;
class UIExplorer;

class BeatToolEditor : public UIpropEditor {
public:
    static constexpr const char* kTemplatePath = "Prefab/UI/PropEditor/BeatTool";
    static constexpr float kHeaderHeight = 50, kDetectionHeight = 100, kMenuHeight = 200, kMINIHeight = 220;
    // The effect keys of the effect picker, in its order.
    static const std::vector<std::string>& EffectKeys();

    float Threshold = 0.5f;
    float Duration = 0.3f;
    float Amount = 0.3f;

    Engine::SceneObject* Header = nullptr;
    Engine::SceneObject* Detection = nullptr;
    Engine::SceneObject* Generation = nullptr;
    Engine::SceneObject* BottomMenu = nullptr;
    Engine::SceneObject* ThreshildSlider = nullptr; // the threshold slider's container
    Engine::SceneObject* TargetPicker = nullptr;
    Engine::UI::RectTransform* Anchor = nullptr;
    Engine::UI::RectTransform* HeaderIcon = nullptr;
    Engine::UI::Label* TargetName = nullptr;
    Engine::UI::Label* EffectName = nullptr;
    Engine::UI::Slider* DurationSlider = nullptr;
    Engine::UI::Slider* AmountSlider = nullptr;
    Engine::UI::Slider* ThresholdSlider = nullptr;
    Engine::UI::Image* GenerateBtn = nullptr;
    glm::vec4 FillColor1{0.0f}, FillColor2{0.0f};

    float LayoutHeight() const override;
    // Also sizes the anchor the panel's menu hangs from.
    float GetHeight() override;
    void Refresh() override {}
    void Activate(UIPropItem* prop, std::shared_ptr<Data::NData> data) override;
    void OnCreated() override;

    void OnClickHeader();
    void OnClickBeatDetect();
    void OnClickClearBeats();
    void OnPickNode();
    void OnClickTargetOption(const std::string& path);
    void OnPickBeatEffect();
    void OnClickBeatEffect(const std::string& path);
    void OnGenerateBeatEffect();

    bool Expanded() const { return expanded_; }
    const std::shared_ptr<Logic::Node>& Target() const { return target_; }
    const std::string& EffectKey() const { return effectName_; }
    UIExplorer* OpenPicker() const;
    bool GenerateActive() const { return generateActive_; }
    // The layer whose audio prop the panel shows.
    Logic::Node* Layer() const;

    // The times kept of an analysis: each peak more than 0.1 + 0.4 x threshold seconds after the
    // last kept one (the first peak always).
    static std::vector<float> KeptBeats(const std::vector<Logic::SpectralFluxInfo>& spectra, float threshold);

    static void RegisterTemplate();

private:
    void findParts();
    void layout();
    void refreshGenerate();
    void showPicker(std::shared_ptr<ExplorerData> page, void (BeatToolEditor::*handler)(const std::string&));
    std::string closePicker();
    void startDetection(bool mini);
    static bool CanDetect(const Logic::Node* layer);

    bool partsFound_ = false;
    struct Heights {
        float panel, anchor;
    };
    Heights heights() const;
    bool expanded_ = false;
    bool generateActive_ = false;
    std::shared_ptr<Logic::Node> target_;
    std::string effectName_;
    RowPicker picker_;
    std::vector<std::shared_ptr<Logic::Node>> children_;
};

} // namespace Quorvel::UI
