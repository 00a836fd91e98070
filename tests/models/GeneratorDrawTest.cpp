// The particle and ball props drawn for real in the 3D scene: particles cut to their shape and
// coloured by their layer's picture, and the ball field's twist, dissolve, displacement and
// turbulence changing the picture. PNGs of each go to the test's temporary folder.
#include "draw/DrawFixture.h"
#include "engine/ui/PngFile.h"
#include "model/params/PBool.h"
#include "model/nodes/draw/NodeFill.h"
#include "model/params/PColor.h"
#include "props/effects/DataEffect.h"
#include "props/models/DataBallAction.h"
#include "props/models/DataParticulate.h"
#include "props/models/DataPathMirror.h"
#include "props/models/DataTwitch.h"
#include "props/models/ViewBallAction.h"
#include "props/models/ViewParticulate.h"
#include "render/GlobalCamera.h"
#include "render/tasks/RTNode/RTNode.h"

#include <cmath>
#include <functional>

using namespace QvTest;
using Quorvel::Data::PFloat;

namespace {
constexpr int kBigW = 256, kBigH = 144;

class GeneratorDraw : public DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        SetResolution(2 * kBigW, 2 * kBigH);
        CameraView(4.0f); // frames the layer's unit quad
    }
    void TearDown() override { DrawTest::TearDown(); }
    // A group whose left half is red and right half green, prepared for drawing.
    std::shared_ptr<NodeGroup> RedLeftGreenRight() {
        auto g = Group(root, "G");
        auto red = Fill(g, {1, 0, 0, 1}, "red");
        auto green = Fill(g, {0, 1, 0, 1}, "green");
        Place(*red, {0.25f, 0.5f}, {0.5f, 1});
        Place(*green, {0.75f, 0.5f}, {0.5f, 1});
        Prepare();
        return g;
    }
    std::vector<std::uint8_t> Frame(float t, const std::string& png) {
        root->Draw(t, false);
        auto px = Output();
        Engine::UI::WritePngFile(testing::TempDir() + png, kBigW, kBigH, px);
        return px;
    }
    static int Differing(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
        int n = 0;
        for (size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4)
            if (std::abs(int(a[i]) - int(b[i])) + std::abs(int(a[i + 1]) - int(b[i + 1])) +
                    std::abs(int(a[i + 2]) - int(b[i + 2])) >
                30)
                ++n;
        return n;
    }
    // A box emitter of large particles on `layer`, whose own picture it hides.
    static std::shared_ptr<Quorvel::Data::DataParticulate> Particles(Node& layer) {
        auto p = std::make_shared<Quorvel::Data::DataParticulate>(&layer);
        p->Get<Quorvel::Data::PEnum>("_emitter/_type")->Set(0.0f, false, false);
        p->Get<PFloat>("_emitter/_emit_rate")->Set(80.0f, false, false);
        p->Get<PFloat>("_particle/_size")->Set(3.0f, false, false);
        p->Get<Quorvel::Data::PBool>("_hide_source_texture")->Set(1.0f, false, false);
        layer.Props->push_back(p);
        p->OnAddedOrRemoved(true);
        return p;
    }
    // Pixels whose red or green channel stands out from the black background.
    static int Lit(const std::vector<std::uint8_t>& a) {
        int n = 0;
        for (size_t i = 0; i + 3 < a.size(); i += 4)
            if (a[i] > 40 || a[i + 1] > 40) ++n;
        return n;
    }
};
} // namespace

TEST_F(GeneratorDraw, ParticlesAreCutToTheirShapeAndTakeTheirLayersColour) {
    auto a = Fill(root, {1, 0.5f, 0, 1}, "A");
    Prepare();
    auto p = Particles(*a);
    std::vector<int> lit;
    for (int shape : {0, 1, 3}) {
        p->Get<Quorvel::Data::PEnum>("_shape")->Set(static_cast<float>(shape), false, false);
        const auto px = Frame(2.0f, "particles_shape" + std::to_string(shape) + ".png");
        lit.push_back(Lit(px));
        // The particles show the layer's orange.
        int orange = 0;
        for (size_t i = 0; i + 3 < px.size(); i += 4)
            if (px[i] > 150 && px[i + 1] > 50 && px[i + 1] < 200 && px[i + 2] < 60) ++orange;
        EXPECT_GT(orange, 100) << shape;
    }
    EXPECT_GT(lit[0], lit[1]) << "squares cover more than ellipses";
    EXPECT_GT(lit[1], lit[2]) << "ellipses cover more than hearts";
}

