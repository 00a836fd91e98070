/*
 * Runs small shaders written as text through full-target blits and compares the resulting pixels
 * with values worked out by hand. The text passes through Shader::FromSource, a Material supplies
 * values and keywords, and Graphics::Blit draws. Globals fill in what the material does not set,
 * so the order in which a test sets the two matters. Text that breaks the section format gives no
 * shader at all, while a GLSL error still gives a shader whose draws leave the target alone.
 */
#include "GpuTestContext.h"

#include "engine/gpu/Graphics.h"
#include "engine/gpu/Material.h"
#include "engine/gpu/Shader.h"

using namespace Engine;
using QvTest::ExpectPixelNear;
using QvTest::GpuTest;
using QvTest::PixelAt;

namespace {
// Writes _Color (material, else global, else default 0) with the pass's blend state.
std::shared_ptr<Shader> ColorShader(const std::string& state) {
    // The state words are pasted in as they are, so a caller can pass fixed blend factors or
    // bracketed property names. There is no vertex section, and the pass relies on the built-in
    // one.
    return Shader::FromSource("Test/color",
                              "#pass 0\n#state " + state +
                                  "\n#fragment\nuniform vec4 _Color;\nvoid main() { qv_FragColor = _Color; }\n");
}

// Takes a fresh target filled with dst on each call, so a result depends on one draw over a known
// colour and never on an earlier case.
std::vector<int> DrawOver(const glm::vec4& dst, const Material& mat) {
    auto rt = QvTest::FilledTarget(4, 4, dst);
    Graphics::Blit(nullptr, rt, &mat, 0);
    return PixelAt(rt->ReadRGBA8(), 4, 2, 2);
}
} // namespace

TEST_F(GpuTest, PassBlendStateComesFromTheFileOrFromMaterialProperties) {
    struct Case {
        const char* state;
        int srcMode, dstMode; // for [SrcMode] [DstMode]
        glm::vec4 src, dst;
        std::vector<int> expect;
    };
    // In the first row alpha is blended like colour, 0.5 * 0.5 + 1 * 0.5 = 0.75, which is 191. The
    // second row gives alpha its own source factor One, so 0.5 + 0.5 = 1 gives 255. In the
    // multiply row red is 0.5 * 0.5 = 0.25, or 64.
    const Case cases[] = {
        {"blend SrcAlpha OneMinusSrcAlpha", 0, 0, {1, 0, 0, 0.5f}, {0, 0, 0, 1}, {128, 0, 0, 191}},
        {"blend SrcAlpha OneMinusSrcAlpha One OneMinusSrcAlpha", 0, 0, {1, 0, 0, 0.5f}, {0, 0, 0, 1}, {128, 0, 0, 255}},
        {"blend One One", 0, 0, {0.25f, 0.5f, 0, 0}, {0.5f, 0.25f, 0, 1}, {191, 191, 0, 255}},
        {"blend off", 0, 0, {0.2f, 0.4f, 0.6f, 0.8f}, {1, 1, 1, 1}, {51, 102, 153, 204}},
        {"blend [SrcMode] [DstMode]", 2, 0, {0.5f, 0.5f, 0.5f, 1}, {0.5f, 1, 0, 1}, {64, 128, 0, 255}}, // multiply
        {"blend [SrcMode] [DstMode]", 1, 1, {0.25f, 0, 0, 0}, {0.5f, 0, 0, 0}, {191, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        auto shader = ColorShader(c.state);
        ASSERT_NE(shader, nullptr);
        Material m(shader);
        m.SetVector("_Color", c.src);
        // Set for every case, though only the rows with bracketed names read them.
        m.SetInt("SrcMode", c.srcMode);
        m.SetInt("DstMode", c.dstMode);
        ExpectPixelNear(DrawOver(c.dst, m), c.expect);
    }
}

TEST_F(GpuTest, UniformComesFromMaterialThenGlobalsThenDefault) {
    auto shader = ColorShader("blend off");
    // One material serves all three draws, and each step adds a source that outranks the last.
    // Setting the material value first would hide the global.
    Material m(shader);
    ExpectPixelNear(DrawOver({1, 1, 1, 1}, m), {0, 0, 0, 0}, 0); // default
    Globals::SetColor("_Color", {0, 1, 0, 1});
    ExpectPixelNear(DrawOver({1, 1, 1, 1}, m), {0, 255, 0, 255}, 0);
    m.SetColor("_Color", {0, 0, 1, 1});
    ExpectPixelNear(DrawOver({1, 1, 1, 1}, m), {0, 0, 255, 255}, 0);
}

TEST_F(GpuTest, IntAndFloatUniformsAcceptEitherKind) {
    auto shader = Shader::FromSource("Test/kinds", R"(#pass 0
#fragment
uniform int _mode;
uniform float _amount;
void main() { qv_FragColor = vec4(float(_mode) * 0.25, _amount, 0.0, 1.0); }
)");
    Material m(shader);
    // 2 * 0.25 = 0.5 gives 128, whereas rounding to 3 would give 191. The integer 1 arrives as 1.0
    // in the float uniform and gives 255.
    m.SetFloat("_mode", 2.9f); // truncates to 2
    m.SetInt("_amount", 1);
    ExpectPixelNear(DrawOver({0, 0, 0, 0}, m), {128, 255, 0, 255});
}

TEST_F(GpuTest, CopiedMaterialKeepsItsOwnValuesAndKeywords) {
    auto shader = Shader::FromSource("Test/kw", R"(#keywords _USE_RED
#pass 0
#fragment
uniform vec4 _Color;
void main() {
#ifdef _USE_RED
    qv_FragColor = vec4(1.0, 0.0, 0.0, 1.0);
#else
    qv_FragColor = _Color;
#endif
}
)");
    ASSERT_NE(shader, nullptr);
    Material a(shader);
    a.SetColor("_Color", {0, 1, 0, 1});
    // The changes to b come after the copy, so a drawing green shows that neither the colour nor
    // the keyword is shared.
    Material b = a;
    b.SetColor("_Color", {0, 0, 1, 1});
    b.EnableKeyword("_USE_RED");
    ExpectPixelNear(DrawOver({0, 0, 0, 0}, a), {0, 255, 0, 255}, 0);
    ExpectPixelNear(DrawOver({0, 0, 0, 0}, b), {255, 0, 0, 255}, 0);
    // A global keyword selects the red variant even for a material that never enabled it. It comes
    // last because it would turn the earlier green result red.
    Globals::EnableKeyword("_USE_RED");
    ExpectPixelNear(DrawOver({0, 0, 0, 0}, a), {255, 0, 0, 255}, 0);
}

TEST_F(GpuTest, AllPassesRunInOrderWhenNoPassIsGiven) {
    auto shader = Shader::FromSource("Test/two", R"(#state blend One One
#pass 0
#fragment
void main() { qv_FragColor = vec4(0.25, 0.0, 0.0, 0.0); }
#pass 1 second
#fragment
void main() { qv_FragColor = vec4(0.0, 0.5, 0.0, 1.0); }
)");
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(shader->PassCount(), 2);
    EXPECT_EQ(shader->FindPass("second"), 1);
    Material m(shader);
    auto rt = QvTest::FilledTarget(2, 2, {0, 0, 0, 0});
    // Pass -1 runs both passes. The additive state stands before the first pass and applies to
    // both, so 0.25 red and 0.5 green add up to 64 and 128 instead of the second pass replacing
    // the first.
    Graphics::Blit(nullptr, rt, &m, -1);
    ExpectPixelNear(PixelAt(rt->ReadRGBA8(), 2, 0, 0), {64, 128, 0, 255});
    // Running pass 1 alone adds another 0.5 green, 0.5 + 0.5 = 1, and leaves red at 64.
    Graphics::Blit(nullptr, rt, &m, 1);
    ExpectPixelNear(PixelAt(rt->ReadRGBA8(), 2, 0, 0), {64, 255, 0, 255});
}

TEST_F(GpuTest, MalformedShaderTextIsRefused) {
    const char* bad[] = {
        "",                                                    // no pass
        "#pass 0\n#vertex\nvoid main(){}\n",                   // no fragment
        "void main() {}\n#pass 0\n#fragment\nvoid main(){}\n", // code outside a section
        "#pass 0\n#state blend Sometimes Never\n#fragment\nvoid main(){}\n",
        "#pass 0\n#state ztest Maybe\n#fragment\nvoid main(){}\n",
        "#include \"../../etc/passwd\"\n#pass 0\n#fragment\nvoid main(){}\n",
    };
    // Unknown state words are refused like missing sections, not ignored in favour of a default.
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Shader::FromSource("Test/bad", text), nullptr);
    }
}

