/*
 * Converts points between world space and render-target pixels through a bare view and compares
 * them with hand-worked values or with the matrices behind them. The conversions called here take
 * no size argument: they read the current project resolution, so each test sets that before
 * converting. Rest gives a camera whose results can be worked out by hand, and Turn one whose tilt
 * mixes the axes and exposes errors the first would hide.
 */
#include "ShapesFixture.h"
#include "model/ProjectConfig.h"
#include "props/shapes/views/ViewRenderer.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

using Quorvel::Shapes::ViewRenderer;

namespace {

// Gives Render2D an empty body, since only the conversions are under test, and makes the
// view-projection matrix callable from the tests.
class TestView : public ViewRenderer {
public:
    void Render2D(const Engine::RenderTargetIdentifier&, const Engine::RenderTargetIdentifier&) override {}
    glm::mat4 VP(int w, int h) const { return ViewProjection(w, h); }
};

void ExpectVec3(glm::vec3 got, glm::vec3 want, float tol) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

// Camera at rest: identity pose (the view matrix only flips z), visible width 1.
void Rest(TestView& v) {
    v.Camera.orthographic = true;
    v.Camera.orthographicSize = 1.0f;
    v.Camera.position = glm::vec3(0.0f);
}

// A camera moved, turned about its axis and tilted.
void Turn(TestView& v) {
    v.Camera.orthographic = true;
    v.Camera.orthographicSize = 2.5f;
    v.Camera.position = {0.3f, -0.2f, -10.0f};
    // The right-hand rotation applies first: a tilt of 20 degrees about x, then a turn of 30
    // degrees about z. The tilt makes depth depend on x and y.
    v.Camera.rotation = glm::angleAxis(glm::radians(30.0f), glm::vec3(0, 0, 1)) *
                        glm::angleAxis(glm::radians(20.0f), glm::vec3(1, 0, 0));
}

} // namespace

TEST(ViewRenderer, WorldToRTAtRestMapsTheVisibleRegionOntoTheTarget) {
    QvTest::ProjectSize project;
    project.Set(1920, 1080);
    TestView v;
    Rest(v);
    struct Case {
        glm::vec3 world, pixel;
    };
    // One world unit spans 1920 pixels and the origin sits at the centre. So x = 0.25 becomes
    // (0.25 + 0.5) * 1920 = 1440, and y = -0.140625 becomes (-0.140625 + 0.28125) * 1920 = 270.
    // Pixel y grows with world y, with no flip.
    const Case cases[] = {
        {{-0.5f, -0.28125f, 0.0f}, {0, 0, 0}},
        {{0.5f, 0.28125f, 0.0f}, {1920, 1080, 0}},
        {{0.0f, 0.0f, 5.0f}, {960, 540, 5}}, // z passes through
        {{0.25f, -0.140625f, -2.0f}, {1440, 270, -2}},
    };
    for (const auto& c : cases) ExpectVec3(v.WorldToRT(c.world), c.pixel, 1e-2f);
    // The visible height is 1080 / 1920 of the width.
    const glm::vec3 top = v.RTToWorld(glm::vec2(0, 1080)), bottom = v.RTToWorld(glm::vec2(0, 0));
    EXPECT_NEAR(top.y - bottom.y, 0.5625f, 1e-5f);
    const glm::vec3 corner = v.RTToWorld(glm::vec2(1920, 0));
    EXPECT_NEAR(corner.x, 0.5f, 1e-5f);
    EXPECT_NEAR(corner.y, -0.28125f, 1e-5f);
}

