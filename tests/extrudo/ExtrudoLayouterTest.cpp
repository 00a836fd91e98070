// Glyph placement: lines, kerning, alignment, justification, curves and circular placement.
#include "FontFixtures.h"

#include "engine/scene/SceneObject.h"
#include "props/text/extrudo/ExtrudoLayouter.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Halvane::Extrudo;
using QvTest::FakeFont;

namespace {

struct LayoutFixture : ::testing::Test {
    LayoutFixture() {
        font.advances = {{u'A', 1229}, {u'V', 1100}, {u'H', 1300}, {u' ', 500}, {u'B', 1200}, {u'\t', 700}};
        font.kerning[{u'A', u'V'}] = -150;
        font.kerning[{u'V', u'H'}] = 80;
    }
    std::vector<TransForQV> Run(const std::u16string& text, float depth = 0) {
        std::vector<TransForQV> out;
        ExtrudoLayouter(nullptr, layout, depth).Layout(text, out, font, false);
        return out;
    }
    float S() const { return font.ScaleToPixelOffset(); }

    FakeFont font;
    std::shared_ptr<ExtrudoLayoutParameter> layout = std::make_shared<ExtrudoLayoutParameter>();
};

std::vector<std::u16string> Names(const std::vector<TransForQV>& r) {
    std::vector<std::u16string> n;
    for (const auto& t : r) n.push_back(t.Name);
    return n;
}

} // namespace

TEST_F(LayoutFixture, TwoLinesWithKerning) {
    layout->SetGlyphSpacing(0.05f);
    const auto r = Run(u"AV\nH");
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(Names(r), (std::vector<std::u16string>{u"A_0_0", u"V_0_1", u"H_1_0"}));
    const float s = S();
    EXPECT_FLOAT_EQ(r[0].Position.x, 0.0f);
    EXPECT_FLOAT_EQ(r[1].Position.x, 1229 * s + 0.05f + s * -150);
    EXPECT_FLOAT_EQ(r[2].Position.x, 0.0f) << "the first line's pair value does not carry over";
    const float pitch = (1900 + 500) * s; // the tallest line, spacing 1
    EXPECT_FLOAT_EQ(r[0].Position.y, 0.0f);
    EXPECT_FLOAT_EQ(r[2].Position.y, -pitch);
    for (const auto& t : r) {
        EXPECT_EQ(t.Rotation, glm::quat(1, 0, 0, 0));
        EXPECT_EQ(t.Bounds.Extents, glm::vec3(0));
    }
}

TEST_F(LayoutFixture, KerningMovesOnlyItsGlyph) {
    const auto r = Run(u"AVH");
    const float s = S();
    EXPECT_FLOAT_EQ(r[1].Position.x, 1229 * s - 150 * s);
    EXPECT_FLOAT_EQ(r[2].Position.x, (1229 + 1100) * s + 80 * s) << "the pen never takes the kerning";
}

TEST_F(LayoutFixture, EmptyLinesAndSpaceLines) {
    const auto r = Run(u"A\n\n  \nH\n");
    ASSERT_EQ(Names(r), (std::vector<std::u16string>{u"A_0_0", u"H_3_0"}));
    const float pitch = 2400 * S();
    EXPECT_FLOAT_EQ(r[1].Position.y, -3 * pitch) << "an empty line still moves later lines down";
    EXPECT_EQ(ExtrudoLayouter::SplitLines(u"A\r\nB\rC\n").size(), 3u);
    EXPECT_EQ(ExtrudoLayouter::SplitLines(u"A\n\nB").size(), 3u);
    EXPECT_EQ(ExtrudoLayouter::SplitLines(std::u16string(u"AB\0CD", 5)).size(), 1u);
    EXPECT_TRUE(Run(u"").empty());
    EXPECT_TRUE(Run(u"   ").empty());
}

TEST_F(LayoutFixture, ControlCharactersCountInTheIndexOnly) {
    const auto r = Run(u"A\tB");
    ASSERT_EQ(Names(r), (std::vector<std::u16string>{u"A_0_0", u"B_0_2"}));
    EXPECT_FLOAT_EQ(r[1].Position.x, 1229 * S());
}

TEST_F(LayoutFixture, LineSizes) {
    layout->SetGlyphSpacing(0.1f);
    ExtrudoLayouter l(nullptr, layout, 0);
    const float s = S();
    const glm::vec2 h = l.CalculateLineSize(u"A\tB", font);
    EXPECT_FLOAT_EQ(h.x, (1229 + 700 + 1200) * s + 0.2f) << "control characters count in the width";
    EXPECT_FLOAT_EQ(h.y, 2400 * s);
    EXPECT_EQ(l.CalculateLineSize(u"", font), glm::vec2(0));
    layout->SetIsHorizontal(false);
    layout->SetSize(2);
    const glm::vec2 v = l.CalculateLineSize(u"AB", font);
    EXPECT_FLOAT_EQ(v.x, 1900 * 2 * s + 0.1f);
    EXPECT_FLOAT_EQ(v.y, 2 * 2400 * 2 * s);
}

TEST_F(LayoutFixture, AlignmentOfLinesAndBlock) {
    layout->SetMajor(Align::Center);
    layout->SetMinor(Align::Center);
    const auto r = Run(u"A\nAV");
    const float s = S();
    const float w0 = 1229 * s, w1 = (1229 + 1100) * s;
    const float H = 2 * 2400 * s, asc = 1900 * s;
    EXPECT_FLOAT_EQ(r[0].Position.x, -w0 / 2);
    EXPECT_FLOAT_EQ(r[1].Position.x, -w1 / 2);
    EXPECT_FLOAT_EQ(r[0].Position.y, H / 2 - asc);
    layout->SetMajor(Align::End);
    layout->SetMinor(Align::Start);
    const auto e = Run(u"A\nAV");
    EXPECT_FLOAT_EQ(e[0].Position.x, -w0);
    EXPECT_FLOAT_EQ(e[0].Position.y, -asc);
}

