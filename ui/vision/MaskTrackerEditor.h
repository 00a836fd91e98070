#pragma once
// The mask tracker's panel in a tracked mask's prop row: a collapsible header over the motion type
// (tap it to pick another), the tolerance, tracking forward from the play head with a progress
// bar and a stop button while it runs, clearing the record, and a strip with a yellow mark at
// every tracked frame of the layer. The record stays in the prop, which moves the mask itself.
// The motion tracker's panel is this panel without the header, plus a target and an apply step.
#include "ui/vision/RowPicker.h"
#include "ui/vision/StatusStrip.h"
#include "engine/gpu/Texture.h"
#include "engine/scene/Handle.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/Slider.h"
#include "ui/kit/UIpropEditor.h"

#include <memory>
#include <string>
#include <vector>

namespace Quorvel::Data {
class DataTracker;
}

namespace Quorvel::UI {

class ExplorerData;
class UIExplorer;

class MaskTrackerEditor : public UIpropEditor {
public:
    static constexpr const char* kTemplatePath = "Prefab/UI/PropEditor/MaskTracker";
    static constexpr int kStripWidth = StatusStrip::kWidth;
    static constexpr float kHeaderHeight = 50, kExpandedHeight = 300;

    Engine::SceneObject* Bottom = nullptr;   // everything below the header
    Engine::UI::Image* HeaderIcon = nullptr; // turned 180 degrees while expanded
    Engine::UI::Label* TypeName = nullptr;   // on the button that opens the motion-type picker
    Engine::UI::Label* ToleranceText = nullptr;
    Engine::UI::Slider* ToleranceSlider = nullptr;
    Engine::SceneObject* Menu = nullptr;          // track and clear
    Engine::UI::Slider* Progress = nullptr;       // while tracking, with the stop button
    Engine::UI::Image* ClearBtn = nullptr;        // grey without a record
    glm::vec4 FillColor3{0.0f}, FillColor4{0.0f}; // the clear button's active face and edge
    Engine::UI::RawImage* StatusImage = nullptr;
    Engine::UI::Image* Indicator = nullptr;

    // 300 expanded, 50 (the header) collapsed; sets the panel's own height.
    float LayoutHeight() const override;
    void Activate(UIPropItem* prop, std::shared_ptr<Data::NData> data) override;
    void Refresh() override;
    void DoExit() override;
    void UpdateIndicatorPos(float p) override;
    void OnCreated() override;
    // A panel bound to its prop while hidden (a project opening with the row open) finds its
    // controls only now: it shows the prop it holds.
    void Awake() override;
    void LateUpdate() override;
    void OnDisable() override;

    void OnClickHeader();
    bool Expanded() const { return expanded_ || !Collapsible(); }
    void AnalyzeForward();
    void StopAnalyze();
    // Keeps the region where the tracked region is at the play head (a pen-tool path keeps its
    // own centre), drops the record and redraws.
    void ClearData();
    // The motion-type picker; a pick is one undoable edit of the prop, going back from the top
    // page keeps the type.
    void OnPickMotionType();
    void OnClickMotionTypeOption(const std::string& path);

    // The motion model's text key: "_motion_pos", "_motion_pos_rot", "_motion_pos_rot_scale" or
    // "_motion_pos_scale".
    static const char* MotionTypeKey(int type);
    // The strip's pixels (RGBA, kStripWidth wide): yellow at each motion's share of the layer.
    const std::shared_ptr<Engine::Texture2D>& StatusTex() const { return strip_.Texture(); }

    static void RegisterTemplate();

    // The rows below the header (the template builders'), `withApply` adding the apply button.
    static void BuildBody(Engine::SceneObject& parent, bool withApply);

protected:
    virtual bool Collapsible() const { return true; }
    Data::DataTracker* Tracker() const;
    // The panel's rows: under Bottom when there is a header.
    Engine::SceneObject* Body() const;
    // A shape-drawn button's face and its lower edge, grey when inactive.
    static void Paint(Engine::UI::Image* button, bool active, const glm::vec4& face, const glm::vec4& edge);
    using PickHandler = void (*)(MaskTrackerEditor& editor, const std::string& path);
    // Shows `page` (its parents assigned here) in a picker under the editor layout's popup
    // container (else over the panel's canvas); nothing while one is open.
    void OpenPicker(std::shared_ptr<ExplorerData> page, PickHandler handler);
    // Closes the picker and forgets its tree; returns the tree's title.
    std::string ClosePicker();
    void ShowMotionType();
    static std::string Lower(std::string s);

private:
    void RefreshStrip();

    bool expanded_ = false;
    bool wasTracking_ = false;
    StatusStrip strip_;
    RowPicker picker_;
};

} // namespace Quorvel::UI
