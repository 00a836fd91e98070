// Zoom and pan of the viewport by the wheel and by right- or middle-button drags, as a person
// does it over the editor's view region.
#include "EditorFixture.h"

#include "engine/app/Time.h"
#include "model/OpenProject.h"
#include "model/nodes/NodeGroup.h"
#include "ops/OPManager.h"
#include "ops/OPNewNode.h"
#include "ops/OPSelectNode.h"
#include "ui/viewport/UIViewContainer.h"
#include "ui/viewport/UIViewport.h"
#include "ui/viewport/UIZoom.h"

namespace QvTest {

using Quorvel::UI::UIViewport;

// Sends wheel, drag and touch input over the view and reads the viewport's zoom and pan back.
// Positions are fractions of the view turned into screen points, so the tests don't depend on the
// window's size. At rest the zoom is 1 and the pan is 0.5 on both axes; the tests check against
// those values or return to them. Zooming also brings up a blocker, which goes about a second
// after the last step, so tests that need it gone advance the clock by 1.2 s.
class ZoomPan : public EditorTestBase {
protected:
    void SetUp() override {
        EditorTestBase::SetUp();
        ASSERT_NE(Open(), nullptr);
        vp = Editor()->View()->Viewport;
        vp->RefreshCorners();
    }
    // The canvas point (normalised) shown under the screen point `p`.
    glm::vec2 CanvasPointAt(glm::vec2 p) const {
        // Undoes the view's mapping: take off the pan, divide by the zoom and add the centre back.
        // At rest it changes nothing: 0.25 gives (0.25 - 0.5) / 1 + 0.5 = 0.25.
        return (vp->NormalizePoint(p) - vp->CurrentPan()) / vp->CurrentZoom() + glm::vec2(0.5f);
    }
    // (0, 0) is the view's BL() corner and (1, 1) the opposite one.
    glm::vec2 Inside(float fx, float fy) const { return vp->BL() + vp->ScreenSize() * glm::vec2(fx, fy); }

