#pragma once
// Replaces the media or model file of a layer. The caller has already installed the new file and
// placement; the operation keeps both sides: undo reinstalls the original path, time line and
// keys, redo the new path with the time line and keys taken when it was made.
#include "ops/OP.h"

#include <memory>
#include <string>
#include <vector>

namespace Quorvel::Data {
class PKeyFrame;
class DataTimeLine;
} // namespace Quorvel::Data

namespace Quorvel::Ops {

class OPReplaceMedia : public OP {
public:
    OPReplaceMedia(NodePtr node, std::vector<std::shared_ptr<Data::PKeyFrame>> oriKeys,
                   std::shared_ptr<Data::DataTimeLine> oriTime, std::string oriPath, std::string newPath, bool reload);

    std::string TypeName() const override { return "OPReplaceMedia"; }
    std::string Info() const override { return oriPath_ + " -> " + newPath_; }
    bool Update() override;
    bool UpdateUndo() override;
    bool UpdateRedo() override;

private:
    struct KeyState {
        float x, y;
    };
    void Install(const std::string& path, const Data::DataTimeLine& time, const std::vector<KeyState>& keys);
    void RebuildSpeedRamp();

    NodePtr node_;
    std::vector<KeyState> oriKeys_;
    std::vector<KeyState> newKeys_;
    std::shared_ptr<Data::DataTimeLine> oriTime_;
    std::shared_ptr<Data::DataTimeLine> newTime_;
    std::string oriPath_;
    std::string newPath_;
    bool reload_;
};

} // namespace Quorvel::Ops
