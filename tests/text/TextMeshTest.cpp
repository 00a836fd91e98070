/*
 * Checks text layout and drawing by comparing two views of the same text: the layout's own numbers
 * and the pixels read back after a draw. A test picks a font, sets the text's properties, then
 * lays the string out; only after that do the layout info and the mesh describe it. Rendering goes
 * through an orthographic camera whose scale matches the unit-to-pixel helpers, so a layout
 * coordinate can be held against a pixel bound. The material is shared state that tests change
 * between renders, while the scene object is made anew for each test.
 */
#include "TextFonts.h"

#include "engine/gpu/CommandBuffer.h"
#include "engine/render3d/Camera.h"
#include "engine/scene/SceneObject.h"
#include "engine/textmesh/TextMesh.h"
#include "gpu/GpuTestContext.h"

#include <algorithm>
#include <limits>

using Engine::TextAlignment;
using Engine::TextMesh;

namespace {

// A text box of 16 x 9 world units seen whole by an orthographic camera: 16 pixels per unit at
// 256 x 144.
class TextMeshTest : public QvTest::GpuTest {
protected:
    // Both axes must keep 16 pixels per unit (256 / 16 and 144 / 9), because PxX and PxY have that
    // factor written in. Changing the size here means changing them too.
    static constexpr int kW = 256, kH = 144;
    void SetUp() override {
        QvTest::GpuTest::SetUp();
        obj = Engine::SceneObject::Create("text");
        text = obj->AddComponent<TextMesh>();
        text->fontMaterial = Engine::Material::Create("Quorvel/Text/distance_field");
        text->fontMaterial->SetColor("_FaceColor", {1, 1, 1, 1});
        text->fontMaterial->SetInt("_SrcFactor", 5);
        text->fontMaterial->SetInt("_DstFactor", 10);
        text->fontMaterial->SetInt("_ZTest", 8);
    }
    void TearDown() override { Engine::SceneObject::DestroyImmediate(obj); }

    void UseFont(const std::shared_ptr<Engine::FontFace>& face, Engine::FontAssetSettings s = {}) {
        text->font = Engine::FontAsset::Create(face, s);
    }
    // Adds the glyphs to the font's atlas before the forced update lays them out. A failed
    // assertion returns from this helper only, so the calling test still runs on. Call it again
    // after changing a layout property.
    void Lay(const std::string& s) {
        text->text = s;
        ASSERT_TRUE(text->font->TryAddCharacters(s));
        text->ForceMeshUpdate();
    }
    // Draws the text as last laid out. An orthographicSize of 4.5 is half the height, so the view
    // is 9 units high and 4.5 * 16 / 9 * 2 = 16 wide. The target is cleared to transparent, which
    // lets InkBounds find the text by alpha alone.
    std::vector<std::uint8_t> Render() {
        Engine::Camera cam;
        cam.orthographic = true;
        cam.orthographicSize = 4.5f;
        cam.aspect = 16.0f / 9.0f;
        cam.position = {0, 0, -10};
        auto rt = Engine::RenderTexture::Create(kW, kH, 0);
        Engine::CommandBuffer cmd;
        cmd.SetRenderTarget(rt);
        cmd.ClearRenderTarget(true, true, {0, 0, 0, 0});
        cmd.SetViewProjectionMatrices(cam.WorldToCameraMatrix(), cam.ProjectionMatrix());
        // Sub-mesh k holds the quads whose glyphs lie on atlas page k, so each needs the material
        // of its own page.
        for (int k = 0; k < text->GetMesh()->SubMeshCount(); ++k)
            cmd.DrawMesh(text->GetMesh(), obj->LocalToWorldMatrix(), *text->PageMaterial(k), k);
        // The commands above are only recorded; they must be executed before the pixels are read.
        cmd.Execute();
        return rt->ReadRGBA8();
    }
    // World x of -8 maps to pixel 0 and 8 to 256; world y of -4.5 maps to 0 and 4.5 to 144. Rows
    // count from the bottom, as in InkBounds.
    static float PxX(float x) { return (x + 8.0f) * 16.0f; }
    static float PxY(float y) { return (y + 4.5f) * 16.0f; }

