// The RGB-curves panel in its prop row: points added on the line, dragged between their
// neighbours and deleted by a double click, each one undo step that the graded picture follows.
#include "ColourPanelFixture.h"

#include "engine/ui/CanvasScaler.h"

#include <algorithm>

#include "props/colour/ColourCurveProp.h"
#include "props/colour/DataColorCurve.h"
#include "ui/colour/ColorCurve.h"
#include "ui/colour/ColorCurveEditor.h"

using namespace QvTest;
using Quorvel::Data::DataColorCurve;
using Quorvel::Data::PList;
using Quorvel::Data::PVector2;
using Quorvel::UI::ColorCurve;
using Quorvel::UI::ColorCurveEditor;

namespace {

class ColorCurvePanelTest : public ColourPanelTest {
protected:
    ColorCurveEditor* OpenCurves() {
        prop = std::make_shared<DataColorCurve>(nullptr);
        return Open<ColorCurveEditor>(prop);
    }
    std::shared_ptr<PList> Master() const { return prop->Get<PList>(DataColorCurve::kCurves[0]); }
    std::vector<glm::vec2> Values(const std::shared_ptr<PList>& list) const {
        std::vector<glm::vec2> out;
        for (const auto& p : list->List) out.push_back(std::dynamic_pointer_cast<PVector2>(p)->EvalVec2());
        return out;
    }
    ColorCurve* Master(ColorCurveEditor* e) const { return e->Curve(0); }
    // Replaces a list's points and shows the panel again.
    void SetList(const std::shared_ptr<PList>& list, const std::vector<glm::vec2>& points) {
        list->List.clear();
        for (size_t i = 0; i < points.size(); ++i)
            list->Add(
                Quorvel::Data::ColourCurveProp::MakeUnitPoint("point" + std::to_string(i), points[i], prop.get()));
        Reshow();
    }

