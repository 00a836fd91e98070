#pragma once
// The colour-grading prop's panel: a tag bar over the prop's "_editor" options choosing between
// the lift, gamma and gain wheels (TrackballEditor) and one grading curve (GradingCurveEditor),
// with a reset button for what is shown. In MINI mode each sub-panel is shown alone.
#include "ui/kit/UIpropEditor.h"

#include <string>
#include <vector>

namespace Engine::UI {
class Label;
}

namespace Quorvel::UI {

class GradingCurve;
class Trackball;
class UITagContainer;

class TrackballEditor : public UIpropEditor {
public:
    static constexpr const char* kTemplate = "Prefab/UI/Mireva/Trackball";
    static constexpr float kHeight = 400;
    Trackball* Lift = nullptr;
    Trackball* Gamma = nullptr;
    Trackball* Gain = nullptr;

    // The wheels' controls under `root`, which gets the editor.
    static TrackballEditor* Build(Engine::SceneObject& root);

    float LayoutHeight() const override { return kHeight; }
    void Activate(UIPropItem* prop, std::shared_ptr<Data::NData> data) override;
    void Refresh() override;
    void OnReset();
};

class GradingCurveEditor : public UIpropEditor {
public:
    static constexpr const char* kTemplate = "Prefab/UI/Mireva/GradingCurves";
    static constexpr float kHeight = 380;
    GradingCurve* Curve = nullptr;
    Engine::UI::Label* Title = nullptr;

    static GradingCurveEditor* Build(Engine::SceneObject& root);

    float LayoutHeight() const override { return kHeight; }
    void Activate(UIPropItem* prop, std::shared_ptr<Data::NData> data) override;
    void Refresh() override;
    void OnPooled() override;
};

class ColorGradingEditor : public UIpropEditor {
public:
    static constexpr const char* kTemplate = "Prefab/UI/Mireva/ColorGrading";
    static constexpr float kHeight = 420, kTagBar = 52;
    TrackballEditor* Trackball = nullptr;
    GradingCurveEditor* GradingCurves = nullptr;
    UITagContainer* TagContainer = nullptr;

    static void RegisterTemplates();

    float LayoutHeight() const override { return kHeight; }
    void Activate(UIPropItem* prop, std::shared_ptr<Data::NData> data) override;
    void OnSelectTag(const std::string& tag);
    void Refresh() override;
    void OnPooled() override;
    void OnReset();
    const std::string& LastTag() const { return lastTag_; }

private:
    std::vector<std::string> tags_;
    std::string lastTag_;
};

} // namespace Quorvel::UI
