#pragma once
// The native region tracker for one track: a reference frame and the motion of a masked region
// into the next frame (see qv_tracker in media/native/QVVision.h). One thread at a time.
#include <cstdint>

struct qv_tracker;

namespace Quorvel::Native {

class QVTracker {
public:
    QVTracker(int width, int height, int maxIterations, float minCorrelation);
    ~QVTracker() { Dispose(); }
    QVTracker(const QVTracker&) = delete;
    QVTracker& operator=(const QVTracker&) = delete;

    bool Valid() const { return context_ != nullptr; }
    // The reference frame (RGB24).
    bool Begin(const std::uint8_t* prevImage);
    // The motion of the mask's region (opaque white, RGBA) from the reference into `curImage`
    // for a motion model (0..3) into params; false when it was lost or there is no tracker.
    bool Track(const std::uint8_t* curImage, const std::uint8_t* mask, int type, float params[4]);
    void Dispose();

private:
    qv_tracker* context_ = nullptr;
};

} // namespace Quorvel::Native
