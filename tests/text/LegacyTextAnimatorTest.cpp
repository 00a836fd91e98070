// The first-generation text animator: reveal timing, the motions' shapes, the colour options and
// the record the first-generation prop builds.
#include "TextLayoutFixture.h"

#include "model/params/AnimParam.h"
#include "props/text/DataText.h"
#include "props/text/TextAnimator.h"

#include <gtest/gtest.h>

using Quorvel::Text::TextAnimator;
using Quorvel::Text::TextAnimatorParam;

namespace {
// Reads the first corner only, which stands for the whole character here. The character must have
// a quad in mesh 0.
int Alpha(const Engine::TextInfo& info, int i) {
    return info.meshInfo[0].colors32[static_cast<size_t>(info.characterInfo[static_cast<size_t>(i)].vertexIndex)].a;
}
// Corners count from the character's first vertex. Corner 0 is at the left and corner 2 at the
// right, so the difference of their x is the width of the quad.
glm::vec3 Vertex(const Engine::TextInfo& info, int i, int j) {
    return info.meshInfo[0].vertices[static_cast<size_t>(info.characterInfo[static_cast<size_t>(i)].vertexIndex + j)];
}
} // namespace

TEST(LegacyTextAnimator, TypewriterRevealsOneCharacterPerStepAndSkipsSpaces) {
    TextAnimatorParam p;
    p.UseTypewriter = true;
    p.TypeWriterSpeed = 10.0f;
    struct Case {
        float time;
        int shown;
    } cases[] = {{0.0f, 1}, {0.35f, 3}, {0.45f, 4}, {5.0f, 6}}; // at 0.35 s positions 0 to 3, the last a space
    for (const auto& c : cases) {
        // Animate writes into the layout it is given, so each time needs a fresh one or it would
        // start from the colours of the case before.
        auto info = QvTest::MakeLayout(U"ABC DEF");
        TextAnimator::Animate(c.time, info, p);
        int shown = 0;
        for (int i = 0; i < 7; ++i)
            if (info.characterInfo[static_cast<size_t>(i)].isVisible) shown += Alpha(info, i) == 255 ? 1 : 0;
        EXPECT_EQ(shown, c.shown) << c.time;
    }
    // A speed of 0 reveals everything at once instead of dividing by zero.
    p.TypeWriterSpeed = 0.0f;
    auto info = QvTest::MakeLayout(U"ABC");
    TextAnimator::Animate(0.0f, info, p);
    EXPECT_EQ(Alpha(info, 2), 255);
}

TEST(LegacyTextAnimator, MotionShapes) {
    EXPECT_FLOAT_EQ(TextAnimator::BounceTween(0.2f), 1.0f) << "highest at a fifth";
    EXPECT_FLOAT_EQ(TextAnimator::BounceTween(0.8f), 0.0f);
    EXPECT_FLOAT_EQ(TextAnimator::BounceTween(0.95f), 0.0f) << "rests for the last fifth";
    // The angle is in degrees: a quarter turn in the YZ plane about the origin takes (0, 1, 0) to
    // (0, 0, 1).
    const glm::vec3 r = TextAnimator::RotateAroundYZ({0, 1, 0}, {0, 0, 0}, 90.0f);
    EXPECT_NEAR(r.y, 0.0f, 1e-6f);
    EXPECT_NEAR(r.z, 1.0f, 1e-6f);

    // Scale from 2, linear: twice the size at its start, at rest after 1 / speed seconds, each
    // character starting 1 / typewriter speed after the one before.
    TextAnimatorParam p;
    p.Type = 1;
    p.StartScale = 2.0f;
    p.AnimationSpeed = 2.0f;
    p.TypeWriterSpeed = 4.0f;
    auto info = QvTest::MakeLayout(U"AB");
    TextAnimator::Animate(0.0f, info, p);
    EXPECT_NEAR(Vertex(info, 0, 2).x - Vertex(info, 0, 0).x, 2.0f, 1e-5f);
    // The second character has not started yet, but it already holds the start scale instead of
    // showing its normal size.
    EXPECT_NEAR(Vertex(info, 1, 2).x - Vertex(info, 1, 0).x, 2.0f, 1e-5f);
    info = QvTest::MakeLayout(U"AB");
    // The first character is done after 1 / 2 = 0.5 s. The second has run for only 0.25 s of its
    // own 0.5 s and is halfway back, still wider than 1.
    TextAnimator::Animate(0.5f, info, p);
    EXPECT_NEAR(Vertex(info, 0, 2).x - Vertex(info, 0, 0).x, 1.0f, 1e-5f);
    EXPECT_GT(Vertex(info, 1, 2).x - Vertex(info, 1, 0).x, 1.0f) << "the second starts 0.25 s later";

    // Increment with an amplitude above 1 grows characters beyond their size.
    p = TextAnimatorParam();
    // The amplitude is the only wave setting left above 0, so a quad 1 wide must come out 1.2
    // wide.
    p.Type = 4;
    p.Amplitude = 1.2f;
    p.Frequency = 0.0f;
    p.Phase = 0.0f;
    info = QvTest::MakeLayout(U"A");
    TextAnimator::Animate(0.0f, info, p);
    EXPECT_NEAR(Vertex(info, 0, 2).x - Vertex(info, 0, 0).x, 1.2f, 1e-5f);
}

