#pragma once
// Moves a prop within its layer by neighbour swaps and selects the layer again.
#include "ops/StructuralOP.h"

#include <string>

namespace Quorvel::Ops {

class OPMoveProp : public StructuralOP {
public:
    OPMoveProp(NodePtr node, int oldIndex, int newIndex);
    std::string TypeName() const override { return "OPMoveProp"; }
    std::string Info() const override;
    void Begin() override;
    bool Update() override { return true; }
    void AfterUndo() override { SelectNow(node_, true); }
    void AfterRedo() override { SelectNow(node_, true); }

private:
    NodePtr node_;
    int old_;
    int new_;
};

} // namespace Quorvel::Ops
