// The echo effect: when it captures and drops frames, how the weights fade, and that the output
// shows the frames from its delays.
#include "EffectRun.h"
#include "model/ProjectConfig.h"
#include "model/OpenProject.h"

#include "props/effects/AEEcho.h"

using namespace QvTest;
using Quorvel::AE::AEEcho;

namespace {
// No catalogue path carries the echo class; the tests give it an asset of their own.
constexpr const char* kEcho = "_Effect/_AssetStore/_Test/_Echo";
constexpr const char* kEchoAsset = R"({"Class": "AEEcho", "Shader": "Quorvel/Effects/_Echo", "Params": [
  {"Name": "_num_echos", "Type": 0, "Float": 2, "FloatMin": 0, "FloatMax": 10},
  {"Name": "_echo_time", "Type": 0, "Float": 0.5, "FloatMin": 0, "FloatMax": 5},
  {"Name": "_start_intensity", "Type": 0, "Float": 1, "FloatMin": 0, "FloatMax": 1},
  {"Name": "_decay", "Type": 0, "Float": 0, "FloatMin": 0, "FloatMax": 1},
  {"Name": "_echo_operator", "Type": 4, "Float": 2, "Enums": ["_Add", "_Composite", "_Lighten", "_Darken", "_Screen", "_Blend"]}]})";

// A red square 8 pixels wide at x0 on black.
Pic SquareAt(int x0) {
    return Pic::Make(kSize, kSize, [x0](int x, int y) {
        return x >= x0 && x < x0 + 8 && y >= 28 && y < 36 ? glm::vec4(1, 0, 0, 1) : glm::vec4(0, 0, 0, 1);
    });
}

class EchoTest : public EffectTest {
protected:
    void SetUp() override {
        EffectTest::SetUp();
        assets = std::make_unique<TempAssets>();
        assets->Asset(kEcho, kEchoAsset);
        layer = Fill(root, {0, 0, 0, 1}, "L");
        Prepare();
        effect = std::make_shared<DataEffect>(kEcho, layer.get());
        echo = dynamic_cast<AEEcho*>(effect->AE());
        ASSERT_NE(echo, nullptr);
    }
    void TearDown() override {
        effect.reset();
        assets.reset();
        EffectTest::TearDown();
    }
    Pic At(float time, const Pic& frame) {
        layer->CCurTime = time;
        return RunEffect(effect, frame);
    }
    std::vector<float> Times() const {
        std::vector<float> t;
        for (const auto& s : echo->Schedules()) t.push_back(s->Time);
        return t;
    }
    std::unique_ptr<TempAssets> assets;
    std::shared_ptr<NodeFill> layer;
    std::shared_ptr<DataEffect> effect;
    AEEcho* echo = nullptr;
};
} // namespace

TEST_F(EchoTest, TheOutputShowsTheFramesFromItsDelays) {
    At(0.0f, SquareAt(4));
    At(0.5f, SquareAt(24)); // covered by the capture at 0 (its interval includes its end): no capture
    At(0.6f, SquareAt(24));
    const Pic out = At(1.2f, SquareAt(48));
    EXPECT_EQ(Times(), (std::vector<float>{0.0f, 0.6f, 1.2f}));
    // Lighten at full weight: the squares of 0, 0.6 and 1.2 s all show; between them stays black.
    for (int x : {6, 26, 50}) EXPECT_GT(out.At(x, 31, 0), 240) << x;
    EXPECT_LT(out.At(40, 31, 0), 5);
    EXPECT_EQ(CountRun("mat Quorvel/Effects/_Echo pass 0"), 3) << LastRun();
    EXPECT_EQ(CountRun("mat Quorvel/Effects/_Echo pass 1"), 1);

    // At 1.9 s the capture at 0 is older than 0.5 x (2 + 1): its square is gone.
    const Pic later = At(1.9f, SquareAt(48));
    EXPECT_EQ(Times(), (std::vector<float>{0.6f, 1.2f, 1.9f}));
    EXPECT_LT(later.At(6, 31, 0), 5);
    EXPECT_GT(later.At(26, 31, 0), 240);
}

