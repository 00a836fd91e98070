#pragma once
// Makes a layer the current one. Its Update may run directly, without queueing or history, for an
// immediate selection; queued, undo selects the layer that was current before.
#include "ops/OP.h"

namespace Quorvel::Ops {

class OPSelectNode : public OP {
public:
    explicit OPSelectNode(NodePtr node);

    std::string TypeName() const override { return "OPSelectNode"; }
    std::string Info() const override;
    bool Update() override;
    bool UpdateUndo() override;
    bool UpdateRedo() override;

    // Run as a sub-operation or a redo: the node strip box is told so.
    void SetUndo(bool undo) { undo_ = undo; }

private:
    static void Select(const NodePtr& node, bool undo);
    NodePtr node_;
    NodePtr previous_;
    bool undo_ = false;
};

} // namespace Quorvel::Ops
