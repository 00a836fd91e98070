#pragma once
// A 2D point in normalised viewport coordinates (0 to 1, centre 0.5). Stored as "X" and "Y".
#include "engine/serial/ClassBuilder.h"

namespace Quorvel {

class NPoint2 : public Engine::Serial::Object {
    QV_SERIAL_CLASS(NPoint2)
public:
    NPoint2() = default;
    NPoint2(float x, float y) : x_(x), y_(y) {}

    float X() const { return x_; }
    void SetX(float x) { x_ = x; }
    float Y() const { return y_; }
    void SetY(float y) { y_ = y; }

    friend bool operator==(const NPoint2& a, const NPoint2& b) { return a.x_ == b.x_ && a.y_ == b.y_; }

private:
    float x_ = 0.0f;
    float y_ = 0.0f;
};

} // namespace Quorvel
