// The video-tape effect: the passes it runs with the tape on and off, the tape resolution, and
// the picture.
#include "TestCards.h"

#include "props/effects/AEVHS.h"

using namespace QvTest;
using Quorvel::AE::AEVHS;

namespace {
// No catalogue path carries the tape class; the tests give it assets of their own, one of them
// named "_OldTV".
constexpr const char* kTape = "_Effect/_AssetStore/_Test/_VHS";
// Both paths get the same asset text, so any difference in the passes run comes from the path
// alone.
constexpr const char* kOldTV = "_Effect/_AssetStore/_Test/_OldTV";
// Parameters with a group are reached as group/name, such as "_vhs/_blur". "_scanlines" and
// "_tracking" have none and are reached by name alone.
constexpr const char* kTapeAsset = R"({"Class": "AEVHS", "Shader": "Quorvel/Effects/_VHS", "Params": [
  {"Name": "_enable_vhs", "Group": "_vhs", "Type": 7, "Float": 1},
  {"Name": "_blur", "Group": "_vhs", "Type": 0, "Float": 1, "FloatMin": 0, "FloatMax": 8},
  {"Name": "_jitter", "Group": "_vhs", "Type": 0, "Float": 0.3, "FloatMin": 0, "FloatMax": 1, "Clamp": true},
  {"Name": "_noise", "Group": "_vhs", "Type": 0, "Float": 0.2, "FloatMin": 0, "FloatMax": 1, "Clamp": true},
  {"Name": "_color_bleed", "Group": "_vhs", "Type": 0, "Float": 0.5, "FloatMin": 0, "FloatMax": 1, "Clamp": true},
  {"Name": "_scanlines", "Type": 0, "Float": 0.5, "FloatMin": 0, "FloatMax": 1, "Clamp": true},
  {"Name": "_tracking", "Type": 0, "Float": 0.3, "FloatMin": 0, "FloatMax": 1, "Clamp": true}]})";

class VHSTest : public EffectTest {
protected:
    // The assets must be in place before FillWith makes a layer. The solid colour asset is copied
    // unchanged from the shipped one, next to the two tape assets.
    void SetUp() override {
        EffectTest::SetUp();
        assets = std::make_unique<TempAssets>();
        assets->Asset(kTape, kTapeAsset);
        assets->Asset(kOldTV, kTapeAsset);
        assets->Asset(Quorvel::Logic::NodeFill::kSolidColor, ShippedAsset(Quorvel::Logic::NodeFill::kSolidColor));
    }
    void TearDown() override {
        assets.reset();
        EffectTest::TearDown();
    }
    // The lines of one draw that mention the tape shader or its buffers.
    std::vector<std::string> TapeLines(float time = 1.0f) {
        // The trace surrounds a single draw of the whole tree, so every visible layer adds its
        // lines; a test that wants one effect's lines must hide the others.
        Quorvel::Renderer::RenderTrace::Start();
        root->Draw(time, false);
        std::vector<std::string> out;
        // The buffer and parameter names may stand anywhere in a line, but rfind at position 0
        // accepts "_resolution" only as the start of the line.
        for (const auto& l : Lines(Quorvel::Renderer::RenderTrace::Stop()))
            if (l.find("_VHS") != std::string::npos || l.find("VHSBuff") != std::string::npos ||
                l.find("_vhs_") != std::string::npos || l.rfind("SetGlobalVector _resolution", 0) == 0)
                out.push_back(l);
        return out;
    }
    std::unique_ptr<TempAssets> assets;
};

bool Contains(const std::string& line, const std::string& part) { return line.find(part) != std::string::npos; }
// The index of the first line containing every part; -1 when none.
int Where(const std::vector<std::string>& lines, std::initializer_list<const char*> parts, int from = 0) {
    // The line at `from` is itself searched, and all parts must be in the same line. Passing one
    // result as the next start turns a series of calls into a check of order.
    for (int i = from; i < static_cast<int>(lines.size()); ++i) {
        bool all = true;
        for (const char* p : parts) all = all && Contains(lines[static_cast<size_t>(i)], p);
        if (all) return i;
    }
    return -1;
}
int Count(const std::vector<std::string>& lines, const char* part) {
    // Counts lines, so a line that holds the part twice adds one.
    return static_cast<int>(
        std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return Contains(l, part); }));
}
} // namespace

