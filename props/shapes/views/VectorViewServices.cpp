#include "props/shapes/views/VectorViewServices.h"

namespace Quorvel::Shapes {

namespace {
VectorViewServices MakeDefaults() {
    VectorViewServices s;
    s.TrackingOf = [](Data::NData&) -> std::optional<VectorTracking> { return std::nullopt; };
    return s;
}
} // namespace

VectorViewServices& VectorViewServices::Get() {
    static VectorViewServices s = MakeDefaults();
    return s;
}

void VectorViewServices::Reset() { Get() = MakeDefaults(); }

} // namespace Quorvel::Shapes
