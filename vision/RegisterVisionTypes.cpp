#include "vision/RegisterVisionTypes.h"

#include "vision/paint/DataPaint.h"
#include "ops/OPNewProp.h"
#include "vision/tracking/DataCameraTracker.h"
#include "vision/tracking/DataMotion.h"
#include "vision/tracking/DataMotionTracker.h"
#include "vision/tracking/DataTracker.h"
#include "vision/tracking/DataTracking.h"
#include "vision/tracking/SfmData.h"

namespace Quorvel {

void RegisterVisionTypes() {
    (void)Data::DataPaint::StaticType();
    (void)Data::DataMotion::StaticType();
    (void)Data::DataTracking::StaticType();
    (void)Data::DataTracker::StaticType();
    (void)Data::DataMotionTracker::StaticType();
    (void)Data::QVSfMCamera::StaticType();
    (void)Data::QVSfMPoint3D::StaticType();
    (void)Data::SfmData::StaticType();
    (void)Data::DataCameraTracker::StaticType();
    Ops::OPNewProp::RegisterProp(Data::DataMotionTracker::kMotionTrackerMenu,
                                 &Data::DataMotionTracker::NewMotionTracker);
    Ops::OPNewProp::RegisterProp(Data::DataMotionTracker::kStabilizerMenu, &Data::DataMotionTracker::NewStabilizer);
}

} // namespace Quorvel
