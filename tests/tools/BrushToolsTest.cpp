// The frame painter, the flow and liquify brushes and the roto brush in the running editor: a
// drag is one stroke and a tap one dab, each one undo step for the painter and the flow brush and
// none for the roto brush; the flow brush's circle follows the pointer at the brush's size.
#include "ToolFixture.h"

#include "engine/app/Application.h"
#include "engine/gpu/ReadBack.h"
#include "engine/ui/Label.h"
#include "model/nodes/draw/NodeShapeKinds.h"
#include "model/nodes/media/NodeMediaImage.h"
#include "model/params/PBool.h"
#include "model/playback/FetchManager.h"
#include "model/params/PEnum.h"
#include "props/shapes/DataShape.h"
#include "render/RenderManager.h"
#include "support/ImageAsset.h"
#include "ui/tools/UIPainter.h"
#include "ui/tools/UIPainterFlow.h"
#include "ui/tools/UIPainterRotoBrush.h"
#include "vision/paint/DataPaint.h"
#include "vision/paint/DataPainter.h"
#include "vision/paint/DataRotoBrush.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace QvTest {

using namespace Quorvel::Data;
using Quorvel::UI::UIPainter;
using Quorvel::UI::UIPainterFlow;
using Quorvel::UI::UIPainterRotoBrush;

class BrushTools : public ToolTest {
protected:
    // A picture layer (a red ramp across, so a pixel's red tells the column it came from) with
    // `prop` after its transform, its row open.
    NodePtr PictureWith(const PropPtr& prop) {
        auto image = ImageAsset(128, 72,
                                [](int x, int) { return glm::u8vec4(static_cast<std::uint8_t>(2 * x), 0, 0, 255); });
        auto n = Node::New<Quorvel::Logic::NodeMediaImage>(image);
        n->Name = "Picture";
        n->TimeLine->Duration = n->TimeLine->End = 10.0f;
        n->Props->push_back(prop);
        prop->OnFixRef(n.get());
        Add(n);
        prop->OnAddedOrRemoved(true);
        EXPECT_NE(OpenRow(n), nullptr);
        return n;
    }
    // The canvas texel under normalised layer point p (row 0 at the bottom).
    static const std::uint8_t* Texel(const RasterCanvas& c, glm::vec2 p) {
        return c.At(static_cast<int>(p.x * static_cast<float>(c.Width() - 1)),
                    static_cast<int>(p.y * static_cast<float>(c.Height() - 1)));
    }
    // Red of the layer's own picture at normalised point p.
    static int LayerRed(const Node& n, glm::vec2 p) {
        Quorvel::Renderer::RenderManager::Flush();
        auto tex = Engine::ReadBack::ToTexture2D(n.RT);
        if (!tex) return -1;
        std::uint8_t px[4] = {};
        tex->GetPixel32(static_cast<int>(p.x * static_cast<float>(tex->Width() - 1)),
                        static_cast<int>(p.y * static_cast<float>(tex->Height() - 1)), px);
        return px[0];
    }
    void Drag(glm::vec2 from, glm::vec2 to) {
        ui->Drag(At(from), At(to), 12);
        RunOps();
    }
    void TapAt(glm::vec2 p) {
        ui->Tap(At(p));
        RunOps();
    }
};

