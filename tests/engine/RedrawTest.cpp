// The frame loop draws only after a change when asked to (as the window always is): idle frames
// draw nothing, each kind of change draws the next frame once, a running tween draws every
// frame, and what the drawing itself changes does not keep the loop drawing.
#include "EngineFixture.h"

#include "engine/app/Redraw.h"
#include "engine/gpu/Graphics.h"
#include "engine/gpu/RenderTexture.h"
#include "engine/gpu/Texture.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Label.h"
#include "support/Gpu.h"

#include <functional>
#include <string>
#include <vector>

namespace QvTest {
namespace {

using Engine::Application;
using Engine::Redraw;

// Runs a headless application whose render and present hooks count their calls. Tests step a known
// number of frames and compare the counters, so a skipped frame shows as a count that did not
// move.
class RedrawTest : public EngineFixture {
protected:
    void Start(bool onChange) {
        Engine::AppOptions o;
        o.headless = true;
        o.drawOnChangeHeadless = onChange;
        ASSERT_TRUE(Application::Init(o));
        Application::SetRenderHook([this] {
            ++drawn;
            // Calling an empty std::function throws, and most tests leave onDraw unset. It is
            // looked up at each draw, so a test may set it after Start.
            if (onDraw) onDraw();
        });
        Application::SetPresentHook([this] { ++presented; });
    }
    int drawn = 0, presented = 0;
    std::function<void()> onDraw;
};

TEST_F(RedrawTest, AnIdleLoopDrawsItsFirstFrameAndThenNothing) {
    Start(true);
    Frames(1);
    EXPECT_EQ(drawn, 1) << "the first frame shows the start";
    Frames(30);
    EXPECT_EQ(drawn, 1);
    EXPECT_EQ(presented, 1);
    EXPECT_EQ(Redraw::FramesDrawn(), 1);
}

TEST_F(RedrawTest, EachChangeDrawsTheNextFrameOnce) {
    Start(true);
    Engine::UI::Label* label = Engine::SceneObject::Create("Label")->AddComponent<Engine::UI::Label>();
    // Lets the first draw and the new label settle, so the cases start from an idle loop.
    Frames(2);
    std::shared_ptr<Engine::RenderTexture> target;
    std::shared_ptr<Engine::Texture2D> picture;
    // Without a graphics device target stays null, which is what makes the loop below skip the GPU
    // cases.
    if (SharedGfx()) {
        target = Engine::RenderTexture::Create(8, 8);
        picture = Engine::Texture2D::Create(2, 2, Engine::TextureFormat::RGBA8);
    }
    struct Case {
        const char* what;
        std::function<void()> change;
        bool needsGpu;
    };
    float shade = 0.0f;
    // The order matters for the label: its text changes while it is still active, and the next
    // case hides it.
    const std::vector<Case> cases = {
        {"a request", [] { Redraw::Request(); }, false},
        {"a new label text", [&] { label->SetText("changed " + std::to_string(drawn)); }, false},
        {"a hidden label", [&] { label->Owner()->SetActive(false); }, false},
        {"a draw into a picture",
         [&] {
             Engine::Graphics::SetRenderTarget(target);
             Engine::Graphics::ClearRenderTarget(false, true, glm::vec4(shade += 0.25f, 0.0f, 0.0f, 1.0f));
             Engine::Graphics::SetRenderTarget(nullptr);
         },
         true},
        {"new pixels uploaded", [&] { picture->Apply(); }, true},
    };
    for (const Case& c : cases) {
        if (c.needsGpu && !target) continue;
        const int before = drawn;
        c.change();
        // One frame to draw and two that must stay idle, so both a missed change and a repeated
        // draw fail the check.
        Frames(3);
        EXPECT_EQ(drawn, before + 1) << c.what;
    }
    // Setting what a label already shows is no change.
    label->Owner()->SetActive(true);
    // Uses up the redraw caused by showing the label again, before the count is taken.
    Frames(1);
    const int before = drawn;
    label->SetText(label->Text());
    Frames(3);
    EXPECT_EQ(drawn, before);
}

TEST_F(RedrawTest, ARunningTweenDrawsEveryFrameUntilItEnds) {
    Start(true);
    Frames(1);
    float value = 0.0f;
    // Lasts ten frames at 60 a second: the next five fall inside it, and the twenty after those
    // run past its end.
    Engine::Tweens::To(0.0f, 1.0f, 10.0f / 60.0f, [&value](float v) { value = v; });
    const int before = drawn;
    Frames(5);
    EXPECT_EQ(drawn, before + 5);
    Frames(20);
    EXPECT_FLOAT_EQ(value, 1.0f);
    const int ended = drawn;
    Frames(10);
    EXPECT_EQ(drawn, ended) << "an ended tween draws nothing more";
}

TEST_F(RedrawTest, WhatTheDrawingChangesDoesNotKeepTheLoopDrawing) {
    Start(true);
    // Each draw asks for another; if such a request counted, ten frames would draw ten times
    // instead of once.
    onDraw = [] { Redraw::Request(); }; // the drawing fills targets and lays out the canvases
    Frames(10);
    EXPECT_EQ(drawn, 1);
}

TEST_F(RedrawTest, AHeadlessLoopDrawsEveryFrameUnlessAsked) {
    Start(false);
    Frames(10);
    EXPECT_EQ(drawn, 10);
    EXPECT_EQ(presented, 10);
}

} // namespace
} // namespace QvTest
