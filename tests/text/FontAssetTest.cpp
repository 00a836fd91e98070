/*
 * Checks three layers of the text engine: UTF-8 conversion, turning glyph coverage into a signed
 * distance field, and the font asset that puts such glyphs on atlas pages. The asset tests take a
 * font face, build an asset from it with a group of settings, add characters and only then look at
 * glyphs, pages and metrics. The last tests hand the loader things that are no usable font and
 * expect a null result from each.
 */
#include "TextFonts.h"

#include "engine/textmesh/FontAsset.h"
#include "engine/textmesh/SdfRaster.h"
#include "engine/base/Utf8.h"
#include "engine/platform/Platform.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

using Engine::FontAsset;
using Engine::FontAssetSettings;

TEST(Utf8, DecodesAndEncodesAndReplacesBrokenBytes) {
    EXPECT_EQ(Engine::Utf8::Decode("A世"), std::u32string(U"A世"));
    EXPECT_EQ(Engine::Utf8::Encode(U"Hello 世界\U0001F600"), "Hello 世界\xF0\x9F\x98\x80");
    // The literal is split in two because a hex escape swallows each hex digit after it, so a b
    // written directly behind FF would become part of the escape.
    EXPECT_EQ(Engine::Utf8::Decode("a\xFF"
                                   "b"),
              std::u32string(U"a\uFFFDb"));
    // A broken sequence gives one replacement character per byte, not one for the whole sequence:
    // two bytes in, two U+FFFD out.
    EXPECT_EQ(Engine::Utf8::Decode("\xE4\xB8"), std::u32string(U"\uFFFD\uFFFD")); // cut short
    EXPECT_EQ(Engine::Utf8::Decode("\xC0\xAF"), std::u32string(U"\uFFFD\uFFFD")); // overlong "/"
}

TEST(SdfRaster, EdgeIsHalfAndTheFieldSpansThePadding) {
    // A 10 x 10 solid square with a 4 pixel border.
    std::vector<std::uint8_t> cov(100, 255);
    // The border is added on both sides, so 10 + 2 * 4 = 18. The edge sits at 128 and each pixel
    // of distance is worth 128 / 4 = 32 steps, so 3.5 pixels outside gives 128 - 112 = 16, and 4.5
    // pixels inside would pass 255 and is clamped.
    const auto sdf = Engine::CoverageToSdf(cov, 10, 10, 4);
    ASSERT_EQ(sdf.width, 18);
    ASSERT_EQ(sdf.height, 18);
    auto at = [&](int x, int y) { return static_cast<int>(sdf.pixels[static_cast<size_t>(y) * 18 + x]); };
    EXPECT_NEAR(at(0, 9), 16, 1);       // 3.5 pixels outside, near the end of the range
    EXPECT_GT(at(9, 9), 250);           // deep inside
    EXPECT_NEAR(at(4, 9), 128 + 16, 2); // first inside pixel: 0.5 px in
    EXPECT_NEAR(at(3, 9), 128 - 16, 2); // first outside pixel
    EXPECT_EQ(at(9, 9), at(8, 8));      // symmetric
}

TEST(FontAsset, MissingCharactersListsWhatTheCharacterMapLacks) {
    QV_REQUIRE_FONT(dejavu, QvTest::kDejaVu);
    auto asset = FontAsset::Create(dejavu, {});
    ASSERT_TRUE(asset);
    EXPECT_EQ(asset->MissingCharacters("A中"), "中");
    EXPECT_EQ(asset->MissingCharacters("中A界中\n"), "中界"); // text order, each once, no controls
    EXPECT_EQ(asset->MissingCharacters("Hello"), "");
    EXPECT_EQ(asset->MissingCharacters(""), "");
    // Characters the font lacks are not an atlas failure and are not added.
    EXPECT_TRUE(asset->TryAddCharacters("A中"));
    EXPECT_TRUE(asset->HasCharacter(U'A'));
    EXPECT_FALSE(asset->HasCharacter(U'中'));
}

