#include "media/QVTracker.h"

#include "engine/log/Log.h"
#include "media/native/QVVision.h"

namespace Quorvel::Native {

QVTracker::QVTracker(int width, int height, int maxIterations, float minCorrelation)
    : context_(qv_tracker_create(width, height, maxIterations, minCorrelation)) {}

bool QVTracker::Begin(const std::uint8_t* prevImage) { return qv_tracker_begin(context_, prevImage) == 1; }

bool QVTracker::Track(const std::uint8_t* curImage, const std::uint8_t* mask, int type, float params[4]) {
    if (!context_) {
        Engine::Log::Error("QVTracker not inited, something wrong");
        return false;
    }
    return qv_tracker_track(context_, curImage, mask, type, params) == 1;
}

void QVTracker::Dispose() {
    qv_tracker_free(context_);
    context_ = nullptr;
}

} // namespace Quorvel::Native
