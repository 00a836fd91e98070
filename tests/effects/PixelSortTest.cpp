// Pixel sorting on the processor side: the native routine orders a line's pixels by its key within
// the spans above the threshold, and the effect sorts rows or columns of the layer.
#include "EffectRun.h"

#include "engine/gpu/ComputeBuffer.h"
#include "media/native/QVNative.h"
#include "props/effects/AECPUPixelSorting.h"
#include "props/effects/AEPixelSorting.h"

using namespace QvTest;
using Quorvel::AE::AECPUPixelSorting;

namespace {
// Tests two ways of sorting pixels. The processor side is checked by calling the native routine on
// small hand-made rows and then through the effect on a whole picture; the compute side is checked
// by its output, its agent count and its dispatches. The effect tests share a fixture that
// installs the processor asset, and the compute tests add their own asset before they create the
// effect. CountRun looks at the run just made, so each count has to follow the RunEffect it
// belongs to.
constexpr const char* kSort = "_Effect/_AssetStore/_Test/_PixelSortCPU";
// The order of the _type choices matters: the native routine is called below with 0 for luma and 3
// for red, the same positions as in this list.
constexpr const char* kSortAsset =
    R"({"Class": "AECPUPixelSorting", "Shader": "Quorvel/Effects/_PassThrough", "Params": [
  {"Name": "_threshold", "Type": 0, "Float": 0, "FloatMin": 0, "FloatMax": 1},
  {"Name": "_direction", "Type": 4, "Float": 0, "Enums": ["_Horizontal", "_Vertical"]},
  {"Name": "_continues", "Type": 0, "Float": 0, "FloatMin": 0, "FloatMax": 1},
  {"Name": "_type", "Type": 4, "Float": 0, "Enums": ["_Luma", "_Hue", "_Saturation", "_Red", "_Green", "_Blue"]},
  {"Name": "_random", "Type": 7, "Float": 0},
  {"Name": "_reverse", "Type": 7, "Float": 0}]})";

// A repeatable scramble, so a failure shows the same pixels on each run. The x * y term keeps rows
// from being shifted copies of each other; Noise(1, 1, 0) is 73 + 151 + 7 = 231.
std::uint8_t Noise(int x, int y, int k) {
    return static_cast<std::uint8_t>((x * 73 + y * 151 + k * 89 + x * y * 7) % 256);
}
Pic Scrambled() {
    return Pic::Make(kSize, kSize, [](int x, int y) {
        return glm::vec4(Noise(x, y, 0) / 255.0f, Noise(x, y, 1) / 255.0f, Noise(x, y, 2) / 255.0f, 1.0f);
    });
}
// Builds opaque grey pixels, so the luma is simply the byte over 255: 51 stands for 0.2.
std::vector<std::uint8_t> Row(std::initializer_list<int> lumas) {
    std::vector<std::uint8_t> px;
    for (int l : lumas)
        px.insert(px.end(),
                  {static_cast<std::uint8_t>(l), static_cast<std::uint8_t>(l), static_cast<std::uint8_t>(l), 255});
    return px;
}
} // namespace

TEST(NativePixelSort, OrdersEachSpanAboveTheThresholdByItsKey) {
    // Luma 0.1 (26) splits the row at a threshold of 0.2: two spans sort, the dark pixel stays.
    auto px = Row({200, 100, 150, 26, 250, 60, 120});
    // The arguments after the data are width 7, height 1, key 0 and threshold 0.2. The 60 is 0.235
    // and stays in the second span, while the 26 keeps its place between the two.
    qv_cpu_eft_pixelsort(px.data(), 7, 1, 0, 0.2f, 0.0f, false, false, 0.0f);
    EXPECT_EQ(px, Row({100, 150, 200, 26, 60, 120, 250}));
    auto rev = Row({200, 100, 150});
    // The same kind of row with the reverse flag set runs from bright to dark.
    qv_cpu_eft_pixelsort(rev.data(), 3, 1, 0, 0.0f, 0.0f, false, true, 0.0f);
    EXPECT_EQ(rev, Row({200, 150, 100}));
    // A falloff lets the span take in the 60 (0.235) below a threshold of 0.3.
    auto fall = Row({200, 60, 100});
    // The 60 is 0.065 below the threshold, within the falloff of 0.1, so all three pixels form one
    // span.
    qv_cpu_eft_pixelsort(fall.data(), 3, 1, 0, 0.3f, 0.1f, false, false, 0.0f);
    EXPECT_EQ(fall, Row({60, 100, 200}));
    // By red: pure blue (red 0) before dark red.
    std::vector<std::uint8_t> byRed = {120, 0, 0, 255, 0, 0, 255, 255};
    qv_cpu_eft_pixelsort(byRed.data(), 2, 1, 3, 0.0f, 0.0f, false, false, 0.0f);
    EXPECT_EQ(byRed, (std::vector<std::uint8_t>{0, 0, 255, 255, 120, 0, 0, 255}));
    qv_cpu_eft_pixelsort(nullptr, 3, 1, 0, 0.0f, 0.0f, false, false, 0.0f); // harmless
}

