/*
 * Moves the kept start or end of a media layer to match a dragged handle and keeps its keys in
 * step. TrimLeft and TrimRight clamp the handle so the kept part cannot get narrower than the bar,
 * write the placement for video and audio layers only, then share it with layers showing the same
 * file. KeepKeyFrameTime is a separate step that works from the placements before and after.
 */
#include "mini/MINITrim.h"

#include <algorithm>

#include "model/nodes/DataTimeLine.h"
#include "model/nodes/NodeGroup.h"
#include "model/nodes/media/NodeMediaAudio.h"
#include "model/nodes/media/NodeMediaVideo.h"
#include "model/params/PKeyFrame.h"

namespace Quorvel::MINI {

using Logic::Node;

namespace {
bool IsAV(const Node& n) {
    return dynamic_cast<const Logic::NodeMediaVideo*>(&n) || dynamic_cast<const Logic::NodeMediaAudio*>(&n);
}
// Other layers showing the same file take this layer's placement record itself.
void Share(Node& node, Logic::NodeGroup* root) {
    auto media = std::dynamic_pointer_cast<Logic::NodeMedia>(node.shared_from_this());
    if (!media || !root) return;
    for (const auto& other : root->GetSameMedias(media))
        if (other && other.get() != &node) other->TimeLine = node.TimeLine;
}
} // namespace

float MINITrim::TrimLeft(Node& node, const Data::DataTimeLine& ori, float l, float bar, Logic::NodeGroup* root) {
    const float d0 = ori.Duration > 0.0f ? ori.Duration : 1.0f;
    auto& tl = *node.TimeLine;
    // The inner max keeps the upper bound from dropping below 0, since std::clamp needs ordered
    // bounds.
    l = std::clamp(l, 0.0f, std::max(0.0f, tl.End / d0 - bar));
    if (IsAV(node)) {
        tl.Start = l * d0;
        // Pos moves back by as much as Start moves on, scaled by the stretch, so the kept part
        // begins at the same place on the timeline. With Pos and Start 0, stretch 1 and 10 s of
        // media, l = 0.2 gives Start 2 and Pos -2.
        tl.Pos = ori.Pos - (l * d0 - ori.Start) * tl.Stretch;
    }
    Share(node, root);
    return l;
}

float MINITrim::TrimRight(Node& node, const Data::DataTimeLine& ori, float r, float bar, Logic::NodeGroup* root) {
    const float d0 = ori.Duration > 0.0f ? ori.Duration : 1.0f;
    auto& tl = *node.TimeLine;
    r = std::clamp(r, std::min(1.0f, tl.Start / d0 + bar), 1.0f);
    if (IsAV(node)) tl.End = r * d0;
    Share(node, root);
    return r;
}

void MINITrim::KeepKeyFrameTime(const std::vector<std::shared_ptr<Data::PKeyFrame>>& keys,
                                const std::vector<std::shared_ptr<Data::PKeyFrame>>& oriKeys,
                                const Data::DataTimeLine& ori, const Data::DataTimeLine& now) {
    // A key's X is a fraction of Duration, so a length of zero would divide by zero; the keys then
    // stay put.
    if (!(now.Duration > 0.0f)) return;
    // Works from the original keys, so repeated drags do not add up rounding errors. X 0.5 of 10 s
    // with Start 1 lies 4 s after the start; with Start moved to 3 it becomes 7 / 10 = 0.7. Keys
    // are paired by index, so both lists need the same order.
    for (size_t i = 0; i < keys.size() && i < oriKeys.size(); ++i)
        keys[i]->SetX((oriKeys[i]->X() * ori.Duration - ori.Start + now.Start) / now.Duration);
}

} // namespace Quorvel::MINI
