// The perspective transform: the homography of its corners, the inverse, and the picture.
#include "TestCards.h"

#include "props/effects/AEPerspectiveTransform.h"

#include <cmath>

using namespace QvTest;
using Quorvel::AE::AEPerspectiveTransform;
using Mat3 = AEPerspectiveTransform::Mat3;

namespace {
// Checks the perspective effect first as numbers, then as pixels. The numeric test sets the four
// corner points, asks the effect for the homography and its inverse, and maps points through both
// by hand. The drawing test renders several cards under one root and reads each card's picture
// back. Both place the corners through one helper and also try corners that have no homography.
constexpr const char* kPerspective = "_Effect/_AssetStore/_Distort/_PerspectiveTransform";

// The matrix is stored by rows: entries 0 to 2 give x, 3 to 5 give y and 6 to 8 the divisor. The
// divisor must not be zero, so the all-zero matrices are not put through here.
glm::vec2 Apply(const Mat3& m, glm::vec2 p) {
    const float w = m[6] * p.x + m[7] * p.y + m[8];
    return glm::vec2(m[0] * p.x + m[1] * p.y + m[2], m[3] * p.x + m[4] * p.y + m[5]) / w;
}
float Third(const Mat3& m, glm::vec2 p) { return m[6] * p.x + m[7] * p.y + m[8]; }

// The points do not run round the square: point0 to point3 belong to (0,0), (0,1), (1,0) and
// (1,1), so point3 lies opposite point0.
void Corners(DataEffect& e, glm::vec2 p0, glm::vec2 p1, glm::vec2 p2, glm::vec2 p3) {
    SetVec2(e, "point0", p0);
    SetVec2(e, "point1", p1);
    SetVec2(e, "point2", p2);
    SetVec2(e, "point3", p3);
}
} // namespace

TEST_F(EffectTest, HomographyMapsTheUnitSquareOntoTheCorners) {
    auto e = FillWith({1, 0, 0, 1}, kPerspective);
    auto* fx = dynamic_cast<AEPerspectiveTransform*>(e->AE());
    ASSERT_NE(fx, nullptr);
    const Mat3 identity{1, 0, 0, 0, 1, 0, 0, 0, 1};
    EXPECT_EQ(fx->CalcHomographyMatrix(), identity); // the asset's corners are the unit square
    EXPECT_EQ(AEPerspectiveTransform::CalcInverseMatrix(identity), identity);

    struct Case {
        const char* what;
        glm::vec2 p0, p1, p2, p3;
        bool affine;
    };
    // The map is affine just when p0 + p3 equals p1 + p2. The parallelogram gives (1.1, 1.0) both
    // ways; the trapezoid gives (1.2, 1.1) against (0.8, 1.1), so its divisor has to vary.
    const Case cases[] = {
        {"parallelogram", {0.1f, 0.1f}, {0.3f, 0.9f}, {0.8f, 0.1f}, {1.0f, 0.9f}, true},
        {"trapezoid", {0.2f, 0.1f}, {0.0f, 1.0f}, {0.8f, 0.1f}, {1.0f, 1.0f}, false},
        {"free quad", {0.1f, 0.2f}, {0.05f, 0.95f}, {0.9f, 0.0f}, {0.7f, 0.8f}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Corners(*e, c.p0, c.p1, c.p2, c.p3);
        const Mat3 h = fx->CalcHomographyMatrix();
        const Mat3 inv = AEPerspectiveTransform::CalcInverseMatrix(h);
        // A homography is fixed only up to a factor; a last entry of 1 settles that factor.
        EXPECT_EQ(h[8], 1.0f);
        if (c.affine) {
            EXPECT_NEAR(h[6], 0.0f, 1e-6f);
            EXPECT_NEAR(h[7], 0.0f, 1e-6f);
        }
        const std::pair<glm::vec2, glm::vec2> corners[] = {{{0, 0}, c.p0},
                                                           {{1, 0}, c.p2},
                                                           {{0, 1}, c.p1},
                                                           {{1, 1}, c.p3}};
        for (auto [uv, want] : corners) {
            const glm::vec2 got = Apply(h, uv);
            EXPECT_NEAR(got.x, want.x, 1e-5f);
            EXPECT_NEAR(got.y, want.y, 1e-5f);
            // The inverse brings it back, with a positive third coordinate.
            const glm::vec2 back = Apply(inv, got);
            EXPECT_NEAR(back.x, uv.x, 1e-4f);
            EXPECT_NEAR(back.y, uv.y, 1e-4f);
            // The division in Apply cancels a common sign, so a negated inverse would pass the two
            // checks above; only the undivided value tells them apart.
            EXPECT_GT(Third(inv, got), 0.0f);
        }
    }
    // Three corners on one line have no homography: the matrices are all zero, never infinite.
    Corners(*e, {0, 0}, {0, 1}, {0.5f, 0.5f}, {1, 0});
    const Mat3 h = fx->CalcHomographyMatrix();
    // NaN equals nothing, so this comparison rejects it as well as infinity.
    for (float v : h) EXPECT_EQ(v, 0.0f);
    for (float v : AEPerspectiveTransform::CalcInverseMatrix(h)) EXPECT_EQ(v, 0.0f);
}

TEST_F(EffectTest, PerspectiveDrawsTheLayerInsideItsQuadrilateral) {
    std::shared_ptr<DataEffect> same, inner, flat;
    auto plain = GradientCard(*root);
    auto a = GradientCard(*root, kPerspective, &same);
    auto b = GradientCard(*root, kPerspective, &inner);
    auto c = GradientCard(*root, kPerspective, &flat);
    Corners(*inner, {0.25f, 0.25f}, {0.25f, 0.75f}, {0.75f, 0.25f}, {0.75f, 0.75f});
    Corners(*flat, {0, 0}, {0, 1}, {0.5f, 0.5f}, {1, 0});
    Prepare();
    Quorvel::Renderer::RenderTrace::Start();
    root->Draw(1.0f, false);
    const std::string trace = Quorvel::Renderer::RenderTrace::Stop();
    EXPECT_NE(trace.find("SetGlobalFloatArray _homography_mat = float[9]"), std::string::npos) << trace;
    EXPECT_NE(trace.find("SetGlobalFloatArray _invHomography_mat = float[9]"), std::string::npos);
    const auto p = OwnPicture(*plain), one = OwnPicture(*a), half = OwnPicture(*b), none = OwnPicture(*c);
    EXPECT_LE(MaxDiff(p, one), 1);
    // The card at half size in the middle: outside it transparent, its corner pixels the card's.
    for (auto [x, y] : {std::pair{2, 2}, {60, 60}, {10, 50}}) EXPECT_EQ(Pixel(half, x, y)[3], 0);
    // With 64 pixels a side the small card starts at 16: the centre of pixel 17 shows 2 * (17.5 -
    // 16) = 3.0 on the card, half a pixel from the centre of pixel 2, hence the tolerance.
    ExpectPixelNear(Pixel(half, 17, 17), Pixel(p, 2, 2), 8);
    ExpectPixelNear(Pixel(half, 46, 46), Pixel(p, 60, 60), 8);
    ExpectPixelNear(Pixel(half, 31, 31), Pixel(p, 31, 31), 6);
    for (auto [x, y] : {std::pair{2, 2}, {32, 32}, {60, 10}}) EXPECT_EQ(Pixel(none, x, y)[3], 0);
}
