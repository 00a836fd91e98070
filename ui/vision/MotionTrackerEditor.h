#pragma once
// The motion tracker's panel in its prop row: the motion type, the tolerance, tracking forward
// from the play head with a progress bar and a stop button while it runs, clearing the record,
// and a strip with a yellow mark at every tracked frame of the layer.
#include "engine/gpu/Texture.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/Slider.h"
#include "ui/shell/UIpropEditor.h"

#include <memory>
#include <string>

namespace Quorvel::Data {
class DataMotionTracker;
}

namespace Quorvel::UI {

class MotionTrackerEditor : public UIpropEditor {
public:
    static constexpr const char* kTemplatePath = "Prefab/UI/PropEditor/MotionTracker";
    static constexpr int kStripWidth = 128;

    Engine::UI::Label* TypeName = nullptr;
    Engine::UI::Label* ToleranceText = nullptr;
    Engine::UI::Slider* ToleranceSlider = nullptr;
    Engine::SceneObject* Menu = nullptr;    // track and clear
    Engine::UI::Slider* Progress = nullptr; // while tracking, with the stop button
    Engine::UI::Image* ClearBtn = nullptr;  // grey without a record
    Engine::UI::RawImage* StatusImage = nullptr;
    Engine::UI::Image* Indicator = nullptr;

    float GetHeight() override { return 250; }
    void Activate(UIPropItem* prop, std::shared_ptr<Data::NData> data) override;
    void Refresh() override;
    void DoExit() override;
    void UpdateIndicatorPos(float p) override;
    void OnCreated() override;
    void LateUpdate() override;

    void AnalyzeForward();
    void StopAnalyze();
    void ClearData();

    // The motion model's text key: "_motion_pos", "_motion_pos_rot", "_motion_pos_rot_scale" or
    // "_motion_pos_scale".
    static const char* MotionTypeKey(int type);
    // The strip's pixels (RGBA, kStripWidth wide): yellow at each motion's share of the layer.
    const std::shared_ptr<Engine::Texture2D>& StatusTex() const { return statusTex_; }

    static void RegisterTemplate();

private:
    Data::DataMotionTracker* Tracker() const;
    void RefreshStrip();

    std::shared_ptr<Engine::Texture2D> statusTex_;
    bool wasTracking_ = false;
};

} // namespace Quorvel::UI
