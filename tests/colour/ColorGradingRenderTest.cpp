// The grading prop on the GPU: the neutral bake is the identity, each control moves pixels its way,
// the baked table is made once per prop and dropped or destroyed with the prop's membership.
#include "ColourFixture.h"

#include "engine/serial/Serializer.h"
#include "render/RenderCommand.h"
#include "render/tasks/RTNode/RTNode.h"

#include <functional>

using namespace QvTest;
using namespace Quorvel::Data;

// Ramp supplies 512 colours, greys first and mixed ones after, so a fault that spares pure greys
// still shows. The result has been through a baked table and 8-bit rounding, so the identity is
// checked to within two levels and not for equality.
TEST_F(ColourTest, ANeutralGradeLeavesEveryLevelWithinTwoSteps) {
    auto prop = NeutralProp();
    const auto ramp = Ramp();
    const auto out = Grade(*prop, ramp);
    EXPECT_LE(MaxDifference(out, ramp), 2);
    // The default prop differs only by its slight contrast.
    auto fresh = std::make_shared<DataColorGrading>(nullptr);
    // A new prop keeps a contrast factor of 0.995, which shifts levels slightly, hence the wider
    // bound of four.
    EXPECT_LE(MaxDifference(Grade(*fresh, ramp), ramp), 4);
}

