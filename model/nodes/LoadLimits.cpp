#include "model/nodes/LoadLimits.h"

#include "core/Config.h"
#include "model/nodes/DataProjectSetting.h"
#include "engine/log/Log.h"
#include "model/nodes/Node.h"
#include "model/nodes/NodeGroup.h"
#include "model/nodes/TimeMath.h"
#include "model/params/ParamLimits.h"
#include "model/params/PropClasses.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

namespace Quorvel::Logic {

namespace {

using Data::ParamLimits;
constexpr float kMaxStretch = 1000.0f;

// True when a time line was cut to fit within the longest project.
bool HoldTimeLine(Data::DataTimeLine& t, float fps) {
    const float max = TimeMath::MAX_TIME;
    t.Pos = std::clamp(ParamLimits::Finite(t.Pos, 0.0f), -max, max);
    t.Start = TimeMath::ClampTime(ParamLimits::Finite(t.Start, 0.0f));
    t.Duration = TimeMath::ClampDuration(ParamLimits::Finite(t.Duration, 10.0f), fps);
    t.End = std::clamp(ParamLimits::Finite(t.End, t.Duration), 0.0f, max);
    float s = ParamLimits::Finite(t.Stretch, 1.0f);
    if (s == 0.0f) s = 1.0f;
    t.Stretch = std::copysign(std::clamp(std::fabs(s), 1.0f / kMaxStretch, kMaxStretch), s);
    // A stretched layer plays its stored times scaled: scaled, and from its position, they stay
    // within the longest project.
    const float k = std::max(std::fabs(t.Stretch), 1.0f);
    const float longest = std::max(max / k, TimeMath::MinTrimDuration(fps));
    bool cut = false;
    for (float* v : {&t.Duration, &t.End, &t.Start})
        if (*v > longest) {
            *v = longest;
            cut = true;
        }
    if (const float latest = max - t.End * k; t.Pos > latest) {
        t.Pos = latest;
        cut = true;
    }
    return cut;
}

struct Holding {
    float fps = 30.0f;
    std::unordered_set<const Node*> seen;
    bool cutLength = false;
    int heldValues = 0;

    // A fresh prop per class and layer kind, with the ranges its class defines. Made once for
    // the program, not per project read (Apply holds one lock while it reads them).
    struct Class {
        std::shared_ptr<Data::NData> fresh;
        std::unique_ptr<ParamLimits::Ranges> ranges;
    };
    static std::unordered_map<std::string, Class>& defined() {
        static auto* table = new std::unordered_map<std::string, Class>();
        return *table;
    }
    const ParamLimits::Ranges* Defined(const Data::NData& prop, Node& node) {
        const std::string key = prop.GetTypeInfo().Name() + '\n' + node.GetTypeInfo().Name();
        auto& table = defined();
        auto it = table.find(key);
        if (it == table.end()) {
            Class c;
            c.fresh = Data::PropClasses::Fresh(prop, &node);
            if (c.fresh) c.ranges = std::make_unique<ParamLimits::Ranges>(*c.fresh);
            it = table.emplace(key, std::move(c)).first;
        }
        return it->second.ranges.get();
    }

    void HoldProps(Node& node, const std::optional<std::vector<Node::PropPtr>>& props) {
        if (!props) return;
        for (const auto& p : *props)
            if (p && !dynamic_cast<Data::DataProjectSetting*>(p.get()))
                heldValues += ParamLimits::Hold(*p, Defined(*p, node));
    }
};

// The project settings this build defines, made once: their output size within what any
// machine can have (this machine's texture limit cuts the size when it is computed; the stored
// size keeps what the project asked for).
const ParamLimits::Ranges& SettingRanges(Node& root) {
    static const ParamLimits::Ranges* ranges = [&root] {
        auto* defined = new Data::DataProjectSetting(&root); // kept: the ranges point into it
        for (const auto& [key, p] : defined->Params)
            if (p)
                ParamLimits::ForEach(*p, [](Data::BaseParam& q) {
                    if (q.Name == "_resolution_width" || q.Name == "_resolution_height") q.Max = float(Config::MAX_RES);
                });
        return new ParamLimits::Ranges(*defined);
    }();
    return *ranges;
}

void HoldNode(Node& node, Holding& h) {
    if (!h.seen.insert(&node).second) return; // a node met twice is refused when references are fixed
    if (node.TimeLine && HoldTimeLine(*node.TimeLine, h.fps)) h.cutLength = true;
    if (auto* group = dynamic_cast<NodeGroup*>(&node)) {
        const float fixed = ParamLimits::Finite(group->FixedDuration, 5.0f);
        group->FixedDuration = TimeMath::ClampDuration(fixed, h.fps);
        if (group->FixedDuration != fixed) h.cutLength = true;
    }
    h.HoldProps(node, node.Props);
    h.HoldProps(node, node.CAudioFilters);
    if (node.ChildList)
        for (const auto& c : *node.ChildList)
            if (c) HoldNode(*c, h);
}

} // namespace

LoadLimits::Held LoadLimits::Apply(Node& root) {
    // The class ranges are shared, and walking them makes their nested defaults: one read at a time.
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    Holding h;
    if (auto setting = root.GetProp<Data::DataProjectSetting>()) {
        h.heldValues += ParamLimits::Hold(*setting, &SettingRanges(root));
        setting->TotalTimeUsed = std::max(0.0f, ParamLimits::Finite(setting->TotalTimeUsed, 0.0f));
        if (auto p = setting->GetParam("_fps")) h.fps = p->Value;
    }
    HoldNode(root, h);
    if (h.heldValues > 0)
        Engine::Log::Warning(std::to_string(h.heldValues) +
                             " stored values outside what their parameters allow: held to their ranges");
    if (h.cutLength)
        Engine::Log::Warning("project longer than " + std::to_string(int(TimeMath::MAX_TIME)) +
                             " s: layer times cut to fit");
    return {h.heldValues, h.cutLength};
}

namespace {
std::atomic<int> heldStrokes{0};
} // namespace

void LoadLimits::NoteHeldStrokes(int strokes) {
    if (strokes > 0) heldStrokes += strokes;
}

int LoadLimits::TakeHeldStrokes() { return heldStrokes.exchange(0); }

} // namespace Quorvel::Logic
