#pragma once
// The one-euro smoothing filter of the face trackers, on a float or a float 4-vector (a box is
// filtered as (Min.x, Min.y, Max.x, Max.y), one cutoff for all four components).
#include <glm/geometric.hpp>
#include <glm/vec4.hpp>

#include <cmath>

namespace Quorvel::Data {

template <class V>
struct OneEuroFilter {
    float Beta = 0.0f, MinCutoff = 1.0f;
    V X{0.0f}, D{0.0f}; // value and derivative

    OneEuroFilter() = default;
    OneEuroFilter(float beta, float minCutoff, V initial = V(0.0f)) : Beta(beta), MinCutoff(minCutoff), X(initial) {}
    // `other`'s settings restarted at `value` with derivative 0.
    OneEuroFilter(const OneEuroFilter& other, V value) : Beta(other.Beta), MinCutoff(other.MinCutoff), X(value) {}

    V Value() const { return X; }

    OneEuroFilter Next(V x, float te) const {
        if (te < 0.000001f) return *this;
        constexpr float kTwoPi = 6.2831855f;
        const float ad = kTwoPi * te / (kTwoPi * te + 1.0f);
        const V d = D + ad * ((x - X) / te - D);
        const float cutoff = MinCutoff + Beta * Magnitude(d);
        const float a = kTwoPi * cutoff * te / (kTwoPi * cutoff * te + 1.0f);
        OneEuroFilter next = *this;
        next.X = X + a * (x - X);
        next.D = d;
        return next;
    }

private:
    static float Magnitude(float v) { return std::fabs(v); }
    static float Magnitude(const glm::vec4& v) { return glm::length(v); }
};

using FloatFilter = OneEuroFilter<float>;
using Float4Filter = OneEuroFilter<glm::vec4>;

} // namespace Quorvel::Data
