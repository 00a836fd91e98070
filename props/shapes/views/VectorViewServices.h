#pragma once
// What the vector view needs of the tracking subsystem, which is not built yet: a prop's tracking
// record (the props that follow a tracked region) with its time and its point warp. By default the
// tracker props (the masks) answer with their recorded motions; other props have no record.
#include <glm/vec2.hpp>

#include <functional>
#include <optional>

namespace Quorvel::Data {
class NData;
}

namespace Quorvel::Shapes {

// A tracking record as the view reads it.
struct VectorTracking {
    // The tracking time while a run is in progress, else the owning layer's current time.
    std::function<float()> Time;
    // A normalised canvas point moved by the recorded motions up to Time.
    std::function<glm::vec2(float x, float y)> ApplyTo;
};

struct VectorViewServices {
    // The prop's record when it is a tracker prop; none otherwise.
    std::function<std::optional<VectorTracking>(Data::NData& prop)> TrackingOf;

    static VectorViewServices& Get();
    static void Reset();
};

} // namespace Quorvel::Shapes
