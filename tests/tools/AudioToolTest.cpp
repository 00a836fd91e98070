// The audio slot's band strip: the spectrum of the project audio at the shown layer's frame.
#include "ToolFixture.h"

#include "core/AppServices.h"
#include "media/MediaTestSupport.h"
#include "media/audio/AudioSampler.h"
#include "ui/curves/UIBands.h"
#include "ui/tools/UIRangeTool.h"

#include <algorithm>

namespace QvTest {

using Quorvel::AppServices;

// Swaps the app-wide AudioSampler provider for one the test controls, then opens the audio tool
// and reads its bars back. The provider is shared state, so SetUp saves it and TearDown puts it
// back.
class AudioTool : public ToolTest {
protected:
    void SetUp() override {
        ToolTest::SetUp();
        saved_ = AppServices::Get().AudioSampler;
    }
    void TearDown() override {
        // The provider goes back first, so nothing can fetch this fixture's sampler once it is
        // disposed.
        AppServices::Get().AudioSampler = saved_;
        sampler.Dispose();
        ToolTest::TearDown();
    }
    static std::vector<float> Heights(const Quorvel::UI::UIBands& bands) {
        std::vector<float> out;
        for (const auto* bar : bands.Bars) out.push_back(bar->Scale);
        return out;
    }
    Quorvel::Logic::AudioSampler sampler;

private:
    std::function<Quorvel::Logic::AudioSampler*()> saved_;
};

TEST_F(AudioTool, TheStripRisesAtTheBandOfTheProjectsTone) {
    auto layer = AddLayer();
    auto* tool = View()->AudioTool;
    ASSERT_NE(tool, nullptr);
    // A provider that returns null stands for a project with no audio. The strip still has to hold
    // its full count of bars, all at zero.
    AppServices::Get().AudioSampler = [] { return static_cast<Quorvel::Logic::AudioSampler*>(nullptr); };
    tool->Activate(layer, nullptr, nullptr);
    ASSERT_NE(tool->Bands, nullptr);
    const auto flat = Heights(*tool->Bands);
    ASSERT_EQ(flat.size(), size_t(Quorvel::UI::UIBands::BandCount));
    EXPECT_TRUE(std::all_of(flat.begin(), flat.end(), [](float h) { return h == 0.0f; })) << "no project audio";

    // A 1000 Hz tone: band 17 of the 31 is the loudest.
    sampler.SetProject(std::make_shared<FunctionSource>(2, Sine(1000.0)), 4.0f, 30.0f);
    sampler.InitSpectrumContext();
    AppServices::Get().AudioSampler = [this] { return &sampler; };
    // The sampler and the layer's time both change after Activate, so the strip has to be read
    // again through Refresh.
    layer->SetLocalTimeP(0.25f);
    tool->Refresh();
    const auto heights = Heights(*tool->Bands);
    // Bars are counted from zero, so 17 is the eighteenth bar.
    const auto loudest = std::max_element(heights.begin(), heights.end()) - heights.begin();
    EXPECT_EQ(loudest, 17);
    EXPECT_GT(heights[17], 0.1f);
    EXPECT_FALSE(tool->Bands->NoAudio->Owner()->ActiveSelf()) << "sound: the silence notice hides";
    tool->Deactivate();
}

} // namespace QvTest
