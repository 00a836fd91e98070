#include "model/nodes/NodeGroup.h"

#include "model/ProjectConfig.h"

#include "model/nodes/Data3DSettings.h"
#include "model/nodes/DataProjectSetting.h"
#include "model/nodes/DataTimeLine.h"
#include "model/nodes/TimeMath.h"

#include <algorithm>
#include <limits>

namespace Quorvel::Logic {

QV_SERIAL_REGISTER(NodeGroup, "Quorvel.Logic.NodeGroup", Node) {
    b.Field("DurationType", &NodeGroup::DurationType);
    b.Field("FixedDuration", &NodeGroup::FixedDuration);
}

NodeGroup::NodeGroup() = default;

NodeGroup::NodeGroup(ENode type) : Node(type) {}

namespace {
constexpr float kInf = std::numeric_limits<float>::infinity();

// Position used to order and move the children of a group: a child group by its untrimmed start.
float NoTrimPos(const Node& child) {
    if (const auto* g = dynamic_cast<const NodeGroup*>(&child)) return g->GetTimeLinePosNoTrim(true);
    return child.GetTimeLinePos();
}
} // namespace

std::vector<std::shared_ptr<Data::DataTimeLine>> NodeGroup::GetAllTimeLines() {
    if (!HasChildren()) return {TimeLine};
    std::vector<std::shared_ptr<Data::DataTimeLine>> result;
    for (const auto& c : *ChildList) {
        if (!c) continue;
        auto sub = c->GetAllTimeLines();
        result.insert(result.end(), sub.begin(), sub.end());
    }
    return result;
}

float NodeGroup::GetTimeLinePos() const {
    if (!HasChildren()) return TimeLine->Pos;
    if (IsRoot()) return 0.0f;
    float best = kInf;
    for (const auto& c : *ChildList)
        if (c) best = std::min(best, c->GetTimeLinePos() + c->GetTimeLineStart());
    return best;
}

float NodeGroup::GetTimeLinePosNoTrim(bool considerChildGroup) const {
    if (!HasChildren()) return TimeLine->Pos;
    if (IsRoot()) return 0.0f;
    float best = kInf;
    for (const auto& c : *ChildList) {
        if (!c) continue;
        best = std::min(best, considerChildGroup ? NoTrimPos(*c) : c->GetTimeLinePos());
    }
    return best;
}

float NodeGroup::GetTimeLineStartNoTrim() const {
    float best = kInf;
    for (const auto& c : Children())
        if (c) best = std::min(best, c->GetTimeLinePos() + c->GetTimeLineStart());
    return best - GetTimeLinePosNoTrim(true);
}

float NodeGroup::GetTimeLineStart() const { return HasChildren() ? 0.0f : TimeLine->Start; }

float NodeGroup::GetTimeLineStretch() const { return 1.0f; }

float NodeGroup::GetTimeLineEnd() const {
    if (DurationType == EDurationType::Fixed) return FixedDuration;
    if (!HasChildren()) return TimeLine->End;
    float last = -kInf;
    for (const auto& c : *ChildList)
        if (c) last = std::max(last, c->GetTimeLinePos() + c->GetTimeLineEnd());
    return last - GetTimeLinePos();
}

float NodeGroup::GetTimeLineDuration() const {
    if (DurationType == EDurationType::Fixed) return FixedDuration;
    if (!HasChildren()) return TimeLine->Duration;
    float last = -kInf, first = kInf;
    for (const auto& c : *ChildList) {
        if (!c) continue;
        last = std::max(last, c->GetTimeLinePos() + c->GetTimeLineEnd());
        first = std::min(first, c->GetTimeLinePos() + c->GetTimeLineStart());
    }
    return last - (IsRoot() ? 0.0f : first);
}

void NodeGroup::SetTimeLinePos(float pos) {
    if (!HasChildren()) {
        Node::SetTimeLinePos(pos);
        return;
    }
    const float startNoTrim = GetTimeLineStartNoTrim();
    if (startNoTrim + pos < 0.0f) pos = -startNoTrim;
    const float base = GetTimeLinePosNoTrim(false);
    const auto& list = *ChildList;
    std::vector<float> offsets(list.size(), 0.0f);
    size_t earliest = list.size();
    float earliestPos = kInf;
    for (size_t i = 0; i < list.size(); ++i) {
        if (!list[i]) continue;
        const float p = NoTrimPos(*list[i]);
        offsets[i] = p - base;
        if (p < earliestPos) {
            earliestPos = p;
            earliest = i;
        }
    }
    if (earliest == list.size()) return;
    list[earliest]->SetTimeLinePos(pos);
    const float p0 = list[earliest]->GetTimeLinePos();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] && i != earliest) list[i]->SetTimeLinePos(p0 + offsets[i]);
}

std::shared_ptr<NodeGroup> NodeGroup::CreateProjectRoot() {
    auto root = Node::New<NodeGroup>(ENode::Root);
    root->Props->push_back(std::make_shared<Data::DataProjectSetting>(root.get()));
    root->Props->push_back(std::make_shared<Data::Data3DSettings>(root.get()));
    ProjectConfig::WatchProjectSettings(*root);
    return root;
}

// ---------------------------------------------------------------- audio mix

void NodeGroup::AudioPreFilter(std::int64_t startPos, int packLen) {
    for (const auto& c : Children())
        if (c) c->AudioPreFilter(startPos, packLen);
}

float NodeGroup::GetAudioData(std::int64_t sizePos, int packLen, int index, bool considerFilter) {
    float sum = 0.0f;
    for (const auto& c : Children())
        if (c) sum += c->GetAudioData(sizePos, packLen, index, considerFilter);
    return std::clamp(sum, -1.0f, 1.0f);
}

} // namespace Quorvel::Logic
