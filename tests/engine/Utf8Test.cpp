// The one UTF-8 codec: strict decoding (one U+FFFD per bad byte), encoding, and the character
// stepping the script uses, on valid text and on the broken forms that matter.
#include "engine/base/Utf8.h"
#include "props/text/extrudo/Utf16.h"

#include <gtest/gtest.h>

namespace {

namespace U = Engine::Utf8;

TEST(Utf8, DecodesValidTextAndReplacesEachBadByte) {
    struct Case {
        const char* name;
        std::string in;
        std::u32string out;
    };
    const Case cases[] = {
        {"ascii and wide", "A\xE4\xB8\x96\xF0\x9F\x98\x80", U"A\u4E16\U0001F600"},
        {"stray byte",
         "a\xFF"
         "b",
         U"a\uFFFDb"},
        {"cut short", "\xE4\xB8", U"\uFFFD\uFFFD"},
        {"overlong slash", "\xC0\xAF", U"\uFFFD\uFFFD"},
        {"surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"empty", "", U""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(U::Decode(c.in), c.out);
    }
    EXPECT_EQ(U::DecodeFirst(""), 0u);
    EXPECT_EQ(U::DecodeFirst("\xE4\xB8\x96x"), 0x4E16u);
}

TEST(Utf8, EncodesEveryLengthAndNothingPastTheLastCodePoint) {
    EXPECT_EQ(U::Encode(U"Hello \u4E16\u754C\U0001F600"), "Hello \xE4\xB8\x96\xE7\x95\x8C\xF0\x9F\x98\x80");
    EXPECT_EQ(U::Encode(char32_t{0x7F}), "\x7F");
    EXPECT_EQ(U::Encode(char32_t{0x80}), "\xC2\x80");
    EXPECT_EQ(U::Encode(char32_t{0x10FFFF}), "\xF4\x8F\xBF\xBF");
    EXPECT_EQ(U::Encode(char32_t{0x110000}), "");
    for (char32_t c : {char32_t{0x24}, char32_t{0x7FF}, char32_t{0xFFFD}, char32_t{0x1F600}})
        EXPECT_EQ(U::Decode(U::Encode(c)), std::u32string(1, c));
}

TEST(Utf8, CountsAndStepsByCharacterStart) {
    const std::string s = "a\xE4\xB8\x96"
                          "b";
    EXPECT_EQ(U::Length(s), 3u);
    EXPECT_EQ(U::Offset(s, 0), 0u);
    EXPECT_EQ(U::Offset(s, 1), 1u);
    EXPECT_EQ(U::Offset(s, 2), 4u);
    EXPECT_EQ(U::Offset(s, 9), s.size());
    EXPECT_EQ(U::NextChar(s, 1), 4u);
    // A lone continuation byte belongs to the character before it.
    EXPECT_EQ(U::Length("\x80"
                        "a"),
              1u);
}

TEST(Utf8, Utf16RoundTripsAndMarksLoneSurrogates) {
    const std::string text = "x\xE4\xB8\x96\xF0\x9F\x98\x80";
    EXPECT_EQ(Halvane::Extrudo::Utf8ToUtf16(text), std::u16string(u"x\u4E16\U0001F600"));
    EXPECT_EQ(Halvane::Extrudo::Utf16ToUtf8(Halvane::Extrudo::Utf8ToUtf16(text)), text);
    EXPECT_EQ(Halvane::Extrudo::Utf16ToUtf8(std::u16string(1, char16_t{0xD800})), "\xEF\xBF\xBD");
    EXPECT_EQ(Halvane::Extrudo::Utf8ToUtf16("\xFF"), std::u16string(1, char16_t{0xFFFD}));
}

} // namespace