TEST_F(BrushTools, APaintStrokeAndAnEraseTapEachUndoInOneStep) {
    auto paint = std::make_shared<DataPaint>(nullptr, 12.0f);
    PictureWith(paint);
    auto* tool = dynamic_cast<UIPainter*>(View()->PaintTool);
    ASSERT_NE(tool, nullptr);
    ASSERT_TRUE(tool->IsOn());
    EXPECT_EQ(tool->PaintData(), paint.get());
    EXPECT_FALSE(tool->Erasing());
    const std::string before = SavedText();

    Drag({0.3f, 0.4f}, {0.7f, 0.4f});
    EXPECT_EQ(UndoCount(), 1u) << "a stroke is one undo step, whatever its length";
    ASSERT_EQ(paint->FrameCount(), 1);
    ASSERT_EQ(paint->Frames[0]->Strokes.size(), 1u);
    EXPECT_FALSE(paint->Frames[0]->Strokes[0]->Eraser);
    EXPECT_GT(paint->Frames[0]->Strokes[0]->Points.size(), 3u);
    for (float x : {0.35f, 0.5f, 0.65f}) EXPECT_EQ(Texel(paint->Canvas(), {x, 0.4f})[3], 255) << x;
    EXPECT_EQ(Texel(paint->Canvas(), {0.5f, 0.8f})[3], 0) << "away from the stroke";
    const std::string painted = SavedText();

    // The eraser: one dab at the tapped point, one more undo step.
    tool->OnClickEraser();
    EXPECT_TRUE(tool->Erasing());
    EXPECT_TRUE(tool->EraserText->Owner()->ActiveSelf());
    TapAt({0.5f, 0.4f});
    EXPECT_EQ(UndoCount(), 2u);
    ASSERT_EQ(paint->Frames[0]->Strokes.size(), 2u);
    EXPECT_TRUE(paint->Frames[0]->Strokes[1]->Eraser);
    EXPECT_EQ(paint->Frames[0]->Strokes[1]->Points.size(), 1u);
    EXPECT_EQ(Texel(paint->Canvas(), {0.5f, 0.4f})[3], 0) << "erased under the tap";
    EXPECT_EQ(Texel(paint->Canvas(), {0.35f, 0.4f})[3], 255) << "the rest of the stroke stays";
    EXPECT_TRUE(tool->Erasing()) << "the panels re-showed after the edit; the eraser stays on";

    Undo();
    ExpectSavedText(painted);
    Undo();
    ExpectSavedText(before);

    // The eraser is the tool's own and is off again when the row is opened again.
    EXPECT_TRUE(tool->Erasing());
    PropPtr live = tool->Data();
    tool->Deactivate();
    ui->Step();
    tool->Activate(tool->Node(), live, tool->Row());
    EXPECT_FALSE(tool->Erasing());
}

// A stroke starts where the pointer went down, not where the pointer crossed the drag threshold:
// with a few long steps the first of them would otherwise be lost.
TEST_F(BrushTools, AStrokeStartsWhereThePointerWentDown) {
    const glm::vec2 from{0.3f, 0.4f}, to{0.7f, 0.4f};
    auto paint = std::make_shared<DataPaint>(nullptr, 12.0f);
    PictureWith(paint);
    ui->Drag(At(from), At(to), 4);
    RunOps();
    ASSERT_EQ(paint->FrameCount(), 1);
    ASSERT_EQ(paint->Frames[0]->Strokes.size(), 1u);
    EXPECT_LT(glm::distance(paint->Frames[0]->Strokes[0]->Points.front()->Pos() + glm::vec2(0.5f), from), 0.01f);
    EXPECT_EQ(Texel(paint->Canvas(), {0.31f, 0.4f})[3], 255) << "painted from the press on";
    EXPECT_EQ(Texel(paint->Canvas(), {0.35f, 0.4f})[3], 255);
}

// A stroke stops the playback, so that it lands on the frame the user sees.
TEST_F(BrushTools, AStrokeStopsThePlayback) {
    auto paint = std::make_shared<DataPaint>(nullptr, 12.0f);
    PictureWith(paint);
    auto& fetch = Project().FetchMgr;
    ASSERT_NE(fetch, nullptr);
    fetch->Play();
    ui->Step(2);
    ASSERT_TRUE(fetch->IsPlaying());
    Drag({0.3f, 0.4f}, {0.7f, 0.4f});
    EXPECT_FALSE(fetch->IsPlaying());
    EXPECT_EQ(UndoCount(), 1u);
}

