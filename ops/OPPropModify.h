#pragma once
// A whole-prop edit: a copy of the prop before and after; undo and redo assign one back. The
// queued step (one frame after the edit) drops the preview cache, redraws the layer and
// re-shows the editor.
#include "ops/OP.h"

#include <memory>

namespace Quorvel::Data {
class NData;
}

namespace Quorvel::Ops {

class OPPropModify : public OP {
public:
    explicit OPPropModify(std::shared_ptr<Data::NData> prop);

    std::string TypeName() const override { return "OPPropModify"; }
    std::string Info() const override;
    bool Update() override;
    bool UpdateUndo() override;
    bool UpdateRedo() override;

    void SaveModified();

private:
    void Apply(const Data::NData& copy);
    void Refresh();

    std::shared_ptr<Data::NData> prop_;
    std::shared_ptr<Data::NData> before_;
    std::shared_ptr<Data::NData> after_;
};

} // namespace Quorvel::Ops
