#pragma once
// The motion-tracker prop: a region (ellipse, rectangle or pen-tool path) of its video layer
// whose motion the tracker records, to be applied to another layer (motion tracker) or,
// inverted, to its own layer (stabiliser).
#include <cstdint>
#include <memory>
#include <string>

#include "vision/tracking/DataTracker.h"
#include "vision/tracking/TrackerServices.h"

namespace Quorvel::Logic {
class Node;
}

namespace Quorvel::Data {

class DataMotionTracker : public DataTracker {
    QV_SERIAL_CLASS(DataMotionTracker)
public:
    enum class EType : std::int32_t { MotionTracker = 0, Stabilizer = 1 };
    static constexpr const char* kMotionTrackerMenu = "_NewProp/_Tracker/_MotionTracker";
    static constexpr const char* kStabilizerMenu = "_NewProp/_Tracker/_Stabilizer";

    DataMotionTracker() = default;
    DataMotionTracker(Logic::NodeBase* node, EType type);
    static std::shared_ptr<NData> NewMotionTracker(Logic::Node& node, const std::string&);
    static std::shared_ptr<NData> NewStabilizer(Logic::Node& node, const std::string&);

    EType Type = EType::MotionTracker;

    ETransformSpace TransformSpace() const override { return ETransformSpace::Local; }
    std::string GetEditor() const override { return "Prefab/UI/PropEditor/MotionTracker"; }
    std::string GetName() const override;
    void AssignTo(NData& target) const override;
    void ResetParameters() override;
    std::shared_ptr<NData> CreateInstanceForClone() const override;
    void OnFixRef(Logic::NodeBase* node) override;
    // A view is made when the prop is added (or has none) and destroyed when it is removed.
    void OnAddedOrRemoved(bool added) override;
    Shapes::ViewVectorGraphics* GetVectorGraphics() const override { return view_ ? view_->View() : nullptr; }

private:
    void NewView();
    // The pen-tool region's view (not stored).
    std::unique_ptr<TrackerRegionView> view_;
};

} // namespace Quorvel::Data
