#pragma once
// A time edit: copies of every time line under a layer (and, when asked, its key times) before
// and after; undo and redo write one set back.
#include "ops/OP.h"
#include "ops/TreeState.h"

#include <memory>
#include <vector>

namespace Quorvel::Data {
class DataTimeLine;
class PKeyFrame;
} // namespace Quorvel::Data

namespace Quorvel::Ops {

class OPTimeLineModify : public OP {
public:
    OPTimeLineModify(NodePtr node, bool includeKeyFrame);

    std::string TypeName() const override { return "OPTimeLineModify"; }
    bool Update() override { return true; }
    bool UpdateUndo() override;
    bool UpdateRedo() override;

    void SaveModified();
    // The saved state differs from the one before.
    bool Changed() const;

private:
    struct State {
        std::vector<std::shared_ptr<Data::DataTimeLine>> timeLines;
        std::vector<KeyValues> keyTimes;
    };
    State Take() const;
    void Apply(const State& s);

    NodePtr node_;
    bool includeKeyFrame_;
    std::vector<std::shared_ptr<Data::DataTimeLine>> live_;
    std::vector<std::shared_ptr<Data::PKeyFrame>> keys_;
    State before_;
    State after_;
    bool saved_ = false;
};

} // namespace Quorvel::Ops