TEST_F(EchoTest, BlendedEchoesCarryTheirFadedWeights) {
    SetValue(*effect, "_echo_operator", 5); // the weighted blend, newest first
    SetValue(*effect, "_start_intensity", 0.5f);
    At(0.0f, SquareAt(4));
    const Pic out = At(0.6f, SquareAt(48));
    // The old square at weight 0.5 over black: half red; the current one also mixed with itself.
    EXPECT_NEAR(out.At(6, 31, 0), 128, 6);
    EXPECT_GT(out.At(50, 31, 0), 120);
}

TEST_F(EchoTest, WeightsFadePerRenderAndStopAtZero) {
    SetValue(*effect, "_decay", 1.0f); // 0.1 per render at 30 fps
    At(0.0f, SquareAt(4));
    ASSERT_EQ(echo->Schedules().size(), 1u);
    EXPECT_NEAR(echo->Schedules()[0]->StartIntensity, 0.9f, 1e-5f);
    At(0.0f, SquareAt(4)); // the same time again: no capture, but a second fade
    ASSERT_EQ(echo->Schedules().size(), 1u);
    EXPECT_NEAR(echo->Schedules()[0]->StartIntensity, 0.8f, 1e-5f);
    for (int i = 0; i < 12; ++i) At(0.0f, SquareAt(4));
    EXPECT_EQ(echo->Schedules()[0]->StartIntensity, 0.0f);
    EXPECT_EQ(echo->Schedules().size(), 1u) << "kept until it expires";
}

TEST_F(EchoTest, SteppingBackDropsLaterCapturesAndResizingDropsAll) {
    for (float t : {0.0f, 0.6f, 1.2f}) At(t, SquareAt(4));
    At(0.7f, SquareAt(4));
    EXPECT_EQ(Times(), (std::vector<float>{0.0f, 0.6f})) << "0.7 is covered by 0.6: no new capture";
    SetResolution(4 * kSize, 4 * kSize);
    Prepare();
    At(0.8f, SquareAt(4));
    ASSERT_EQ(echo->Schedules().size(), 1u);
    EXPECT_EQ(echo->Schedules()[0]->Width, Quorvel::OpenProject::Current().Root->RT->Width());
}

TEST_F(EchoTest, TheIntervalIsAtLeastOneFrameAndTheCountTruncates) {
    SetValue(*effect, "_echo_time", 0.0f);
    SetValue(*effect, "_num_echos", 2.9f);
    const float frame = 1.0f / Quorvel::ProjectConfig::Instance().FPS();
    for (int i = 0; i <= 6; ++i) At(static_cast<float>(i) * frame, SquareAt(4));
    // Frame 1 lies exactly one interval after frame 0 and is covered: captures every second frame,
    // and only those younger than 3 intervals stay.
    ASSERT_EQ(echo->Schedules().size(), 2u);
    EXPECT_NEAR(echo->Schedules()[0]->Time, 4 * frame, 1e-5f);
    EXPECT_NEAR(echo->Schedules()[1]->Time, 6 * frame, 1e-5f);
}

TEST_F(EchoTest, SettingTheCountOrIntervalClearsTheHistoryButKeyframeEditsDoNot) {
    At(0.0f, SquareAt(4));
    echo->OnReset("_echo_time", Quorvel::Data::EDataChange::KeyFrame);
    EXPECT_EQ(echo->Schedules().size(), 1u);
    SetValue(*effect, "_echo_time", 0.4f);
    EXPECT_TRUE(echo->Schedules().empty());
    At(0.0f, SquareAt(4));
    SetValue(*effect, "_num_echos", 3.0f);
    EXPECT_TRUE(echo->Schedules().empty());
    At(0.0f, SquareAt(4));
    effect->ResetForPlaying();
    EXPECT_TRUE(echo->Schedules().empty());
    // After Release the parameters no longer call into the instance.
    echo->Release();
    EXPECT_TRUE(effect->GetParam("_echo_time")->OnValueChanged.empty());
}
