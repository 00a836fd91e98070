#pragma once
// Duplicates a layer by round trip through the project serializer; the copy (new UIDs) lands
// just below its source.
#include "ops/StructuralOP.h"

namespace Quorvel::Ops {

class OPDuplicateNode : public StructuralOP {
public:
    explicit OPDuplicateNode(NodePtr node);

    std::string TypeName() const override { return "OPDuplicateNode"; }
    std::string Info() const override;
    void Begin() override;
    bool Update() override { return true; }
    void End() override { SelectNow(copy_, false); }
    void AfterUndo() override { SelectNow(node_, true); }
    void AfterRedo() override { SelectNow(copy_, true); }

    const NodePtr& Copy() const { return copy_; }

private:
    NodePtr node_;
    NodePtr copy_;
};

} // namespace Quorvel::Ops