TEST_F(BrushTools, ALiquifyPushMovesThePictureUnderTheBrush) {
    auto liquify = std::make_shared<DataLiquify>(nullptr);
    NodePtr n = PictureWith(liquify);
    liquify->Get<PFloat>("_strength")->Set(1.0f, false);
    auto* tool = dynamic_cast<UIPainterFlow*>(View()->PaintFlowTool);
    ASSERT_NE(tool, nullptr);
    ASSERT_TRUE(tool->IsOn());
    EXPECT_TRUE(tool->Tip->Owner()->ActiveSelf()) << "the hint shows while the prop has no strokes";
    n->Draw(-1.0f, true);
    const int plain = LayerRed(*n, {0.5f, 0.5f});
    EXPECT_NEAR(plain, 128, 3);

    for (int k = 0; k < 3; ++k) Drag({0.3f, 0.5f}, {0.7f, 0.5f});
    EXPECT_EQ(UndoCount(), 3u) << "each push one undo step";
    EXPECT_EQ(liquify->Strokes.size(), 3u);
    EXPECT_FALSE(tool->Tip->Owner()->ActiveSelf());
    // Pushed to the right: the middle now shows what lay to its left.
    EXPECT_LT(LayerRed(*n, {0.5f, 0.5f}), plain - 6);
    EXPECT_NEAR(LayerRed(*n, {0.5f, 0.1f}), plain, 3) << "away from the brush nothing moves";

    for (int k = 0; k < 3; ++k) Undo();
    liquify = std::dynamic_pointer_cast<DataLiquify>(n->Props->back());
    ASSERT_NE(liquify, nullptr);
    n->Draw(-1.0f, true);
    EXPECT_NEAR(LayerRed(*n, {0.5f, 0.5f}), plain, 2);
}

