// The motion tile effect: the tiling it draws and the tiling parameters one frame away.
#include "TestCards.h"

#include "model/ProjectConfig.h"
#include "props/effects/AEMotionTile.h"

using namespace QvTest;
using Quorvel::AE::AEMotionTile;

namespace {
constexpr const char* kTile = "_Effect/_AssetStore/_Stylize/_MotionTile";

// Keys a vector parameter from `from` at the layer's start to `to` at its end.
void Animate(DataEffect& e, const std::string& key, glm::vec2 from, glm::vec2 to) {
    // The X and Y curves are keyed separately, at times 0 and 1. A failed ASSERT here leaves only
    // this helper, so the calling test carries on with the parameter unkeyed.
    auto p = e.Get<Quorvel::Data::PVector2>(key);
    ASSERT_NE(p, nullptr);
    p->X()->ForceAddKeyFrame(0.0f)->SetY(from.x);
    p->X()->ForceAddKeyFrame(1.0f)->SetY(to.x);
    p->Y()->ForceAddKeyFrame(0.0f)->SetY(from.y);
    p->Y()->ForceAddKeyFrame(1.0f)->SetY(to.y);
}
// Vector globals are read back as vec4, while parameters evaluate to vec2; dropping z and w makes
// the two comparable.
glm::vec2 Xy(const glm::vec4& v) { return {v.x, v.y}; }
} // namespace

// All four cards go through one draw and are compared by their own pictures, so the untiled card
// serves as the reference for the tiled ones.
TEST_F(EffectTest, MotionTileRepeatsTheLayerAsTiles) {
    std::shared_ptr<DataEffect> same, small, shifted;
    auto plain = GradientCard(*root);
    auto a = GradientCard(*root, kTile, &same);
    auto b = GradientCard(*root, kTile, &small);
    auto c = GradientCard(*root, kTile, &shifted);
    SetVec2(*small, "_tile_scale", {0.5f, 0.5f});
    SetVec2(*shifted, "_tile_scale", {0.5f, 0.5f});
    SetValue(*shifted, "_phase", 180);
    Prepare();
    root->Draw(1.0f, false);
    const auto p = OwnPicture(*plain), one = OwnPicture(*a), tiles = OwnPicture(*b), rows = OwnPicture(*c);
    EXPECT_LE(MaxDiff(p, one), 1); // the default tile is the layer itself
    // Half-size tiles around the centre: a period of 32 pixels, each tile the whole card shrunk.
    for (int y : {4, 20, 40})
        for (int x : {1, 9, 27}) ExpectPixelNear(Pixel(tiles, x, y), Pixel(tiles, x + 32, y), 1);
    // The central tile spans pixels 16 to 47 and shows the card at half size about the centre, 32.
    // A pixel x therefore shows card pixel 32 + 2 * (x - 32) = 2x - 32: 20 reads 8, and 40 reads
    // 48. The wide tolerance leaves room for the filtering of the shrunk card.
    for (int y : {20, 24, 40})
        for (int x : {20, 36, 40}) ExpectPixelNear(Pixel(tiles, x, y), Pixel(p, 2 * x - 32, 2 * y - 32), 8);
    // A phase of 180 degrees moves every other row of tiles by half a tile.
    for (int x : {2, 9, 20}) {
        // Row 20 lies in the central row of tiles, which keeps its place. Row 52 lies in the next
        // one, which starts at 48 and is moved by 16 pixels, half the period of 32.
        ExpectPixelNear(Pixel(rows, x, 20), Pixel(tiles, x, 20), 1);
        ExpectPixelNear(Pixel(rows, x, 52), Pixel(tiles, x + 16, 52), 1);
    }
}

