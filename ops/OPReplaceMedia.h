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
}

namespace Quorvel::Ops {

class OPReplaceMedia : public OP {
public:
    OPReplaceMedia(NodePtr node, std::vector<std::shared_ptr<Data::PKeyFrame>> oriKeys,
                   std::shared_ptr<Data::DataTimeLine> oriTime, std::string oriPath, std::string newPath, bool reload);

    std::string TypeName() const override { return "OPReplaceMedia"; }
    std::string Info() const override { return _oriPath + " -> " + _newPath; }
    bool Update() override;
    bool UpdateUndo() override;
    bool UpdateRedo() override;

private:
    struct KeyState {
        float x, y;
    };
    void Install(const std::string& path, const Data::DataTimeLine& time, const std::vector<KeyState>& keys);
    void RebuildSpeedRamp();

    NodePtr _node;
    std::vector<KeyState> _oriKeys;
    std::vector<KeyState> _newKeys;
    std::shared_ptr<Data::DataTimeLine> _oriTime;
    std::shared_ptr<Data::DataTimeLine> _newTime;
    std::string _oriPath;
    std::string _newPath;
    bool _reload;
};

} // namespace Quorvel::Ops
