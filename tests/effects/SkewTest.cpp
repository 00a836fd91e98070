// The skew effect: its shear and scale matrix, the previous frame's matrix, and the picture.
#include "TestCards.h"

#include "model/ProjectConfig.h"
#include "props/effects/AESkew.h"

#include <cmath>

using namespace QvTest;
using Quorvel::AE::AESkew;

namespace {
// Checks the skew effect from its matrix up to the drawn picture. The matrix tests set amount,
// axis and scale and compare single entries of what the effect returns for a given time, once with
// an asset that has no scale at all. The animation test draws at chosen times and compares the
// globals sent with matrices asked for directly. The last test reads back pixels of sheared and
// scaled cards.
constexpr const char* kSkew = "_Effect/_AssetStore/_Distort/_Skew";

// Row r, column c of a glm (column-major) matrix.
float At(const glm::mat4& m, int r, int c) { return m[c][r]; }

// The flag is cleared on both components and on the vector itself, so that amounts outside the
// parameter's range, such as the 1.5 used later, are not held to it.
void Unclamp(DataEffect& e, const std::string& key) {
    auto p = e.Get<Quorvel::Data::PVector2>(key);
    p->X()->Clamp = p->Y()->Clamp = p->Clamp = false;
}
} // namespace

TEST_F(EffectTest, SkewMatrixShearsAlongItsAxisAndScalesInverted) {
    auto e = FillWith({1, 0, 0, 1}, kSkew);
    auto* skew = dynamic_cast<AESkew*>(e->AE());
    ASSERT_NE(skew, nullptr);
    Unclamp(*e, "_skew_amount");
    e->Get<Quorvel::Data::PVector2>("_skew_scale")->Sync = false; // the cases scale x and y apart
    struct Case {
        const char* what;
        glm::vec2 amount;
        float axis;
        glm::vec2 scale;
        float xy, yx, xx, yy; // rows 0/1, columns 1/0, and the diagonal
    };
    // An amount counts in half turns, so 0.25 gives tan 45 degrees = 1. The expected shears are
    // the two tangents turned by the axis: xy = tx cos + ty sin, yx = ty cos - tx sin. At 45
    // degrees with both tangents 1 that is sqrt(2) and 0. Scales enter as reciprocals on the
    // columns, so the last case has xy = 1 * 1/4; scaling the rows instead would give 1/2.
    const Case cases[] = {
        {"none", {0, 0}, 0, {1, 1}, 0, 0, 1, 1},
        {"45 degrees along x", {0.25f, 0}, 0, {1, 1}, 1, 0, 1, 1},
        {"45 degrees along y", {0, 0.25f}, 0, {1, 1}, 0, 1, 1, 1},
        {"axis turned a quarter", {0.25f, 0.25f}, 90, {1, 1}, 1, -1, 1, 1},
        {"axis at 45 degrees", {0.25f, 0.25f}, 45, {1, 1}, std::sqrt(2.0f), 0, 1, 1},
        {"scaled", {0, 0}, 0, {2, 4}, 0, 0, 0.5f, 0.25f},
        {"shear then scale", {0.25f, 0}, 0, {2, 4}, 0.25f, 0, 0.5f, 0.25f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetVec2(*e, "_skew_amount", c.amount);
        SetValue(*e, "_skew_axis", c.axis);
        SetVec2(*e, "_skew_scale", c.scale);
        const glm::mat4 m = skew->GetTransMat(0.0f);
        EXPECT_NEAR(At(m, 0, 1), c.xy, 1e-5f);
        EXPECT_NEAR(At(m, 1, 0), c.yx, 1e-5f);
        EXPECT_NEAR(At(m, 0, 0), c.xx, 1e-6f);
        EXPECT_NEAR(At(m, 1, 1), c.yy, 1e-6f);
        EXPECT_EQ(At(m, 2, 2), 1.0f);
        EXPECT_EQ(At(m, 3, 3), 1.0f);
    }
    // Half a turn reaches tan 90 degrees: the matrix stays finite.
    SetVec2(*e, "_skew_scale", {1, 1});
    // The axis is still 0 from the last case, so each shear entry depends on one tangent alone.
    // 1.5 is 270 degrees, where the tangent has no finite value either.
    for (float a : {0.5f, -0.5f, 1.5f}) {
        SetVec2(*e, "_skew_amount", {a, a});
        const glm::mat4 m = skew->GetTransMat(0.0f);
        EXPECT_TRUE(std::isfinite(At(m, 0, 1)) && std::abs(At(m, 0, 1)) <= 1000.0f) << a;
        EXPECT_TRUE(std::isfinite(At(m, 1, 0))) << a;
    }
}

TEST_F(EffectTest, SkewWithoutAScaleParameterKeepsTheSize) {
    TempAssets tmp;
    tmp.Asset("_Effect/_AssetStore/_Test/_Skew", R"({"Class": "AESkew", "Shader": "Quorvel/Effects/_Skew", "Params": [
      {"Name": "_skew_amount", "Type": 1, "Vec2": {"x": 0.25, "y": 0}, "Vec2Min": {"x": -0.45, "y": -0.45}, "Vec2Max": {"x": 0.45, "y": 0.45}},
      {"Name": "_skew_axis", "Type": 0, "Float": 0, "FloatMin": -360, "FloatMax": 360},
      {"Name": "_skew_pivot", "Type": 1, "Vec2": {"x": 0.5, "y": 0.5}, "Vec2Min": {"x": -1, "y": -1}, "Vec2Max": {"x": 2, "y": 2}}]})");
    auto skew = Quorvel::AE::EffectAssets::Instantiate("_Effect/_AssetStore/_Test/_Skew");
    ASSERT_NE(skew, nullptr);
    Quorvel::Data::DataEffect e;
    // The properties come from the asset's own list, so e holds no _skew_scale when Init receives
    // it. The amount of 0.25 lies within the asset's limits and needs no unclamping.
    Quorvel::Data::AEParam::ToProp(skew->Params, e);
    skew->Init(&e);
    const glm::mat4 m = dynamic_cast<AESkew&>(*skew).GetTransMat(0.0f);
    EXPECT_EQ(At(m, 0, 0), 1.0f);
    EXPECT_EQ(At(m, 1, 1), 1.0f);
    EXPECT_NEAR(At(m, 0, 1), 1.0f, 1e-6f);
}

