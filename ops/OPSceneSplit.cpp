#include "ops/OPSceneSplit.h"

#include "model/nodes/Node.h"
#include "ops/OPSplitNode.h"

#include <algorithm>

namespace Quorvel::Ops {

OPSceneSplit::OPSceneSplit(NodePtr node, std::vector<float> cutPoints) : _node(std::move(node)), _cuts(std::move(cutPoints)) {
    std::sort(_cuts.begin(), _cuts.end());
}

std::string OPSceneSplit::Info() const { return (_node ? _node->Name : "") + " cuts:" + std::to_string(_cuts.size()); }

float OPSceneSplit::Progress() const {
    return _cuts.empty() ? 1.0f : static_cast<float>(_done) / static_cast<float>(_cuts.size());
}

void OPSceneSplit::Begin() {
    if (!BeginOnLayer(_node)) return;
    _piece = _node;
    _pieceStart = _node->GetTimeLineStart();
    _pieces = {_node};
}

bool OPSceneSplit::Update() {
    if (_done < _cuts.size() && !CancelRequested()) {
        const float cut = _cuts[_done++];
        const float duration = _piece->GetTimeLineDuration();
        const float p = duration > 0.0f ? (cut - _pieceStart) / duration : 0.0f;
        if (auto copy = OPSplitNode::Cut(_piece, p)) {
            Own(copy);
            WatchTime(copy);
            _pieces.push_back(copy);
            _piece = copy;
            _pieceStart = cut;
        }
        if (_done < _cuts.size()) return false;
    }
    _finished = true;
    TakeAfter();
    return true;
}

void OPSceneSplit::End() {
    if (_pieces.size() < 2) return;
    SelectNow(_pieces.back(), false);
}

} // namespace Quorvel::Ops