class PixelSortTest : public EffectTest {
protected:
    // The base fixture is set up before the assets and torn down after them.
    void SetUp() override {
        EffectTest::SetUp();
        assets = std::make_unique<TempAssets>();
        assets->Asset(kSort, kSortAsset);
    }
    void TearDown() override {
        assets.reset();
        EffectTest::TearDown();
    }
    // Held by pointer so that TearDown can end its life before the base fixture goes; a plain
    // member would outlive that call.
    std::unique_ptr<TempAssets> assets;
};

TEST_F(PixelSortTest, SortsEveryRowOrColumnOfTheLayerByLuma) {
    auto e = Effect(kSort);
    const Pic in = Scrambled();
    // The asset's threshold is 0, so a whole row is one span and must rise from end to end.
    const Pic rows = RunEffect(e, in);
    for (int y = 0; y < kSize; y += 7)
        for (int x = 1; x < kSize; ++x) ASSERT_LE(rows.Luma(x - 1, y), rows.Luma(x, y) + 0.01f) << x << "," << y;
    // The same pixels, only moved along their row.
    std::vector<int> before, after;
    for (int x = 0; x < kSize; ++x) before.push_back(in.At(x, 10, 0)), after.push_back(rows.At(x, 10, 0));
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    // An ordered row alone could also come from smoothing or repeating pixels; equal sorted lists
    // show that the red values were only moved.
    EXPECT_EQ(before, after);

    SetValue(*e, "_direction", 1);
    const Pic cols = RunEffect(e, in);
    // Accepts a column running either way. If it rises from 0.1 to 0.9, the first-minus-last
    // factor is negative and each rising step gives a negative product; steps under 0.01 count as
    // level.
    int ordered = 0, total = 0;
    for (int x = 0; x < kSize; x += 5)
        for (int y = 1; y < kSize; ++y, ++total)
            ordered += std::abs(cols.Luma(x, y) - cols.Luma(x, y - 1)) < 0.01f ||
                       (cols.Luma(x, y) - cols.Luma(x, y - 1)) * (cols.Luma(x, 1) - cols.Luma(x, kSize - 1)) <= 0.0f;
    EXPECT_EQ(ordered, total) << "every column runs one way";
    auto* sort = dynamic_cast<AECPUPixelSorting*>(e->AE());
    ASSERT_NE(sort->ImageBuffer(), nullptr);
    EXPECT_EQ(sort->ImageBuffer()->Width(), kSize);
}

TEST_F(PixelSortTest, AThresholdAboveAlmostOnePassesTheLayerThrough) {
    auto e = Effect(kSort);
    const Pic in = Scrambled();
    SetValue(*e, "_threshold", 1.0f);
    EXPECT_EQ(RunEffect(e, in).px, in.px);
    auto* sort = dynamic_cast<AECPUPixelSorting*>(e->AE());
    // This has to be checked before the run below, which makes the buffer.
    EXPECT_EQ(sort->ImageBuffer(), nullptr) << "no read-back, nothing made";
    // Just under 1 the effect still takes the sorting path, so the pass-through limit is not below
    // this value.
    SetValue(*e, "_threshold", 0.9999f);
    RunEffect(e, in);
    EXPECT_NE(sort->ImageBuffer(), nullptr);
}

