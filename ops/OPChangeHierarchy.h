#pragma once
// Moves a layer to another parent, keeping the absolute times of its keys and clips; both child
// lists are then ordered by UIIndex, highest first.
#include "ops/StructuralOP.h"

namespace Quorvel::Ops {

class OPChangeHierarchy : public StructuralOP {
public:
    OPChangeHierarchy(NodePtr node, NodePtr oriParent, NodePtr newParent);

    std::string TypeName() const override { return "OPChangeHierarchy"; }
    std::string Info() const override;
    void Begin() override;
    bool Update() override { return true; }
    void AfterUndo() override { Rebuild(); }
    void AfterRedo() override { Rebuild(); }

private:
    void Rebuild();
    NodePtr node_;
    NodePtr oriParent_;
    NodePtr newParent_;
};

} // namespace Quorvel::Ops
