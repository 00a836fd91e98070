#include "vision/RegisterVisionTypes.h"

#include "vision/paint/DataPaint.h"
#include "vision/tracking/DataTracker.h"

namespace Quorvel {

void RegisterVisionTypes() {
    (void)Data::DataPaint::StaticType();
    (void)Data::DataMotion::StaticType();
    (void)Data::DataTracking::StaticType();
    (void)Data::DataTracker::StaticType();
}

} // namespace Quorvel