    Engine::SceneObject* obj = nullptr;
    TextMesh* text = nullptr;
};

TEST_F(TextMeshTest, HelloWorldRendersInsideItsLayoutBounds) {
    // The macro skips by returning from the function it stands in, so it belongs in the test body
    // and not in a helper.
    QV_REQUIRE_FONT(cjk, QvTest::kCJK);
    UseFont(cjk);
    text->fontSize = 2.0f;
    Lay("Hello 世界");
    const auto& info = text->Info();
    // Five letters, the space at index 5 and two ideographs at 6 and 7, which together count as
    // one word.
    ASSERT_EQ(info.characterCount, 8);
    ASSERT_EQ(info.lineInfo.size(), 1u);
    ASSERT_EQ(info.wordInfo.size(), 2u);
    EXPECT_EQ(info.wordInfo[1].firstCharacterIndex, 6);
    EXPECT_EQ(info.wordInfo[1].lastCharacterIndex, 7);
    EXPECT_FALSE(info.characterInfo[5].isVisible); // the space
    EXPECT_EQ(info.lineInfo[0].visibleCharacterCount, 7);

    // The union of the glyph boxes, in pixels.
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (const auto& c : info.characterInfo) {
        if (!c.isVisible) continue;
        x0 = std::min(x0, PxX(c.bottomLeft.x));
        y0 = std::min(y0, PxY(c.bottomLeft.y));
        x1 = std::max(x1, PxX(c.topRight.x));
        y1 = std::max(y1, PxY(c.topRight.y));
    }
    const auto px = Render();
    const auto ink = QvTest::InkBounds(px, kW, kH);
    // With no ink the bounds are (256, 144, -1, -1), so this must stop the test before they are
    // compared.
    ASSERT_GE(ink[2], 0) << "nothing drawn";
    EXPECT_NEAR(ink[0], x0, 2.0f);
    EXPECT_NEAR(ink[1], y0, 2.0f);
    EXPECT_NEAR(ink[2], x1, 2.0f);
    EXPECT_NEAR(ink[3], y1, 2.0f);
    // Centred both ways in the box.
    EXPECT_NEAR((ink[0] + ink[2]) * 0.5f, kW / 2.0f, 4.0f);
    // Vertical centring is judged by the line's ascender and descender, since the ink's own middle
    // depends on which letters are present.
    EXPECT_NEAR((PxY(info.lineInfo[0].ascender) + PxY(info.lineInfo[0].descender)) * 0.5f, kH / 2.0f, 1.0f);
    // The middle of the H's left stem is solid white.
    const auto& h = info.characterInfo[0];
    // Two pixels in from the glyph box's left edge, to get past the soft edge and into the stem.
    const int sx = static_cast<int>(PxX(h.bottomLeft.x) + 2),
              sy = static_cast<int>((PxY(h.bottomLeft.y) + PxY(h.topRight.y)) / 2);
    QvTest::ExpectPixelNear(QvTest::PixelAt(px, kW, sx, sy), {255, 255, 255, 255}, 3);
}

TEST_F(TextMeshTest, AlignmentPlacesLinesInsideTheMargins) {
    QV_REQUIRE_FONT(latin, QvTest::kLatin);
    UseFont(latin);
    text->fontSize = 1.0f;
    text->margin = {1.0f, 0.0f, 2.0f, 0.0f}; // inner box from x = -7 to 6
    for (auto align : {TextAlignment::Left, TextAlignment::Center, TextAlignment::Right}) {
        text->alignment = align;
        Lay("Ab");
        const auto& line = text->Info().lineInfo.at(0);
        const float start = text->Info().characterInfo[0].origin;
        const float end = start + line.width;
        // The distance from where the line should be, so zero is right in each case: left starts
        // at -7, right ends at 6, and centre has its middle at (-7 + 6) / 2 = -0.5.
        const float expect = align == TextAlignment::Left     ? start + 7.0f
                             : align == TextAlignment::Center ? (start + end) / 2 + 0.5f
                                                              : end - 6.0f;
        EXPECT_NEAR(expect, 0.0f, 1e-4f) << static_cast<int>(align);
    }
}

TEST_F(TextMeshTest, WordsWrapInsideTheBoxAndJustifiedLinesFillIt) {
    QV_REQUIRE_FONT(latin, QvTest::kLatin);
    UseFont(latin);
    text->fontSize = 1.0f;
    // The box now runs from x = -3 to 3, which the limits below rely on.
    text->RectSize = {6.0f, 9.0f};
    text->alignment = TextAlignment::Justified;
    Lay("one two three four five\nsix");
    const auto& info = text->Info();
    ASSERT_GE(info.lineInfo.size(), 3u);
    for (const auto& line : info.lineInfo) {
        const auto& last = info.characterInfo[static_cast<size_t>(line.lastCharacterIndex)];
        EXPECT_LE(last.topRight.x, 3.0f + 1e-3f);
        // The space at which a line wraps must not open the next line.
        EXPECT_NE(info.characterInfo[static_cast<size_t>(line.firstCharacterIndex)].character, U' ');
    }
    // A wrapped line spans the whole box; the paragraph's last line and the line after "\n" do not.
    const auto& first = info.lineInfo[0];
    EXPECT_NEAR(info.characterInfo[static_cast<size_t>(first.firstCharacterIndex)].origin, -3.0f, 1e-4f);
    EXPECT_NEAR(first.width, 6.0f, 1e-3f);
    EXPECT_LT(info.lineInfo.back().width, 3.0f);
    EXPECT_EQ(info.wordInfo.size(), 6u);
    // Lines go down by the line height and stay centred as a block.
    EXPECT_GT(info.lineInfo[0].baseline, info.lineInfo[1].baseline);
    const float blockMid = (info.lineInfo.front().ascender + info.lineInfo.back().descender) / 2;
    EXPECT_NEAR(blockMid, 0.0f, 1e-3f);
}

// A long path (a missing file named in a dialog) breaks after a slash, between its folders, not
// inside a name; a word that fits nowhere still breaks where it overflows.
TEST_F(TextMeshTest, ALongPathWrapsAfterASlash) {
    QV_REQUIRE_FONT(latin, QvTest::kLatin);
    UseFont(latin);
    text->fontSize = 1.0f;
    text->RectSize = {9.0f, 9.0f};
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    // In the last case both the space and the slash offer a break; the slash is later and still
    // fits, so it wins.
    const Case cases[] = {
        {"/abc/defgh/Regular.ttf", {"/abc/defgh/", "Regular.ttf"}},
        {"C:\\fonts\\Regular.ttf", {"C:\\fonts\\", "Regular.ttf"}},
        {"see /abc/Regular.ttf", {"see /abc/", "Regular.ttf"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Lay(c.text);
        const auto& info = text->Info();
        std::vector<std::string> lines;
        // Joins each line's characters back into a string. The cast to char is enough because the
        // cases are plain ASCII, and trailing spaces are dropped so that a space at the break does
        // not matter.
        for (const auto& line : info.lineInfo) {
            std::string l;
            for (int i = line.firstCharacterIndex; i <= line.lastCharacterIndex; ++i)
                l += static_cast<char>(info.characterInfo[static_cast<size_t>(i)].character);
            while (!l.empty() && l.back() == ' ') l.pop_back();
            lines.push_back(l);
        }
        EXPECT_EQ(lines, c.lines);
    }
    Lay("abcdefghijklmnopqrstuvwxyz");
    EXPECT_GE(text->Info().lineInfo.size(), 2u) << "one long word still breaks";
}

TEST_F(TextMeshTest, QuadAccessIsBoundsCheckedAndVertexEditsReachTheMesh) {
    QV_REQUIRE_FONT(latin, QvTest::kLatin);
    UseFont(latin);
    Lay("A B");
    auto& info = text->Info();
    int v = -1;
    // In "A B" the indices are 0 to 2, so -1 and 3 lie just outside on either side.
    EXPECT_EQ(info.Quad(1, v), nullptr); // the space has no quad
    EXPECT_EQ(info.Quad(-1, v), nullptr);
    EXPECT_EQ(info.Quad(3, v), nullptr);
    auto* mesh = info.Quad(2, v);
    ASSERT_TRUE(mesh);
    // A's quad takes vertices 0 to 3, so B's starts at 4; the space takes none.
    EXPECT_EQ(v, 4);
    info.characterInfo[2].vertexIndex = 1000; // a stale index is refused, not read
    EXPECT_EQ(info.Quad(2, v), nullptr);
    info.characterInfo[2].vertexIndex = 4;

    for (int k = 0; k < 4; ++k) {
        mesh->vertices[static_cast<size_t>(v + k)].y += 1.0f;
        mesh->colors32[static_cast<size_t>(v + k)].a = 0;
    }
    // The edits above touch the layout's arrays only; this call carries them to the mesh that is
    // drawn, without a new layout.
    text->UpdateVertexData();
    const auto& m = *text->GetMesh();
    ASSERT_EQ(m.VertexCount(), 8);
    EXPECT_FLOAT_EQ(m.Vertices()[4].y, mesh->vertices[4].y);
    EXPECT_FLOAT_EQ(m.Colors()[4].a, 0.0f);
    // Two quads of two triangles each: 2 * 6 = 12 indices over 8 vertices.
    EXPECT_EQ(m.Indices(0).size(), 12u);
}

TEST_F(TextMeshTest, GlyphsOnSeveralPagesDrawAsSubMeshes) {
    QV_REQUIRE_FONT(latin, QvTest::kLatin);
    // Pages of 128 x 128 are too small to hold all eight letters at this sampling size, which
    // forces further pages.
    UseFont(latin, {71, 9, 128, 128, true});
    text->fontSize = 1.0f;
    Lay("ABCDEFGH");
    ASSERT_GT(text->font->PageCount(), 1);
    EXPECT_EQ(text->GetMesh()->SubMeshCount(), text->font->PageCount());
    int pagesUsed = 0;
    // Adds one for each page that has vertices; a sub-mesh may exist without any.
    for (const auto& mi : text->Info().meshInfo) pagesUsed += mi.VertexCount() > 0;
    EXPECT_GT(pagesUsed, 1);
    const auto ink = QvTest::InkBounds(Render(), kW, kH);
    const auto& last = text->Info().characterInfo.back();
    EXPECT_NEAR(ink[2], PxX(last.topRight.x), 2.0f); // the last glyph, on a later page, is drawn
}

TEST_F(TextMeshTest, UnderlineAddsABarUnderEachLine) {
    QV_REQUIRE_FONT(latin, QvTest::kLatin);
    UseFont(latin);
    text->fontSize = 2.0f;
    text->fontStyle = Engine::TextFontStyle::Underline;
    Lay("ab");
    EXPECT_EQ(text->Info().meshInfo[0].VertexCount(), 12); // two glyphs and the bar
    const auto px = Render();
    const auto ink = QvTest::InkBounds(px, kW, kH);
    const auto& line = text->Info().lineInfo[0];
    // Neither "a" nor "b" descends, so ink more than a pixel below the baseline can only be the
    // bar.
    EXPECT_LT(ink[1], PxY(line.baseline) - 1.0f); // the bar lies below the baseline
}

} // namespace

namespace {

TEST_F(TextMeshTest, OutlineAndShadowGrowTheInkWhereTheyShould) {
    QV_REQUIRE_FONT(latin, QvTest::kLatin);
    UseFont(latin);
    text->fontSize = 6.0f;
    Lay("I");
    // The reference for all comparisons below, taken before the material is touched. Later renders
    // change only the material, so the layout stays the same and no new Lay is needed.
    const auto plain = QvTest::InkBounds(Render(), kW, kH);
    ASSERT_GE(plain[2], 0);

    auto& m = *text->fontMaterial;
    m.SetFloat("_OutlineWidth", 1.0f);
    m.SetColor("_OutlineColor", {1, 0, 0, 1});
    auto px = Render();
    const auto outlined = QvTest::InkBounds(px, kW, kH);
    EXPECT_LT(outlined[0], plain[0]);
    EXPECT_GT(outlined[2], plain[2]);
    // The rim is the outline's colour, the middle stays the face's.
    const int midY = (plain[1] + plain[3]) / 2;
    // Walks in from the left along the middle row to the first inked pixel, using the same alpha
    // limit as InkBounds.
    int rimX = 0;
    while (rimX < kW && QvTest::PixelAt(px, kW, rimX, midY)[3] <= 128) ++rimX;
    const auto rim = QvTest::PixelAt(px, kW, rimX, midY);
    EXPECT_GT(rim[0], 150);
    EXPECT_LT(rim[1], 60);
    const auto middle = QvTest::PixelAt(px, kW, (plain[0] + plain[2]) / 2, midY);
    // Green tells the two colours apart: the white face has it, the red outline does not.
    EXPECT_GT(middle[1], 200);
    EXPECT_EQ(middle[3], 255);

    // The outline goes back to zero so that any growth seen next comes from the shadow alone.
    m.SetFloat("_OutlineWidth", 0.0f);
    m.SetInt("_enable_shadow", 1);
    m.SetColor("_UnderlayColor", {0, 0, 0, 1});
    m.SetFloat("_UnderlayOffsetX", 1.0f);
    m.SetFloat("_UnderlayOffsetY", -1.0f);
    const auto shadowed = QvTest::InkBounds(Render(), kW, kH);
    EXPECT_GT(shadowed[2], plain[2]); // to the right
    EXPECT_LT(shadowed[1], plain[1]); // and below
    // The shadow moves right and down, so the left edge is still the letter's own and must match
    // exactly.
    EXPECT_EQ(shadowed[0], plain[0]);
}

} // namespace

// A gradient colour read from a project may be NaN or far out of range: it becomes a byte of the
// range, never a bare cast.
TEST_F(TextMeshTest, GradientColoursOutsideTheRangeBecomeValidBytes) {
    QV_REQUIRE_FONT(latin, QvTest::kLatin);
    UseFont(latin);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    text->enableVertexGradient = true;
    // Sets the same colour at every corner, so each vertex must come out alike. Converting an
    // out-of-range or NaN float straight to a byte is undefined in C++, hence the clamping checked
    // here.
    for (auto& c : text->colorGradient) c = {nan, 1e30f, -1e30f, 0.5f};
    Lay("A");
    const auto& info = text->Info();
    // Without these two checks the loop below would pass on an empty mesh.
    ASSERT_FALSE(info.meshInfo.empty());
    ASSERT_FALSE(info.meshInfo[0].colors32.empty());
    for (const auto& c : info.meshInfo[0].colors32) {
        EXPECT_EQ(c.r, 0) << "NaN reads as 0";
        EXPECT_EQ(c.g, 255);
        EXPECT_EQ(c.b, 0);
        // 0.5 * 255 = 127.5, which is rounded up rather than cut to 127.
        EXPECT_EQ(c.a, 128);
    }
}