    std::shared_ptr<DataColorCurve> prop;
};

TEST_F(ColorCurvePanelTest, TheRowOpensFourDiagonalCurvesWithTwoHandlesEach) {
    ColorCurveEditor* e = OpenCurves();
    ASSERT_NE(e, nullptr) << "the prop row embeds the panel its prop names";
    EXPECT_EQ(e->Selected(), 0);
    for (int channel = 0; channel < 4; ++channel) {
        ColorCurve* c = e->Curve(channel);
        ASSERT_EQ(c->PointList.size(), 2u) << channel;
        EXPECT_NEAR(glm::distance(ScreenOf(c->PointList[0]->Owner()), c->BL()), 0.0f, 1.0f);
        EXPECT_NEAR(glm::distance(ScreenOf(c->PointList[1]->Owner()), c->TR()), 0.0f, 1.0f);
        // The line is the diagonal: halfway across it is halfway up.
        EXPECT_NEAR(c->LineYAt(At(c, {0.5f, 0}).x), At(c, {0, 0.5f}).y, 1.0f) << channel;
        EXPECT_NEAR(c->LineYAt(At(c, {0.25f, 0}).x), At(c, {0, 0.25f}).y, 1.0f) << channel;
    }
    if (gpu) {
        EXPECT_TRUE(ui->SavePng(ShotPath("colour-curve-panel.png")));
    }
}

TEST_F(ColorCurvePanelTest, AnAddedPointDraggedChangesThePictureAndUndoesInOneStep) {
    ColorCurveEditor* e = OpenCurves();
    ASSERT_NE(e, nullptr);
    const auto before = Graded(prop);
    const size_t undos = UndoCount();

    // A tap on the line a third of the way across adds a point there, on the line.
    ui->Tap(At(Master(e), {1.0f / 3, 1.0f / 3}));
    RunOps();
    Settle(kDelays);
    ASSERT_EQ(Master()->Count(), 3u);
    EXPECT_EQ(UndoCount(), undos + 1);
    const auto added = Values(Master());
    EXPECT_NEAR(added[1].x, 1.0f / 3, 0.01f);
    EXPECT_NEAR(added[1].y, 1.0f / 3, 0.01f);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(Master()->List[i]->Name, "point" + std::to_string(i));
    EXPECT_EQ(Graded(prop), before) << "a point on the diagonal changes nothing";

    // Dragging it up brightens the shadows and mid-tones.
    e = Panel<ColorCurveEditor>();
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(Master(e)->PointList.size(), 3u);
    ui->Drag(ScreenOf(Master(e)->PointList[1]->Owner()), At(Master(e), {1.0f / 3, 0.7f}));
    RunOps();
    Settle(kDelays);
    EXPECT_EQ(UndoCount(), undos + 2) << "the drag is one step";
    EXPECT_NEAR(Values(Master())[1].y, 0.7f, 0.02f);
    const auto dragged = Graded(prop);
    if (gpu) {
        ASSERT_EQ(dragged.size(), before.size());
        EXPECT_GT(dragged[2], before[2] + 40) << "the grey at 2/7 is lifted";
        EXPECT_TRUE(ui->SavePng(ShotPath("colour-curve-panel-dragged.png")));
    }

    Undo();
    EXPECT_NEAR(Values(Master())[1].y, 1.0f / 3, 0.01f) << "one undo takes back the whole drag";
    EXPECT_EQ(Graded(prop), before);
    Undo();
    EXPECT_EQ(Master()->Count(), 2u) << "the next takes back the add";
    row->RefreshText();
    e = Panel<ColorCurveEditor>();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(Master(e)->PointList.size(), 2u) << "the handles follow the undone list";
}

// The editor re-shows the panels after each step of an edit; while a point is dragged the row
// and its handles stay, so the point follows the whole drag.
TEST_F(ColorCurvePanelTest, APointFollowsTheWholeDragWhileThePanelsAreReshown) {
    ColorCurveEditor* e = OpenCurves();
    ASSERT_NE(e, nullptr);
    SetList(Master(), {{0.0f, 0.0f}, {0.5f, 0.5f}, {1.0f, 1.0f}});
    e = Panel<ColorCurveEditor>();
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(Master(e)->PointList.size(), 3u);
    const glm::vec2 from = ScreenOf(Master(e)->PointList[1]->Owner());
    const glm::vec2 to = At(Master(e), {0.5f, 0.2f});
    ui->Press(from);
    for (int i = 1; i <= 8; ++i) {
        ui->Move(from + (to - from) * (static_cast<float>(i) / 8.0f));
        panel->Activate(layer, nullptr, true); // as the editor does after an edit's step
    }
    ui->Release();
    RunOps();
    Settle(kDelays);
    EXPECT_NEAR(Values(Master())[1].y, 0.2f, 0.02f) << "the point went all the way";
    ASSERT_NE(Panel<ColorCurveEditor>(), nullptr);
    EXPECT_EQ(Master(Panel<ColorCurveEditor>())->PointList.size(), 3u);
}

TEST_F(ColorCurvePanelTest, AddsAndDeletesThatTheRulesRefuseChangeNothing) {
    ColorCurveEditor* e = OpenCurves();
    ASSERT_NE(e, nullptr);
    ColorCurve* c = Master(e);
    // Within a tenth of the width of the point at the bottom-left.
    ui->Tap(At(c, {0.05f, 0.05f}));
    RunOps();
    EXPECT_EQ(Master()->Count(), 2u);
    // Two points stay: a double click on either keeps it.
    ui->DoubleTap(c->PointList[0]->Owner());
    RunOps();
    EXPECT_EQ(Master()->Count(), 2u);

    // 19 points take no 20th; 18 take the 19th (clicks far from every point).
    std::vector<glm::vec2> points;
    for (int i = 0; i < 18; ++i) points.push_back({0.4f * i / 17.0f, 0.4f * i / 17.0f});
    SetList(Master(), points);
    c = Master(Panel<ColorCurveEditor>());
    ASSERT_EQ(c->PointList.size(), 18u);
    EXPECT_TRUE(c->AddPointAt(At(c, {0.8f, 0}).x));
    RunOps();
    Settle(kDelays);
    EXPECT_EQ(Master()->Count(), 19u);
    c = Master(Panel<ColorCurveEditor>());
    EXPECT_FALSE(c->AddPointAt(At(c, {0.6f, 0}).x));
    EXPECT_EQ(Master()->Count(), 19u);

    // With more than two a double click deletes, in one step.
    const size_t undos = UndoCount();
    ui->DoubleTap(c->PointList[5]->Owner());
    RunOps();
    Settle(kDelays);
    EXPECT_EQ(Master()->Count(), 18u);
    EXPECT_EQ(UndoCount(), undos + 1);
}

TEST_F(ColorCurvePanelTest, APointStaysBetweenItsNeighboursAndInsideTheArea) {
    ASSERT_NE(OpenCurves(), nullptr);
    struct Case {
        size_t handle;
        glm::vec2 to; // in the area's unit square, beyond it too
        glm::vec2 expected;
    };
    for (const Case& k :
         {Case{1, {0.9f, 0.5f}, {0.6f, 0.5f}}, Case{1, {-0.2f, 1.3f}, {0, 1}}, Case{0, {0.5f, 0.1f}, {0.3f, 0.1f}},
          Case{3, {1.2f, 1.5f}, {1, 1}}, Case{3, {0.2f, 0.9f}, {0.6f, 0.9f}}, Case{2, {0.45f, -0.4f}, {0.45f, 0}}}) {
        SetList(Master(), {{0, 0}, {0.3f, 0.3f}, {0.6f, 0.6f}, {1, 1}});
        ColorCurve* c = Master(Panel<ColorCurveEditor>());
        ASSERT_EQ(c->PointList.size(), 4u);
        ui->Drag(ScreenOf(c->PointList[k.handle]->Owner()), At(c, k.to));
        RunOps();
        Settle();
        const glm::vec2 v = Values(Master())[k.handle];
        EXPECT_NEAR(v.x, k.expected.x, 0.01f) << k.handle << " to " << k.to.x << "," << k.to.y;
        EXPECT_NEAR(v.y, k.expected.y, 0.01f) << k.handle << " to " << k.to.x << "," << k.to.y;
    }
}

TEST_F(ColorCurvePanelTest, TheChosenChannelComesBackWhenThePanelReopens) {
    ColorCurveEditor* e = OpenCurves();
    ASSERT_NE(e, nullptr);
    ui->Tap(e->IG->Owner());
    Settle();
    EXPECT_EQ(e->Selected(), 2);
    // A tap on the green curve's line adds to the green list only.
    ColorCurve* g = e->Curve(2);
    ui->Tap(At(g, {0.6f, 0.6f}));
    RunOps();
    Settle(kDelays);
    EXPECT_EQ(prop->Get<PList>(DataColorCurve::kCurves[2])->Count(), 3u);
    EXPECT_EQ(Master()->Count(), 2u);
    Reshow();
    e = Panel<ColorCurveEditor>();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Selected(), 2);
    if (gpu) {
        EXPECT_TRUE(ui->SavePng(ShotPath("colour-curve-panel-green.png")));
    }
}

