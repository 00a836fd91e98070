#pragma once
// Applies the layer manager's result as one operation: do and redo put the edited arrangement on
// the project root, undo the original one.
#include "ops/LayerTree.h"
#include "ops/OP.h"

namespace Quorvel::Ops {

class OPLayerManager : public OP {
public:
    OPLayerManager(NodePtr selected, LayerTree oriData, LayerTree newData);

    std::string TypeName() const override { return "OPLayerManager"; }
    bool Update() override;
    bool UpdateUndo() override;
    bool UpdateRedo() override;
    void Release(bool undoSide) override;

private:
    void Apply(const LayerTree& data);
    NodePtr selected_;
    LayerTree ori_;
    LayerTree new_;
};

} // namespace Quorvel::Ops
