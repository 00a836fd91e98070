// The rubber-band rectangle over the editor: the drawn rectangle, its running dashes, and the
// zoom blocker and the rebuilt regions taking it away.
#include "editor/EditorFixture.h"

#include "engine/scene/Handle.h"
#include "engine/ui/UiLineRenderer.h"
#include "ShellFixture.h" // ShotPath
#include "ui/kit/Widget.h"
#include "ui/viewport/UIViewContainer.h"
#include "ui/viewport/UIViewport.h"
#include "ui/viewport/UISelectionBox.h"

namespace QvTest {

using Quorvel::UI::UISelectionBox;

class SelectionBox : public EditorTestBase {
protected:
    // The line's points in screen pixels.
    static std::vector<glm::vec2> ScreenPoints(const Engine::UI::UiLineRenderer* line) {
        // Positions are offsets from the owner's corner 0 in canvas units, while the tests compare
        // pixels. Each point is therefore scaled first and only then moved by the origin, which is
        // already in pixels.
        const float s = Quorvel::UI::CanvasScaleOf(line->Owner());
        const glm::vec2 origin = Engine::UI::RectOf(line->Owner())->WorldCorners()[0];
        std::vector<glm::vec2> out;
        for (glm::vec2 p : line->Positions()) out.push_back(origin + p * s);
        return out;
    }
};

TEST_F(SelectionBox, DrawsTheRectangleWithRunningDashesAndTheZoomBlockerHidesIt) {
    ASSERT_NE(Open(), nullptr);
    UISelectionBox* box = Editor()->View()->SelectionBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(Editor()->View()->SelectionBox(), box) << "one box, kept";
    EXPECT_FALSE(box->Shown());
    const glm::vec2 a(700, 250), b(1000, 600);
    box->Draw(a, b, glm::vec4(1, 0.8f, 0.2f, 1));
    ui->Step();
    ASSERT_TRUE(box->Shown());
    const std::vector<glm::vec2> pts = ScreenPoints(box->Line());
    // The outline is a closed loop, so its first corner comes again as the fifth point: (700,250),
    // (1000,250), (1000,600), (700,600), (700,250).
    const glm::vec2 expected[] = {a, {b.x, a.y}, b, {a.x, b.y}, a};
    // An assertion rather than an expectation, because the loop below indexes five points and must
    // not run on a shorter list.
    ASSERT_EQ(pts.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(pts[i].x, expected[i].x, 0.5f) << i;
        EXPECT_NEAR(pts[i].y, expected[i].y, 0.5f) << i;
    }
    EXPECT_EQ(box->Line()->color, glm::vec4(1, 0.8f, 0.2f, 1));
    EXPECT_EQ(box->Line()->textureMode, Engine::UI::UiLineRenderer::TextureMode::Dashed);
    EXPECT_EQ(box->Line()->textureScale, 4.0f);
    EXPECT_TRUE(ui->SavePng(QvTest::ShotPath("editor-selection-box.png")));
    box->Draw(a, b);
    EXPECT_EQ(box->Line()->color, glm::vec4(1.0f)) << "white by default";

    // Two texture lengths per second backwards, the remainder keeping the dividend's sign.
    for (auto [t, offset] : {std::pair{0.0f, 0.0f}, {0.25f, -0.5f}, {0.6f, -0.2f}, {0.75f, -0.5f}})
        EXPECT_NEAR(UISelectionBox::DashOffset(t), offset, 1e-5f) << t;
    // The offset repeats every half second: at 0.6 s it is -1.2 with the whole length dropped,
    // -0.2. The frames stepped here must therefore not add up to a multiple of 0.5 s, or the two
    // readings would match although the dashes ran.
    const float before = box->Line()->textureOffset;
    ui->Step(7);
    EXPECT_NE(box->Line()->textureOffset, before) << "the dashes run";

    Quorvel::UI::UIViewport* vp = Editor()->View()->Viewport;
    vp->RefreshCorners();
    // The box is still shown from the second Draw, so finding it hidden afterwards is the work of
    // this wheel step.
    ui->Wheel(vp->BL() + vp->ScreenSize() * 0.5f, glm::vec2(0.0f, 3.0f));
    EXPECT_FALSE(box->Shown()) << "a zoom step hides the box";
}

// The box goes with the view region it belongs to: rebuilt regions draw with a fresh, hidden one.
TEST_F(SelectionBox, RebuiltRegionsGiveAFreshHiddenLine) {
    ASSERT_NE(Open(), nullptr);
    // A handle, as a plain pointer would dangle once the regions are rebuilt; Get turns null when
    // the box is gone.
    Engine::Handle<UISelectionBox> old(Editor()->View()->SelectionBox());
    ASSERT_NE(old.Get(), nullptr);
    old.Get()->Draw(glm::vec2(700, 250), glm::vec2(900, 400));
    Editor()->Activate(false);
    ui->Step(20);
    ASSERT_NE(Editor()->View(), nullptr);
    EXPECT_EQ(old.Get(), nullptr) << "the old region's box went with it";
    // This has to be asked before SelectionBox(), which makes the box when there is none and would
    // turn the answer non-null.
    EXPECT_EQ(Editor()->View()->SelectionBoxMade(), nullptr) << "made on first use only";
    UISelectionBox* box = Editor()->View()->SelectionBox();
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->Shown());
    // The line holds its five points before the first Draw, so the count says nothing about
    // whether the box is shown.
    EXPECT_EQ(box->Line()->PositionCount(), 5);
    box->Draw(glm::vec2(700, 250), glm::vec2(900, 400));
    EXPECT_TRUE(box->Shown());
}

} // namespace QvTest
