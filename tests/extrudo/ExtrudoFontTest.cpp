// The extruded-text font over real system fonts: design-unit metrics, character map, kerning.
#include "FontFixtures.h"

#include "props/text/extrudo/MeshAttributes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using namespace Halvane::Extrudo;

TEST(ExtrudoFont, MetricsAreInDesignUnits) {
    EXTRUDO_REQUIRE_FONT(font, "DejaVuSans.ttf");
    EXPECT_EQ(font->Font()->UnitsPerEm(), 2048);
    // One em measures 4/3 units in the scene whatever the font's own grid, so design units must be
    // multiplied by this factor before they become positions.
    EXPECT_FLOAT_EQ(font->ScaleToPixelOffset(), 1.3333333f / 2048.0f);
    EXPECT_GT(font->Ascender(), 0);
    EXPECT_LT(font->Descender(), 0);
    // The descender is negative, so subtracting it adds the depth below the baseline to the height
    // above it.
    EXPECT_EQ(font->CalculateRecommendedLineSpacing(), font->Ascender() - font->Descender());
    const float advA = font->GetAdvance(u'A');
    EXPECT_GT(advA, 0.0f);
    EXPECT_EQ(advA, static_cast<float>(font->GetGlyph(u'A')->AdvanceWidth));
}

TEST(ExtrudoFont, UnmappedUnitsUseTheMissingGlyph) {
    EXTRUDO_REQUIRE_FONT(font, "NotoSans-Regular.ttf");
    const auto missing = font->GetGlyph(u'\u4E2D'); // no CJK in Noto Sans
    ASSERT_TRUE(missing);
    // Index 0 is the font's missing-glyph entry. The lookup still returns a glyph here, so a
    // caller has to look at the index, not only at the pointer, to notice an unmapped character.
    EXPECT_EQ(missing->Index, 0u);
    EXPECT_EQ(font->GetAdvance(u'\u4E2D'), static_cast<float>(font->Font()->GetAdvance(0)));
    // A lone surrogate is looked up alone and is never mapped.
    EXPECT_EQ(font->GetGlyph(u'\xD83D')->Index, 0u);
    // Kerning maps its characters the same way: the unmapped left one counts as glyph 0.
    EXPECT_EQ(font->GetKernDistance(u'\u4E2D', u'A'), font->Font()->GetKerning(0, font->Font()->GlyphIndex(u'A')));
    const auto a = font->GetGlyph(u'A');
    ASSERT_TRUE(a && a->Path);
    EXPECT_NE(a->Index, 0u);
    EXPECT_FALSE(a->Path->Commands.empty());
    EXPECT_EQ(a->Path->Commands.front().Type, 'M');
    EXPECT_EQ(a->Path->Commands.back().Type, 'Z');
    EXPECT_LT(a->Bounds.XMin, a->Bounds.XMax);
}

TEST(ExtrudoFont, KerningComesFromTheKernTable) {
    EXTRUDO_REQUIRE_FONT(dejavu, "DejaVuSans.ttf");
    EXPECT_LT(dejavu->GetKernDistance(u'A', u'V'), 0);
    // Noto keeps its pairs only in GPOS, which the extruded text does not apply.
    EXTRUDO_REQUIRE_FONT(noto, "NotoSans-Regular.ttf");
    EXPECT_EQ(noto->GetKernDistance(u'A', u'V'), 0);
}

TEST(ExtrudoFont, CffOutlinesHaveCubicSegments) {
    EXTRUDO_REQUIRE_FONT(cjk, "NotoSansCJK-Regular.ttc");
    const auto g = cjk->GetGlyph(u'O');
    ASSERT_TRUE(g && g->Path);
    bool cubic = false;
    // CFF outlines are drawn with cubic curves, while TrueType outlines have quadratic ones, so
    // code that walks the path must handle both kinds.
    for (const auto& c : g->Path->Commands) cubic = cubic || c.Type == 'C';
    EXPECT_TRUE(cubic);
}

TEST(ExtrudoFont, LoadsFromBytesAndRefusesGarbage) {
    const std::string path = QvTest::FindFont("DejaVuSans.ttf");
    if (path.empty()) GTEST_SKIP() << "DejaVuSans.ttf is not installed";
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses round the first iterator keep this line from being parsed as a
    // function declaration.
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto face = Typeface::LoadFromBytes(bytes);
    ASSERT_TRUE(face);
    EXPECT_EQ(face->UnitsPerEm(), 2048);
    // Four bytes are shorter than a font file's header. Bad input gives a null face, as do empty
    // input and a missing path.
    EXPECT_FALSE(Typeface::LoadFromBytes({1, 2, 3, 4}));
    EXPECT_FALSE(Typeface::LoadFromBytes({}));
    EXPECT_FALSE(Typeface::LoadFromFile("/nonexistent/font.ttf"));
}

TEST(ExtrudoFont, FrontFaceCacheIsCreatedOnceAndReplacedWhole) {
    EXTRUDO_REQUIRE_FONT(font, "DejaVuSans.ttf");
    auto first = font->GlyphMeshAttributesHash();
    ASSERT_TRUE(first);
    // The pointers are compared, not the contents: a second call must return the same map, or
    // cached faces would be lost between builds.
    EXPECT_EQ(first, font->GlyphMeshAttributesHash());
    (*first)[u'A'] = std::make_shared<MeshAttributes>();
    auto fresh = std::make_shared<GlyphMeshCache>();
    font->SetGlyphMeshAttributesHash(fresh);
    EXPECT_EQ(font->GlyphMeshAttributesHash(), fresh);
    // The entry for A stays in the old map, which the local pointer still holds; nothing is merged
    // into the new one.
    EXPECT_TRUE(font->GlyphMeshAttributesHash()->empty());
}
