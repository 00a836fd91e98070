#pragma once
// The camera tracker's panel in its prop row: the sampling rate and resolution, analyse (cancel
// while sampling), re-solve on the frames the solver still holds, clear, the layer whose 3D camera
// follows the solve, progress while sampling and solving, and the result: its error, its
// completeness, a strip with a green mark at every solved frame and a warning row.
#include "ui/vision/StatusStrip.h"
#include "engine/gpu/Texture.h"
#include "engine/scene/Handle.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/Slider.h"
#include "ui/kit/UIpropEditor.h"

#include <memory>
#include <string>

namespace Quorvel::Data {
class DataCameraTracker;
}
namespace Quorvel::Logic {
class Node;
}

namespace Quorvel::UI {

class UIExplorer;
class UIWarningBox;

class CameraTrackerEditor : public UIpropEditor {
public:
    static constexpr const char* kTemplatePath = "Prefab/UI/PropEditor/CameraTracker";
    static constexpr int kStripWidth = StatusStrip::kWidth;

    int SamplingFPS = 0; // 0 "30%", 1 "50%", 2 "100%"
    int SamplingRes = 1; // 0 "360P", 1 "720P", 2 "1080P"
    // A rate picked by the user holds for the rest of the run.
    static bool HasChangedFPS;

    Engine::UI::Slider* ProgressBar = nullptr;
    Engine::UI::Image* ProgressBackground = nullptr;
    Engine::UI::Label* State = nullptr;
    Engine::SceneObject* DataMenu = nullptr;
    Engine::UI::Label* BtnText = nullptr; // its parent is the main button
    Engine::UI::Label* CameraName = nullptr;
    Engine::UI::Label* SampingFPSName = nullptr;
    Engine::UI::Label* SampingResName = nullptr;
    Engine::UI::RawImage* StatusImage = nullptr;
    Engine::UI::Label* Error = nullptr;
    Engine::UI::Label* Completeness = nullptr;
    Engine::UI::Image* Indicator = nullptr;
    Engine::SceneObject* ReAnalyze = nullptr;
    Engine::SceneObject* Options = nullptr;
    UIWarningBox* WarnText = nullptr;

    float LayoutHeight() const override;
    void Activate(UIPropItem* prop, std::shared_ptr<Data::NData> data) override;
    void Refresh() override;
    void DoExit() override {}
    void UpdateIndicatorPos(float p) override;
    void OnCreated() override;

    // The solve driver's calls while it samples and solves.
    void UpdateProgress(int curFrame, float step);
    void SetSolvingProgress();

    void Analyze();
    void OnReSolve();
    void Clear();
    void ApplyToCamera();
    void OnPickSamplingFPS();
    void OnPickSamplingRes();
    void OnPickNode();
    void OnCliccSampingFPSOption(const std::string& path);
    void OnCliccSampingResOption(const std::string& path);
    void OnClickTargetOption(const std::string& path);

    // The layer whose 3D settings take the solve (the project root unless one was picked).
    std::shared_ptr<Logic::Node> CameraTarget() const { return cameraTarget_.lock(); }
    UIExplorer* OpenPicker() const { return curExp_; }
    const std::shared_ptr<Engine::Texture2D>& StatusTex() const { return strip_.Texture(); }
    // The layers a solve can be applied to: every layer with 3D settings, then the root.
    static std::vector<std::shared_ptr<Logic::Node>> CameraTargets();

    static void RegisterTemplate();
    // Routes the solve driver's panel calls to the panel that started the run.
    static void InstallSolveHooks();

private:
    void FindParts();
    Data::DataCameraTracker* Tracker() const;
    std::shared_ptr<Data::DataCameraTracker> TrackerPtr() const;
    void RefreshStatus();
    void ShowPicker(const std::string& title, const std::vector<std::string>& leaves,
                    void (CameraTrackerEditor::*handler)(const std::string&));
    void ClosePicker();

    std::weak_ptr<Logic::Node> cameraTarget_;
    StatusStrip strip_;
    UIExplorer* curExp_ = nullptr;
    bool partsFound_ = false;
    std::vector<std::shared_ptr<Logic::Node>> children_; // the target picker's layers
};

} // namespace Quorvel::UI