TEST(FontAsset, SettingsShapeTheGlyphsAndPages) {
    QV_REQUIRE_FONT(latin, QvTest::kLatin);
    struct Case {
        FontAssetSettings settings;
    };
    // The two sets differ in sampling size, padding and page size. The font proportions below are
    // divided by the sampling size, so the same expected ratios must hold for both.
    const Case cases[] = {{{71, 9, 1024, 1024, true}}, {{200, 16, 2048, 2048, true}}};
    for (const auto& c : cases) {
        auto asset = FontAsset::Create(latin, c.settings);
        ASSERT_TRUE(asset->TryAddCharacters("Hello W"));
        EXPECT_EQ(asset->PageCount(), 1);
        const auto* h = asset->Glyph(U'H');
        ASSERT_TRUE(h);
        const int pad = c.settings.padding;
        // The atlas rectangle is the glyph's size cut to whole pixels plus the padding on both
        // sides, so a padding of 9 adds 18 to each dimension.
        EXPECT_EQ(h->w, static_cast<int>(h->width) + 2 * pad);
        EXPECT_EQ(h->h, static_cast<int>(h->height) + 2 * pad);
        // A capital is about 0.71 em tall in Noto Sans.
        EXPECT_NEAR(h->height / c.settings.samplingPointSize, 0.714f, 0.03f);
        const auto* space = asset->Glyph(U' ');
        ASSERT_TRUE(space);
        // The padding is left out as well when there is nothing to draw, so a space takes no room
        // on the page.
        EXPECT_EQ(space->w, 0); // no ink, only an advance
        EXPECT_GT(space->advance, 0.0f);
        EXPECT_NEAR(asset->Metrics().ascender / c.settings.samplingPointSize, 1.069f, 0.01f);
    }
}

TEST(FontAsset, AFullPageOpensAnotherOrFailsWithoutMultiAtlas) {
    QV_REQUIRE_FONT(latin, QvTest::kLatin);
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // At 71 points a capital is about 51 pixels tall, 69 with its padding, so a 256 pixel page
    // holds only three rows of them and the 62 characters can't share one page.
    auto many = FontAsset::Create(latin, {71, 9, 256, 256, true});
    EXPECT_TRUE(many->TryAddCharacters(alphabet));
    EXPECT_GT(many->PageCount(), 1);
    int onLaterPages = 0;
    for (char c : alphabet) {
        const auto* g = many->Glyph(static_cast<char32_t>(c));
        ASSERT_TRUE(g) << c;
        onLaterPages += g->page > 0;
        // The rectangle includes the padding, so the border of the distance field has to stay on
        // the page too.
        EXPECT_LE(g->x + g->w, 256);
        EXPECT_LE(g->y + g->h, 256);
    }
    EXPECT_GT(onLaterPages, 0);

    auto one = FontAsset::Create(latin, {71, 9, 256, 256, false});
    EXPECT_FALSE(one->TryAddCharacters(alphabet));
    EXPECT_EQ(one->PageCount(), 1);
    EXPECT_TRUE(one->HasCharacter(U'A')); // what fitted stays
    // The digit 9 is the last character asked for, when the single page is already full.
    EXPECT_FALSE(one->HasCharacter(U'9'));

    many->Destroy();
    EXPECT_EQ(many->PageCount(), 0);
    EXPECT_FALSE(many->HasCharacter(U'A'));
}

TEST(FontAsset, UnreadableFontsAreRefused) {
    EXPECT_EQ(Engine::FontFace::Load("/nonexistent/font.ttf"), nullptr);
    EXPECT_EQ(Engine::FontFace::LoadMemory({1, 2, 3, 4}), nullptr);
    // A failed load gives null, and Create accepts that null and passes the failure on.
    EXPECT_EQ(FontAsset::Create(nullptr, {}), nullptr);
}

TEST(FontAsset, AFontThatIsNoRegularFileOrTooLargeIsRefusedWithoutReadingIt) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(Engine::Platform::PersistentDataPath()) / "unreadable-fonts";
    // Anything left by an interrupted run has to go first, because creating a link or a pipe fails
    // when the name is taken.
    fs::remove_all(dir);
    fs::create_directories(dir / "Folder.ttf");
    fs::create_symlink("/dev/zero", dir / "Zero.ttf");      // reads for ever
    ASSERT_EQ(mkfifo((dir / "Pipe.ttf").c_str(), 0600), 0); // blocks the open for ever
    {
        // The inner block closes the stream, so the file has its full size before the loader looks
        // at it. Seeking to 4 GiB - 1 and writing one byte makes it exactly 4 GiB long.
        std::ofstream huge(dir / "Huge.ttf", std::ios::binary); // 4 GiB, sparse: no disk taken
        huge.seekp((std::streamoff(4) << 30) - 1);
        huge.put('\0');
    }
    for (const char* name : {"Folder.ttf", "Zero.ttf", "Pipe.ttf", "Huge.ttf"})
        EXPECT_EQ(Engine::FontFace::Load((dir / name).string()), nullptr) << name;
    // Removing the folder deletes the link itself, not the device it points to.
    fs::remove_all(dir);
}