TEST(ViewRenderer, RTToWorldInvertsWorldToRTInXAndY) {
    QvTest::ProjectSize project;
    project.Set(1280, 720);
    TestView rest, turned;
    Rest(rest);
    Turn(turned);
    // The round trip runs under both poses, because an error in the rotation terms would vanish at
    // rest.
    for (const TestView* view : {&rest, &turned}) {
        const TestView& v = *view;
        // The points all have z = 0. Under a tilted camera a pixel matches a line of world points,
        // and x and y come back only for the one on that plane.
        for (glm::vec3 p :
             {glm::vec3(0, 0, 0), glm::vec3(0.4f, -0.1f, 0), glm::vec3(-1.2f, 0.7f, 0), glm::vec3(0.01f, 0.02f, 0)}) {
            const glm::vec3 px = v.WorldToRT(p);
            // Only the pixel's x and y go back in, so z cannot be recovered and is left out of the
            // comparison.
            const glm::vec3 back = v.RTToWorld(glm::vec2(px));
            EXPECT_NEAR(back.x, p.x, 1e-4f);
            EXPECT_NEAR(back.y, p.y, 1e-4f);
        }
    }
    // The returned z is what the third row gives for that x and y: -(c20 x + c21 y + c23).
    const TestView& v = turned;
    const glm::mat4 c = v.VP(1280, 720);
    const glm::vec3 w = v.RTToWorld(glm::vec2(300, 500));
    // glm indexes by column first, so c[0][2] is the entry in column 0, row 2.
    EXPECT_NEAR(w.z, -(c[0][2] * w.x + c[1][2] * w.y + c[3][2]), 1e-4f);
    // Keeps the previous check from passing merely because both sides are zero.
    EXPECT_NE(w.z, 0.0f);
}

TEST(ViewRenderer, ConversionsFollowThePreviewSize) {
    QvTest::ProjectSize project;
    TestView v;
    Turn(v);
    project.Set(1920, 1080, 0);
    EXPECT_EQ(Quorvel::ProjectConfig::Instance().ResWidth(), 1920);
    // The full-size results must be taken before the project size changes, since the same view
    // gives different pixels afterwards.
    const glm::vec3 full = v.RTToWorld(glm::vec2(0.3f * 1920, 0.8f * 1080));
    const glm::vec3 pixelFull = v.WorldToRT(glm::vec3(0.2f, 0.1f, 0));
    project.Set(1920, 1080, 1); // half size, same aspect
    const int w = Quorvel::ProjectConfig::Instance().ResWidth(), h = Quorvel::ProjectConfig::Instance().ResHeight();
    ASSERT_EQ(w, 960);
    ASSERT_EQ(h, 540);
    // The same fractions of the target, 0.3 across and 0.8 up, name the same world point at either
    // size: pixel x is 576 at full size and 288 at half.
    const glm::vec3 half = v.RTToWorld(glm::vec2(0.3f * w, 0.8f * h));
    EXPECT_NEAR(half.x, full.x, 1e-4f);
    EXPECT_NEAR(half.y, full.y, 1e-4f);
    const glm::vec3 pixelHalf = v.WorldToRT(glm::vec3(0.2f, 0.1f, 0));
    EXPECT_NEAR(pixelHalf.x, pixelFull.x / 2.0f, 1e-2f);
    EXPECT_NEAR(pixelHalf.y, pixelFull.y / 2.0f, 1e-2f);
}

TEST(ViewRenderer, ConversionsIgnoreTheCameraClipPlanes) {
    QvTest::ProjectSize project;
    project.Set(640, 360);
    TestView v;
    Turn(v);
    // The reference point is converted with the camera's initial clip planes, before they are
    // changed. The repeat below compares z too, so depth must not follow the planes either.
    const glm::vec3 a = v.WorldToRT(glm::vec3(0.3f, 0.4f, 0.0f));
    v.Camera.nearClip = 5.0f;
    v.Camera.farClip = 12.0f;
    ExpectVec3(v.WorldToRT(glm::vec3(0.3f, 0.4f, 0.0f)), a, 1e-4f);
    // The draws' projection with the camera's own planes gives the same x and y.
    const glm::vec4 clip = v.Projection(640, 360, 5.0f, 12.0f) * v.Camera.WorldToCameraMatrix() *
                           glm::vec4(0.3f, 0.4f, 0.0f, 1.0f);
    // Maps clip space to pixels by hand: divide by w, move -1..1 to 0..1, then scale by the target
    // size.
    EXPECT_NEAR((clip.x / clip.w + 1.0f) * 0.5f * 640.0f, a.x, 1e-3f);
    EXPECT_NEAR((clip.y / clip.w + 1.0f) * 0.5f * 360.0f, a.y, 1e-3f);
}
