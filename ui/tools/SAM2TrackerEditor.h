#pragma once
// The segmentation prop's panel below its parameters: analyse (propagate the mask through the
// clip), stop, save and clear, a progress bar while the segmenter runs, and a strip that marks
// the frames holding a stored mask. Its buttons are drawn grey while they would do nothing.
#include "ui/kit/UIpropEditor.h"
#include "ui/vision/StatusStrip.h"

#include <glm/vec4.hpp>

#include <memory>

namespace Engine {
class Texture2D;
}
namespace Engine::UI {
class Button;
class Image;
class Label;
class RawImage;
class Slider;
} // namespace Engine::UI

namespace Quorvel::UI {

class UISAM2;

class SAM2TrackerEditor : public UIpropEditor {
public:
    static constexpr const char* Template = "Prefab/UI/PropEditor/SAM2Tracker";
    static constexpr glm::vec4 kMarked{1.0f, 0.92156863f, 0.015686275f, 1.0f};
    static constexpr glm::vec4 kGrey{0.5f, 0.5f, 0.5f, 1.0f};

    Engine::SceneObject* Menu = nullptr;
    Engine::UI::Label* Tip = nullptr;
    Engine::UI::Slider* Progress = nullptr;
    Engine::UI::RawImage* StatusImage = nullptr;
    Engine::UI::Image* Indicator = nullptr;
    Engine::UI::Image* AnalyzeBtn = nullptr;
    Engine::UI::Image* ClearBtn = nullptr;
    Engine::UI::Image* SaveBtn = nullptr;

    static void RegisterTemplate();

    float LayoutHeight() const override;
    void Activate(UIPropItem* prop, std::shared_ptr<Data::NData> data) override;
    void Refresh() override;
    void DoExit() override;
    void UpdateIndicatorPos(float p) override;
    void OnDestroy() override;
    void RefreshButtons();

    void StartAnalyze();
    void StopTrack();
    void SaveMask();
    void ClearData();

    const std::shared_ptr<Engine::Texture2D>& StatusTex() const { return strip_.Texture(); }

private:
    // The region's point tool.
    static UISAM2* Tool();
    bool IsImageLayer() const;
    void Redraw() const;

    StatusStrip strip_;
};

} // namespace Quorvel::UI
