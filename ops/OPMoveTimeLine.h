#pragma once
// Moves a child within its parent's list (indexes count from the bottom layer, index 0).
#include "ops/StructuralOP.h"

namespace Quorvel::Ops {

class OPMoveTimeLine : public StructuralOP {
public:
    OPMoveTimeLine(NodePtr node, NodePtr parent, int oldIndex, int newIndex);

    std::string TypeName() const override { return "OPMoveTimeLine"; }
    std::string Info() const override;
    void Begin() override;
    bool Update() override { return true; }
    void AfterUndo() override;
    void AfterRedo() override;

private:
    NodePtr node_;
    NodePtr parent_;
    int old_;
    int new_;
};

} // namespace Quorvel::Ops