TEST_F(BrushTools, TheBrushCircleFollowsThePointerAtTheBrushSize) {
    auto liquify = std::make_shared<DataLiquify>(nullptr);
    PictureWith(liquify);
    auto* tool = dynamic_cast<UIPainterFlow*>(View()->PaintFlowTool);
    ASSERT_TRUE(tool && tool->IsOn());
    ASSERT_TRUE(tool->Circle().Exists());
    const float side = static_cast<float>(
        std::max(Engine::Application::ScreenWidth(), Engine::Application::ScreenHeight()));
    struct Case {
        float size;
        glm::vec2 at;
    } cases[] = {{0.1f, {0.3f, 0.6f}}, {0.3f, {0.6f, 0.4f}}, {0.05f, {0.5f, 0.5f}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        liquify->Get<PFloat>("_brush/_size")->Set(c.size, false);
        ui->Press(At(c.at));
        ui->Step();
        EXPECT_FLOAT_EQ(tool->CircleRadius(), c.size * side * 0.12f);
        const auto points = tool->Circle().Points();
        ASSERT_EQ(points.size(), static_cast<size_t>(UIPainterFlow::kCirclePoints));
        for (glm::vec2 p : points) EXPECT_NEAR(glm::distance(p, At(c.at)), c.size * side * 0.12f, 0.05f);
        ui->Release();
        ui->Step();
        RunOps();
    }
    EXPECT_TRUE(ui->SavePng(Shot("flow_brush_circle.png"))); // for a person to look at
    // A drag carries it along and leaves it at the last pointer position.
    ui->Drag(At({0.2f, 0.2f}), At({0.4f, 0.7f}), 8);
    RunOps();
    EXPECT_LT(glm::distance(tool->LastPoint(), At({0.4f, 0.7f})), 0.5f);
    // A hovering mouse carries it too.
    ui->Move(At({0.6f, 0.3f}));
    ui->Step();
    EXPECT_LT(glm::distance(tool->LastPoint(), At({0.6f, 0.3f})), 0.5f);
    EXPECT_NEAR(glm::distance(tool->Circle().Points().front(), At({0.6f, 0.3f})), tool->CircleRadius(), 0.05f);
    tool->Deactivate();
    EXPECT_FALSE(tool->Circle().Exists()) << "the circle goes with the tool";
}

// The circle is the brush's footprint seen on screen: twice as wide when the view is zoomed in
// twice; for a brush before the layer's transform, stretched and turned with the layer as well.
TEST_F(BrushTools, TheBrushCircleShowsTheFootprintUnderZoomAndALayersTransform) {
    auto liquify = std::make_shared<DataLiquify>(nullptr);
    NodePtr n = PictureWith(liquify);
    auto* tool = dynamic_cast<UIPainterFlow*>(View()->PaintFlowTool);
    ASSERT_TRUE(tool && tool->IsOn());
    liquify->Get<PFloat>("_brush/_size")->Set(0.1f, false);
    const float r = tool->CircleRadius();
    auto distances = [&](glm::vec2 at) {
        ui->Move(At(at));
        ui->Step();
        std::vector<float> d;
        for (glm::vec2 p : tool->Circle().Points()) d.push_back(glm::distance(p, At(at)));
        return d;
    };

    View()->Viewport->Zoom(glm::vec2(2.0f, 0.0f), At({0.5f, 0.5f}), false);
    ui->Step();
    for (float d : distances({0.45f, 0.55f})) EXPECT_NEAR(d, 2.0f * r, 0.1f);
    View()->Viewport->ResetZoomOffset();
    ui->Step();
    for (float d : distances({0.4f, 0.5f})) EXPECT_NEAR(d, r, 0.1f) << "back to the plain view";

    // After the transform the brush paints the placed picture: the layer's scale leaves it alone.
    n->Transform()->Scale()->Set(glm::vec2(2.0f, 1.0f), false);
    n->Transform()->Rot()->Set(90.0f, false);
    ui->Step();
    for (float d : distances({0.5f, 0.5f})) EXPECT_NEAR(d, r, 0.1f);

    // Before the transform it paints the layer's own picture: the long axis stands upright.
    tool->Deactivate();
    auto& props = *n->Props;
    props.erase(std::find(props.begin(), props.end(), PropPtr(liquify)));
    props.insert(std::find(props.begin(), props.end(), PropPtr(n->Transform())), liquify);
    ASSERT_EQ(liquify->TransformSpace(), ETransformSpace::Local);
    tool->Activate(n, liquify, tool->Row());
    const auto d = distances({0.55f, 0.5f});
    EXPECT_NEAR(*std::max_element(d.begin(), d.end()), 2.0f * r, 0.1f);
    EXPECT_NEAR(*std::min_element(d.begin(), d.end()), r, 0.05f * r);
    const glm::vec2 alongX = tool->Circle().Points().front() - At({0.55f, 0.5f});
    EXPECT_NEAR(std::abs(alongX.y), 2.0f * r, 0.1f);
    EXPECT_NEAR(alongX.x, 0.0f, 0.1f);
}

TEST_F(BrushTools, TheFlowSwitchesAreTheProps) {
    auto liquify = std::make_shared<DataLiquify>(nullptr);
    PictureWith(liquify);
    auto* tool = dynamic_cast<UIPainterFlow*>(View()->PaintFlowTool);
    ASSERT_TRUE(tool && tool->IsOn());
    EXPECT_FALSE(tool->EraserText->Owner()->ActiveSelf());
    tool->OnClickEraser();
    tool->OnClickDebug();
    EXPECT_TRUE(liquify->Get<PBool>("_brush/_erase")->Boolean());
    EXPECT_TRUE(liquify->Get<PBool>("_brush/_show_canvas")->Boolean());
    tool->Deactivate();
    tool->Activate(tool->Node(), liquify, tool->Row());
    EXPECT_TRUE(tool->EraserText->Owner()->ActiveSelf()) << "the eraser outlives the tool";
    EXPECT_TRUE(tool->ShowBrushText->Owner()->ActiveSelf());

    // An erase tap leaves the flow canvas neutral where the push was.
    tool->OnClickEraser();
    Drag({0.3f, 0.5f}, {0.7f, 0.5f});
    EXPECT_NE(Texel(liquify->Canvas(), {0.5f, 0.5f})[0], 128);
    tool->OnClickEraser();
    liquify->Get<PFloat>("_brush/_intensity")->Set(1.0f, false);
    TapAt({0.5f, 0.5f});
    EXPECT_EQ(Texel(liquify->Canvas(), {0.5f, 0.5f})[0], 128);
    EXPECT_TRUE(liquify->Strokes.back()->Erase);
    EXPECT_TRUE(tool->Tip->Owner()->ActiveSelf() == false);
}

TEST_F(BrushTools, RotoStrokesAreNoUndoStepsAndZAndXWorkOnTheKeptPicture) {
    auto roto = std::make_shared<DataRotoBrush>(nullptr);
    PictureWith(roto);
    auto* tool = dynamic_cast<UIPainterRotoBrush*>(View()->PaintRotoTool);
    ASSERT_TRUE(tool && tool->IsOn());
    EXPECT_EQ(tool->RotoData(), roto.get());

    Drag({0.3f, 0.5f}, {0.7f, 0.5f});
    EXPECT_EQ(UndoCount(), 0u) << "roto strokes are not undo steps";
    ASSERT_EQ(roto->Strokes.size(), 1u);
    EXPECT_EQ(Texel(roto->Canvas(), {0.5f, 0.5f})[0], 255) << "marked red on the hint canvas";
    ASSERT_NE(tool->Image(), nullptr) << "the learning step took the layer's picture";
    const auto kept = tool->Image();
    EXPECT_EQ(roto->RotoMask, nullptr) << "the learner gives no mask";

    // A tap paints a dab without learning; the kept picture stays.
    TapAt({0.5f, 0.8f});
    EXPECT_EQ(roto->Strokes.size(), 2u);
    EXPECT_EQ(tool->Image(), kept);

    ui->Key(Engine::Key::X);
    ui->Step();
    EXPECT_EQ(tool->Image(), kept) << "X evaluates on the kept picture";
    ui->Key(Engine::Key::Z);
    ui->Step();
    EXPECT_EQ(tool->Image(), nullptr) << "Z forgets it";
    EXPECT_EQ(roto->RotoMask, nullptr);
    ui->Key(Engine::Key::X);
    ui->Step();
    EXPECT_NE(tool->Image(), nullptr) << "X takes a new picture when none is kept";

    // Ctrl+Z stays the editor's undo, and the keys do nothing once the tool is off.
    ui->Key(Engine::Key::Z, true);
    ui->Step();
    EXPECT_NE(tool->Image(), nullptr);
    tool->Deactivate();
    ui->Key(Engine::Key::Z);
    ui->Step();
    EXPECT_NE(tool->Image(), nullptr);
}

TEST_F(BrushTools, APaintedShapeHandsItsCanvasToThePainter) {
    auto n = Node::New<Quorvel::Logic::NodeShape>(Quorvel::Logic::NodeShape::EType::Polygon);
    n->Name = "Shape";
    Add(n);
    auto shape = n->GetProp<DataShape>();
    ASSERT_NE(shape, nullptr);
    auto type = shape->Get<PEnum>("_shape_type");
    const auto& options = *type->Enums;
    const auto it = std::find_if(options.begin(), options.end(),
                                 [](const std::string& s) { return s.rfind("_Paint", 0) == 0; });
    ASSERT_NE(it, options.end());
    type->Set(static_cast<float>(it - options.begin()), false);
    ASSERT_NE(OpenRow(n, n->IndexOfProp(shape)), nullptr);
    auto* tool = dynamic_cast<UIPainter*>(View()->PaintTool);
    ASSERT_TRUE(tool && tool->IsOn());
    ASSERT_NE(shape->PaintData, nullptr);
    EXPECT_EQ(tool->PaintData(), shape->PaintData.get());
    EXPECT_EQ(tool->Data(), shape) << "the row's prop, not its canvas";

    Drag({0.4f, 0.5f}, {0.6f, 0.6f});
    EXPECT_EQ(UndoCount(), 1u);
    ASSERT_EQ(shape->PaintData->FrameCount(), 1);
    EXPECT_EQ(shape->PaintData->Frames[0]->Strokes.size(), 1u);
    Undo();
    shape = n->GetProp<DataShape>();
    ASSERT_TRUE(shape && shape->PaintData);
    EXPECT_EQ(shape->PaintData->FrameCount(), 0);
}

} // namespace QvTest
