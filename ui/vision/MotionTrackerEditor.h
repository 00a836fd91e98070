#pragma once
// The motion tracker's panel in its prop row: the mask tracker's panel without its header (always
// open), plus applying the track: to a chosen target layer (motion tracker) or, inverted, to the
// own layer (stabiliser).
#include "ui/vision/MaskTrackerEditor.h"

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

class MotionTrackerEditor : public MaskTrackerEditor {
public:
    static constexpr const char* kTemplatePath = "Prefab/UI/PropEditor/MotionTracker";

    Engine::UI::Image* ApplyBtn = nullptr; // grey without a record or (motion tracker) a target
    Engine::SceneObject* Target = nullptr; // the target section, hidden for a stabiliser
    Engine::UI::Label* MotionName = nullptr;
    // Active colours of the apply button (face and edge).
    glm::vec4 FillColor{0.0f}, FillColor2{0.0f};

    // 250 for a stabiliser, 330 for a motion tracker (with its target section).
    float LayoutHeight() const override;
    void Activate(UIPropItem* prop, std::shared_ptr<Data::NData> data) override;
    void Refresh() override;
    void OnCreated() override;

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

    static void RegisterTemplate();

protected:
    bool Collapsible() const override { return false; }

private:
    Data::DataMotionTracker* MotionTracker() const;
    bool IsStabilizer() const;
    void ShowTarget();

    std::shared_ptr<Logic::Node> motionTarget_;
    std::vector<std::shared_ptr<Logic::Node>> children_;
};

} // namespace Quorvel::UI
