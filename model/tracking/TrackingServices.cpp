#include "model/tracking/TrackingServices.h"

namespace Quorvel::Logic {

static TrackingServices MakeDefaults() {
    TrackingServices s;
    // Without a driver nothing tracks.
    s.IsTracking = [] { return false; };
    s.Stop = [] {};
    return s;
}

TrackingServices& TrackingServices::Get() {
    static TrackingServices services = MakeDefaults();
    return services;
}

void TrackingServices::Reset() { Get() = MakeDefaults(); }

} // namespace Quorvel::Logic
