/*
 * Places a replacement clip where an earlier one sat on the timeline. A MediaWindow picks which
 * fraction of the new media to keep, and ApplyTimeLine turns it into start, end, position and
 * stretch. It writes the placement first, then corrects the position against the slot's world
 * start, and only then moves the keys and rebuilds the speed ramp, as these depend on the final
 * placement.
 */
#include "mini/MediaFit.h"

#include <algorithm>
#include <cmath>

#include "model/nodes/DataTimeLine.h"
#include "model/nodes/media/DataSpeedRamp.h"
#include "model/nodes/media/DataTimeRemap.h"
#include "model/nodes/media/NodeMediaVideo.h"
#include "model/params/AnimParam.h"
#include "model/params/PKeyFrame.h"

namespace Quorvel::MINI {

float MediaWindow::LeftTime(float src) const { return src * std::max(0.0f, Left); }
float MediaWindow::RightTime(float src) const { return src * std::min(1.0f, Right); }

// A 3 s slot over 10 s of media gives a width of 0.3; a start of 0.9 is then held at 0.7 so the
// right edge ends at 1. A media length of zero yields the full window.
MediaWindow MediaWindow::For(float slot, float src, float start) {
    const float r = src > 0.0f ? std::min(slot / src, 1.0f) : 1.0f;
    MediaWindow w;
    if (r < 1.0f) {
        w.Left = std::clamp(start, 0.0f, 1.0f - r);
    } else {
        w.Left = 0.5f - r / 2.0f;
    }
    w.Right = w.Left + r;
    return w;
}

// The width is kept and only the position is clamped: 0.2 to 0.5 moved by 0.9 stops at 0.7 to 1.
MediaWindow MediaWindow::Moved(float dx) const {
    const float width = Right - Left;
    MediaWindow w;
    w.Left = std::clamp(Left + dx, 0.0f, std::max(0.0f, 1.0f - width));
    w.Right = w.Left + width;
    return w;
}

bool MediaFit::ApplyTimeLine(const Data::DataTimeLine& tar, float tarWpos, bool autoStretch, Logic::NodeMedia& media,
                             const std::vector<std::shared_ptr<Data::PKeyFrame>>& oriKeys, bool setUI, float src,
                             const MediaWindow& window) {
    auto& p = *media.TimeLine;
    const float a = tar.Pos + tar.Start;
    const float span = tar.End - tar.Start;
    const bool shorter = span > src;
    if (shorter) {
        p.Pos = a;
        p.Start = 0.0f;
        p.End = src;
        p.Duration = src;
        // A 6 s slot with 4 s of media gives 1.5, which the slot's own stretch then multiplies.
        if (autoStretch && src > 0.0f) p.Stretch = span / src;
        p.Stretch *= tar.Stretch;
    } else {
        p.Stretch = 1.0f;
        const float left = window.LeftTime(src), right = window.RightTime(src);
        if (setUI) {
            // Start will be left, so Pos takes it off again and the visible part begins at a. With
            // a = 5 and the window starting at 2 s, Pos is 3.
            p.Pos = a - left;
            if (right > left) {
                p.Start = left;
                p.End = right;
            }
        }
        p.Duration = src;
        p.Stretch = tar.Stretch;
        // Clears the tiny remainders of the fraction arithmetic.
        if (std::fabs(p.Pos) < 0.001f) p.Pos = 0.0f;
        if (std::fabs(p.Start) < 0.001f) p.Start = 0.0f;
    }
    // Adds whatever gap remains between the slot's world start and the layer's current one, so it
    // has to follow the writes above.
    p.Pos += tarWpos - (media.GetTimeLinePos() + media.GetTimeLineStart());

    auto keys = media.GetAllKeyFrames(false, true);
    const Data::TimeSpan o{tar.Start, tar.Duration, tar.Stretch}, t{p.Start, p.Duration, p.Stretch};
    for (size_t i = 0; i < keys.size() && i < oriKeys.size(); ++i) {
        const float x0 = oriKeys[i]->X(), y0 = oriKeys[i]->Y();
        keys[i]->KeepTime(x0, o, t);
        auto* param = keys[i]->Param;
        // A time remap key's value shifts by the same amount as its X, so X and Y keep their
        // original difference.
        if (param && dynamic_cast<Data::DataTimeRemap*>(param->Prop)) keys[i]->SetY(keys[i]->X() - x0 + y0);
    }
    // Runs once all keys have moved, with the originals as reference.
    Data::PKeyFrame::KeepCPs(keys, oriKeys);
    if (auto* video = dynamic_cast<Logic::NodeMediaVideo*>(&media))
        if (auto ramp = video->GetProp<Data::DataSpeedRamp>()) ramp->RebuildCache(false);
    return shorter;
}

} // namespace Quorvel::MINI
