#pragma once
// Puts a preset prop at an index of the layer's props; undo puts the old prop back.
#include "ops/StructuralOP.h"

#include <string>

namespace Quorvel::Ops {

class OPLoadPreset : public StructuralOP {
public:
    OPLoadPreset(NodePtr node, int index, PropPtr oldProp, PropPtr newProp);
    std::string TypeName() const override { return "OPLoadPreset"; }
    void Begin() override;
    bool Update() override { return true; }
    void AfterUndo() override { Refresh(); }
    void AfterRedo() override { Refresh(); }

private:
    void Refresh();
    NodePtr node_;
    int index_;
    PropPtr old_;
    PropPtr newProp_;
};

} // namespace Quorvel::Ops