// Each case changes one control on a fresh neutral prop, grades the same seven pixels and tests
// the result with its own predicate. The thresholds are in 8-bit levels and check direction with a
// margin, so a small change to the grading maths does not break them.
TEST_F(ColourTest, EachControlMovesPixelsInItsDirection) {
    // Pixels: dark grey, mid grey, light grey, a red, a mixed colour, white, a deep shadow.
    const std::vector<Rgba> in = {{40, 40, 40, 255},   {128, 128, 128, 255}, {220, 220, 220, 255}, {200, 60, 60, 255},
                                  {60, 140, 200, 255}, {255, 255, 255, 255}, {10, 10, 10, 255}};
    // These names index both the input and the graded pixels, so their order must match the order
    // of the colours above.
    enum { Dark, Mid, Light, Red, Mixed, White, Shadow };
    // The distance between the largest and smallest channel measures colourfulness: 0 for a grey,
    // 200 - 60 = 140 for both the red and the mixed pixel.
    auto spread = [](const Rgba& p) { return std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]}); };
    struct Case {
        const char* what;
        std::function<void(DataColorGrading&)> set;
        std::function<bool(const std::vector<Rgba>& out)> holds;
    };
    const Case cases[] = {
        {"exposure brightens", [](auto& p) { SetFloat(p, "_tone/_exposure", 0.5f); },
         [&](const auto& o) { return o[Mid][1] > in[Mid][1] + 20; }},
        {"a warmer temperature raises red against blue", [](auto& p) { SetFloat(p, "_whitebalance/_temperature", 60); },
         [](const auto& o) { return o[Mid][0] > o[Mid][2] + 5; }},
        {"no saturation leaves grey", [](auto& p) { SetFloat(p, "_tone/_saturation", -100); },
         [&](const auto& o) { return spread(o[Red]) <= 2 && spread(o[Mixed]) <= 2; }},
        {"more saturation spreads the channels", [](auto& p) { SetFloat(p, "_tone/_saturation", 50); },
         [&](const auto& o) { return spread(o[Mixed]) > spread(in[Mixed]) + 10; }},
        {"contrast darkens darks and lightens lights", [](auto& p) { SetFloat(p, "_tone/_contrast", 60); },
         [&](const auto& o) { return o[Shadow][0] < in[Shadow][0] - 5 && o[Light][0] > in[Light][0] + 5; }},
        {"half a turn of hue makes red cyan", [](auto& p) { SetFloat(p, "_tone/_hue_shift", 180); },
         [](const auto& o) { return o[Red][1] > o[Red][0] + 50 && o[Red][2] > o[Red][0] + 50; }},
        {"the mixer feeds green into red",
         [](auto& p) {
             // With red taken wholly from green, the mixed pixel (60,140,200) should come out near
             // (140,140,200): red lands on the old green and green itself stays.
             SetFloat(p, "_channel_mixer/_r_red", 0);
             SetFloat(p, "_channel_mixer/_r_green", 100);
         },
         [&](const auto& o) {
             return std::abs(o[Mixed][0] - in[Mixed][1]) <= 3 && std::abs(o[Mixed][1] - in[Mixed][1]) <= 3;
         }},
        {"a colour filter keeps only its colour",
         [](auto& p) {
             // The light pixel starts with equal channels, so halving green and blue alike must
             // leave those two exactly equal and well below red.
             SetColor(p, "_tone/_color_filter", {1, 0.5f, 0.5f, 1});
         },
         [](const auto& o) { return o[Light][0] > o[Light][1] + 30 && o[Light][1] == o[Light][2]; }},
        {"a raised lift brightens shadows",
         [](auto& p) {
             SetColor(p, "_colorwheels/_cclift", {1, 1, 1, 1});
         },
         [&](const auto& o) { return o[Dark][0] > in[Dark][0] + 15; }},
        {"a lowered gain darkens highlights",
         [](auto& p) {
             // The colour stays white and the fourth component alone carries the amount. The light
             // pixel starts at 220 and has to fall below 190.
             SetColor(p, "_colorwheels/_ccgain", {1, 1, 1, 0});
         },
         [&](const auto& o) { return o[Light][0] < in[Light][0] - 30; }},
        {"a raised gamma brightens midtones",
         [](auto& p) {
             // Gamma has to bend the middle of the range without moving its end: mid grey must
             // pass 143 while white stays at 253 or above.
             SetColor(p, "_colorwheels/_ccgamma", {1, 1, 1, 0.8f});
         },
         [&](const auto& o) { return o[Mid][0] > in[Mid][0] + 15 && o[White][0] >= 253; }},
        {"a blue gain wheel tints blue",
         [](auto& p) {
             SetColor(p, "_colorwheels/_ccgain", {0, 0, 1, 0.5f});
         },
         [](const auto& o) { return o[Light][2] > o[Light][0] + 20; }},
        {"the top-level wheels stand in for a missing wheel list",
         [](auto& p) {
             // With the whole wheel list gone, the bake has to take its gain from the top-level
             // parameter. The check is the same as for the lowered gain in the list, so both
             // routes must darken alike.
             p.Params.erase("_colorwheels");
             SetColor(p, "_gain", {1, 1, 1, 0});
         },
         [&](const auto& o) { return o[Light][0] < in[Light][0] - 30; }},
        {"ACES tone mapping rolls white off", [](auto& p) { p.template Get<PEnum>("_tone_mapping")->Set(2, false); },
         [](const auto& o) { return o[White][0] < 235 && o[White][0] > 150; }},
        {"neutral tone mapping rolls white off", [](auto& p) { p.template Get<PEnum>("_tone_mapping")->Set(1, false); },
         [](const auto& o) { return o[White][0] < 235; }},
        {"a raised hue-saturation curve saturates",
         [](auto& p) {
             // Two points at the same height make a flat curve, so the change applies to all hues
             // and does not depend on where the test colours lie on the hue axis.
             SetCurve(p, "_curve_points_hs", {{0, 0.8f}, {1, 0.8f}});
         },
         [&](const auto& o) { return spread(o[Mixed]) > spread(in[Mixed]) + 10; }},
        {"a lowered hue-lightness curve darkens colours",
         [](auto& p) {
             SetCurve(p, "_curve_points_hl", {{0, 0.25f}, {1, 0.25f}});
         },
         [&](const auto& o) { return o[Red][0] < in[Red][0] - 40; }},
        {"a lowered saturation-saturation curve fades colours only",
         [](auto& p) {
             // A curve at zero must remove the colour of the red pixel, yet mid grey has to keep
             // its level to within five. This separates a loss of saturation from plain darkening.
             SetCurve(p, "_curve_points_ss", {{0, 0.0f}, {1, 0.0f}});
         },
         [&](const auto& o) { return spread(o[Red]) <= 2 && std::abs(o[Mid][0] - in[Mid][0]) <= 5; }},
    };
    for (const auto& c : cases) {
        // A new prop for each case keeps one control's setting from leaking into the next.
        auto prop = NeutralProp();
        c.set(*prop);
        const auto out = Grade(*prop, in);
        // The graded pixels are collected as text so that a failing predicate, which reports only
        // true or false, still shows the values it saw.
        std::string got;
        for (const auto& p : out)
            got += "(" + std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]) + ") ";
        EXPECT_TRUE(c.holds(out)) << c.what << ": " << got;
        for (const auto& p : out) EXPECT_EQ(p[3], 255) << c.what << ": alpha is kept";
    }
}