TEST(VHSResolution, DividesTheRenderSizeByTheTruncatedBlurPlusOne) {
    // 2.7 is cut to 2 and the divisor is 3: 1920 / 3 = 640 and 1080 / 3 = 360. Values from -1 down
    // would give a divisor of 0 or less, so it is held at 1. A huge blur divides the size down to
    // 0.
    const std::tuple<float, glm::ivec2> cases[] = {{2.7f, {640, 360}},    {0.0f, {1920, 1080}},  {0.9f, {1920, 1080}},
                                                   {-0.5f, {1920, 1080}}, {-1.0f, {1920, 1080}}, {-7.0f, {1920, 1080}},
                                                   {1e30f, {0, 0}}};
    for (auto [blur, want] : cases) EXPECT_EQ(AEVHS::TapeResolution(1920, 1080, blur), want) << blur;
}

TEST_F(VHSTest, TapeOnRunsTheSimulationAtTheFullRenderSize) {
    auto e = FillWith({0.2f, 0.6f, 0.4f, 1}, kTape);
    // Cut to 2, this makes the divisor 3, and 128 / 3 gives the 42 expected in "_vhs_res".
    SetValue(*e, "_vhs/_blur", 2.7f);
    Prepare();
    const auto lines = TapeLines();
    // Previewed at half size (64 pixels), the buffers and "resolution_" are the full 128.
    const int get = Where(lines, {"GetTemporaryRT VHSBuff 128x128", "depth16"});
    const int get2 = Where(lines, {"GetTemporaryRT VHSBuff2 128x128", "depth16"});
    // From here each search starts at the line found before, so the list proves the order: sizes,
    // pass 0, bind, pass 1, bind, pass 2. Both releases start from the last pass, which leaves
    // their own order open.
    const int res = Where(lines, {"SetGlobalVector _resolution = (128,128,0,0)"}, get2);
    const int tape = Where(lines, {"SetGlobalVector _vhs_res = (42,42,0,0)"}, res);
    const int p0 = Where(lines, {"-> VHSBuff mat", "pass 0"}, tape);
    const int b1 = Where(lines, {"SetGlobalTexture _vhs_buff = VHSBuff"}, p0);
    const int p1 = Where(lines, {"Blit VHSBuff -> VHSBuff2", "pass 1"}, b1);
    const int b2 = Where(lines, {"SetGlobalTexture _vhs_buff2 = VHSBuff2"}, p1);
    const int p2 = Where(lines, {"Blit VHSBuff2 ->", "pass 2"}, b2);
    const int r1 = Where(lines, {"ReleaseTemporaryRT VHSBuff"}, p2);
    const int r2 = Where(lines, {"ReleaseTemporaryRT VHSBuff2"}, p2);
    for (int at : {get, get2, res, tape, p0, b1, p1, b2, p2, r1, r2})
        EXPECT_GE(at, 0) << ::testing::PrintToString(lines);
    // Pass 3 belongs to the path with the tape off and must not appear here.
    EXPECT_EQ(Count(lines, "pass 3"), 0);

    // A blur of -5 keeps the divisor at 1.
    SetValue(*e, "_vhs/_blur", -5.0f);
    EXPECT_GE(Where(TapeLines(), {"SetGlobalVector _vhs_res = (128,128,0,0)"}), 0);
}

