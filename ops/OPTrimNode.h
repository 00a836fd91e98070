#pragma once
// Toggles whether a layer's time line is trimmed.
#include "ops/StructuralOP.h"

namespace Quorvel::Ops {

class OPTrimNode : public StructuralOP {
public:
    explicit OPTrimNode(NodePtr node);

    std::string TypeName() const override { return "OPTrimNode"; }
    std::string Info() const override;
    void Begin() override;
    bool Update() override { return true; }
    void AfterUndo() override;
    void AfterRedo() override;

private:
    void Reselect();
    NodePtr node_;
};

} // namespace Quorvel::Ops
