#pragma once
// Pastes a copy of a prop, its keys keeping their world times: it replaces the prop of the same
// class and name (a transform always replaces the transform), else it is appended and selected.
#include "ops/StructuralOP.h"

#include <string>

namespace Quorvel::Ops {

class OPCopyProp : public StructuralOP {
public:
    // Pastes a copy of `newData` onto the layer of `oriData`.
    OPCopyProp(PropPtr oriData, PropPtr newData);
    std::string TypeName() const override { return "OPCopyProp"; }
    void Begin() override;
    bool Update() override { return true; }
    void AfterUndo() override { SelectNow(node_, true); }
    void AfterRedo() override { SelectNow(node_, true); }

    // A copy of `source` for `target` by round trip, its key times moved so that they keep their
    // world times on the new layer.
    static PropPtr CopyFor(const Data::NData& source, Logic::Node& target);

private:
    NodePtr node_;
    PropPtr ori_;
    PropPtr new_;
};

} // namespace Quorvel::Ops