// Over a fill the particles take the fill's colour without sampling its picture: the same pixels
// as when a second pass of the same colour makes the picture one they must sample.
TEST_F(GeneratorDraw, ParticlesOverAFillGiveTheSampledPicturesPixels) {
    const glm::vec4 colour{0.9f, 0.45f, 0.2f, 0.8f};
    auto a = Fill(root, colour, "A");
    Prepare();
    auto p = Particles(*a);
    ASSERT_TRUE(Quorvel::Renderer::RTNode::OneColourPicture(*a).has_value());
    const auto taken = Frame(2.0f, "particles_fill_colour.png");
    ASSERT_GT(Lit(taken), kBigW * kBigH / 10);

    auto again = std::make_shared<Quorvel::Data::DataEffect>(Quorvel::Logic::NodeFill::kSolidColor, a.get());
    std::dynamic_pointer_cast<Quorvel::Data::PColor>(again->GetParam("_color"))->Color = {colour.r, colour.g, colour.b,
                                                                                          colour.a};
    a->Props->insert(a->Props->end() - 1, again);
    again->OnAddedOrRemoved(true);
    ASSERT_FALSE(Quorvel::Renderer::RTNode::OneColourPicture(*a).has_value());
    EXPECT_TRUE(taken == Frame(2.0f, "particles_fill_sampled.png"));
    p->OnAddedOrRemoved(false);
}

TEST_F(GeneratorDraw, ParticlesTakeTheMaterialLookOnlyWhileItIsOn) {
    auto a = Fill(root, {1, 0.5f, 0, 1}, "A");
    Prepare();
    auto p = Particles(*a);
    const auto look = [&](float type) { p->Get<Quorvel::Data::PEnum>("_material/_type")->Set(type, false, false); };
    const auto plain = Frame(2.0f, "particles_look_plain.png");
    ASSERT_GT(Lit(plain), kBigW * kBigH / 10);
    // Pixels that changed at all: the look at its default strength shades them only lightly.
    const auto changed = [](const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
        int n = 0;
        for (size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4)
            n += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2];
        return n;
    };
    for (float type : {1.0f, 2.0f}) {
        look(type);
        EXPECT_GT(changed(plain, Frame(2.0f, "particles_look" + std::to_string(int(type)) + ".png")), Lit(plain) / 4)
            << "look " << type << " shades the particles";
        look(0.0f);
        EXPECT_EQ(plain, Frame(2.0f, "particles_look_off.png")) << "switched off after look " << type;
    }
    p->OnAddedOrRemoved(false);
}

TEST_F(GeneratorDraw, TheBallFieldTwistsDissolvesDisplacesAndTurbulates) {
    auto g = RedLeftGreenRight();
    auto b = std::make_shared<Quorvel::Data::DataBallAction>(g.get());
    g->Props->push_back(b);
    b->OnAddedOrRemoved(true);
    b->Get<PFloat>("_grid_spacing")->Set(2.0f, false, false); // 19-pixel cells
    const auto plain = Frame(1.0f, "balls_plain.png");
    ASSERT_GT(Lit(plain), kBigW * kBigH / 4) << "the balls cover the picture";
    // Red balls on the left, green on the right.
    long leftRed = 0, leftGreen = 0, rightRed = 0, rightGreen = 0;
    for (int y = 0; y < kBigH; ++y)
        for (int x = 0; x < kBigW; ++x) {
            const auto px = QvTest::PixelAt(plain, kBigW, x, y);
            (x < kBigW / 2 ? leftRed : rightRed) += px[0];
            (x < kBigW / 2 ? leftGreen : rightGreen) += px[1];
        }
    EXPECT_GT(leftRed, 4 * leftGreen);
    EXPECT_GT(rightGreen, 4 * rightRed);

    struct Case {
        const char* name;
        std::function<void(Quorvel::Data::DataBallAction&, bool on)> set;
    } cases[] = {
        {"twist",
         [](auto& p, bool on) { p.template Get<PFloat>("_twist_angle")->Set(on ? 80.0f : 0.0f, false, false); }},
        {"displace",
         [](auto& p, bool on) {
             p.template Get<Quorvel::Data::PBool>("_displace/_enable")->SetBoolean(on);
             p.template Get<PFloat>("_displace/_height")->Set(on ? 1.0f : 0.0f, false, false);
         }},
        {"turbulence",
         [](auto& p, bool on) {
             p.template Get<PFloat>("_more/_turbulent_strength")->Set(on ? 1.0f : 0.0f, false, false);
         }},
    };
    for (const auto& c : cases) {
        c.set(*b, true);
        const auto moved = Frame(1.0f, std::string("balls_") + c.name + ".png");
        EXPECT_GT(Differing(plain, moved), kBigW * kBigH / 20) << c.name;
        c.set(*b, false);
    }
    EXPECT_EQ(Differing(plain, Frame(1.0f, "balls_again.png")), 0) << "every frame comes from the settings alone";

    // Dissolving left to right half way: the left half is gone, the right half stays.
    b->Get<Quorvel::Data::PBool>("_dissolve/_enable")->SetBoolean(true);
    b->Get<PFloat>("_dissolve/_evolution")->Set(0.5f, false, false);
    b->Get<PFloat>("_dissolve/_feather")->Set(0.05f, false, false);
    const auto half = Frame(1.0f, "balls_dissolve.png");
    int leftLit = 0, rightLit = 0;
    for (int y = 0; y < kBigH; ++y)
        for (int x = 0; x < kBigW; ++x) {
            const auto px = QvTest::PixelAt(half, kBigW, x, y);
            if (px[0] > 40 || px[1] > 40) ++(x < kBigW * 2 / 5 ? leftLit : rightLit);
        }
    EXPECT_LT(leftLit, kBigW * kBigH / 50);
    EXPECT_GT(rightLit, kBigW * kBigH / 5);
}