TEST_F(VHSTest, TapeOffRunsTheFinalPassAloneOrAfterTheOldTVPass) {
    auto plain = FillWith({0.2f, 0.6f, 0.4f, 1}, kTape, "Plain");
    SetValue(*plain, "_vhs/_enable_vhs", 0);
    Prepare();
    auto lines = TapeLines();
    // A single blit with the tape material shows that the simulation passes are skipped, and the
    // next check shows that this blit is pass 2.
    EXPECT_EQ(Count(lines, "mat Quorvel/Effects/_VHS"), 1);
    EXPECT_GE(Where(lines, {"mat Quorvel/Effects/_VHS pass 2"}), 0);
    // The layer itself is the final pass's second input: the blit's own source.
    const int bound = Where(lines, {"SetGlobalTexture _vhs_buff2 = "});
    const int blit = Where(lines, {"mat Quorvel/Effects/_VHS pass 2"});
    ASSERT_GE(bound, 0);
    ASSERT_GE(blit, 0);
    // Cuts the texture's name out of the bind line, so that it can be compared with the source
    // named at the start of the blit line.
    const std::string layer = lines[static_cast<size_t>(bound)].substr(
        std::string("SetGlobalTexture _vhs_buff2 = ").size());
    EXPECT_EQ(lines[static_cast<size_t>(blit)].rfind("Blit " + layer + " -> ", 0), 0u)
        << ::testing::PrintToString(lines);
    EXPECT_EQ(layer.find("VHSBuff"), std::string::npos);
    // With no simulation there is no tape resolution to send.
    EXPECT_EQ(Count(lines, "_vhs_res"), 0);

    // The trace covers all visible layers, so the first one is hidden to keep its pass 2 out of
    // the second layer's lines.
    plain->Layer()->Hided = true;
    auto tv = FillWith({0.2f, 0.6f, 0.4f, 1}, kOldTV, "TV");
    SetValue(*tv, "_vhs/_enable_vhs", 0);
    Prepare();
    lines = TapeLines();
    // Pass 3 writes into VHSBuff, which is then bound as the second input of pass 2. With the
    // other path that input was the layer itself.
    const int p3 = Where(lines, {"-> VHSBuff mat Quorvel/Effects/_VHS pass 3"});
    const int bind = Where(lines, {"SetGlobalTexture _vhs_buff2 = VHSBuff"}, p3);
    const int p2 = Where(lines, {"mat Quorvel/Effects/_VHS pass 2"}, bind);
    for (int at : {p3, bind, p2}) EXPECT_GE(at, 0) << ::testing::PrintToString(lines);
}

TEST_F(VHSTest, TheTapeKeepsFlatColoursAndRepeatsItsFrame) {
    const glm::vec4 colour(0.2f, 0.6f, 0.4f, 1);
    auto quiet = FillWith(colour, kTape, "quiet"); // the tape alone, nothing added
    // Blur and colour bleed stay on, but a flat colour has no edges to smear, so the colour should
    // survive the full run of passes.
    for (const char* key : {"_vhs/_jitter", "_vhs/_noise", "_scanlines", "_tracking"}) SetValue(*quiet, key, 0);
    auto off = FillWith(colour, kTape, "off");
    SetValue(*off, "_vhs/_enable_vhs", 0);
    for (const char* key : {"_scanlines", "_tracking"}) SetValue(*off, key, 0);
    auto lined = FillWith(colour, kTape, "lined");
    // Scanlines keep their default of 0.5; tracking is cleared so that it cannot disturb the rows
    // compared below.
    SetValue(*lined, "_tracking", 0);
    auto card = GradientCard(*root);
    std::shared_ptr<DataEffect> taped;
    // The same card with and without the tape: the plain one is the reference for showing that the
    // effect changes a picture with detail.
    auto tapedCard = GradientCard(*root, kTape, &taped);
    Prepare();
    root->Draw(1.0f, false);
    auto read = [](const std::shared_ptr<DataEffect>& e) { return e->Layer()->RT->ReadRGBA8(); };
    const auto q = read(quiet), o = read(off), l = read(lined);
    for (auto [x, y] : {std::pair{0, 0}, {31, 31}, {63, 20}}) {
        // 0.2, 0.6 and 0.4 times 255 are 51, 153 and 102. The tape may differ by 4 after its
        // several passes; the single final pass may differ by 1.
        ExpectPixelNear(Pixel(q, x, y), {51, 153, 102, 255}, 4);
        ExpectPixelNear(Pixel(o, x, y), {51, 153, 102, 255}, 1);
    }
    // Scanlines darken every other preview row.
    EXPECT_LT(Pixel(l, 10, 10)[1] + Pixel(l, 10, 11)[1], 2 * 153 - 25);
    EXPECT_GT(std::abs(Pixel(l, 10, 10)[1] - Pixel(l, 10, 11)[1]), 20);

    const auto plainCard = card->RT->ReadRGBA8(), t1 = tapedCard->RT->ReadRGBA8();
    EXPECT_GT(MaxDiff(plainCard, t1), 20);
    // Drawing again at the same time must match byte for byte, so noise and jitter may depend on
    // the time but not on how many draws came before.
    root->Draw(1.0f, false);
    EXPECT_EQ(MaxDiff(t1, tapedCard->RT->ReadRGBA8()), 0);
}
