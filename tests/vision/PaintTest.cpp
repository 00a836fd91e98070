#include "ops/OPManager.h"
#include "model/ProjectConfig.h"
#include "shapes/ShapeLayerFixture.h"
#include "vision/paint/DataPaint.h"
#include "vision/paint/StrokeLimits.h"

#include "core/LogCapture.h"
#include "engine/serial/Serializer.h"
#include "support/ScratchDataFolder.h"
#include "engine/app/Application.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>

using namespace Quorvel::Data;

namespace {

class PaintTest : public QvTest::ShapeLayerTest {
protected:
    void SetUp() override {
        QvTest::ShapeLayerTest::SetUp();
        paint = shape->PaintData;
        ASSERT_TRUE(paint);
        paint->Get<PFloat>("_brush_size")->Set(10.0f, false);
        Quorvel::Ops::OPManager::Main().Reset();
    }
    void TearDown() override {
        Quorvel::Ops::OPManager::Main().Reset();
        paint.reset();
        QvTest::ShapeLayerTest::TearDown();
    }
    int Alpha(int x, int y) const { return paint->Canvas().At(x, y)[3]; }
    LogCapture log;
    // A tap at canvas pixel (x, y): the normalised point whose dab centre is that pixel.
    void Tap(int x, int y, bool eraser = false, float time = 0.0f) {
        const auto& c = paint->Canvas();
        paint->BeginPaint(time, (x + 0.5f) / static_cast<float>(c.Width() - 1),
                          (y + 0.5f) / static_cast<float>(c.Height() - 1), eraser);
        paint->Paint((x + 0.5f) / static_cast<float>(c.Width() - 1), (y + 0.5f) / static_cast<float>(c.Height() - 1),
                     false);
        paint->EndPaint();
    }
    std::shared_ptr<DataPaint> paint;
};

TEST_F(PaintTest, ADabCoversItsRadiusWithTheFalloffOfItsHardness) {
    struct Case {
        float softness;
        int dx, dy, alpha;
    } cases[] = {
        {0.0f, 0, 0, 255},  {0.0f, 10, 0, 255}, // hard: full strength up to the radius
        {0.0f, 10, 3, 142},                     // distance 10.44: falloff 0.56
        {0.0f, 10, 5, 0},   {0.0f, 11, 0, 0},   // beyond a tenth past the radius; outside the square
        {1.0f, 0, 0, 255},  {1.0f, 5, 0, 127},  // soft: linear from the centre
        {1.0f, 0, 8, 50},                       // 0.2 x 255 in floats, truncated  {1.0f, 10, 0, 0},
    };
    for (const auto& c : cases) {
        paint->Frames.clear();
        paint->ResetTexture();
        paint->Get<PFloat>("_brush_softness")->Set(c.softness, false);
        Tap(64, 32);
        EXPECT_EQ(Alpha(64 + c.dx, 32 + c.dy), c.alpha) << c.softness << " at " << c.dx << "," << c.dy;
        EXPECT_EQ(paint->Canvas().At(64 + c.dx, 32 + c.dy)[0], c.alpha); // white over transparent black
    }
    // A dab on the edge is cut to the canvas; a point outside paints at the nearest edge.
    paint->Frames.clear();
    paint->ResetTexture();
    paint->Get<PFloat>("_brush_softness")->Set(0.0f, false);
    paint->BeginPaint(0.0f, 1.5f, 0.5f, false);
    paint->Paint(1.5f, 0.5f, false);
    EXPECT_EQ(Alpha(127, 31), 255);
    EXPECT_EQ(Alpha(117, 31), 255);
    EXPECT_EQ(Alpha(116, 31), 0);
}

TEST_F(PaintTest, ADragPlacesEvenlySpacedDabsAndCarriesTheRemainder) {
    paint->Get<PFloat>("_brush_spacing")->Set(1.0f, false);
    const float step = std::sqrt(std::pow(10.0f / 128.0f, 2.0f) + std::pow(10.0f / 64.0f, 2.0f)); // softness 0
    paint->BeginPaint(0.0f, 0.2f, 0.5f, false);
    paint->Paint(0.2f + 0.5f * step, 0.5f, true); // closer than a step: nothing
    ASSERT_EQ(paint->Frames.size(), 1u);
    const auto& stroke = *paint->Frames[0]->Strokes[0];
    EXPECT_TRUE(stroke.Points.empty());
    paint->Paint(0.2f + 3.5f * step, 0.5f, true); // measured from the same start: three dabs
    ASSERT_EQ(stroke.Points.size(), 3u);
    EXPECT_NEAR(stroke.Points[2]->X, 0.2f + 3.0f * step - 0.5f, 1e-5f);
    paint->EndPaint();
    // Across the stroke the coverage is full within the radius and nothing beyond a tenth past it.
    const int x = 64 - 20; // between the second and third dab
    int cy = 0, cx = 0;
    paint->Canvas().Centre({0.0f, 0.0f}, cx, cy);
    for (int dy = -12; dy <= 12; ++dy) {
        const int want = std::abs(dy) <= 9 ? 255 : (std::abs(dy) >= 11 ? 0 : -1);
        if (want >= 0) EXPECT_EQ(Alpha(x, cy + dy), want) << dy;
    }
}

TEST_F(PaintTest, StrokesFramesAndTheEraser) {
    // A stroke begun at a negative time is refused.
    paint->BeginPaint(-1.0f, 0.5f, 0.5f, false);
    paint->Paint(0.5f, 0.5f, false);
    EXPECT_TRUE(paint->Frames.empty());
    // Strokes within 0.2 frame share a frame; later ones make another, kept in time order.
    const float frame = 1.0f / Quorvel::ProjectConfig::Instance().FPS();
    Tap(28, 32, false, 1.0f);
    Tap(50, 32, false, 1.0f + 0.1f * frame);
    Tap(60, 32, false, 1.0f - 0.3f * frame);
    ASSERT_EQ(paint->Frames.size(), 2u);
    EXPECT_EQ(paint->Frames[1]->Strokes.size(), 2u);
    EXPECT_LT(paint->Frames[0]->Time, paint->Frames[1]->Time);
    // An eraser tap clears a disc to transparent.
    EXPECT_EQ(Alpha(50, 32), 255);
    Tap(50, 32, true, 1.0f);
    EXPECT_EQ(Alpha(50, 32), 0);
    EXPECT_EQ(paint->Canvas().At(50, 32)[0], 0);
    EXPECT_EQ(Alpha(28, 32), 255);
}

TEST_F(PaintTest, TheWriteOnAnimationRevealsStrokesByTheEvolution) {
    paint->Get<PFloat>("_brush_size")->Set(1.0f, false);
    paint->Get<PFloat>("_brush_spacing")->Set(4.0f, false);
    // Four strokes of four points each, on rows 10, 20, 30 and 40.
    for (int k = 0; k < 4; ++k) {
        const float y = (10.0f * (k + 1) + 0.5f) / 63.0f;
        paint->BeginPaint(0.0f, 0.1f, y, false);
        for (int i = 0; i < 4; ++i) paint->Paint(0.1f + 0.2f * i, y, false);
        paint->EndPaint();
    }
    auto painted = [&](int row) {
        int n = 0;
        for (int x = 0; x < 128; ++x) n += Alpha(x, row) > 0 ? 1 : 0;
        return n > 0;
    };
    paint->Get<PBool>("_animation/_enable")->SetBoolean(true);
    paint->Get<PFloat>("_animation/_evolution")->Set(2.5f, false);
    paint->RestoreFrame(0.0f);
    EXPECT_TRUE(painted(10));
    EXPECT_TRUE(painted(20));
    EXPECT_TRUE(painted(30));
    EXPECT_FALSE(painted(40));
    // Half of stroke 2's points, rounded up: the first two dabs of row 30.
    const auto& third = *paint->Frames[0]->Strokes[2];
    int cx = 0, cy = 0;
    paint->Canvas().Centre(third.Points[1]->Pos(), cx, cy);
    EXPECT_GT(Alpha(cx, 30), 0);
    paint->Canvas().Centre(third.Points[2]->Pos(), cx, cy);
    EXPECT_EQ(Alpha(cx, 30), 0);
    // An evolution past the stroke count replays each stroke once, never past its points.
    paint->Get<PFloat>("_animation/_evolution")->Set(4.0f, false);
    paint->RestoreFrame(0.0f);
    EXPECT_TRUE(painted(40));
}

TEST_F(PaintTest, UndoRestoresTheCanvasAndThePaintIsSavedAndDrawnAfterReopening) {
    SetType(5); // painted
    Tap(30, 20);
    const auto first = paint->Canvas().Texels();
    Quorvel::Ops::OPManager::Main().RunAll();
    Tap(90, 40);
    Quorvel::Ops::OPManager::Main().RunAll();
    EXPECT_EQ(Alpha(90, 40), 255);
    ASSERT_EQ(Quorvel::Ops::OPManager::Main().UndoCount(), 2u);

    // Undo puts the shape as it was before the second stroke in place; its canvas is rebuilt.
    Quorvel::Ops::OPManager::Main().Undo();
    Quorvel::Ops::OPManager::Main().RunAll();
    auto restored = std::dynamic_pointer_cast<DataShape>(layer->Props->front());
    ASSERT_TRUE(restored && restored->PaintData);
    restored->PaintData->RestoreFrame(0.0f);
    EXPECT_EQ(restored->PaintData->Canvas().Texels(), first);
    Quorvel::Ops::OPManager::Main().Redo();
    Quorvel::Ops::OPManager::Main().RunAll();
    shape = std::dynamic_pointer_cast<DataShape>(layer->Props->front());
    paint = shape->PaintData;
    paint->RestoreFrame(0.0f);
    EXPECT_EQ(Alpha(90, 40), 255);

    // Saved and read back, the strokes rebuild the same canvas, and the shape draws it.
    std::string error;
    auto back = Engine::Serial::Clone(*shape, &error);
    ASSERT_TRUE(back) << error;
    back->OnFixRef(layer.get());
    ASSERT_TRUE(back->PaintData);
    ASSERT_EQ(back->PaintData->FrameCount(), 1); // both strokes begun at time 0
    EXPECT_EQ(back->PaintData->Frames[0]->Strokes.size(), 2u);
    back->PaintData->RestoreFrame(0.0f);
    EXPECT_EQ(back->PaintData->Canvas().Texels(), paint->Canvas().Texels());
    shape = back;
    const auto pixels = Draw();
    EXPECT_GT(QvTest::PixelAt(pixels, QvTest::kShapeW, 90, 40)[3], 200);
    EXPECT_EQ(QvTest::PixelAt(pixels, QvTest::kShapeW, 60, 10)[3], 0);
}

TEST_F(PaintTest, StoredStrokesAreHeldToTheBrushWhenRead) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Case {
        float size, softness, spacing;
        float heldSize, heldSoftness, heldSpacing;
    } cases[] = {
        {1e6f, nan, -inf, 64.0f, 0.0f, 0.1f}, // a size far above the brush would dab the whole canvas
        {-3.0f, 7.0f, 1e9f, 1.0f, 1.0f, 4.0f},
        {inf, -inf, nan, 1.0f, 0.0f, 0.1f},
        {10.0f, 0.5f, 2.0f, 10.0f, 0.5f, 2.0f}, // within the brush: kept
    };
    for (const auto& c : cases) {
        paint->Frames.clear();
        Tap(30, 20);
        auto& stroke = *paint->Frames[0]->Strokes[0];
        stroke.Size = c.size;
        stroke.Softness = c.softness;
        stroke.Spacing = c.spacing;
        stroke.Points.push_back(std::make_shared<PaintPoint>(glm::vec2(nan, 0.0f)));
        stroke.Points.push_back(std::make_shared<PaintPoint>(glm::vec2(1e30f, -1e30f)));
        paint->OnFixRef(paint->Node); // as after reading
        EXPECT_FLOAT_EQ(stroke.Size, c.heldSize) << c.size;
        EXPECT_FLOAT_EQ(stroke.Softness, c.heldSoftness) << c.softness;
        EXPECT_FLOAT_EQ(stroke.Spacing, c.heldSpacing) << c.spacing;
        ASSERT_EQ(stroke.Points.size(), 2u) << "the point that is no number goes";
        EXPECT_LE(std::fabs(stroke.Points[1]->X), 1.5f);
        paint->MarkNotRestored();
        paint->RestoreFrame(0.0f);
        EXPECT_EQ(Alpha(30, 20), 255);
    }
    // Points beyond what one canvas replays are dropped, the earliest kept.
    auto many = std::make_shared<DataPaintStroke>();
    for (size_t i = 0; i < StrokeLimits::kMaxReplayPoints + 1000; ++i)
        many->Points.push_back(std::make_shared<PaintPoint>(glm::vec2(0.0f)));
    paint->Frames[0]->Strokes.push_back(many);
    paint->OnFixRef(paint->Node);
    size_t points = 0;
    for (const auto& f : paint->Frames)
        for (const auto& s : f->Strokes) points += s->Points.size();
    EXPECT_EQ(points, StrokeLimits::kMaxReplayPoints);
    EXPECT_EQ(paint->Frames[0]->Strokes[0]->Points.size(), 2u);
    EXPECT_TRUE(log.Contains("outside the brush's limits"));
}

