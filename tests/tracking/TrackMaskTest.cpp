#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

#include "draw/DrawFixture.h"
#include "MaskPng.h"
#include "model/params/PPath.h"
#include "render/RenderManager.h"
#include "engine/log/Log.h"
#include "model/params/PBool.h"
#include "vision/tracking/DataCameraTracker.h"
#include "vision/tracking/DataMotionTracker.h"

using namespace Quorvel;
using Data::DataMotionTracker;
using Renderer::RenderManager;

namespace {

// The tracker's region mask drawn for real: the shape (or pen-tool) pass on the canvas, then
// resampled into the tracking frame's pixels.
class TrackMask : public QvTest::DrawTest {
protected:
    void SetUp() override {
        QvTest::DrawTest::SetUp();
        SetResolution(400, 200); // a 200 x 100 render size: a 2:1 canvas
        prop = std::make_shared<DataMotionTracker>(nullptr, DataMotionTracker::EType::MotionTracker);
        prop->TrackingData->AssetSize = {200, 100};
        prop->TrackingData->NormSize = {1, 1};
    }
    // The mask in tracking pixels, first row the frame's top one (as the tracker reads it).
    std::vector<std::uint8_t> Mask(int w, int h, const char* png = nullptr) {
        auto rt = RenderManager::CreateRT(w, h);
        RenderManager::BeginRender();
        prop->RenderMask(rt);
        RenderManager::EndRender();
        auto px = rt->ReadRGBA8();
        if (png) QvTest::WriteMaskPng(png, w, h, px);
        return px;
    }
    // Inclusive bounds {minX, maxX, minY, maxY} of the opaque white pixels.
    static std::array<int, 4> Bounds(const std::vector<std::uint8_t>& m, int w, int h) {
        std::array<int, 4> b{w, -1, h, -1};
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const std::uint8_t* p = &m[(size_t(y) * size_t(w) + size_t(x)) * 4];
                if (p[3] <= 127 || p[0] <= 127) continue;
                b = {std::min(b[0], x), std::max(b[1], x), std::min(b[2], y), std::max(b[3], y)};
            }
        return b;
    }
    static void ExpectBounds(const std::array<int, 4>& got, const std::array<int, 4>& want) {
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[size_t(i)], want[size_t(i)], 1) << "bound " << i;
    }
    std::shared_ptr<DataMotionTracker> prop;
};

} // namespace

TEST_F(TrackMask, TheRegionLandsInTrackingPixelsAndFollowsTheRecord) {
    prop->Get<Data::PVector2>("_shape_size")->Set(glm::vec2(0.2f, 0.2f), false);
    // 0.2 of the shorter side: a 20 px square at the frame centre, white on transparent black.
    const auto m = Mask(200, 100, "track_mask_rectangle.png");
    ExpectBounds(Bounds(m, 200, 100), {90, 109, 40, 59});
    QvTest::ExpectPixelNear(QvTest::PixelAt(m, 200, 100, 50), {255, 255, 255, 255}, 0);
    EXPECT_EQ(QvTest::PixelAt(m, 200, 5, 5)[3], 0);
    // A recorded translation (tracking pixels, y down) carries it.
    prop->TrackingData->Add(
        std::make_shared<Data::DataMotion>(Data::EMotionType::Translation, 0.0f, Data::WarpParams4{30, -10, 0, 0}));
    ExpectBounds(Bounds(Mask(200, 100), 200, 100), {120, 139, 30, 49});
    // An ellipse of the same size stays inside that square and leaves its corners out.
    prop->Get<Data::PEnum>("_shape_type")->Set(0.0f, false);
    const auto e = Mask(200, 100, "track_mask_ellipse.png");
    ExpectBounds(Bounds(e, 200, 100), {120, 139, 30, 49});
    EXPECT_EQ(QvTest::PixelAt(e, 200, 121, 31)[3], 0);
}

