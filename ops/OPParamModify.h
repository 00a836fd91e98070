#pragma once
// A value edit of parameters: copies of the parameters before and after the edit; undo and redo
// assign one set into the live parameters and tell them they changed.
#include "ops/OP.h"

#include <memory>
#include <vector>

namespace Quorvel::Data {
class BaseParam;
}

namespace Quorvel::Ops {

class OPParamModify : public OP {
public:
    using ParamList = std::vector<std::shared_ptr<Data::BaseParam>>;

    explicit OPParamModify(ParamList params);

    std::string TypeName() const override { return "OPParamModify"; }
    std::string Info() const override;
    // The edit itself runs in the data updater; the queued step only records it.
    bool Update() override { return true; }
    bool UpdateUndo() override;
    bool UpdateRedo() override;
    // An undo or redo flashes the rows of its parameters once the panels show them again.
    void AfterRefresh(EOPMode mode) override;

    // Stores the after-state (end of the edit).
    void SaveModified();
    // The stored parameters differ from those before the edit (the state now when not saved yet).
    bool Changed() const;
    const ParamList& Params() const { return params_; }

private:
    static ParamList Snapshot(const ParamList& params);
    void Apply(const ParamList& copies);

    ParamList params_;
    ParamList before_;
    ParamList after_;
};

} // namespace Quorvel::Ops