TEST_F(PaintTest, AReplayStopsOnceTheProgramIsAskedToQuit) {
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    Tap(30, 20);
    ASSERT_EQ(Alpha(30, 20), 255);
    EXPECT_EXIT(
        {
            Engine::Application::Quit();
            paint->MarkNotRestored();
            paint->RestoreFrame(0.0f);
            std::exit(Alpha(30, 20) == 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(PaintTest, AWriteOnPlayingForwardDabsEachPointOnce) {
    // Strokes as a file stores them: 50,000 points in 40 strokes, written on one after another.
    paint->Frames.clear();
    auto frame = paint->AddFrame(0.0f);
    const int strokes = 40, points = 1250;
    for (int s = 0; s < strokes; ++s) {
        auto stroke = std::make_shared<DataPaintStroke>();
        stroke->Size = 4.0f;
        stroke->Softness = 0.5f;
        for (int i = 0; i < points; ++i)
            stroke->Points.push_back(
                std::make_shared<PaintPoint>(glm::vec2(float(i) / points - 0.5f, float(s) / strokes - 0.5f)));
        frame->Strokes.push_back(stroke);
    }
    paint->Get<PBool>("_animation/_enable")->SetBoolean(true);
    auto evolution = paint->Get<PFloat>("_animation/_evolution");
    evolution->Max = float(strokes);
    const size_t before = paint->ReplayedDabs();
    // Frames of a playback: the evolution grows a little each time.
    for (int f = 0; f <= 4 * strokes; ++f) {
        evolution->Set(float(f) / 4.0f, false, false);
        paint->RestoreFrame(0.0f);
    }
    EXPECT_EQ(paint->ReplayedDabs() - before, size_t(strokes * points)) << "each point dabbed once in all";
    const auto played = paint->Canvas().Texels();
    // The same picture as one replay from a clear canvas.
    paint->ResetTexture();
    paint->RestoreFrame(0.0f);
    EXPECT_EQ(paint->Canvas().Texels(), played);
    // Going back starts again: what is not written on yet is gone.
    evolution->Set(1.0f, false, false);
    paint->RestoreFrame(0.0f);
    EXPECT_EQ(Alpha(64, 61), 0) << "the last stroke's row";
    EXPECT_GT(Alpha(64, 0), 0) << "the first stroke's row";
    // Nothing new to write on: nothing dabbed, a new brush colour: all again.
    const size_t still = paint->ReplayedDabs();
    paint->RestoreFrame(0.0f);
    EXPECT_EQ(paint->ReplayedDabs(), still);
    paint->Get<PColor>("_brush_color")->Color = Color(1, 0, 0, 1);
    paint->RestoreFrame(0.0f);
    EXPECT_EQ(paint->ReplayedDabs(), still + points);
    EXPECT_EQ(paint->Canvas().At(64, 0)[1], 0) << "red now";
}

TEST_F(PaintTest, AWriteOnReadFromAFileCostsItsHeldPointsOnceWhilePlaying) {
    // A file's write-on: 60,000 points of size 1e9. Held to the largest brush, each dab still
    // covers a small canvas, and only what the replay budget affords stays.
    SetType(5); // painted
    paint->Frames.clear();
    auto frame = paint->AddFrame(0.0f);
    const int strokes = 40, points = 1500;
    for (int s = 0; s < strokes; ++s) {
        auto stroke = std::make_shared<DataPaintStroke>();
        stroke->Size = 1e9f;
        for (int i = 0; i < points; ++i)
            stroke->Points.push_back(std::make_shared<PaintPoint>(glm::vec2(float(i) / points - 0.5f, 0.0f)));
        frame->Strokes.push_back(stroke);
    }
    paint->Get<PBool>("_animation/_enable")->SetBoolean(true);
    const auto file = QvTest::ScratchFile("write-on.json");
    std::ofstream(file) << Engine::Serial::Serialize(*shape);
    std::ifstream in(file);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    auto read = Engine::Serial::Deserialize<DataShape>(text, &error);
    ASSERT_TRUE(read) << error;
    read->OnFixRef(layer.get());
    auto& held = *read->PaintData;
    size_t kept = 0;
    double texels = 0.0;
    for (const auto& s : held.Frames.at(0)->Strokes) {
        kept += s->Points.size();
        texels += StrokeLimits::DabTexels(s->Size) * double(s->Points.size());
    }
    EXPECT_GT(kept, 0u);
    EXPECT_LE(kept, StrokeLimits::kMaxReplayPoints);
    EXPECT_LE(texels, StrokeLimits::kMaxReplayTexels);
    auto evolution = held.Get<PFloat>("_animation/_evolution");
    evolution->Max = float(strokes);
    const size_t before = held.ReplayedDabs();
    for (int f = 0; f <= 2 * strokes; ++f) {
        evolution->Set(float(f) / 2.0f, false, false);
        held.RestoreFrame(0.0f);
    }
    EXPECT_EQ(held.ReplayedDabs() - before, kept) << "a playback dabs each held point once";
}

} // namespace