TEST_F(TrackMask, TheResampleFollowsTheRecordsPixelSpaceForEveryRotation) {
    prop->Get<Data::PVector2>("_shape_center")->Set(glm::vec2(0.7f, 0.35f), false);
    prop->Get<Data::PVector2>("_shape_size")->Set(glm::vec2(0.1f, 0.1f), false);
    struct Case {
        int rotation;
        glm::vec2 asset, norm;
    };
    for (const Case& c : {Case{0, {160, 90}, {1, 1}}, Case{90, {90, 160}, {0.8f, 1}}, Case{180, {160, 90}, {1, 0.9f}},
                          Case{270, {90, 160}, {1, 1}}}) {
        auto& r = *prop->TrackingData;
        r.AssetRotation = c.rotation;
        r.AssetSize = c.asset;
        r.NormSize = c.norm;
        const int w = int(c.asset.x), h = int(c.asset.y);
        const auto b = Bounds(Mask(w, h), w, h);
        ASSERT_GE(b[1], b[0]) << "rotation " << c.rotation << ": nothing drawn";
        // The region's centre is where the record maps the canvas point.
        const glm::vec2 want = r.ToTexSpace(glm::vec2(0.7f, 0.35f));
        EXPECT_NEAR((b[0] + b[1] + 1) / 2.0, want.x, 1.0) << "rotation " << c.rotation;
        EXPECT_NEAR((b[2] + b[3] + 1) / 2.0, want.y, 1.0) << "rotation " << c.rotation;
    }
}

TEST_F(TrackMask, APenToolRegionIsDrawnByItsPathView) {
    prop->Get<Data::PEnum>("_shape_type")->Set(2.0f, false);
    auto path = prop->Get<Data::PPath>("_shape_path");
    ASSERT_TRUE(path);
    ASSERT_TRUE(prop->GetVectorGraphics()) << "the prop owns its region's view";
    path->MakeSquare();
    const auto m = Mask(200, 100, "track_mask_pen.png");
    QvTest::ExpectPixelNear(QvTest::PixelAt(m, 200, 100, 50), {255, 255, 255, 255}, 0);
    EXPECT_EQ(QvTest::PixelAt(m, 200, 3, 3)[3], 0);
    EXPECT_EQ(QvTest::PixelAt(m, 200, 196, 96)[3], 0);
    // Without its view the pen-tool region draws nothing: the mask stays cleared.
    prop->OnAddedOrRemoved(false);
    EXPECT_FALSE(prop->GetVectorGraphics());
    const auto empty = Mask(200, 100);
    EXPECT_EQ(Bounds(empty, 200, 100)[1], -1);
}

TEST_F(TrackMask, TheCameraTrackersMaskingShapeLandsInTheFramesPixels) {
    auto camera = std::make_shared<Data::DataCameraTracker>(nullptr);
    auto path = camera->Get<Data::PPath>("_masking/_shape_path");
    ASSERT_TRUE(path);
    path->MakeSquare();
    ASSERT_TRUE(camera->GetVectorGraphics());
    auto draw = [&](bool invert, const char* png) {
        camera->Get<Data::PBool>("_masking/_invert")->SetBoolean(invert);
        auto rt = RenderManager::CreateRT(200, 100);
        RenderManager::BeginRender();
        camera->RenderMask(rt, 0.0f, 0);
        RenderManager::EndRender();
        auto px = rt->ReadRGBA8();
        QvTest::WriteMaskPng(png, 200, 100, px);
        return px;
    };
    const auto m = draw(false, "camera_mask.png");
    QvTest::ExpectPixelNear(QvTest::PixelAt(m, 200, 100, 50), {255, 255, 255, 255}, 0);
    EXPECT_EQ(QvTest::PixelAt(m, 200, 3, 3)[3], 0);
    const auto inverted = draw(true, "camera_mask_inverted.png");
    EXPECT_EQ(QvTest::PixelAt(inverted, 200, 100, 50)[3], 0);
    EXPECT_EQ(QvTest::PixelAt(inverted, 200, 3, 3)[3], 255);
    // Only video layers carry a masking shape for the passes.
    std::vector<std::string> errors;
    const int id = Engine::Log::AddListener([&](Engine::LogType type, std::string_view text, std::string_view) {
        if (type == Engine::LogType::Error) errors.emplace_back(text);
    });
    RenderManager::BeginRender();
    EXPECT_EQ(camera->SetMaskShader({}, *RenderManager::SharedCommandBuffer), "_temp_camera_tracker_mask");
    RenderManager::ReleaseTempRT("_temp_camera_tracker_mask");
    RenderManager::EndRender();
    Engine::Log::RemoveListener(id);
    EXPECT_EQ(errors, (std::vector<std::string>{"camera tracker should only use on video layer."}));
    EXPECT_FALSE(camera->RenderMasking());
}
