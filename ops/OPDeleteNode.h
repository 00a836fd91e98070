/*
 * All the work happens in Begin, so Update is done at once; the two flags decide separately
 * whether a delete or redo, and an undo, change the selection.
 */
#pragma once
// Removes a layer (kept for undo) and selects another one.
#include "ops/StructuralOP.h"

namespace Quorvel::Ops {

class OPDeleteNode : public StructuralOP {
public:
    OPDeleteNode(NodePtr node, bool autoSelect = true, bool autoSelectUndo = true);

    std::string TypeName() const override { return "OPDeleteNode"; }
    std::string Info() const override;
    void Begin() override;
    bool Update() override { return true; }
    void AfterUndo() override;
    void AfterRedo() override;

private:
    void SelectNeighbour();
    NodePtr node_;
    NodePtr parent_;
    // Position among the siblings before the removal.
    int index_ = -1;
    bool autoSelect_;
    bool autoSelectUndo_;
};

} // namespace Quorvel::Ops
