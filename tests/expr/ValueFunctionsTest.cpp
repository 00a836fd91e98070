// Time codes, maths, number format, interpolation and colour functions as scripts call them.
#include "ExprFixture.h"

#include "model/params/expr/HostFunctions.h"

#include <cmath>

using namespace QvTest;

namespace {

// Strings keep their quotes in this form, so a text and a number with the same digits stay
// distinct. Fractions are rounded to six decimals.
struct Case {
    const char* expression;
    const char* expected; // the "_val" as the language writes it inside a list
};

class ValueFunctionsTest : public ExprTest {};

} // namespace

// Time codes round to the nearest frame, but timeToFrames cuts: 1.999 s at 30 fps is 59.97 frames
// and gives 59. Where the bounds of clamp are reversed the lower one wins, so (0.5, 1, 0) gives 1.
// easeIn at one half is 10 * (1 - cos(pi / 4)) = 2.928932, and easeOut is 10 * sin(pi / 4) =
// 7.071068. The third colour component is the largest channel, which is why pure red has 1 there.
TEST_F(ValueFunctionsTest, FunctionsGiveTheirDocumentedResults) {
    const Case cases[] = {
        {"_val = timeToTimecode(75.5)", "\"00:01:15:15\""},
        {"_val = timeToTimecode(60)", "\"00:01:00:00\""},
        {"_val = timeToTimecode(3600)", "\"01:00:00:00\""},
        {"_val = timeToTimecode(-1)", "\"00:00:-01:00\""},
        {"_val = timeToTimecode(1.5, 25)", "\"00:00:01:13\""}, // 37.5 frames round to 38
        {"_val = timeToTimecode(90000, 0)", "\"00:00:00:00\""},
        {"_val = timeToFrames(1.999, 30)", "59"},
        {"_val = framesToTime(45, 30)", "1.5"},
        {"_val = exp(0)", "1"},
        {"_val = pow(2, 10)", "1024"},
        {"_val = clamp(5, 0, 1)", "1"},
        {"_val = clamp(-1, 0, 1)", "0"},
        {"_val = clamp(0.5, 1, 0)", "1"},
        {"_val = clamp([1, 5], [0, 0], [2, 2])", "[1, 2]"},
        {"_val = clamp([1, 5], 0, 2)", "0"},
        {"_val = clamp([1, 5, 9], [0, 0], [2, 2])", "[1, 2]"},
        {"_val = clamp([1], [0, 0], [2, 2])", "0"},
        {"_val = clamp", "0"},
        {"_val = length(-3)", "-3"},
        {"_val = length([3, 4])", "5"},
        {"_val = length([1, 2, 2, 4])", "5"},
        {"_val = length([1, 2, 3, 4, 5])", "0"},
        {"_val = length(\"abc\")", "0"},
        {"_val = normalize([0, 0])", "[0, 0]"},
        {"_val = normalize([3, 4])", "[0.6, 0.8]"},
        {"_val = normalize(5)", "1"},
        {"_val = normalize([1])", "1"},
        {"_val = toFixed(3.14159)", "\"3.14\""},
        {"_val = toFixed(1234567.9, 1)", "\"1,234,567.9\""},
        {"_val = toFixed(0.125)", "\"0.13\""},
        {"_val = toFixed(-2.5, 0)", "\"-3\""},
        {"_val = toFixed(-0.001)", "\"0.00\""},
        {"_val = toFixed(999.996)", "\"1,000.00\""},
        {"_val = linear(1.5, 0, 10)", "10"},
        {"_val = linear(-1, 0, 10)", "0"},
        {"_val = linear(0.25, 0, 10)", "2.5"},
        {"_val = linear(0.5, [0, 10], [10, 20])", "[5, 15]"},
        {"_val = linear(0.5, [0, 10], [10])", "0"},
        {"_val = linear(null, 0, 10)", "0"},
        {"_val = ease(0.5, 0, 10)", "5"},
        {"_val = ease(0, 0, 10)", "0"},
        {"_val = easeIn(0.5, 0, 10)", "2.928932"},
        {"_val = easeOut(0.5, 0, 10)", "7.071068"},
        {"_val = rgbToHsl([1, 0, 0, 1])", "[0, 1, 1, 1]"},
        {"_val = rgbToHsl([0, 0, 1, 0.5])", "[0.666667, 1, 1, 0.5]"},
        {"_val = rgbToHsl([0.5, 0.5, 0.5, 1])", "[0, 0, 0.5, 1]"},
        {"_val = rgbToHsl([1, 0, 0])", "\"\""},
        {"_val = hslToRgb([0, 1, 2, 1])", "[2, 0, 0, 1]"},
        {"_val = hslToRgb([0.5, 1, 1, 0.25])", "[0, 1, 1, 0.25]"},
        {"_val = hslToRgb(3)", "\"\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        EXPECT_EQ(Repr(c.expression), c.expected);
        // A 0 or an empty string for unusable arguments is an ordinary result here, so it must
        // come without an error.
        EXPECT_EQ(Error(), "");
    }
}

TEST_F(ValueFunctionsTest, FunctionsWithoutAFallbackEndTheRunWithAnError) {
    const char* cases[] = {
        "_val = exp",
        "_val = pow(2)",
        "_val = framesToTime",
        "_val = toFixed(1, -1)",
        "_val = noise([])",
        "_val = seedRandom",
        "_val = timeToTimecode(\"soon\")",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        auto p = Number(7);
        // The call fails before the assignment, so there is no result to read. The parameter
        // starts at 7 because that cannot be mistaken for a fallback of 0.
        EXPECT_TRUE(Val(*p, text).IsNull());
        EXPECT_NE(Error().find("Runtime Error"), std::string::npos) << Error();
        EXPECT_FLOAT_EQ(p->Eval(0.0f), 7); // the parameter keeps its value
    }
}

TEST_F(ValueFunctionsTest, TimeFunctionsDefaultToThePositionAndTrimmedTimes) {
    layer->Pos = 5;   // local 0 is world 5
    layer->Start = 2; // the visible part begins 2 s into the layer
    // At local time 3: position time 8, trimmed time 1.
    EXPECT_EQ(Repr("_val = timeToTimecode", 3), "\"00:00:08:00\"");
    // The third argument selects trimmed time and overrides the explicit 100 s.
    EXPECT_EQ(Repr("_val = timeToTimecode(100, 30, 1)", 3), "\"00:00:01:00\"");
    // Position time 8 s at 30 fps is 240 frames; the next call takes trimmed time 1 s at 10 fps,
    // which is 10.
    EXPECT_EQ(Repr("_val = timeToFrames", 3), "240");
    EXPECT_EQ(Repr("_val = timeToFrames(null, 10, true)", 3), "10");
    ParamServices::Get().FPS = [] { return 25.0f; };
    // The new host rate applies at once: 8 * 25 = 200 frames, and 50 / 25 = 2 s.
    EXPECT_EQ(Repr("_val = timeToFrames", 3), "200");
    EXPECT_EQ(Repr("_val = framesToTime(50)", 3), "2");
    EXPECT_EQ(Repr("_val = time", 3), "1");
}

TEST(FormatFixed, RoundsHalvesAwayFromZeroAndGroupsThousands) {
    using Quorvel::Data::Expr::FormatFixed;
    EXPECT_EQ(FormatFixed(0.5f, 0), "1");
    EXPECT_EQ(FormatFixed(2.5f, 0), "3");
    EXPECT_EQ(FormatFixed(1000000.0f, 0), "1,000,000");
    EXPECT_EQ(FormatFixed(-12345.5f, 2), "-12,345.50");
    EXPECT_EQ(FormatFixed(9.999f, 2), "10.00");
    EXPECT_EQ(FormatFixed(std::nanf(""), 2), "NaN");
    // 0.0625 is exact in binary, so the third decimal is a true tie, and rounding to even would
    // give 0.062.
    EXPECT_EQ(FormatFixed(0.0625f, 3), "0.063"); // an exact tie far below 1
    EXPECT_EQ(FormatFixed(0.000244140625f, 11), "0.00024414063");
    EXPECT_EQ(FormatFixed(1e-10f, 2), "0.00");
    EXPECT_EQ(FormatFixed(16777216.0f, 2), "16,777,216.00");
}

// Ties go to the even frame here, unlike in FormatFixed: 2.5 becomes 2 and 7.5 becomes 8. A
// negative time puts its sign on the part that is not zero, in this case the frames.
TEST(Timecode, FramesRoundHalfToEven) {
    using Quorvel::Data::Expr::TimeToTimecode;
    EXPECT_EQ(TimeToTimecode(0.25f, 10), "00:00:00:02"); // 2.5 frames
    EXPECT_EQ(TimeToTimecode(0.75f, 10), "00:00:00:08"); // 7.5 frames
    EXPECT_EQ(TimeToTimecode(-0.25f, 10), "00:00:00:-02");
    EXPECT_EQ(TimeToTimecode(360000.0f, 1), "100:00:00:00"); // hours do not wrap
}