TEST_F(LayoutFixture, JustifiedLinesEndTogether) {
    layout->SetMajor(Align::Justified);
    const auto r = Run(u"A B\nHHHH");
    const float s = S();
    const float w0 = (1229 + 500 + 1200) * s, W = 4 * 1300 * s;
    ASSERT_EQ(r.size(), 6u);
    EXPECT_FLOAT_EQ(r[1].Position.x, (1229 + 500) * s + (W - w0));
    EXPECT_FLOAT_EQ(r[1].Position.x + 1200 * s, W);
    EXPECT_FLOAT_EQ(r[5].Position.x, 3 * 1300 * s) << "the widest line gets no extra";
}

TEST_F(LayoutFixture, VerticalColumns) {
    layout->SetIsHorizontal(false);
    layout->SetGlyphSpacing(0.1f);
    layout->SetMinor(Align::Center);
    const auto r = Run(u"AB\nH");
    const float s = S();
    ASSERT_EQ(r.size(), 3u);
    const float W = (1900 * s + 0.1f) + 1900 * s; // the first column widens by G
    EXPECT_FLOAT_EQ(r[0].Position.x, -W / 2 - 0.5f * 1229 * s);
    EXPECT_FLOAT_EQ(r[1].Position.y, -(2400 * s + 0.1f));
    EXPECT_FLOAT_EQ(r[2].Position.x, -W / 2 + 1900 * s - 0.5f * 1300 * s);
}

TEST_F(LayoutFixture, CurveOffsetsAndOrientation) {
    layout->SetCurveXY(std::make_shared<FloatCurve>(std::vector<CurveKey>{{0, 0, 1, 1}, {1, 1, 1, 1}}));
    layout->SetCurveXZ(std::make_shared<FloatCurve>(std::vector<CurveKey>{{0, 0, 2, 2}, {1, 2, 2, 2}}));
    layout->SetOrientationXY(true);
    const auto r = Run(u"AA");
    const float W = 2 * 1229 * S();
    const float t1 = 1229 * S() / W; // 0.5
    EXPECT_NEAR(r[1].Position.y, t1, 1e-5f);
    EXPECT_NEAR(r[1].Position.z, 2 * t1, 1e-5f);
    const float a = std::atan2(0.01f / W, 0.01f); // slope of the y curve over the text width
    EXPECT_NEAR(r[1].Rotation.z, std::sin(a / 2), 1e-4f);
    EXPECT_NEAR(r[1].Rotation.w, std::cos(a / 2), 1e-4f);
    EXPECT_NEAR(r[1].Rotation.y, 0, 1e-6f);
}

TEST_F(LayoutFixture, CircularPlacement) {
    layout->SetOrientationCircular(true);
    layout->SetStartRadius(0);
    layout->SetEndRadius(360);
    font.advances[u'A'] = 0; // glyph centre at the glyph origin
    font.advances[u'H'] = 1000;
    const auto r = Run(u"AH", 0.5f); // the H's centre sits at the middle of the text
    const float rho = 10 + 0.5f;
    EXPECT_NEAR(r[0].Position.x, 0, 1e-4f);
    EXPECT_NEAR(r[0].Position.z, -rho, 1e-4f);
    EXPECT_NEAR(r[1].Position.x, 0, 1e-3f);
    EXPECT_NEAR(r[1].Position.z, rho, 1e-3f);
    EXPECT_NEAR(std::abs(r[1].Rotation.y), 1, 1e-4f); // half a turn about the vertical
}

TEST_F(LayoutFixture, ZeroWidthTextStaysStraight) {
    font.advances[u'A'] = 0;
    layout->SetOrientationCircular(true);
    const auto r = Run(u"A");
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].Position, glm::vec3(0));
    EXPECT_EQ(r[0].Rotation, glm::quat(1, 0, 0, 0));
}

TEST_F(LayoutFixture, LayoutOnlyMovesExistingRecords) {
    auto r = Run(u"AV H");
    ASSERT_EQ(r.size(), 3u);
    r[1].Bounds.Extents = glm::vec3(1);
    layout->SetMajor(Align::End);
    ExtrudoLayouter l(nullptr, layout, 0);
    l.Layout(u"AV H", r, font, true);
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[2].Name, u"H_0_3");
    EXPECT_LT(r[0].Position.x, 0.0f);
    EXPECT_EQ(r[1].Bounds.Extents, glm::vec3(1));
    std::vector<TransForQV> shorter{TransForQV(u"A_0_0")};
    l.Layout(u"AV H", shorter, font, true); // stops at the end of the list
    EXPECT_EQ(shorter.size(), 1u);
}

TEST_F(LayoutFixture, SceneFormMakesNamedChildren) {
    auto* root = Engine::SceneObject::Create("text-root");
    ExtrudoLayouter l(root, layout, 0);
    std::vector<Engine::SceneObject*> objs;
    l.Layout(u"AV", objs, font, false);
    ASSERT_EQ(objs.size(), 2u);
    EXPECT_EQ(root->ChildCount(), 2);
    EXPECT_EQ(objs[1]->Name(), "V_0_1");
    EXPECT_FLOAT_EQ(objs[1]->LocalPosition().x, Run(u"AV")[1].Position.x);
    layout->SetMajor(Align::Center);
    l.Layout(u"AV", objs, font, true);
    EXPECT_EQ(root->ChildCount(), 2);
    EXPECT_LT(objs[0]->LocalPosition().x, 0.0f);
    Engine::SceneObject::DestroyImmediate(root);
}