namespace {
constexpr const char* kGpuSort = "_Effect/_AssetStore/_Test/_PixelSortGPU";
// With a decay of 0, a threshold of 0 and an amount of 1, the result can be predicted exactly as a
// running maximum.
constexpr const char* kGpuSortAsset = R"({"Class": "AEPixelSorting", "Shader": "Quorvel/Effects/_PixelSorting",
  "ClassShaders": [{"Slot": "PackShader", "Shader": "Quorvel/Effects/PixelSortingPack"}], "Params": [
  {"Name": "_direction", "Type": 4, "Float": 0, "Enums": ["_Rows", "_Columns"]},
  {"Name": "_order", "Type": 4, "Float": 0, "Enums": ["_Forward", "_Backward"]},
  {"Name": "_decay", "Type": 0, "Float": 0, "FloatMin": 0, "FloatMax": 1},
  {"Name": "_threshold", "Type": 0, "Float": 0, "FloatMin": 0, "FloatMax": 1},
  {"Name": "_amount", "Type": 0, "Float": 1, "FloatMin": 0, "FloatMax": 1}]})";
} // namespace

TEST(GpuPixelSort, ThreadCountIsTheLargestDividingPowerOfTwo) {
    // 1080 is 8 * 135, so 8. 1920 and 64 divide by more than 32 but stop there, and 7, which no
    // listed power divides, still gets 2.
    const std::pair<int, int> cases[] = {{1080, 8}, {1920, 32}, {64, 32}, {48, 16}, {36, 4}, {6, 2}, {7, 2}};
    for (auto [n, want] : cases) EXPECT_EQ(Quorvel::AE::AEPixelSorting::SelectThreadCount(n), want) << n;
}

TEST_F(PixelSortTest, GpuAgentsDragBrightPixelsAlongTheirSweep) {
    assets->Asset(kGpuSort, kGpuSortAsset);
    auto e = Effect(kGpuSort);
    auto* sort = dynamic_cast<Quorvel::AE::AEPixelSorting*>(e->AE());
    ASSERT_NE(sort, nullptr);
    // The picture is grey, so one channel is enough to follow the brightness.
    const Pic in = Pic::Make(kSize, kSize,
                             [](int x, int y) { return glm::vec4(glm::vec3(Noise(x, y, 0) / 255.0f), 1.0f); });
    const Pic fwd = RunEffect(e, in);
    EXPECT_EQ(sort->AgentCount(), kSize);
    // Without decay every row becomes the running maximum of its pixels along the sweep.
    for (int y = 0; y < kSize; y += 9) {
        int best = 0;
        for (int x = 0; x < kSize; ++x) {
            // Values of 10, 30, 20 along the row must come out as 10, 30, 30.
            best = std::max(best, in.At(x, y));
            ASSERT_NEAR(fwd.At(x, y), best, 1) << x << "," << y;
        }
    }
    // 64 agents in groups of 32 make 2 groups, and the agents advance one column per dispatch.
    EXPECT_EQ(CountRun("DispatchCompute PixelSorting Sort_32 2x1x1"), kSize) << "one dispatch per column";
    SetValue(*e, "_order", 1);
    const Pic back = RunEffect(e, in);
    // Swept from the right, the maximum grows towards the left, so the row must never rise from
    // left to right.
    for (int x = 1; x < kSize; ++x) ASSERT_GE(back.At(x - 1, 20), back.At(x, 20)) << x;
}

TEST_F(PixelSortTest, GpuDirectionChangeRemakesTheAgentsForTheNewCount) {
    assets->Asset(kGpuSort, kGpuSortAsset);
    SetResolution(2 * QvTest::kW, 2 * QvTest::kH); // 64 x 36
    auto e = Effect(kGpuSort);
    auto* sort = dynamic_cast<Quorvel::AE::AEPixelSorting*>(e->AE());
    const Pic in = Pic::Make(QvTest::kW, QvTest::kH,
                             [](int x, int y) { return glm::vec4(glm::vec3(Noise(x, y, 0) / 255.0f), 1.0f); });
    RunEffect(e, in);
    EXPECT_EQ(sort->AgentBuffer()->Count(), QvTest::kH);
    // 36 rows give 36 agents, and 36 / 4 threads make 9 groups, dispatched once for each of the 64
    // columns.
    EXPECT_EQ(CountRun("DispatchCompute PixelSorting Sort_4 9x1x1"), QvTest::kW);
    SetValue(*e, "_direction", 1);
    // The same effect object runs again, so its buffer for 36 agents has to be replaced by one for
    // 64 and initialised once more.
    RunEffect(e, in);
    EXPECT_EQ(sort->AgentBuffer()->Count(), QvTest::kW);
    EXPECT_EQ(CountRun("DispatchCompute PixelSorting Init_32 2x1x1"), 1);
    EXPECT_EQ(CountRun("DispatchCompute PixelSorting Sort_32 2x1x1"), QvTest::kH);
}
