/*
 * Works through the cut times, one per Update call, by calling OPSplitNode::Cut on the latest
 * piece; the copy it returns is what the next cut divides. Begin sets the first piece and its
 * start, which Update relies on. Update returns false while cuts remain, and takes the after state
 * once the last is done or a cancel was requested.
 */
#include "ops/OPSceneSplit.h"

#include "model/nodes/Node.h"
#include "ops/OPSplitNode.h"

#include <algorithm>

namespace Quorvel::Ops {

OPSceneSplit::OPSceneSplit(NodePtr node, std::vector<float> cutPoints)
    : node_(std::move(node)), cuts_(std::move(cutPoints)) {
    // Only the last piece is ever cut, so the times must ascend; an earlier time would fall before
    // that piece's start and be refused.
    std::sort(cuts_.begin(), cuts_.end());
}

std::string OPSceneSplit::Info() const { return (node_ ? node_->Name : "") + " cuts:" + std::to_string(cuts_.size()); }

float OPSceneSplit::Progress() const {
    return cuts_.empty() ? 1.0f : static_cast<float>(done_) / static_cast<float>(cuts_.size());
}

void OPSceneSplit::Begin() {
    if (!BeginOnLayer(node_)) return;
    piece_ = node_;
    pieceStart_ = node_->GetTimeLineStart();
    pieces_ = {node_};
}

bool OPSceneSplit::Update() {
    if (done_ < cuts_.size() && !CancelRequested()) {
        const float cut = cuts_[done_++];
        const float duration = piece_->GetTimeLineDuration();
        // A piece starting at 2 and lasting 8 is cut at 4 with p = 0.25; the next starts at 4 and
        // lasts 6, so a cut at 7 gives 0.5. A repeated time gives 0, which Cut refuses, and the
        // current piece stays.
        const float p = duration > 0.0f ? (cut - pieceStart_) / duration : 0.0f;
        if (auto copy = OPSplitNode::Cut(piece_, p)) {
            Own(copy);
            WatchTime(copy);
            pieces_.push_back(copy);
            piece_ = copy;
            pieceStart_ = cut;
        }
        if (done_ < cuts_.size()) return false;
    }
    finished_ = true;
    TakeAfter();
    return true;
}

void OPSceneSplit::End() {
    if (pieces_.size() < 2) return;
    SelectNow(pieces_.back(), false);
}

void OPSceneSplit::AfterRedo() {
    if (pieces_.size() >= 2) SelectNow(pieces_.back(), true);
}

} // namespace Quorvel::Ops
