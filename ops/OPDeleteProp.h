#pragma once
// Removes a prop from its layer; the selection moves to the prop before it.
#include "ops/StructuralOP.h"

#include <string>

namespace Quorvel::Ops {

class OPDeleteProp : public StructuralOP {
public:
    OPDeleteProp(NodePtr node, PropPtr data);
    std::string TypeName() const override { return "OPDeleteProp"; }
    std::string Info() const override;
    void Begin() override;
    bool Update() override { return true; }

private:
    NodePtr node_;
    PropPtr data_;
};

} // namespace Quorvel::Ops
