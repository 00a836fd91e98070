// A shape mask tracked from its panel in the running editor: the ellipse tool follows the square
// frame by frame as the track runs, the panel's strip marks every tracked frame (a motion at the
// layer's very end on the last pixel), and clearing leaves the ellipse where the track had it.
#include "ToolFixture.h"

#include "engine/gpu/Texture.h"
#include "media/QVAssetAudio.h"
#include "media/QVAssetVideo.h"
#include "model/nodes/draw/NodeShapeKinds.h"
#include "model/nodes/media/NodeMediaVideo.h"
#include "model/params/PEnum.h"
#include "props/shapes/DataShapeMask.h"
#include "tracking/SquareClip.h"
#include "ui/tools/UIMiniShape.h"
#include "ui/tools/UIShape.h"
#include "ui/vision/MaskTrackerEditor.h"
#include "vision/tracking/TrackingUpdater.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace QvTest {

using Quorvel::Data::PVector2;

class MaskTrackerTool : public ToolTest {
protected:
    void SetUp() override {
        ToolTest::SetUp();
        layer = SquareClip::Layer();
        ASSERT_TRUE(layer);
        const auto corners = Quorvel::Logic::NodeShape::InitialPoints(0.25f);
        mask = std::make_shared<Quorvel::Data::DataShapeMask>(layer.get(),
                                                              std::vector<glm::vec2>(corners.begin(), corners.end()));
        layer->Props->push_back(mask);
        mask->OnFixRef(layer.get());
        auto type = mask->Get<Quorvel::Data::PEnum>("_shape_type");
        const auto& options = *type->Enums;
        type->Set(float(std::find(options.begin(), options.end(), "_Ellipse") - options.begin()), false);
        const cv::Point2d c = SquareClip::CentreAt(0);
        mask->Get<PVector2>("_shape_center")->Set(glm::vec2(c.x / SquareClip::kW, 1.0 - c.y / SquareClip::kH), false);
        const float side = 0.9f * SquareClip::kSide / SquareClip::kH;
        mask->Get<PVector2>("_shape_size")->Set(glm::vec2(side, side), false);
        Add(layer);
        ASSERT_NE(OpenRow(layer, layer->IndexOfProp(mask)), nullptr);
    }
    void TearDown() override {
        Quorvel::Logic::TrackingUpdater::Main().Stop();
        ToolTest::TearDown();
    }
    Quorvel::UI::MaskTrackerEditor* Panel() {
        return RowOf(mask)->Owner()->GetComponentInChildren<Quorvel::UI::MaskTrackerEditor>();
    }
    static Quorvel::UI::UIMiniShape* Ellipse() { return View()->Shape->MiniShape; }
    std::shared_ptr<Quorvel::Logic::NodeMediaVideo> layer;
    std::shared_ptr<Quorvel::Data::DataShapeMask> mask;
};

TEST_F(MaskTrackerTool, TheEllipseFollowsTheTrackAndTheStripMarksTheLayersLastPixel) {
    ASSERT_TRUE(Ellipse()->IsOn());
    auto* panel = Panel();
    ASSERT_NE(panel, nullptr) << "a shape mask on a video layer has the tracker's panel";
    EXPECT_FLOAT_EQ(panel->GetHeight(), 50.0f) << "collapsed";
    ui->Tap(panel->Owner()->FindChild("Header"));
    ui->Step(3);
    panel = Panel();
    ASSERT_TRUE(panel->Expanded());
    EXPECT_FLOAT_EQ(panel->GetHeight(), 300.0f);

    const glm::vec2 start = Ellipse()->CenterHandle()->Position();
    ui->Tap(panel->Menu->FindChild("TrackBtn"));
    ui->Step(1);
    ASSERT_TRUE(Quorvel::Logic::TrackingUpdater::IsTracking());
    float furthest = 0.0f; // how far the ellipse's handle moved on screen while tracking
    for (int i = 0; i < 4000 && Quorvel::Logic::TrackingUpdater::IsTracking(); ++i) {
        ui->Step(1);
        furthest = std::max(furthest, glm::distance(Ellipse()->CenterHandle()->Position(), start));
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ui->Step(3);
    ASSERT_FALSE(Quorvel::Logic::TrackingUpdater::IsTracking());
    EXPECT_GT(furthest, 20.0f) << "the shape tool is refreshed after every tracked frame";
    const auto& record = *mask->TrackingData;
    ASSERT_GE(record.Motion.size(), size_t(SquareClip::kFrames));
    EXPECT_EQ(UndoCount(), 0u) << "the record is written directly";

    // The strip: yellow at every tracked frame's share of the layer; a motion at the very end on
    // the last pixel, not past it.
    const float duration = layer->GetTimeLineDuration();
    mask->TrackingData->Add(std::make_shared<Quorvel::Data::DataMotion>(record.Motion.back()->Type, duration,
                                                                        Quorvel::Data::WarpParams4{}));
    panel = Panel();
    panel->Refresh();
    const auto& px = panel->StatusTex()->RawData();
    ASSERT_EQ(px.size(), 128u * 4);
    EXPECT_EQ(px[0 * 4 + 3], 255) << "the first frame";
    EXPECT_EQ(px[127 * 4 + 3], 255) << "the layer's end";
    EXPECT_EQ(px[127 * 4 + 0], 255);
    EXPECT_EQ(px[127 * 4 + 2], 4);
    mask->TrackingData->Motion.pop_back();

    // Clearing keeps the ellipse where the tracked region is at the play head.
    const glm::vec2 atHead = record.GetCenter(mask->Get<PVector2>("_shape_center").get());
    ui->Tap(panel->Menu->FindChild("ClearBtn"));
    ui->Step(2);
    EXPECT_TRUE(mask->TrackingData->Empty());
    EXPECT_LT(glm::distance(mask->Get<PVector2>("_shape_center")->EvalVec2(), atHead), 1e-4f);
    EXPECT_TRUE(Ellipse()->IsOn());
}

} // namespace QvTest