TEST_F(GpuTest, MissingShaderFallsBackToACopyAndNamesStayInsideTheShaderFolder) {
    EXPECT_EQ(Shader::PathFor("Quorvel/Effect/gaussian_blur_auto"), "shaders/Effect/gaussian_blur_auto.shader");
    EXPECT_EQ(Shader::PathFor("Quorvel/../../secret"), "");
    EXPECT_EQ(Shader::PathFor("/abs/path"), "");
    auto missing = Shader::Find("Quorvel/Test/does_not_exist");
    ASSERT_NE(missing, nullptr);
    EXPECT_TRUE(missing->IsFallback());
    // The pointers are compared, so a failed lookup must hand back the same fallback object the
    // second time.
    EXPECT_EQ(Shader::Find("Quorvel/Test/does_not_exist"), missing); // cached
    auto src = QvTest::FilledTarget(2, 2, {0.2f, 0.4f, 0.6f, 0.8f});
    auto dst = QvTest::FilledTarget(2, 2, {0, 0, 0, 0});
    Material m(missing);
    Graphics::Blit(src, dst, &m);
    ExpectPixelNear(PixelAt(dst->ReadRGBA8(), 2, 1, 1), {51, 102, 153, 204});
}

TEST_F(GpuTest, ShaderThatDoesNotCompileDrawsNothing) {
    auto shader = Shader::FromSource("Test/broken", "#pass 0\n#fragment\nvoid main() { qv_FragColor = nope; }\n");
    ASSERT_NE(shader, nullptr); // parses; the GLSL error shows when compiled
    Material m(shader);
    // Blue survives because the draw is dropped; a pass that ran would have replaced it.
    ExpectPixelNear(DrawOver({0, 0, 1, 1}, m), {0, 0, 255, 255}, 0);
    EXPECT_EQ(shader->Program(0, {}), nullptr);
}
