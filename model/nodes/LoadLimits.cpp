#include "model/nodes/LoadLimits.h"

#include "core/Config.h"
#include "model/nodes/DataProjectSetting.h"
#include "model/nodes/Node.h"
#include "model/nodes/TimeMath.h"
#include "model/params/ParamLimits.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace Quorvel::Logic {

namespace {

using Data::ParamLimits;
constexpr float kMaxStretch = 1000.0f;

void HoldTimeLine(Data::DataTimeLine& t, float fps) {
    const float max = TimeMath::MAX_TIME;
    t.Pos = std::clamp(ParamLimits::Finite(t.Pos, 0.0f), -max, max);
    t.Start = TimeMath::ClampTime(ParamLimits::Finite(t.Start, 0.0f));
    t.Duration = TimeMath::ClampDuration(ParamLimits::Finite(t.Duration, 10.0f), fps);
    t.End = std::clamp(ParamLimits::Finite(t.End, t.Duration), 0.0f, max);
    float s = ParamLimits::Finite(t.Stretch, 1.0f);
    if (s == 0.0f) s = 1.0f;
    t.Stretch = std::copysign(std::clamp(std::fabs(s), 1.0f / kMaxStretch, kMaxStretch), s);
}

void HoldProps(const std::optional<std::vector<Node::PropPtr>>& props) {
    if (!props) return;
    for (const auto& p : *props)
        if (p && !dynamic_cast<Data::DataProjectSetting*>(p.get())) ParamLimits::Hold(*p);
}

void HoldNode(Node& node, float fps, std::unordered_set<const Node*>& seen) {
    if (!seen.insert(&node).second) return; // a node met twice is refused when references are fixed
    if (node.TimeLine) HoldTimeLine(*node.TimeLine, fps);
    HoldProps(node.Props);
    HoldProps(node.CAudioFilters);
    if (node.ChildList)
        for (const auto& c : *node.ChildList)
            if (c) HoldNode(*c, fps, seen);
}

} // namespace

void LoadLimits::Apply(Node& root) {
    float fps = 30.0f;
    if (auto setting = root.GetProp<Data::DataProjectSetting>()) {
        Data::DataProjectSetting defined(&root);
        // This machine's texture limit cuts the output size when it is computed; the stored size
        // keeps what the project asked for, within what any machine can have.
        for (const auto& [key, p] : defined.Params)
            if (p)
                ParamLimits::ForEach(*p, [](Data::BaseParam& q) {
                    if (q.Name == "_resolution_width" || q.Name == "_resolution_height") q.Max = float(Config::MAX_RES);
                });
        ParamLimits::Hold(*setting, &defined);
        setting->TotalTimeUsed = std::max(0.0f, ParamLimits::Finite(setting->TotalTimeUsed, 0.0f));
        if (auto p = setting->GetParam("_fps")) fps = p->Value;
    }
    std::unordered_set<const Node*> seen;
    HoldNode(root, fps, seen);
}

} // namespace Quorvel::Logic