// On an editor canvas scaled down to the window a canvas unit is less than a pixel; every grid
// line still shows.
TEST_F(ColorCurvePanelTest, EveryGridLineShowsOnAScaledEditor) {
    if (!gpu) GTEST_SKIP() << "no headless GL context";
    for (float scale : {0.7f, 0.75f, 0.9f}) {
        SCOPED_TRACE(scale);
        editor->GetComponent<Engine::UI::CanvasScaler>()->scaleFactor = scale;
        ui->Step();
        ColorCurveEditor* e = OpenCurves();
        ASSERT_NE(e, nullptr);
        Settle();
        ColorCurve* c = Master(e);
        c->RefreshCorners();
        std::vector<unsigned char> px;
        ASSERT_TRUE(ui->Capture(px));
        const int width = 900;
        const auto grey = [&](int x, int y) {
            return static_cast<int>(px[(static_cast<size_t>(y) * width + static_cast<size_t>(x)) * 4 + 1]);
        };
        // Rows an eighth of the way up and down, away from the diagonal curve near the lines.
        for (float v : {0.125f, 0.875f}) {
            const int y = static_cast<int>(c->BL().y + v * c->Size().y);
            const int floor = grey(static_cast<int>(c->BL().x + 0.375f * c->Size().x), y);
            for (int line = 1; line < 4; ++line) {
                const float x = c->BL().x + line * 0.25f * c->Size().x;
                int brightest = 0;
                for (int dx = -2; dx <= 2; ++dx) brightest = std::max(brightest, grey(static_cast<int>(x) + dx, y));
                EXPECT_GT(brightest, floor + 8) << "vertical line " << line << " at row " << v;
            }
        }
    }
}

} // namespace
