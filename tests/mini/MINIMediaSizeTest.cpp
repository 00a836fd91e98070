// While MINI mode shows a video layer, the frame rate and render size follow that video: its
// displayed size (turned by its rotation), the longer side at most 1920.
#include "medialayer/MediaLayerFixture.h"

#include "core/Config.h"
#include "model/ProjectConfig.h"
#include "core/Context.h"
#include "ui/mini/UIMINICanvas.h"

namespace QvTest {
namespace {

class MINIMediaSize : public MediaLayerTest {
protected:
    void SetUp() override {
        MediaLayerTest::SetUp();
        saved = Quorvel::Config::Hooks().MiniSelection;
        Quorvel::UI::UIMINICanvas::Install();
    }
    void TearDown() override {
        Quorvel::Config::Hooks().MiniSelection = saved;
        MediaLayerTest::TearDown();
    }
    std::function<Quorvel::Config::Host::MiniMedia()> saved;
};

TEST_F(MINIMediaSize, AVideoLayerShownInMINIModeSetsTheSizeAndRate) {
    auto& ctx = *Quorvel::OpenProject::Current().Context;
    struct Case {
        int w, h, rotation, wantW, wantH;
    } cases[] = {
        {3840, 2160, 90, 1080, 1920}, // turned, then cut to 1920 on the longer side
        {3840, 2160, 0, 1920, 1080},
        {1001, 601, 0, 1001, 601}, // not larger than 1920: as it is
        {360, 640, 0, 360, 640},
    };
    for (const auto& c : cases) {
        auto v = Node::New<NodeMediaVideo>(FakeVideo(c.w, c.h, 2.0f, c.rotation), nullptr);
        root->AddChild(v);
        ctx.Node = v;
        ctx.MINIFPS = 24.0f;
        ctx.SetUIState(Quorvel::EUIState::MINI);
        int w = 0, h = 0;
        Quorvel::ProjectConfig::Instance().GetRes(w, h, false);
        EXPECT_EQ(w, c.wantW) << c.w << "x" << c.h << " @" << c.rotation;
        EXPECT_EQ(h, c.wantH) << c.w << "x" << c.h << " @" << c.rotation;
        EXPECT_FLOAT_EQ(Quorvel::ProjectConfig::Instance().FPS(), 24.0f) << "the MINI rate";
        // Outside MINI mode the project's own size and rate hold again.
        ctx.SetUIState(Quorvel::EUIState::Prop);
        Quorvel::ProjectConfig::Instance().FPSCahced = -1.0f;
        Quorvel::ProjectConfig::Instance().GetRes(w, h, true);
        EXPECT_EQ(w, 1280) << "the project's own size";
        EXPECT_FLOAT_EQ(Quorvel::ProjectConfig::Instance().FPS(), 30.0f);
    }
}

} // namespace
} // namespace QvTest
