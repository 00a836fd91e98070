#pragma once
// Choosing a tracker prop's motion model as one undo entry. The whole-prop edit cannot carry it:
// a prop's copy takes its parameters and record, not the tracker's own settings.
#include "model/tracking/DataMotion.h"
#include "ops/OP.h"

#include <memory>

namespace Quorvel::Data {
class DataTracker;
}

namespace Quorvel::Ops {

class OPSetMotionType : public Ops::OP {
public:
    OPSetMotionType(std::shared_ptr<Data::DataTracker> prop, Data::EMotionType type);

    std::string TypeName() const override { return "OPSetMotionType"; }
    bool Update() override;
    bool UpdateUndo() override;
    bool UpdateRedo() override;

private:
    // Sets the type, then drops the preview cache, redraws the layer and re-shows the panels.
    void Apply(Data::EMotionType type);

    std::shared_ptr<Data::DataTracker> prop_;
    Data::EMotionType before_, after_;
};

} // namespace Quorvel::Ops
