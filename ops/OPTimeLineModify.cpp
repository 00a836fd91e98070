/*
 * Records a layer's time lines, and its keys when asked, as two snapshots that are written back
 * into the same live objects. Those objects are gathered once, in the constructor, and both
 * snapshots are matched to them by index, so live_ and keys_ must not be reordered afterwards. The
 * operation is made before the edit, and SaveModified is called after it.
 */
#include "ops/OPTimeLineModify.h"

#include "model/nodes/DataTimeLine.h"
#include "model/nodes/Node.h"
#include "model/params/PKeyFrame.h"

namespace Quorvel::Ops {

OPTimeLineModify::OPTimeLineModify(NodePtr node, bool includeKeyFrame)
    : node_(std::move(node)), includeKeyFrame_(includeKeyFrame) {
    if (node_) {
        live_ = node_->GetAllTimeLines();
        if (includeKeyFrame_) keys_ = node_->GetAllKeyFrames(true, true);
    }
    // Has to follow the filling of live_ and keys_, which Take walks.
    before_ = Take();
}

OPTimeLineModify::State OPTimeLineModify::Take() const {
    State s;
    // Null entries are kept as placeholders so the indices still line up in Apply.
    for (const auto& t : live_) s.timeLines.push_back(t ? t->Clone() : nullptr);
    for (const auto& k : keys_) s.keyTimes.push_back(k ? KeyValues::Of(*k) : KeyValues{});
    return s;
}

void OPTimeLineModify::Apply(const State& s) {
    for (size_t i = 0; i < live_.size() && i < s.timeLines.size(); ++i)
        if (live_[i] && s.timeLines[i]) s.timeLines[i]->AssignTo(*live_[i]);
    for (size_t i = 0; i < keys_.size() && i < s.keyTimes.size(); ++i)
        if (keys_[i]) s.keyTimes[i].To(*keys_[i]);
}

void OPTimeLineModify::SaveModified() {
    after_ = Take();
    // A flag is needed because an empty after_ can also be a genuine snapshot, of a layer with no
    // time lines.
    saved_ = true;
    KeepContextAfter();
}

bool OPTimeLineModify::Changed() const {
    // Until SaveModified runs, before_ is compared with itself, so an edit still in progress does
    // not count as a change.
    const State& now = saved_ ? after_ : before_;
    for (size_t i = 0; i < before_.timeLines.size() && i < now.timeLines.size(); ++i) {
        const auto& a = before_.timeLines[i];
        const auto& b = now.timeLines[i];
        if (a && b && !(*a == *b)) return true;
    }
    for (size_t i = 0; i < before_.keyTimes.size() && i < now.keyTimes.size(); ++i)
        if (!before_.keyTimes[i].SameKey(now.keyTimes[i])) return true;
    return false;
}

bool OPTimeLineModify::UpdateUndo() {
    // Captures the edited values before Apply overwrites them, so redo has something to write
    // back.
    if (!saved_) SaveModified();
    Apply(before_);
    return true;
}

bool OPTimeLineModify::UpdateRedo() {
    Apply(after_);
    return true;
}

} // namespace Quorvel::Ops
