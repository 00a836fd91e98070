/*
 * Parses .cube colour tables and checks both what is read and why a file is refused. The tests
 * write their text into a temporary folder and parse that file. A good one yields a table object,
 * asked for size, values and domain and then freed; a bad one yields null with a logged message
 * and, through qv_cube_parse_why, a reason code. The table is flat, three floats a row in file
 * order.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "NativeFixtures.h"
#include "media/native/QVNative.h"

using namespace QvTest;

namespace {

// An identity table of `size` per axis, red changing fastest, as LUT tools write it.
std::string Identity(int size, const std::string& header = "") {
    // Values are position / (size - 1), so size 3 gives 0, 0.5 and 1, and size must be at least 2.
    std::ostringstream s;
    s << header << "LUT_3D_SIZE " << size << "\n";
    for (int b = 0; b < size; ++b)
        for (int g = 0; g < size; ++g)
            for (int r = 0; r < size; ++r)
                s << r / double(size - 1) << " " << g / double(size - 1) << " " << b / double(size - 1) << "\n";
    return s.str();
}

fs::path Write(const fs::path& dir, const std::string& name, const std::string& text) {
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // its path is used. Binary mode keeps the line ends as given.
    std::ofstream(dir / name, std::ios::binary) << text;
    return dir / name;
}

} // namespace

TEST(CubeParser, ReadsRowsInFileOrderWithHeaderLines) {
    const fs::path dir = TempDir("cube");
    // The last row mixes a tab, an exponent, a plus sign and trailing blanks. Its values differ
    // from those of an identity table, so reading it correctly can be recognised.
    const std::string text =
        "# made by hand\r\nTITLE \"Warm look\"\r\n\r\nDOMAIN_MIN 0 0 0\r\nDOMAIN_MAX 1 1 1\r\nLUT_3D_SIZE 2\r\n"
        "0 0 0\r\n1 0 0\r\n0 1 0\r\n1 1 0\r\n0 0 1\r\n1 0 1\r\n0 1 1\r\n\t1.0  0.5e0 +0.25  \r\n";
    qv_cube* c = qv_cube_parse(Write(dir, "warm.cube", text).c_str());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(qv_cube_size(c), 2);
    const float* t = qv_cube_table(c);
    // Row r starts at t[r * 3], so index 7 is 2 * 3 + 1, and the last of the eight rows starts at
    // 7 * 3 = 21.
    EXPECT_FLOAT_EQ(t[3], 1.0f);  // row 1: red
    EXPECT_FLOAT_EQ(t[7], 1.0f);  // row 2: green
    EXPECT_FLOAT_EQ(t[21], 1.0f); // last row
    EXPECT_FLOAT_EQ(t[22], 0.5f);
    EXPECT_FLOAT_EQ(t[23], 0.25f);
    float lo[3], hi[3];
    qv_cube_domain(c, lo, hi);
    EXPECT_FLOAT_EQ(lo[0], 0.0f);
    EXPECT_FLOAT_EQ(hi[2], 1.0f);
    qv_cube_free(c);
}

TEST(CubeParser, SizesAndDomainsAcrossTheRange) {
    const fs::path dir = TempDir("cubesizes");
    for (int size : {2, 17, 33, 65}) {
        qv_cube* c = qv_cube_parse(Write(dir, "id.cube", Identity(size)).c_str());
        ASSERT_NE(c, nullptr) << size;
        ASSERT_EQ(qv_cube_size(c), size);
        const float* t = qv_cube_table(c);
        // For size 2 this is (8 - 1) * 3 = 21, the red of the last row.
        const size_t last = (size_t(size) * size * size - 1) * 3;
        EXPECT_FLOAT_EQ(t[last], 1.0f);
        EXPECT_FLOAT_EQ(t[3], 1.0f / float(size - 1)) << "red runs fastest";
        qv_cube_free(c);
    }
    // The single low and high pair must reach the axes beyond red; green is checked.
    qv_cube* c = qv_cube_parse(Write(dir, "range.cube", Identity(2, "LUT_3D_INPUT_RANGE -0.5 2\n")).c_str());
    ASSERT_NE(c, nullptr);
    float lo[3], hi[3];
    qv_cube_domain(c, lo, hi);
    EXPECT_FLOAT_EQ(lo[1], -0.5f);
    EXPECT_FLOAT_EQ(hi[1], 2.0f);
    qv_cube_free(c);
}

// An editor's byte-order mark is no keyword; the reason of a refusal reaches the caller.
TEST(CubeParser, AByteOrderMarkIsSkippedAndARefusalSaysWhy) {
    const fs::path dir = TempDir("cubewhy");
    // Starts at -1 so that the code found afterwards must have been written by the parser.
    int why = -1;
    qv_cube* c = qv_cube_parse_why(Write(dir, "bom.cube", "\xEF\xBB\xBF" + Identity(2, "TITLE \"t\"\n")).c_str(), &why);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(why, QV_CUBE_OK);
    EXPECT_EQ(qv_cube_size(c), 2);
    qv_cube_free(c);
    // In the domain case only green is reversed, 2 against 1, and all eight rows are present, so
    // one bad axis is enough for a refusal.
    const struct {
        const char* text;
        int why;
    } cases[] = {
        {"LUT_1D_SIZE 2\n0 0 0\n1 1 1\n", QV_CUBE_ONE_DIMENSIONAL},
        {"LUT_1D_INPUT_RANGE 0 1\n", QV_CUBE_ONE_DIMENSIONAL},
        {"DOMAIN_MIN 0 2 0\nDOMAIN_MAX 1 1 1\nLUT_3D_SIZE 2\n0 0 0\n0 0 0\n0 0 0\n0 0 0\n0 0 0\n0 0 0\n0 0 0\n0 0 0\n",
         QV_CUBE_EMPTY_DOMAIN},
        {"LUT_3D_SIZE 2\n0 0\n", QV_CUBE_DAMAGED}};
    for (const auto& k : cases) {
        EXPECT_EQ(qv_cube_parse_why(Write(dir, "bad.cube", k.text).c_str(), &why), nullptr) << k.text;
        EXPECT_EQ(why, k.why) << k.text;
    }
}

TEST(CubeParser, MalformedOrWrongSizedFilesAreRefusedWithTheLine) {
    const fs::path dir = TempDir("cubebad");
    std::string tooFew = Identity(3);
    // The search starts before the final newline, so it finds the one that ends row 26; erasing
    // after it leaves 26 of 27 rows.
    tooFew.erase(tooFew.rfind('\n', tooFew.size() - 2) + 1); // drop the last row
    struct Case {
        const char* name;
        std::string text;
        const char* message;
    };
    const Case cases[] = {
        {"too-few-rows", tooFew, "26 rows where size 3 needs 27"},
        {"too-many-rows", Identity(2) + "0 0 0\n", "line 10: more rows than the size allows"},
        {"size-one", "LUT_3D_SIZE 1\n0 0 0\n", "between 2 and 256"},
        {"size-257", "LUT_3D_SIZE 257\n", "between 2 and 256"},
        {"size-fraction", "LUT_3D_SIZE 2.5\n", "whole number"},
        {"two-numbers", "LUT_3D_SIZE 2\n0 0\n", "line 2: a table row needs three numbers"},
        {"letters", "LUT_3D_SIZE 2\n0 0 x\n", "three numbers"},
        {"four-numbers", "LUT_3D_SIZE 2\n0 0 0 0\n", "three numbers"},
        {"no-size", "0 0 0\n", "before LUT_3D_SIZE"},
        {"empty", "", "no LUT_3D_SIZE"},
        {"one-dimensional", "LUT_1D_SIZE 4\n0 0 0\n", "1D look-up tables"},
        {"unknown", "LUT_3D_SIZE 2\nGAMMA 2.2\n", "line 2: unknown keyword"},
        {"bad-domain", "DOMAIN_MIN 1 1 1\nDOMAIN_MAX 0 0 0\n" + Identity(2), "empty input domain"},
        {"nan", "LUT_3D_SIZE 2\n0 nan 0\n", "three numbers"},
        {"infinity", "LUT_3D_SIZE 2\n0 0 1e99\n", "three numbers"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        EXPECT_EQ(qv_cube_parse(Write(dir, std::string(c.name) + ".cube", c.text).c_str()), nullptr) << c.name;
        EXPECT_TRUE(log.Contains(c.message)) << c.name << ": " << log.All();
    }
    LogCapture log;
    EXPECT_EQ(qv_cube_parse((dir / "missing.cube").c_str()), nullptr);
    EXPECT_TRUE(log.Contains("cannot open"));
    EXPECT_EQ(qv_cube_size(nullptr), 0);
    EXPECT_EQ(qv_cube_table(nullptr), nullptr);
}
