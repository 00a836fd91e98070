/*
 * Holds the process-wide hooks through which the vector view reads tracking records, built on
 * first use and overwritten in place by Reset, so references from Get stay valid.
 */
#include "props/shapes/views/VectorViewServices.h"

#include "vision/tracking/DataTracker.h"

namespace Quorvel::Shapes {

namespace {
VectorViewServices MakeDefaults() {
    VectorViewServices s;
    s.TrackingOf = [](Data::NData& prop) -> std::optional<VectorTracking> {
        auto* tracker = dynamic_cast<Data::DataTracker*>(&prop);
        if (!tracker || !tracker->TrackingData) return std::nullopt;
        // Both closures share ownership, so the record outlives its replacement in the tracker.
        std::shared_ptr<Data::DataTracking> record = tracker->TrackingData;
        return VectorTracking{[record] { return record->Time(); },
                              [record](float x, float y) { return record->ApplyTo(x, y); }};
    };
    return s;
}
} // namespace

VectorViewServices& VectorViewServices::Get() {
    static VectorViewServices s = MakeDefaults();
    return s;
}

void VectorViewServices::Reset() { Get() = MakeDefaults(); }

} // namespace Quorvel::Shapes
