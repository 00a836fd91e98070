// Playback of a project drawn for real: fill layers composited into the output, read back into
// the frame cache.
#include "PlaybackFixture.h"

#include "model/ProjectConfig.h"
#include "model/OpenProject.h"
#include "model/nodes/DataTransform.h"
#include "model/nodes/draw/FrameDraw.h"
#include "model/nodes/draw/NodeFill.h"
#include "model/params/GroupParam.h"
#include "render/RenderManager.h"

namespace QvTest {
namespace {

using Quorvel::Logic::NodeFill;

// Adds a running renderer and a small render size to the playback fixture, so that layers are
// really drawn and their pixels can be checked in the cache file.
class DrawnPlaybackTest : public PlaybackTestBase {
protected:
    void SetUp() override {
        PlaybackTestBase::SetUp();
        Quorvel::Renderer::RenderManager::Start();
        Quorvel::Renderer::RenderManager::SetRenderSizeSource(
            [](int& w, int& h) { ProjectConfig::Instance().GetRes(w, h, false); });
        SetSetting("_resolution_preset", 0.0f);  // landscape 1280 x 720
        SetSetting("_preview_resolution", 3.0f); // 10 %: 128 x 72
    }
    void TearDown() override {
        PlaybackTestBase::TearDown();
        Quorvel::Renderer::RenderManager::Stop();
        // The size source is static and would outlive this fixture, so it is reset for later
        // tests.
        Quorvel::Renderer::RenderManager::SetRenderSizeSource(nullptr);
    }
    // Duration and End are set together so that the layer spans its full length. A fill added
    // later is drawn over the earlier ones.
    std::shared_ptr<NodeFill> Fill(const Quorvel::Data::Color& c, float duration) {
        auto fill = Node::New<NodeFill>(NodeFill::kSolidColor, c);
        fill->TimeLine->Duration = duration;
        fill->TimeLine->End = duration;
        root->AddChild(fill);
        return fill;
    }
};

TEST_F(DrawnPlaybackTest, PlayedFramesAreTheOutputsPixels) {
    Fill({0.2f, 0.6f, 0.8f, 1.0f}, 1.0f);
    auto top = Fill({1.0f, 0.0f, 0.0f, 1.0f}, 0.5f); // covers the first half second only
    top->Transform()->Scale()->Set(glm::vec2(0.5f, 0.5f), false);
    // The output target must have its size before the checks below and before playback draws into
    // it.
    Quorvel::Logic::FrameDraw::PrepareTargets(false);
    ASSERT_EQ(Quorvel::OpenProject::Current().Output->RT->Width(), 128);
    ASSERT_EQ(Quorvel::OpenProject::Current().Output->RT->Height(), 72);
    // Three bytes per pixel make 27648 bytes for one frame.
    constexpr std::int64_t slot = 128 * 72 * 3;
    Quorvel::OpenProject::Current().Context->Node = root;
    fm->SetNode(root);
    ASSERT_EQ(fm->GetTotalFrame(root), 30);
    fm->Play();
    // Each step is slightly longer than a frame, so the next frame is due at every update.
    RunUntilIdle(1.01 / 30.0);
    EXPECT_EQ(CacheFileSize(), static_cast<std::uintmax_t>(30 * slot));
    EXPECT_EQ(fm->StatusString(), std::string(30, 'f') + "n");

    auto bytes = ReadCacheFile();
    auto pixel = [&](int frame, int x, int y) {
        // Frames lie one after another, rows within them: pixel(3, 64, 36) starts at 3 * 27648 +
        // (36 * 128 + 64) * 3 = 96960.
        const size_t i = static_cast<size_t>(frame * slot + (static_cast<std::int64_t>(y) * 128 + x) * 3);
        return std::vector<int>{bytes[i], bytes[i + 1], bytes[i + 2]};
    };
    auto near = [](std::vector<int> got, std::vector<int> want) {
        for (size_t c = 0; c < 3; ++c)
            if (std::abs(got[c] - want[c]) > 2) return false;
        return true;
    };
    // The fill colour times 255: 0.2, 0.6 and 0.8 become 51, 153 and 204. The tolerance of 2
    // absorbs rounding.
    const std::vector<int> blue{51, 153, 204}, red{255, 0, 0};
    // Frame 3 is at 0.1 s, while the top layer is active. Frame 20, at about 0.67 s, is after its
    // end at 0.5 s.
    EXPECT_TRUE(near(pixel(3, 64, 36), red)) << "the half-size top layer in the middle";
    EXPECT_TRUE(near(pixel(3, 4, 4), blue)) << "the bottom layer around it";
    EXPECT_TRUE(near(pixel(20, 64, 36), blue)) << "the top layer has ended";
    // The cache holds what the output showed: the last frame is still the output's picture.
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.end() - slot, bytes.end()),
              Quorvel::OpenProject::Current().Output->RT->ReadRGB24());
}

} // namespace
} // namespace QvTest