// The mask hook names a temporary target, the grade is limited to what that target covers, and the
// pass releases it afterwards. The test checks all three steps, going through RenderCommand
// instead of the fixture's Grade.
TEST_F(ColourTest, AnInnerMaskIsDrawnAndReleasedAroundTheGrade) {
    auto prop = NeutralProp();
    SetFloat(*prop, "_tone/_saturation", -100);
    prop->Mask = std::make_shared<NData>(nullptr);
    prop->UseMask = true;
    // A stand-in shape generator: a temporary target whose left half is covered.
    int drawn = 0;
    // The hook captures a local of this test by reference. The fixture's TearDown resets the
    // colour hooks, so the hook does not stay installed for a later test.
    Quorvel::Colour::ColourHooks::Get().BeginMask = [&](NData&, const Engine::RenderTargetIdentifier&) {
        ++drawn;
        // The mask has one texel per target pixel and point filtering, so coverage is fully on or
        // fully off and does not blend across the middle.
        Quorvel::Renderer::RenderManager::GetTempRT("Shape_RT", 2, 1, Engine::FilterMode::Point);
        Cmd().Blit(Picture({{255, 255, 255, 255}, {0, 0, 0, 0}}), "Shape_RT");
        // The returned name is how the pass finds the mask, and it is the name expected in the
        // release command below.
        return std::string("Shape_RT");
    };
    auto pass = Quorvel::Renderer::RenderCommand::Create(Quorvel::Renderer::ERenderCommand::ColorGrading, prop);
    // Both pixels are the same red, so any difference between them in the result comes from the
    // mask alone.
    auto source = Picture({{200, 60, 60, 255}, {200, 60, 60, 255}});
    auto target = Engine::RenderTexture::Create(2, 1);
    Quorvel::Renderer::RenderManager::BeginRender();
    pass->Render(source, target);
    Quorvel::Renderer::RenderManager::EndRender();
    EXPECT_EQ(drawn, 1);
    EXPECT_NE(Cmd().LastRun().find("ReleaseTemporaryRT Shape_RT"), std::string::npos) << Cmd().LastRun();
    // The bytes run RGBA per pixel: indices 0 to 3 are the covered pixel, 4 to 7 the uncovered
    // one.
    const auto px = target->ReadRGBA8();
    EXPECT_LE(std::abs(px[0] - px[1]), 2) << "graded (grey) under the mask";
    EXPECT_EQ(px[4], 200) << "untouched outside it";
    EXPECT_EQ(px[5], 60);
}

// Follows one prop's table through its life: made by the first grade, kept by the second, absent
// from a clone, gone after removal and made anew by the next grade.
TEST_F(ColourTest, TheBakedTableIsMadeOnceDroppedWhenAddedAndDestroyedWhenRemoved) {
    auto prop = NeutralProp();
    const std::vector<Rgba> in = {{10, 20, 30, 255}};
    Grade(*prop, in);
    auto first = prop->InternalLogLut();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->Format(), Engine::TextureFormat::RGBA16F);
    // The table is filled by a compute dispatch, which needs a texture that allows random writes.
    EXPECT_TRUE(first->RandomWrite());
    Grade(*prop, in);
    EXPECT_EQ(prop->InternalLogLut(), first) << "re-used by the next render";

    // A clone starts without a table, so it cannot write its own bake into the texture the first
    // prop still uses.
    auto clone = std::dynamic_pointer_cast<DataColorGrading>(prop->Clone());
    ASSERT_TRUE(clone);
    EXPECT_FALSE(clone->InternalLogLut());
    prop->OnAddedOrRemoved(false);
    EXPECT_FALSE(prop->InternalLogLut());
    // Adding the prop back does not bring the old table back; the next grade has to bake a new
    // one, which is why the two are compared below.
    prop->OnAddedOrRemoved(true);
    Grade(*prop, in);
    ASSERT_TRUE(prop->InternalLogLut());
    EXPECT_NE(prop->InternalLogLut(), first);
}