TEST_F(GeneratorDraw, ThePathMirrorReflectsThePictureInItsPath) {
    auto g = RedLeftGreenRight();
    auto mirror = std::make_shared<Quorvel::Data::DataPathMirror>(g.get());
    g->Props->push_back(mirror);
    // The default path: a closed circle of radius 0.2 (of the width) round the centre.
    root->Draw(1.0f, false);
    const auto px = Output();
    Engine::UI::WritePngFile(testing::TempDir() + "path_mirror.png", kBigW, kBigH, px);
    const auto at = [&](float u, float v) { return QvTest::PixelAt(px, kBigW, int(u * kBigW), int(v * kBigH)); };
    const auto inside = at(0.6f, 0.5f), outside = at(0.95f, 0.5f), farLeft = at(0.05f, 0.5f);
    EXPECT_GT(inside[1], 200) << "inside the circle the picture stays";
    EXPECT_GT(outside[0], 200) << "far right mirrors the red left of the centre";
    EXPECT_LT(outside[1], 60);
    EXPECT_GT(farLeft[1], 200) << "far left mirrors the green right of the centre";
    // No strength: the picture unchanged.
    mirror->Get<PFloat>("_strength")->Set(0.0f, false, false);
    root->Draw(1.0f, false);
    EXPECT_GT(QvTest::PixelAt(Output(), kBigW, int(0.95f * kBigW), kBigH / 2)[1], 200);
}

TEST_F(GeneratorDraw, TheTwitchShakesThePictureAndItsBorderModeFillsTheEdges) {
    auto g = RedLeftGreenRight();
    root->Draw(1.0f, false);
    const auto still = Output();
    auto twitch = std::make_shared<Quorvel::Data::DataTwitch>(g.get());
    g->Props->push_back(twitch);
    twitch->Get<PFloat>("_amount")->Set(3.0f, false, false);
    root->Draw(1.0f, false);
    const auto a = Output();
    root->Draw(1.4f, false);
    const auto b = Output();
    Engine::UI::WritePngFile(testing::TempDir() + "twitch.png", kBigW, kBigH, a);
    EXPECT_GT(Differing(still, a), kBigW * 2) << "the picture is moved";
    EXPECT_GT(Differing(a, b), kBigW * 2) << "and moves on with the time";
    root->Draw(1.0f, false);
    EXPECT_EQ(Differing(a, Output()), 0) << "the same time shakes the same";
    // Mirrored borders leave no empty edge.
    twitch->Get<Quorvel::Data::PEnum>("_border")->Set(2.0f, false, false);
    root->Draw(1.4f, false);
    const auto mirrored = Output();
    int empty = 0;
    for (size_t i = 0; i + 3 < mirrored.size(); i += 4) empty += mirrored[i] < 30 && mirrored[i + 1] < 30;
    EXPECT_EQ(empty, 0);
    twitch->Get<PFloat>("_amount")->Set(0.0f, false, false);
    root->Draw(1.4f, false);
    EXPECT_EQ(Differing(still, Output()), 0) << "no amount, no shake";
}

// The ball field covers the picture as the group's 2D picture did: scaled to half in 3D, its balls
// stay within the middle half of the output's width.
TEST_F(GeneratorDraw, TheBallFieldSpansTheLayersPicture) {
    auto g = RedLeftGreenRight();
    auto b = std::make_shared<Quorvel::Data::DataBallAction>(g.get());
    g->Props->push_back(b);
    b->OnAddedOrRemoved(true);
    g->Transform()->Scale3D()->Set(glm::vec3(0.5f));
    const auto px = Frame(1.0f, "balls_half.png");
    int left = kBigW, right = -1;
    for (int y = 0; y < kBigH; ++y)
        for (int x = 0; x < kBigW; ++x) {
            const auto p = QvTest::PixelAt(px, kBigW, x, y);
            if (p[0] > 40 || p[1] > 40) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    EXPECT_NEAR(left, kBigW / 4, 3) << "the field's left edge";
    EXPECT_NEAR(right, kBigW * 3 / 4, 3) << "the field's right edge";
}
