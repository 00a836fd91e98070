#pragma once
// The motion tracker's panel in its prop row: the motion type, the tolerance, tracking forward
// from the play head with a progress bar and a stop button while it runs, clearing the record,
// a strip with a yellow mark at every tracked frame of the layer, and applying the track: to a
// chosen target layer (motion tracker) or, inverted, to the own layer (stabiliser).
#include "engine/gpu/Texture.h"
#include "engine/scene/Handle.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/Slider.h"
#include "ui/shell/UIpropEditor.h"

#include <memory>
#include <string>
#include <vector>

namespace Quorvel::Data {
class DataMotionTracker;
}
namespace Quorvel::Logic {
class Node;
}

namespace Quorvel::UI {

class ExplorerData;
class UIExplorer;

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
    Engine::UI::Image* ApplyBtn = nullptr;  // grey without a record or (motion tracker) a target
    Engine::SceneObject* Target = nullptr;  // the target section, hidden for a stabiliser
    Engine::UI::Label* MotionName = nullptr;
    // Active colours of the apply button (face and edge) and of the clear button.
    glm::vec4 FillColor{0.0f}, FillColor2{0.0f}, FillColor3{0.0f}, FillColor4{0.0f};
    Engine::UI::RawImage* StatusImage = nullptr;
    Engine::UI::Image* Indicator = nullptr;

    // 250 for a stabiliser, 330 for a motion tracker (with its target section).
    float GetHeight() override;
    void Activate(UIPropItem* prop, std::shared_ptr<Data::NData> data) override;
    void Refresh() override;
    void DoExit() override;
    void UpdateIndicatorPos(float p) override;
    void OnCreated() override;
    void LateUpdate() override;

    void AnalyzeForward();
    void StopAnalyze();
    void ClearData();
    // Motion tracker: the target layer follows the track (a glow-stroke prop of it takes the record,
    // else its transform, placed at the track's start); a stabiliser applies as ApplyStabilizer.
    // One undoable step; nothing without a record or a target.
    void ApplyToTarget();
    // The own layer moves against the tracked motion: one undoable step.
    void ApplyStabilizer();
    // The target picker: every layer of the project, last first; a pick chooses the last layer whose
    // "title/name" matches the path.
    void OnPickNode();
    void OnClickTargetOption(const std::string& path);
    const std::shared_ptr<Logic::Node>& MotionTarget() const { return motionTarget_; }

    // The motion model's text key: "_motion_pos", "_motion_pos_rot", "_motion_pos_rot_scale" or
    // "_motion_pos_scale".
    static const char* MotionTypeKey(int type);
    // The strip's pixels (RGBA, kStripWidth wide): yellow at each motion's share of the layer.
    const std::shared_ptr<Engine::Texture2D>& StatusTex() const { return statusTex_; }

    static void RegisterTemplate();

private:
    Data::DataMotionTracker* Tracker() const;
    void RefreshStrip();
    void ShowTarget();
    void ClosePicker();

    std::shared_ptr<Engine::Texture2D> statusTex_;
    bool wasTracking_ = false;
    std::shared_ptr<Logic::Node> motionTarget_;
    Engine::Handle<UIExplorer> curExp_;
    std::vector<std::shared_ptr<Logic::Node>> children_;
    std::shared_ptr<ExplorerData> op_;
};

} // namespace Quorvel::UI