    UIViewport* vp = nullptr;
};

TEST_F(ZoomPan, MappingPutsTheImageCornersAtZeroAndOne) {
    const glm::vec2 tr = vp->BL() + vp->ScreenSize();
    EXPECT_NEAR(vp->NormalizePoint(tr).x, 1.0f, 1e-4f);
    EXPECT_NEAR(vp->NormalizePoint(tr).y, 1.0f, 1e-4f);
    // Points outside the view are not clamped: ten units to the left come out negative.
    EXPECT_LT(vp->NormalizePoint(vp->BL() - glm::vec2(10.0f, 0.0f)).x, 0.0f);
    const glm::vec2 p(0.3f, 0.7f);
    EXPECT_NEAR(vp->NormalizePoint(vp->DeNormalizePoint(p)).x, p.x, 1e-5f);
    EXPECT_NEAR(vp->NormalizePoint(vp->DeNormalizePoint(p)).y, p.y, 1e-5f);
}

TEST_F(ZoomPan, WheelZoomsAboutThePointerAndKeepsThePointUnderIt) {
    // Off the centre on purpose, since at the centre a zoom that ignored the pointer would pass as
    // well.
    const glm::vec2 at = Inside(0.25f, 0.7f);
    const glm::vec2 before = CanvasPointAt(at);
    ui->Wheel(at, glm::vec2(0.0f, 3.0f));
    EXPECT_GT(vp->CurrentZoom(), 1.0f);
    const glm::vec2 after = CanvasPointAt(at);
    EXPECT_NEAR(after.x, before.x, 1e-4f);
    EXPECT_NEAR(after.y, before.y, 1e-4f);
    EXPECT_TRUE(Editor()->View()->Zoom->IsZooming()); // the blocker shows
    // One second after the last step the blocker goes and the tools get input again.
    ui->Advance(1.2);
    EXPECT_FALSE(Editor()->View()->Zoom->IsZooming());
}

TEST_F(ZoomPan, SmallWheelStepsAndStepsOutsideTheViewDoNothing) {
    // A wheel step of 0.4 is below the threshold and has no effect.
    ui->Wheel(Inside(0.5f, 0.5f), glm::vec2(0.0f, 0.4f));
    EXPECT_FLOAT_EQ(vp->CurrentZoom(), 1.0f);
    ui->Wheel(glm::vec2(100.0f, 100.0f), glm::vec2(0.0f, 3.0f)); // over the left pane
    EXPECT_FLOAT_EQ(vp->CurrentZoom(), 1.0f);
}

// A notch is one step whatever the frame took: in and back out by the same notches on frames of
// different lengths comes back to the same scale.
TEST_F(ZoomPan, AWheelNotchIsTheSameStepOnFastAndSlowFrames) {
    // The fixed step is shared by the whole program, so the guard below puts it back on every way
    // out of the test.
    const float kept = Engine::Time::FixedStep();
    struct Restore {
        float step;
        ~Restore() { Engine::Time::SetFixedStep(step); }
    } restore{kept};
    const glm::vec2 at = Inside(0.5f, 0.5f);
    const float frames[] = {1.0f / 60.0f, 1.0f / 8.0f, 1.0f / 240.0f};
    for (float frame : frames) {
        Engine::Time::SetFixedStep(frame);
        const float before = vp->CurrentZoom();
        ui->Wheel(at, glm::vec2(0.0f, 1.0f));
        // A notch adds a constant to the zoom instead of multiplying it, so three in and three out
        // cancel whatever the order.
        EXPECT_NEAR(vp->CurrentZoom() - before, UIViewport::WheelStep, 1e-5f) << "frame " << frame;
    }
    Engine::Time::SetFixedStep(1.0f / 10.0f);
    for (int i = 0; i < 3; ++i) ui->Wheel(at, glm::vec2(0.0f, -1.0f));
    EXPECT_NEAR(vp->CurrentZoom(), 1.0f, 1e-5f) << "three notches in, three out";
}

// Going home and opening another project, or choosing another layer, starts unzoomed.
TEST_F(ZoomPan, AnotherProjectOrLayerStartsUnzoomed) {
    // A group is added so that there are two things to select, it and the root.
    Quorvel::Ops::OPManager::Main().Enqueue(std::make_shared<Quorvel::Ops::OPNewNode>("_NewNode/_Group"));
    ui->Step(5);
    auto& project = Quorvel::OpenProject::Current();
    ASSERT_TRUE(project.Root->ChildList && !project.Root->ChildList->empty());
    const auto layer = project.Root->ChildList->back();
    Quorvel::Ops::OPSelectNode(layer).Update();
    ui->Step(2);

    vp->Zoom(glm::vec2(3.0f, 0.0f), Inside(0.3f, 0.3f), false);
    ASSERT_FLOAT_EQ(vp->CurrentZoom(), 3.0f);
    Quorvel::Ops::OPSelectNode(layer).Update();
    EXPECT_FLOAT_EQ(vp->CurrentZoom(), 3.0f) << "the same layer again keeps the view";
    Quorvel::Ops::OPSelectNode(project.Root).Update();
    EXPECT_FLOAT_EQ(vp->CurrentZoom(), 1.0f) << "another layer";
    EXPECT_NEAR(vp->CurrentPan().x, 0.5f, 1e-5f);
    EXPECT_NEAR(vp->CurrentPan().y, 0.5f, 1e-5f);

    vp->Zoom(glm::vec2(2.5f, 0.0f), Inside(0.7f, 0.6f), false);
    ASSERT_FLOAT_EQ(vp->CurrentZoom(), 2.5f);
    // Holding the old root keeps it alive, so a new root can't be given its address and the
    // comparisons below are sound.
    const auto closed = project.Root;
    Engine::SceneObject* home = Find("EditorCanvas/LandscapeRight/ToolBar/HomeBtn");
    ASSERT_NE(home, nullptr);
    ui->Tap(home);
    for (int i = 0; i < 240 && (project.Root == closed || !Editor()->IsShown()); ++i) ui->Step();
    ui->Step(30);
    ASSERT_NE(project.Root, closed) << "another project is open";
    // The viewport is fetched again, because the pointer from SetUp() belongs to the view as it
    // was before the project changed.
    vp = Editor()->View()->Viewport;
    EXPECT_FLOAT_EQ(vp->CurrentZoom(), 1.0f);
    EXPECT_NEAR(vp->CurrentPan().x, 0.5f, 1e-5f);
    EXPECT_NEAR(vp->CurrentPan().y, 0.5f, 1e-5f);
}

TEST_F(ZoomPan, ZoomIsClampedAndTheCentreStaysCentred) {
    // Forty large steps push far past the lower limit, so the zoom has to stop exactly on it.
    for (int i = 0; i < 40; ++i) ui->Wheel(Inside(0.5f, 0.5f), glm::vec2(0.0f, -10.0f));
    EXPECT_FLOAT_EQ(vp->CurrentZoom(), UIViewport::MinZoom);
    EXPECT_NEAR(vp->CurrentPan().x, 0.5f, 1e-4f);
    EXPECT_NEAR(vp->CurrentPan().y, 0.5f, 1e-4f);
    vp->Zoom(glm::vec2(50.0f, 0.0f), Inside(0.5f, 0.5f), false);
    EXPECT_FLOAT_EQ(vp->CurrentZoom(), UIViewport::MaxZoom);
}

TEST_F(ZoomPan, RightAndMiddleDragsPanByTheirDistanceLeftDragsDoNot) {
    struct Case {
        int button;
        bool pans;
    };
    for (const Case c : {Case{1, true}, Case{2, true}, Case{0, false}}) {
        // Each button starts from the centred view, or the last drag's pan would be added to this
        // one.
        vp->ResetZoomOffset();
        const glm::vec2 from = Inside(0.5f, 0.5f);
        // Pan is measured in view widths: half a width takes x from 0.5 to 1.0 and leaves y at
        // 0.5.
        const glm::vec2 move(vp->ScreenSize().x / 2.0f, 0.0f);
        ui->Drag(from, from + move, 10, c.button);
        if (c.pans) {
            EXPECT_NEAR(vp->CurrentPan().x, 1.0f, 1e-3f) << "button " << c.button;
            EXPECT_NEAR(vp->CurrentPan().y, 0.5f, 1e-3f) << "button " << c.button;
        } else {
            EXPECT_NEAR(vp->CurrentPan().x, 0.5f, 1e-6f) << "button " << c.button;
        }
    }
}

TEST_F(ZoomPan, TheBlockersResetButtonRestoresZoomAndPan) {
    const glm::vec2 at = Inside(0.3f, 0.3f);
    // The zoom brings up the blocker holding the reset button, and the tap comes before it times
    // out.
    ui->Wheel(at, glm::vec2(0.0f, 5.0f));
    ASSERT_TRUE(Editor()->View()->Zoom->IsZooming());
    Engine::SceneObject* reset = Find("EditorCanvas/LandscapeRight/View/Blocker/ResetBtn");
    ASSERT_NE(reset, nullptr);
    ui->Tap(reset);
    EXPECT_FLOAT_EQ(vp->CurrentZoom(), 1.0f);
    EXPECT_NEAR(vp->CurrentPan().x, 0.5f, 1e-5f);
    EXPECT_FALSE(Editor()->View()->Zoom->IsZooming());
}

} // namespace QvTest

