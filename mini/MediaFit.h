#pragma once
// Fitting a replaced media layer into the slot it occupied: a window over the picked media
// chooses the seconds that fill the slot (a shorter media is stretched over it instead), the
// layer keeps the slot's world start and stretch, and keys keep their distance from the start of
// the visible part.
#include <memory>
#include <vector>

namespace Quorvel::Data {
class DataTimeLine;
class PKeyFrame;
} // namespace Quorvel::Data
namespace Quorvel::Logic {
class NodeMedia;
}

namespace Quorvel::MINI {

struct MediaWindow {
    float Left = 0.0f, Right = 1.0f; // fractions of the strip
    // Seconds of a `src`-second media under the window.
    float LeftTime(float src) const;
    float RightTime(float src) const;
    // A window of the slot's length over `src` seconds with its left edge at fraction `start`
    // (centred when the media is not longer than the slot).
    static MediaWindow For(float slot, float src, float start);
    // Moved by `dx` fractions of the strip, kept inside it.
    MediaWindow Moved(float dx) const;
};

class MediaFit {
public:
    // Fits `media` (placement `p`) to the slot `tar` whose world start was `tarWpos`; `src` is the
    // picked media's length. Returns true when the media was shorter than the slot (stretched).
    static bool ApplyTimeLine(const Data::DataTimeLine& tar, float tarWpos, bool autoStretch, Logic::NodeMedia& media,
                              const std::vector<std::shared_ptr<Data::PKeyFrame>>& oriKeys, bool setUI, float src,
                              const MediaWindow& window);
};

} // namespace Quorvel::MINI
