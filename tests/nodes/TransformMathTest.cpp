/*
 * Checks the matrix and point arithmetic behind a layer's transform without building any tree. The
 * 2D matrix runs backwards, from a place in the view to a place in the layer's picture, so
 * positions show up negated and rotation and scale inverted. The 3D matrix and the forward step of
 * the point conversion run from the layer outwards instead. Most checks push a chosen point
 * through and compare where it lands, which shows the order of the steps better than matrix
 * entries would.
 */
#include "model/nodes/TransformMath.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Quorvel::Data::TransformMath;

namespace {

glm::vec2 Apply(const glm::mat4& m, glm::vec2 p) {
    const glm::vec4 r = m * glm::vec4(p, 0.0f, 1.0f);
    return {r.x, r.y};
}

void ExpectNear(glm::vec2 a, glm::vec2 b, float eps, const char* what) {
    EXPECT_NEAR(a.x, b.x, eps) << what;
    EXPECT_NEAR(a.y, b.y, eps) << what;
}

// A direction of length 1, about (0.872, 0.490). Offsets in the matrix are multiplied by it.
const glm::vec2 k169 = glm::vec2(16.0f, 9.0f) / glm::length(glm::vec2(16.0f, 9.0f));

} // namespace

TEST(TransformMath, DefaultsGiveIdentity) {
    LocalInputs in;
    in.ratio = k169;
    // Exact equality: the default inputs must not leave any rounding error behind.
    EXPECT_EQ(LocalMatrix(in), glm::mat4(1.0f));
}

TEST(TransformMath, ViewportFixRatio) {
    ExpectNear(ViewportFixRatio({1600, 900}, nullptr), k169, 1e-6f, "16:9");
    // An empty viewport and a zero scale both have length 0. The result must be zero, not the NaN
    // that dividing by that length would give.
    EXPECT_EQ(ViewportFixRatio({0, 0}, nullptr), glm::vec2(0.0f));
    const glm::vec2 s(2.0f, 1.0f);
    const glm::vec2 n = glm::vec2(16.0f * 2.0f, 9.0f) / glm::length(glm::vec2(32.0f, 9.0f));
    ExpectNear(ViewportFixRatio({1600, 900}, &s), n, 1e-6f, "scaled");
    const glm::vec2 zero(0.0f);
    EXPECT_EQ(ViewportFixRatio({1600, 900}, &zero), glm::vec2(0.0f));
}

TEST(TransformMath, PositionTranslatesByMinusU) {
    LocalInputs in;
    in.ratio = k169;
    in.position = {0.6f, 0.5f};
    const glm::mat4 m = LocalMatrix(in);
    const float ux = k169.x * (0.6f - 0.5f);
    // glm stores columns first, so m[3] is the translation. Here it is -0.872 * 0.1, about -0.087.
    EXPECT_FLOAT_EQ(m[3][0], -ux);
    EXPECT_FLOAT_EQ(m[3][1], 0.0f);
    // The layer's picture origin sits where the position puts it.
    ExpectNear(Apply(m, {ux, 0.0f}), {0.0f, 0.0f}, 1e-6f, "origin");
}

TEST(TransformMath, PivotMattersOnlyWithRotationOrScale) {
    LocalInputs in;
    in.ratio = k169;
    in.pivot = {0.8f, 0.3f};
    const glm::mat4 plain = LocalMatrix(in);
    ExpectNear(Apply(plain, {0.2f, -0.1f}), {0.2f, -0.1f}, 1e-6f, "unrotated, unscaled");

    in.rotation = 90.0f;
    in.scale = {2.0f, 2.0f};
    const glm::mat4 m = LocalMatrix(in);
    // Pivot minus the centre (0.5, 0.5) gives (0.3, -0.2), which is then scaled by the ratio.
    const glm::vec2 v(k169.x * 0.3f, k169.y * -0.2f);
    // The pivot stays fixed; a point one unit right of it comes from two units below-turned.
    ExpectNear(Apply(m, v), v, 1e-6f, "pivot fixed");
    // The offset (0, 2) is halved to (0, 1) and turned back by 90 degrees to (1, 0), which shows
    // that the matrix undoes scale and rotation.
    ExpectNear(Apply(m, v + glm::vec2(0.0f, 2.0f)), v + glm::vec2(1.0f, 0.0f), 1e-5f, "rotated about pivot");
}

TEST(TransformMath, RotateZTurnsXTowardsY) {
    ExpectNear(Apply(RotateZ(90.0f), {1.0f, 0.0f}), {0.0f, 1.0f}, 1e-6f, "90");
    ExpectNear(Apply(RotateZ(30.0f), {1.0f, 0.0f}), {std::cos(30.0f * DEG2RAD), std::sin(30.0f * DEG2RAD)}, 1e-7f,
               "30");
}