TEST_F(EffectTest, MotionTileEvaluatesItsTilingOneFrameAway) {
    auto e = FillWith({1, 0, 0, 1}, kTile);
    Animate(*e, "_tile_center", {0, 0}, {1, 0.5f});
    Animate(*e, "_tile_scale", {1, 1}, {2, 3});
    auto* tile = dynamic_cast<AEMotionTile*>(e->AE());
    ASSERT_NE(tile, nullptr);
    auto center = e->Get<Quorvel::Data::PVector2>("_tile_center");
    auto scale = e->Get<Quorvel::Data::PVector2>("_tile_scale");
    auto direction = e->Get<Quorvel::Data::PEnum>("_motion_blur/_direction");
    ASSERT_NE(direction, nullptr);
    // The neighbouring time is one project frame away, so the expected times follow the configured
    // frame rate instead of a fixed number.
    const float frame = 1.0f / Quorvel::ProjectConfig::Instance().FPS();
    Prepare();
    // A direction of 0 looks one frame back and 1 looks one frame ahead; `want` is the resulting
    // time in seconds.
    struct Case {
        const char* what;
        float time;
        int direction;
        float want;
    };
    // Only the lower end is clamped: half a frame minus one frame would be negative and becomes 0,
    // while looking ahead from 1 goes past the last key to 1 + frame.
    const Case cases[] = {{"back at the start stays at 0", 0, 0, 0},
                          {"back", 1, 0, 1 - frame},
                          {"ahead", 1, 1, 1 + frame},
                          {"back before one frame clamps to 0", 0.5f * frame, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        direction->Set(static_cast<float>(c.direction), false);
        root->Draw(c.time, false);
        EXPECT_NEAR(tile->NeighbourTime(), c.want, 1e-6f);
        // The expected values come from the same curves at the wanted time, so the check holds
        // whatever the interpolation between keys or beyond the last one.
        const glm::vec2 wantCenter = center->EvalVec2(c.want), wantScale = scale->EvalVec2(c.want);
        EXPECT_NEAR(Xy(GlobalValue<glm::vec4>("_tile_center_prev")).x, wantCenter.x, 1e-5f);
        EXPECT_NEAR(Xy(GlobalValue<glm::vec4>("_tile_center_prev")).y, wantCenter.y, 1e-5f);
        EXPECT_NEAR(Xy(GlobalValue<glm::vec4>("_tile_scale_prev")).y, wantScale.y, 1e-5f);
        // Rotation and phase have no keys here, so their neighbouring values stay at the default 0
        // at every time.
        EXPECT_NEAR(GlobalValue<float>("_tile_rotation_prev"), 0.0f, 1e-6f);
        EXPECT_NEAR(GlobalValue<float>("_phase_prev"), 0.0f, 1e-6f);
    }
    // At time 0 looking back, the neighbouring values are the current ones.
    root->Draw(0.0f, false);
    // The last case left the direction at 0, so the neighbouring time clamps to 0 and the values
    // must match exactly.
    EXPECT_EQ(Xy(GlobalValue<glm::vec4>("_tile_center_prev")), center->EvalVec2(0.0f));
}

TEST_F(EffectTest, MotionBlurSmearsMovingTilesOnly) {
    std::shared_ptr<DataEffect> sharp, blurred, still;
    auto a = GradientCard(*root, kTile, &sharp);
    auto b = GradientCard(*root, kTile, &blurred);
    auto c = GradientCard(*root, kTile, &still);
    // Sharp and blurred cards get the same movement, so at time 1 their tiling agrees and only the
    // blur can make them differ. The still card has blur on but no keys: both of its tilings are
    // equal, and it must look like the plain card.
    for (auto* e : {sharp.get(), blurred.get()}) Animate(*e, "_tile_center", {0, 0.5f}, {4, 0.5f});
    SetValue(*blurred, "_motion_blur/_enable_motion_blur", 1);
    SetValue(*still, "_motion_blur/_enable_motion_blur", 1);
    auto plain = GradientCard(*root);
    Prepare();
    root->Draw(1.0f, false);
    EXPECT_GT(MaxDiff(OwnPicture(*a), OwnPicture(*b)), 20);
    EXPECT_LE(MaxDiff(OwnPicture(*c), OwnPicture(*plain)), 1);
}

TEST_F(EffectTest, MotionTileWithoutDirectionOrRotationLooksBackAndSendsNoRotation) {
    TempAssets tmp;
    // The temporary assets stand in for the shipped ones, so the solid colour that FillWith builds
    // on has to be put there too.
    tmp.Asset(Quorvel::Logic::NodeFill::kSolidColor, ShippedAsset(Quorvel::Logic::NodeFill::kSolidColor));
    // This asset has neither "_direction" nor "_tile_rotation". The effect must then fall back to
    // looking back and leave the rotation out.
    tmp.Asset("_Effect/_AssetStore/_Test/_Tile",
              R"({"Class": "AEMotionTile", "Shader": "Quorvel/Effects/_MotionTile", "Params": [
      {"Name": "_tile_center", "Type": 1, "Vec2": {"x": 0.5, "y": 0.5}, "Vec2Min": {"x": -1, "y": -1}, "Vec2Max": {"x": 2, "y": 2}},
      {"Name": "_tile_scale", "Type": 1, "Vec2": {"x": 1, "y": 1}, "Vec2Min": {"x": 0.1, "y": 0.1}, "Vec2Max": {"x": 4, "y": 4}},
      {"Name": "_phase", "Type": 0, "Float": 0, "FloatMin": -360, "FloatMax": 360},
      {"Name": "_enable_motion_blur", "Group": "_motion_blur", "Type": 7, "Float": 0}]})");
    auto e = FillWith({1, 0, 0, 1}, "_Effect/_AssetStore/_Test/_Tile");
    auto* tile = dynamic_cast<AEMotionTile*>(e->AE());
    ASSERT_NE(tile, nullptr);
    Prepare();
    // Tracing starts after Prepare, so the text covers this draw alone. A global's value could not
    // show that nothing was sent; the trace can.
    Quorvel::Renderer::RenderTrace::Start();
    root->Draw(1.0f, false);
    const std::string trace = Quorvel::Renderer::RenderTrace::Stop();
    EXPECT_NEAR(tile->NeighbourTime(), 1.0f - 1.0f / Quorvel::ProjectConfig::Instance().FPS(), 1e-6f);
    EXPECT_EQ(trace.find("_tile_rotation_prev"), std::string::npos);
    // Finding the phase shows that the neighbouring values were sent, so the absent rotation is
    // not just an empty trace.
    EXPECT_NE(trace.find("SetGlobalFloat _phase_prev"), std::string::npos);
}