TEST_F(ColourTest, ARestoredPropGradesAsTheSavedOne) {
    auto prop = NeutralProp();
    SetFloat(*prop, "_tone/_exposure", 0.3f);
    SetFloat(*prop, "_tone/_hue_shift", 40);
    SetColor(*prop, "_colorwheels/_cclift", {0.2f, 0.4f, 1, 0.6f});
    // Uneven points on the curve make a lost, reordered or reset point show up in the graded ramp.
    SetCurve(*prop, "_curve_points_ls", {{0, 0.5f}, {0.5f, 0.7f}, {1, 0.4f}});
    const auto ramp = Ramp();
    const auto before = Grade(*prop, ramp);
    // The prop is saved and loaded under its base type, so the concrete type has to survive in the
    // text; the cast after loading fails otherwise.
    const std::string json = Engine::Serial::Serialize(static_cast<const Engine::Serial::Object&>(*prop),
                                                       NData::StaticType());
    auto back = std::dynamic_pointer_cast<DataColorGrading>(Engine::Serial::Deserialize<NData>(json));
    ASSERT_TRUE(back);
    back->OnFixRef(nullptr);
    // Equal parameters must bake equal tables, so no tolerance is allowed here.
    EXPECT_EQ(MaxDifference(Grade(*back, ramp), before), 0);
}
// What a bake records: kernel, globals and the fall-backs for lists older projects lack.
TEST_F(ColourTest, TheBakeRecordsItsKernelAndGlobals) {
    auto prop = std::make_shared<DataColorGrading>(nullptr);
    auto source = Engine::Texture2D::Create(2, 2);
    auto target = Engine::RenderTexture::Create(2, 2);
    auto& cmd = Cmd();
    // Clearing first makes the returned dump hold this one render only; otherwise a search could
    // match a line left by an earlier bake.
    auto recorded = [&] {
        cmd.Clear();
        prop->Render(cmd, source, target);
        return cmd.Dump();
    };
    auto has = [](const std::string& dump, const std::string& part) { return dump.find(part) != std::string::npos; };

    std::string dump = recorded();
    EXPECT_TRUE(has(dump, "_HueSatCon = (0,1,0.995,0)")) << "a new prop is neutral except for contrast";
    // The second value is the step between neighbouring texels of a 33-wide table: 1 / (33 - 1) =
    // 0.03125.
    EXPECT_TRUE(has(dump, "_Size = (33,0.03125,0,0)"));
    EXPECT_TRUE(has(dump, "DispatchCompute Lut3DBaker KGenLut3D_NoTonemap 9x9x9"));
    EXPECT_TRUE(has(dump, "_ChannelMixerGreen = (0,1,0,0)"));
    // Look-ups use 1 / 33 = 0.030303 for the texel size and 33 - 1 = 32 for the last index, unlike
    // the bake's step above.
    EXPECT_TRUE(has(dump, "_Lut3D_Params = (0.030303,32,0,0)"));
    // Exposure reaches the shader as a power of two: 0 gives 1 here, and 1 gives 2 further down.
    EXPECT_TRUE(has(dump, "_PostExposure = 1.000000"));
    for (const char* id : {"hh", "hs", "ss", "ls", "hl", "sl"})
        EXPECT_TRUE(has(dump, std::string("_curve_segs_") + id + " = 3")) << id;
    EXPECT_EQ(prop->InternalLogLut()->Name(), "Color Grading Log Lut");
    EXPECT_EQ(prop->InternalLogLut()->Dimension(), Engine::TextureDimension::Tex3D);
    EXPECT_EQ(prop->InternalLogLut()->Depth(), 33);

    // Tone mapping picks the kernel by value: 1 the neutral one, 2 the ACES one, while the
    // untouched default ran the kernel without tone mapping.
    prop->Get<PEnum>("_tone_mapping")->Set(1.0f, false);
    prop->Get<PFloat>("_tone/_exposure")->Set(1.0f, false);
    // Removing parameters imitates a project that lacks them. A missing curve must send zero
    // segments and no points, and a missing mixer must fall back to its identity row (1,0,0,0).
    prop->Params.erase("_curve_points_hl");
    prop->Params.erase("_channel_mixer");
    dump = recorded();
    EXPECT_TRUE(has(dump, "KGenLut3D_NeutralTonemap"));
    EXPECT_TRUE(has(dump, "_PostExposure = 2.000000"));
    EXPECT_TRUE(has(dump, "_curve_segs_hl = 0"));
    EXPECT_FALSE(has(dump, "_curve_points_hl")) << "no array for a missing list";
    EXPECT_TRUE(has(dump, "_ChannelMixerRed = (1,0,0,0)"));
    prop->Get<PEnum>("_tone_mapping")->Set(2.0f, false);
    EXPECT_TRUE(has(recorded(), "KGenLut3D_AcesTonemap"));
    // The last recording is emptied so that its commands do not stay in the buffer after the test.
    cmd.Clear();
}