// The angle grows clockwise from +y and stays positive: a normal along -x gives 270, not -90. A
// zero normal has no direction and counts as 0.
TEST(TransformMath, PathAngleAndPathTerms) {
    struct Case {
        glm::vec2 normal;
        float angle;
    };
    const Case cases[] = {
        {{0.0f, 1.0f}, 0.0f},    {{1.0f, 0.0f}, 90.0f}, {{-1.0f, 0.0f}, 270.0f},
        {{0.0f, -1.0f}, 180.0f}, {{0.0f, 0.0f}, 0.0f},
    };
    for (const auto& c : cases) EXPECT_NEAR(PathAngle(c.normal), c.angle, 1e-4f) << c.normal.x << "," << c.normal.y;

    LocalInputs in;
    in.ratio = k169;
    in.hasPath = true;
    // The path point is already an offset from the centre, so unlike a position it has no 0.5
    // taken off before the ratio is applied.
    in.pathPoint = {0.25f, -0.5f};
    ExpectNear(Apply(LocalMatrix(in), {k169.x * 0.25f, k169.y * -0.5f}), {0.0f, 0.0f}, 1e-6f, "path point");
    in.warpDir = true;
    in.pathNormal = {0.0f, 1.0f}; // alpha 0: the picture turns by 90
    const glm::mat4 m = LocalMatrix(in);
    ExpectNear(Apply(m, glm::vec2(k169.x * 0.25f + 1.0f, k169.y * -0.5f)), {0.0f, 1.0f}, 1e-5f, "warp dir");
}

TEST(TransformMath, LocalMatrix3DOrder) {
    // Pivot then scale then rotation (z, x, y) then position.
    const glm::mat4 m = LocalMatrix3D({1, 2, 3}, {0.25f, 0.0f, 0.0f}, {2, 2, 2}, {0.5f, 0, 0});
    // The arguments are position, rotation, scale and pivot, with rotation in full turns, so 0.25
    // means 90 degrees.
    const glm::vec4 p = m * glm::vec4(0, 1, 0, 1);
    // (0,1,0)+pivot=(0.5,1,0); *2=(1,2,0); x turn of 90: (1,0,2); +pos=(2,2,5)
    EXPECT_NEAR(p.x, 2.0f, 1e-5f);
    EXPECT_NEAR(p.y, 2.0f, 1e-5f);
    EXPECT_NEAR(p.z, 5.0f, 1e-5f);
    // z acts before y: turning (1,0,0) by z 90 then y 90 gives (0,1,0) (y leaves it alone).
    const glm::vec4 q = LocalMatrix3D({}, {0.0f, 0.25f, 0.25f}, {1, 1, 1}, {}) * glm::vec4(1, 0, 0, 1);
    // With y first, (1, 0, 0) would turn onto the z axis and the z turn would leave it there, so
    // this point tells the two orders apart.
    EXPECT_NEAR(q.x, 0.0f, 1e-5f);
    EXPECT_NEAR(q.y, 1.0f, 1e-5f);
    EXPECT_NEAR(q.z, 0.0f, 1e-5f);
}

TEST(TransformMath, PointSteps) {
    PointStep identity;
    identity.center = {800, 450};
    ExpectNear(identity.Forward({10, 20}), {10, 20}, 0, "identity forward");
    // A tolerance of 0 demands that default values return the point unchanged to the last bit.
    ExpectNear(identity.Inverse({10, 20}), {10, 20}, 0, "identity inverse");

    PointStep st;
    st.center = {800, 450};
    st.pivot = {30, -20};
    st.scale = {2, 1};
    st.rotation = 90;
    const glm::vec2 pivot = st.center + st.pivot;
    // Scaling first takes (1, 0) to (2, 0) and then to (0, 2). Rotating first would give (0, 1),
    // which the scale (2, 1) leaves as it is.
    ExpectNear(st.Forward(pivot + glm::vec2(1, 0)), pivot + glm::vec2(0, 2), 1e-4f, "scale then rotate");

    st.position = {15, 5};
    st.rotation = 33;
    // The negative y scale mirrors the picture, so the round trip also covers a flip.
    st.scale = {1.5f, -0.75f};
    const glm::vec2 x(123, -45);
    ExpectNear(st.Inverse(st.Forward(x)), x, 1e-3f, "round trip");

    // The plain inverse of 0.0005 would be 2000. Near zero the result is held at 1 / 0.001 in
    // float, and a small negative value gives the same positive number; 0.5 is inverted normally.
    EXPECT_EQ(SafeInv(0.0005f), 999.99994f);
    EXPECT_EQ(SafeInv(-0.0009f), 999.99994f);
    EXPECT_EQ(SafeInv(0.5f), 2.0f);
}