TEST(LegacyTextAnimator, RainbowStepsTheHueAndFadeOnlyTouchesAlpha) {
    TextAnimatorParam p;
    p.UseRainbow = true;
    p.RainbowPhase = 0.1f;
    p.RainbowSaturation = 1.0f;
    // Without a shift over time the hue depends on the index alone: 0 for A and 0.1 for B.
    p.HueShiftSpeed = 0.0f;
    p.UseFadeIn = true;
    p.AnimationSpeed = 1.0f;
    p.TypeWriterSpeed = 1.0f;
    auto info = QvTest::MakeLayout(U"AB");
    TextAnimator::Animate(0.5f, info, p);
    const auto a = info.meshInfo[0].colors32[0];
    // Each quad has four vertices, so colour 4 is the first corner of B.
    const auto b = info.meshInfo[0].colors32[4];
    EXPECT_EQ(a.r, 255) << "hue 0 is red";
    EXPECT_EQ(a.g, 0);
    EXPECT_GT(b.g, 100) << "hue 0.1 turns towards yellow";
    // 0.5 s at a speed of 1 gives 0.5 * 255 = 127.5, which is cut to 127. B starts only after 1 s,
    // so its alpha is 0 although its hue is already set.
    EXPECT_EQ(a.a, 127) << "half-way faded in";
    EXPECT_EQ(b.a, 0) << "not started";
}

TEST(LegacyTextAnimator, ThePropsRecordTakesTheTypesWaveSet) {
    Quorvel::Data::DataText prop(nullptr);
    std::dynamic_pointer_cast<Quorvel::Data::AnimParam>(prop.GetParam("_text_animation/_animation_type"))
        ->Set(6.0f, false);
    // The wave values are picked by the animation type when the record is built, so a change of
    // type shows up in the next record, not in one built earlier.
    auto swing = prop.ToTextAnimatorParam();
    ASSERT_TRUE(swing);
    EXPECT_FLOAT_EQ(swing->Amplitude, 15.0f) << "above its slider's range";
    EXPECT_FLOAT_EQ(swing->Frequency, 5.0f);
    std::dynamic_pointer_cast<Quorvel::Data::AnimParam>(prop.GetParam("_text_animation/_animation_type"))
        ->Set(1.0f, false);
    auto scale = prop.ToTextAnimatorParam();
    // The swing's 15 must be gone completely: the new type replaces amplitude, frequency and phase
    // together.
    EXPECT_FLOAT_EQ(scale->Amplitude, 0.5f);
    EXPECT_FLOAT_EQ(scale->Phase, 2.0f);
    EXPECT_FLOAT_EQ(scale->Frequency, 10.0f);
    EXPECT_EQ(scale->Interp, 10) << "elastic";
}

TEST(LegacyTextAnimator, ThePathPlacesEachCharacterByIndexBeforeTheMotionAndHidesTheUnplaced) {
    TextAnimatorParam p;
    p.Type = 7; // wave, on top of the placement
    p.Amplitude = 1.0f;
    p.Frequency = 0.0f;
    p.Phase = 0.0f;
    std::vector<float> asked;
    // The callback runs before the motion and gets the character's index and its share of the way,
    // i / (n - 1), which is 0, 1/3, 2/3 and 1 for four characters. It moves the vertices itself,
    // and returning false makes the animator hide the character.
    p.PlaceOnPath = [&](Engine::TextInfo& info, int c, float along) {
        asked.push_back(along);
        if (c == 3) return false; // past the path's end
        int v0 = 0;
        // Quad returns the mesh that holds the character and sets v0 to its first vertex there.
        auto* mesh = info.Quad(c, v0);
        for (int j = 0; j < 4; ++j) mesh->vertices[static_cast<size_t>(v0 + j)].y += 10.0f;
        return true;
    };
    auto info = QvTest::MakeLayout(U"ABCD");
    TextAnimator::Animate(0.0f, info, p);
    EXPECT_EQ(asked, (std::vector<float>{0.0f, 1.0f / 3, 2.0f / 3, 1.0f}));
    EXPECT_EQ(Alpha(info, 3), 0);
    EXPECT_EQ(Alpha(info, 2), 255);
    EXPECT_FLOAT_EQ(Vertex(info, 0, 0).y, 10.0f) << "placed, then moved by the wave (sin 0 = 0)";
    // The phase is multiplied by the index, so character 1 gets sin(pi / 2) = 1 on top of the 10
    // from the placement. If the placement came last or replaced the motion, the sum of 11 would
    // be lost.
    p.Phase = 1.5707964f; // character 1 waves up by one
    info = QvTest::MakeLayout(U"ABCD");
    TextAnimator::Animate(0.0f, info, p);
    EXPECT_NEAR(Vertex(info, 1, 0).y, 11.0f, 1e-5f);
}