namespace QvTest {

TEST_F(ZoomPan, PinchApartZoomsParallelFingersPanAndEdgesAreIgnored) {
    Quorvel::UI::UIZoom* zoom = Editor()->View()->Zoom;
    const glm::vec2 mid = Inside(0.5f, 0.5f);
    // The scale follows the ratio of the finger distances: 120 / 60 = 2.
    ui->Pinch(mid, 60.0f, 120.0f);
    EXPECT_NEAR(vp->CurrentZoom(), 2.0f, 0.05f) << "fingers twice as far apart";
    EXPECT_TRUE(zoom->IsZooming());
    ui->Advance(1.2);
    EXPECT_FALSE(zoom->IsZooming());

    // Both fingers the same way: a pan by the farther-moving finger, no zoom.
    const glm::vec2 pan0 = vp->CurrentPan();
    const float zoom0 = vp->CurrentZoom();
    const glm::vec2 a = mid - glm::vec2(40.0f, 0.0f), b = mid + glm::vec2(40.0f, 0.0f);
    ui->Touch(0, a, true);
    ui->Touch(1, b, true);
    ui->Step();
    // Both fingers move by the same 8 units a frame, 40 in all, so their distance never changes.
    for (int i = 1; i <= 5; ++i) {
        ui->Touch(0, a + glm::vec2(0.0f, 8.0f * i), true);
        ui->Touch(1, b + glm::vec2(0.0f, 8.0f * i), true);
        ui->Step();
    }
    ui->Touch(0, a, false);
    ui->Touch(1, b, false);
    ui->Step();
    // Compared with the zoom the pinch left, not with 1, as the earlier zoom is still in force.
    EXPECT_FLOAT_EQ(vp->CurrentZoom(), zoom0);
    EXPECT_GT(vp->CurrentPan().y, pan0.y);

    // A pinch with a finger within 5% of the screen edge belongs to the system.
    ui->Advance(1.2);
    const float zoom1 = vp->CurrentZoom();
    const glm::vec2 screen = Engine::UI::Canvas::ScreenSize();
    // The midpoint lies at 6% of the width, inside the limit; the place of a finger is what rules
    // the pinch out.
    ui->Pinch(glm::vec2(0.06f * screen.x, mid.y), 40.0f, 100.0f);
    EXPECT_FLOAT_EQ(vp->CurrentZoom(), zoom1);
    EXPECT_FALSE(zoom->IsZooming());
}

TEST_F(ZoomPan, PinchOrPanByTheAngleBetweenTheFingerMoves) {
    // Gives the unit vector at an angle, so a case can sit just beside the limit.
    auto at = [](float degrees) {
        const float r = degrees * 3.14159265f / 180.0f;
        return glm::vec2(std::cos(r), std::sin(r));
    };
    // The limit lies between 69 and 71 degrees: wider is a pinch, narrower a pan. A finger that
    // stays still has no direction to compare, so that case counts as a pan.
    struct {
        glm::vec2 d1, d2;
        bool pinch;
    } cases[] = {
        {{1, 0}, {-1, 0}, true}, // apart or together
        {{1, 0}, {1, 0}, false}, // parallel
        {{1, 0}, {0, 0}, false}, // one finger still
        {{1, 0}, at(71.0f), true}, {{1, 0}, at(69.0f), false},
    };
    for (const auto& c : cases) EXPECT_EQ(Quorvel::UI::UIZoom::IsPinch(c.d1, c.d2), c.pinch) << c.d2.x << "," << c.d2.y;
}

} // namespace QvTest
