#include "ops/TreeState.h"

#include "engine/base/Check.h"
#include "model/OpenProject.h"
#include "model/nodes/DataProjectSetting.h"
#include "model/nodes/DataTimeLine.h"
#include "model/nodes/NodeGroup.h"
#include "model/nodes/NodeTree.h"
#include "model/params/NData.h"
#include "model/params/PKeyFrame.h"

#include <algorithm>
#include <mutex>

namespace Quorvel::Ops {

ChildListState ChildListState::Take(const NodePtr& parent) {
    ChildListState s;
    s.parent = parent;
    if (parent) s.children = parent->Children();
    return s;
}

void ChildListState::Restore() const {
    QV_ASSERT_MAIN_THREAD();
    if (!parent) return;
    std::lock_guard lock(Logic::NodeTree::Lock());
    if (!parent->ChildList) parent->ChildList.emplace();
    *parent->ChildList = children;
    for (const auto& c : children)
        if (c) c->Parent = parent.get();
}

PropListState PropListState::Take(const NodePtr& node) {
    PropListState s;
    s.node = node;
    if (node) {
        if (node->Props) s.props = *node->Props;
        s.selected = node->SelectedPropId;
    }
    return s;
}

void PropListState::Restore() const {
    if (!node) return;
    if (!node->Props) node->Props.emplace();
    const std::vector<PropPtr> old = *node->Props;
    *node->Props = props;
    node->SelectedPropId = selected;
    auto contains = [](const std::vector<PropPtr>& list, const PropPtr& p) {
        return std::find(list.begin(), list.end(), p) != list.end();
    };
    for (const auto& p : old)
        if (p && !contains(props, p)) p->OnAddedOrRemoved(false);
    for (const auto& p : props)
        if (p && !contains(old, p)) {
            p->Node = node.get();
            p->OnAddedOrRemoved(true);
        }
}

TimeState TimeState::Take(const std::vector<NodePtr>& nodes) {
    TimeState s;
    for (const auto& n : nodes) {
        if (!n) continue;
        for (const auto& t : n->GetAllTimeLines())
            if (t) s.lines.emplace_back(t, t->Clone());
        for (const auto& k : n->GetAllKeyFrames(true, true))
            if (k) s.keys.emplace_back(k, KeyValues::Of(*k));
    }
    return s;
}

void TimeState::Restore() const {
    for (const auto& [live, copy] : lines) copy->AssignTo(*live);
    for (const auto& [key, v] : keys) v.To(*key);
}

KeyValues KeyValues::Of(const Data::PKeyFrame& k) {
    KeyValues v;
    v.x = k.x_;
    v.y = k.y_;
    const glm::vec2 cps[3] = {k.CP0, k.CP1, k.CP2};
    for (int i = 0; i < 3; ++i) {
        v.cp[2 * i] = cps[i].x;
        v.cp[2 * i + 1] = cps[i].y;
    }
    v.handle = static_cast<int>(k.Handle);
    v.interpolation = static_cast<int>(k.Interpolation);
    v.ease = static_cast<int>(k.Ease);
    v.lastSampleTime = k.lastSampleTime_;
    v.lastPosTime = k.lastPosTime_;
    v.time = k.time_;
    return v;
}

bool KeyValues::SameKey(const KeyValues& o) const {
    for (int i = 0; i < 6; ++i)
        if (cp[i] != o.cp[i]) return false;
    return x == o.x && y == o.y && handle == o.handle && interpolation == o.interpolation && ease == o.ease &&
           time == o.time;
}

void KeyValues::To(Data::PKeyFrame& k) const {
    k.x_ = x;
    k.y_ = y;
    k.CP0 = {cp[0], cp[1]};
    k.CP1 = {cp[2], cp[3]};
    k.CP2 = {cp[4], cp[5]};
    k.Handle = static_cast<Data::PKeyFrame::EHandle>(handle);
    k.Interpolation = static_cast<decltype(k.Interpolation)>(interpolation);
    k.Ease = static_cast<decltype(k.Ease)>(ease);
    k.lastSampleTime_ = lastSampleTime;
    k.lastPosTime_ = lastPosTime;
    k.time_ = time;
}

ColorState ColorState::Take() {
    ColorState s;
    if (OpenProject::Current().Root)
        if (auto setting = OpenProject::Current().Root->GetProp<Data::DataProjectSetting>()) {
            s.index = setting->NodeColorIndex;
            s.valid = true;
        }
    return s;
}

void ColorState::Restore() const {
    if (!valid || !OpenProject::Current().Root) return;
    if (auto setting = OpenProject::Current().Root->GetProp<Data::DataProjectSetting>())
        setting->NodeColorIndex = index;
}

void RemoveChild(const NodePtr& parent, const NodePtr& child) {
    QV_ASSERT_MAIN_THREAD();
    if (!parent || !parent->ChildList) return;
    std::lock_guard lock(Logic::NodeTree::Lock());
    std::erase(*parent->ChildList, child);
}

void InsertChildAt(const NodePtr& parent, const NodePtr& child, int index) {
    if (parent) parent->InsertChild(child, index);
}

} // namespace Quorvel::Ops
