#pragma once
// Splits a layer at a fraction of its duration: the layer keeps the part before, a copy with a
// new label colour (and its own UIDs) the part after.
#include "ops/StructuralOP.h"

namespace Quorvel::Ops {

class OPSplitNode : public StructuralOP {
public:
    OPSplitNode(NodePtr node, float pos);

    std::string TypeName() const override { return "OPSplitNode"; }
    std::string Info() const override;
    void Begin() override;
    bool Update() override { return true; }
    void End() override { SelectNow(copy_, false); }
    void AfterUndo() override { SelectNow(node_, true); }
    void AfterRedo() override { SelectNow(copy_, true); }

    const NodePtr& Copy() const { return copy_; }

    // Cuts `node` at fraction `pos` of its span; returns the copy holding the later part, inserted
    // below it (none when the cut falls outside the layer).
    static NodePtr Cut(const NodePtr& node, float pos);

private:
    NodePtr node_;
    float pos_;
    NodePtr copy_;
};

} // namespace Quorvel::Ops
