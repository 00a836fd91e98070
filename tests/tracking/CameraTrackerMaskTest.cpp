/*
 * Draws one video layer with a camera tracker twice per setup, with the mask shape's edit state
 * off and then on, and compares the two pictures. The fixture loads the clip, puts the tracker on
 * the layer and waits for the first frame, so each draw at time 0 has footage to show. The edit
 * state goes through the global tracker services, which the fixture saves first and puts back at
 * the end.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "support/ScratchDataFolder.h"
#include "RoomClip.h"
#include "draw/DrawFixture.h"
#include "engine/ui/PngFile.h"
#include "media/QVAssetAudio.h"
#include "media/QVAssetVideo.h"
#include "model/nodes/DataTransform.h"
#include "model/nodes/media/NodeMediaVideo.h"
#include "model/params/PBool.h"
#include "model/params/PFloat.h"
#include "model/params/PPath.h"
#include "render/passes/RCTransform/RCTransform.h"
#include "vision/tracking/DataCameraTracker.h"
#include "vision/tracking/TrackerServices.h"

using namespace Quorvel;

namespace {

// A video layer of the room with a camera tracker whose masking shape is a centred square.
class CameraTrackerMask : public QvTest::DrawTest {
protected:
    void SetUp() override {
        QvTest::DrawTest::SetUp();
        // A copy taken before the first assertion, because TearDown runs even when SetUp stops
        // early and then writes this copy back.
        services = Data::TrackerServices::Get();
        video = std::make_shared<Native::QVAssetVideo>();
        ASSERT_TRUE(video->Init(QvTest::RoomClip().string()));
        layer = Logic::Node::New<Logic::NodeMediaVideo>(video, std::make_shared<Native::QVAssetAudio>());
        layer->ResetTimeLineData();
        root->AddChild(layer);
        tracker = std::make_shared<Data::DataCameraTracker>(layer.get());
        layer->Props->push_back(tracker);
        auto path = tracker->Get<Data::PPath>("_masking/_shape_path");
        path->MakeSquare();
        path->Closed->Set(1, false);
        tracker->Get<Data::PBool>("_masking/_enable")->SetBoolean(true);
        // The seek finishes in its own time, so the loop below waits for it before the texture is
        // refreshed; otherwise the draws could miss the frame.
        video->SeekTo(0.0, true);
        while (video->IsLoading()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        video->RefreshNativeTex(0.0f);
        Prepare();
    }
    void TearDown() override {
        Data::TrackerServices::Get() = services;
        QvTest::DrawTest::TearDown();
    }
    std::vector<std::uint8_t> Shown(bool edited) {
        // The flag is captured by value, since the installed function stays in the global services
        // after this call returns.
        Data::TrackerServices::Get().MaskingEdited = [edited] { return edited; };
        root->Draw(0.0f, false);
        return Output();
    }
    Data::TrackerServices services;
    std::shared_ptr<Native::QVAssetVideo> video;
    std::shared_ptr<Logic::NodeMediaVideo> layer;
    std::shared_ptr<Data::DataCameraTracker> tracker;
};

} // namespace

TEST_F(CameraTrackerMask, TheShapeIsTintedOverTheLayerOnlyWhileItsPathIsEdited) {
    auto range = layer->Transform()->Get<Data::PFloat>("_more/_crop/_range");
    ASSERT_TRUE(range);
    // Drawn by the transform pass straight from the media, and through the media-source pass.
    for (const bool direct : {true, false}) {
        range->Set(direct ? 1.0f : 0.9f, false);
        // Confirms that the crop range really switched the drawing path; without it both rounds
        // could test the same one.
        ASSERT_EQ(Renderer::RCTransform::DrawsLayerDirectly(layer.get()), direct);
        const auto plain = Shown(false);
        const auto tinted = Shown(true);
        const auto centre = QvTest::PixelAt(tinted, QvTest::kW, QvTest::kW / 2, QvTest::kH / 2);
        const auto was = QvTest::PixelAt(plain, QvTest::kW, QvTest::kW / 2, QvTest::kH / 2);
        // The margins need footage with room to change: red at most 214 and green at least 21 at
        // the centre.
        EXPECT_GT(centre[0], was[0] + 40) << "red inside the shape, direct " << direct;
        EXPECT_LT(centre[1], was[1] - 20) << direct;
        EXPECT_EQ(QvTest::PixelAt(tinted, QvTest::kW, 3, 3), QvTest::PixelAt(plain, QvTest::kW, 3, 3))
            << "the footage outside it is untouched";
        if (direct)
            Engine::UI::WritePngFile(QvTest::ScratchFile("vision-png/camera_tracker_mask_over_layer.png").string(),
                                     QvTest::kW, QvTest::kH, tinted);

        // Whatever hides the shape draws the layer exactly as without it.
        struct Case {
            const char* what;
            std::function<void(bool)> set;
        };
        // Each entry hides the shape with true and undoes that with false, so the next entry
        // starts from a visible shape again.
        const Case off[] = {
            {"masking off", [&](bool on) { tracker->Get<Data::PBool>("_masking/_enable")->SetBoolean(!on); }},
            {"an open path",
             [&](bool on) { tracker->Get<Data::PPath>("_masking/_shape_path")->Closed->Set(on ? 0 : 1, false); }},
            {"a solve", [&](bool on) { tracker->SfmData = on ? std::make_shared<Data::SfmData>() : nullptr; }},
            {"the prop hidden", [&](bool on) { tracker->Hided = on; }},
        };
        for (const Case& c : off) {
            c.set(true);
            // The path counts as edited here, so only the entry's own condition can keep the tint
            // away.
            EXPECT_EQ(Shown(true), plain) << c.what << ", direct " << direct;
            c.set(false);
        }
    }
}