TEST_F(EffectTest, SkewSendsThePreviousFramesTransform) {
    auto e = FillWith({1, 0, 0, 1}, kSkew);
    auto* skew = dynamic_cast<AESkew*>(e->AE());
    auto amount = e->Get<Quorvel::Data::PVector2>("_skew_amount");
    amount->X()->ForceAddKeyFrame(0.0f)->SetY(0.0f);
    amount->X()->ForceAddKeyFrame(1.0f)->SetY(0.4f);
    auto pivot = e->Get<Quorvel::Data::PVector2>("_skew_pivot");
    pivot->Y()->ForceAddKeyFrame(0.0f)->SetY(0.0f);
    pivot->Y()->ForceAddKeyFrame(1.0f)->SetY(1.0f);
    const float frame = 1.0f / Quorvel::ProjectConfig::Instance().FPS();
    Prepare();
    // Each pair is a draw time and the time its previous matrix belongs to. Half a frame in, one
    // frame back would be negative, so 0 is expected instead.
    const std::pair<float, float> cases[] = {{0.0f, 0.0f}, {0.5f * frame, 0.0f}, {1.0f, 1.0f - frame}};
    for (auto [time, prev] : cases) {
        SCOPED_TRACE(time);
        Quorvel::Renderer::RenderTrace::Start();
        root->Draw(time, false);
        const std::string trace = Quorvel::Renderer::RenderTrace::Stop();
        EXPECT_NE(trace.find("SetGlobalTexture _SourceTexMirror"), std::string::npos);
        // The globals are read after each draw and before the next one replaces them. Equality is
        // exact, so the effect has to evaluate at the very same time as the test does.
        EXPECT_EQ(GlobalValue<glm::mat4>("_skew_mat"), skew->GetTransMat(time));
        EXPECT_EQ(GlobalValue<glm::mat4>("_skew_mat_prev"), skew->GetTransMat(prev));
        EXPECT_NEAR(GlobalValue<glm::vec4>("_skew_pivot_prev").y, pivot->EvalVec2(prev).y, 1e-6f);
    }
    // Without this, an effect that sent the current matrix twice could pass on keys that change
    // nothing.
    EXPECT_NE(skew->GetTransMat(1.0f), skew->GetTransMat(1.0f - frame)); // the keys do move it
}

TEST_F(EffectTest, SkewShearsThePictureAboutItsPivot) {
    std::shared_ptr<DataEffect> none, sheared, scaled;
    auto plain = GradientCard(*root);
    auto a = GradientCard(*root, kSkew, &none);
    auto b = GradientCard(*root, kSkew, &sheared);
    auto c = GradientCard(*root, kSkew, &scaled);
    SetVec2(*sheared, "_skew_amount", {0.25f, 0}); // x' = x + y about the centre
    SetVec2(*scaled, "_skew_scale", {2, 2});
    Prepare();
    root->Draw(1.0f, false);
    const auto p = OwnPicture(*plain), same = OwnPicture(*a), s = OwnPicture(*b), z = OwnPicture(*c);
    EXPECT_LE(MaxDiff(p, same), 1);
    // Rows 8 pixels above the pivot come from 8 pixels to the right, those below from the left.
    for (int x : {10, 20, 40}) {
        // The centre of row 40 is 8.5 pixels from the middle at 32, so the true shift is 8.5 and
        // the whole-pixel comparison is half a pixel off. Row 23 mirrors this with -8.5.
        ExpectPixelNear(Pixel(s, x, 40), Pixel(p, x + 8, 40), 8);
        ExpectPixelNear(Pixel(s, x, 23), Pixel(p, x - 8, 23), 8);
    }
    // Twice the size about the centre: the centre stays, a point 16 pixels out shows the card 8 out;
    // beyond the edges the picture is mirrored, never transparent.
    ExpectPixelNear(Pixel(z, 31, 31), Pixel(p, 31, 31), 3);
    // Pixel 48 has its centre at 48.5, which shows 32 + 16.5 / 2 = 40.25, a quarter pixel from the
    // centre of pixel 40.
    ExpectPixelNear(Pixel(z, 48, 48), Pixel(p, 40, 40), 6);
    // This is the sheared card: its top right pixel looks up x = 63.5 + 31.5 = 95, well past the
    // edge at 64, and must still be opaque.
    EXPECT_EQ(Pixel(OwnPicture(*b), 63, 63)[3], 255);
}
