#pragma once
// Replaces a layer's props by copies of another layer's props, keeping the layer's own identity
// props (those that cannot be deleted and have no counterpart).
#include "ops/StructuralOP.h"

#include <string>

namespace Quorvel::Ops {

class OPCopyPropAll : public StructuralOP {
public:
    OPCopyPropAll(NodePtr oriNode, NodePtr newNode);
    std::string TypeName() const override { return "OPCopyPropAll"; }
    void Begin() override;
    bool Update() override { return true; }

private:
    NodePtr ori_;
    NodePtr new_;
};

} // namespace Quorvel::Ops
