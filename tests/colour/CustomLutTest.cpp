// The look-up-table prop and its browser's logic: a user .cube file imported, chosen and applied
// to a layer through the real draw cycle gives what the file's table gives; the built-in sets,
// the tab a prop opens on, refused and damaged tables.
#include "draw/DrawFixture.h"

#include "core/Env.h"
#include "engine/prefs/Prefs.h"
#include "model/playback/PlaybackServices.h"
#include "props/colour/CustomLutBrowser.h"
#include "props/colour/DataCustomLut.h"
#include "props/colour/LutTexture.h"

#include <cmath>
#include <filesystem>
#include <fstream>

using namespace QvTest;
using Quorvel::Colour::CustomLutBrowser;
using Quorvel::Data::DataCustomLut;
namespace fs = std::filesystem;

namespace {
// A size-5 table that does something different to each channel.
glm::vec3 Look(glm::vec3 c) { return {c.r * c.r, 1.0f - c.g, 0.5f * (c.r + c.b)}; }
// Rows run with red fastest, then green, then blue, so the entry for (r, g, b) is row (b * n + g)
// * n + r, the same order Apply indexes. n must be at least 2, because the grid step is 1 / (n -
// 1).
std::string WriteCube(const fs::path& file, int n) {
    std::ofstream out(file);
    out << "TITLE \"test\"\nLUT_3D_SIZE " << n << "\n";
    for (int b = 0; b < n; ++b)
        for (int g = 0; g < n; ++g)
            for (int r = 0; r < n; ++r) {
                // Grid indices are spread over 0 to 1: with n = 5, r = 3 stands for the input
                // 0.75, whose red output is 0.5625.
                const glm::vec3 v = Look(glm::vec3(r, g, b) / static_cast<float>(n - 1));
                out << v.r << " " << v.g << " " << v.b << "\n";
            }
    return file.string();
}
// The table's trilinear value at c, as the file's own reader would apply it.
glm::vec3 Apply(const std::vector<Quorvel::Data::Color>& t, int n, glm::vec3 c) {
    // Inputs outside 0 to 1 take the value at the table's edge; the rest becomes a position in
    // grid steps, so 0.8 in a size-5 table is 3.2.
    const glm::vec3 p = glm::clamp(c, 0.0f, 1.0f) * static_cast<float>(n - 1);
    // The lower corner stops at n - 2 so that its upper neighbour always exists. An input of 1
    // with n = 5 gives p = 4, i0 = 3 and f = 1, which puts the full weight on entry 4 without
    // reading past the table.
    const glm::ivec3 i0 = glm::min(glm::ivec3(p), glm::ivec3(n - 2));
    const glm::vec3 f = p - glm::vec3(i0);
    glm::vec3 out(0.0f);
    for (int k = 0; k < 8; ++k) {
        // The three low bits of k pick the lower or upper neighbour on red, green and blue, so k =
        // 5 is upper red, lower green, upper blue.
        const glm::ivec3 o(k & 1, (k >> 1) & 1, (k >> 2) & 1);
        const glm::ivec3 q = i0 + o;
        const auto& e = t[static_cast<size_t>((q.z * n + q.y) * n + q.x)];
        // Each axis gives f to the upper neighbour and 1 - f to the lower; the eight products add
        // up to 1, so a table of one colour returns that colour.
        const float w = (o.x ? f.x : 1 - f.x) * (o.y ? f.y : 1 - f.y) * (o.z ? f.z : 1 - f.z);
        out += w * glm::vec3(e.r, e.g, e.b);
    }
    return out;
}
// Records the error dialogs instead of showing them, and gives each test a scratch folder for its
// source files, apart from the folder where the browser stores imported ones.
class CustomLutTest : public DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        // The handler captures this fixture, so it must not outlive it; TearDown resets the
        // services for that reason.
        Quorvel::Logic::PlaybackServices::Get().ErrorDialog = [this](const std::string& title, const std::string& text,
                                                                     const std::string&) {
            dialogs.push_back(title);
            texts.push_back(text);
        };
        // The process id keeps test processes running at the same time out of each other's folder.
        work = fs::temp_directory_path() / ("qv-lut-" + std::to_string(::getpid()));
        fs::create_directories(work);
    }
    void TearDown() override {
        Quorvel::Logic::PlaybackServices::Reset();
        std::error_code ec;
        // The error_code overloads report a failed removal through ec instead of throwing, so the
        // base TearDown still runs.
        fs::remove_all(work, ec);
        // Imported files live outside the work folder; left behind, they would add tiles to the
        // next test's listing.
        fs::remove_all(CustomLutBrowser::CustomDir(), ec);
        DrawTest::TearDown();
    }
    // Titles and texts are filled side by side, one entry per dialog; a test that clears one list
    // leaves the other growing.
    std::vector<std::string> dialogs, texts;
    fs::path work;
};
} // namespace

TEST_F(CustomLutTest, AnImportedCubeAppliedToALayerEqualsTheFilesTable) {
    const std::string file = WriteCube(work / "Film.cube", 5);
    struct Case {
        glm::vec4 colour;
    } cases[] = {{{0.8f, 0.2f, 0.3f, 1}}, {{0.1f, 0.9f, 0.55f, 1}}, {{0.5f, 0.5f, 0.5f, 1}}};
    for (const auto& c : cases) {
        auto layer = Fill(root, c.colour, "L");
        auto lut = std::make_shared<DataCustomLut>(layer.get());
        layer->Props->push_back(lut);
        // Import, open the user tab, choose the tile the prop's name selects.
        ASSERT_EQ(CustomLutBrowser::Import(*lut, {file}).size(), 1u);
        // The prop keeps the name without its extension, and that name is what TabFor and
        // SelectedIndex look up.
        EXPECT_EQ(lut->CubeFileName, "Film");
        EXPECT_EQ(CustomLutBrowser::TabFor(lut->CubeFileName), "_custom");
        const auto tiles = CustomLutBrowser::Tiles("_custom");
        const int at = CustomLutBrowser::SelectedIndex(tiles, lut->CubeFileName);
        // A negative index means no tile matched; stopping here keeps the cast below from turning
        // it into a huge subscript.
        ASSERT_GE(at, 0);
        CustomLutBrowser::Select(*lut, tiles[static_cast<size_t>(at)]);
        ASSERT_EQ(lut->Size, 5);
        Prepare();
        root->Draw(0.0f, false);
        const auto px = OutPixel(kW / 2, kH / 2);
        // The layer's 8-bit colour through the file's table, within the 8-bit table texture's steps.
        const glm::vec3 in = glm::round(glm::vec3(c.colour) * 255.0f) / 255.0f;
        // The expectation comes from the table, not from Look, because interpolation differs from
        // the formula between grid points: red 0.8 lies a fifth of the way from 0.5625 to 1,
        // giving 0.65 (165.75 of 255), where r * r would give 0.64.
        const glm::vec3 want = Apply(lut->ColorTable, 5, in) * 255.0f;
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(px[k], want[k], 3.0f) << "channel " << k;
        EXPECT_EQ(px[3], 255);
        // Half strength lands halfway to the plain layer.
        lut->Get<Quorvel::Data::PFloat>("_blend")->Set(0.5f, false);
        root->Draw(0.0f, false);
        const auto half = OutPixel(kW / 2, kH / 2);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(half[k], 0.5f * (want[k] + in[k] * 255.0f), 3.0f);
        // The layer stays under root, so it is hidden to keep it out of the next pass's picture;
        // emptying the store lets that pass import Film.cube afresh.
        layer->Hided = true;
        fs::remove_all(CustomLutBrowser::CustomDir());
    }
}

TEST_F(CustomLutTest, ImportingATakenNameKeepsBothFilesAndOtherExtensionsAreRefused) {
    const std::string file = WriteCube(work / "Film.cube", 3);
    DataCustomLut prop(nullptr);
    CustomLutBrowser::Import(prop, {file});
    // The mark is added to the stored copy only, so finding it after the second import proves that
    // this copy was not replaced by the source file.
    std::ofstream(CustomLutBrowser::CustomDir() / "Film.cube", std::ios::app) << "# mine\n";
    const auto again = CustomLutBrowser::Import(prop, {file});
    ASSERT_EQ(again.size(), 1u);
    EXPECT_NE(again[0].filename(), "Film.cube");
    // rfind with position 0 can match only at the start, so this checks that the replacement name
    // begins with CUBE.
    EXPECT_EQ(again[0].filename().string().rfind("CUBE", 0), 0u);
    std::ifstream kept(CustomLutBrowser::CustomDir() / "Film.cube");
    EXPECT_NE(std::string(std::istreambuf_iterator<char>(kept), {}).find("# mine"), std::string::npos)
        << "the stored file was not overwritten";
    EXPECT_EQ(prop.CubeFileName, "Film");
    // The reopened browser selects the older file's tile.
    const auto tiles = CustomLutBrowser::Tiles("_custom");
    ASSERT_EQ(tiles.size(), 3u) << "two tables and the Add tile";
    EXPECT_EQ(tiles.back().Type, CustomLutBrowser::EType::Add);
    EXPECT_EQ(tiles[static_cast<size_t>(CustomLutBrowser::SelectedIndex(tiles, "Film"))].FileName, "Film.cube");
    // A .txt holding a table is refused with the dialog.
    fs::copy_file(file, work / "Film.txt");
    EXPECT_TRUE(CustomLutBrowser::Import(prop, {(work / "Film.txt").string()}).empty());
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0], "_info_open_cube_failed_title");
    // Deleting a user file removes it; the prop keeps its table.
    EXPECT_TRUE(CustomLutBrowser::Delete(tiles[0]));
    EXPECT_EQ(CustomLutBrowser::Tiles("_custom").size(), 2u);
}

// A table written for the inputs 0 to 2 (DOMAIN_MAX 2 2 2), saved by an editor that starts the
// text with a byte-order mark: each row holds F of its input, F linear so that the grade of a
// pixel c is F(c) exactly when the file's range is applied (and F(2c) when it is not).
TEST_F(CustomLutTest, ACubeForAnotherInputRangeWithAByteOrderMarkGradesAsItsFileMeans) {
    const auto f = [](glm::vec3 x) { return glm::vec3(0.5f * x.r + 0.1f, 1.0f - 0.45f * x.g, 0.2f + 0.3f * x.b); };
    {
        // Binary mode writes the bytes unchanged on every platform, and the enclosing block closes
        // the stream before Import reads the file.
        std::ofstream out(work / "Wide.cube", std::ios::binary);
        // A hex escape runs on through every hex digit that follows; the T of TITLE ends the last
        // one, whereas a text starting with A to F would be swallowed into it.
        out << "\xEF\xBB\xBFTITLE \"wide\"\nDOMAIN_MIN 0 0 0\nDOMAIN_MAX 2 2 2\nLUT_3D_SIZE 5\n";
        for (int b = 0; b < 5; ++b)
            for (int g = 0; g < 5; ++g)
                for (int r = 0; r < 5; ++r) {
                    // Five grid points half a unit apart cover the declared range: 0, 0.5, 1, 1.5
                    // and 2.
                    const glm::vec3 v = f(glm::vec3(r, g, b) * 0.5f);
                    out << v.r << " " << v.g << " " << v.b << "\n";
                }
    }
    const glm::vec4 colour(0.8f, 0.3f, 0.6f, 1);
    auto layer = Fill(root, colour, "L");
    auto lut = std::make_shared<DataCustomLut>(layer.get());
    layer->Props->push_back(lut);
    ASSERT_EQ(CustomLutBrowser::Import(*lut, {(work / "Wide.cube").string()}).size(), 1u) << "the mark is no refusal";
    const auto tiles = CustomLutBrowser::Tiles("_custom");
    const int at = CustomLutBrowser::SelectedIndex(tiles, "Wide");
    ASSERT_GE(at, 0);
    CustomLutBrowser::Select(*lut, tiles[static_cast<size_t>(at)]);
    Prepare();
    root->Draw(0.0f, false);
    const auto px = OutPixel(kW / 2, kH / 2);
    const glm::vec3 in = glm::round(glm::vec3(colour) * 255.0f) / 255.0f;
    // Red 0.8 must give 0.5, or 127.5 of 255; with the range ignored it would be read as 1.6 and
    // give 0.9, or 229.5, far outside the tolerance.
    const glm::vec3 want = f(in) * 255.0f;
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(px[k], want[k], 3.0f) << "channel " << k;
}

TEST_F(CustomLutTest, A1DTableIsRefusedSayingSo) {
    // Both rows that the header promises are present, so the refusal is about the kind of table
    // and not about missing data.
    std::ofstream(work / "Curve.cube") << "TITLE \"camera\"\nLUT_1D_SIZE 2\n0 0 0\n1 1 1\n";
    DataCustomLut prop(nullptr);
    EXPECT_TRUE(CustomLutBrowser::Import(prop, {(work / "Curve.cube").string()}).empty());
    EXPECT_EQ(dialogs, std::vector<std::string>{"_info_open_cube_failed_title"});
    EXPECT_EQ(texts, std::vector<std::string>{"_info_cube_1d_not_supported"});
    // A range that holds no inputs cannot be applied either.
    texts.clear();
    // Only green is empty, with minimum and maximum both 1, and all eight rows of a size-2 table
    // follow, so the range is the sole reason to refuse.
    std::string flat = "DOMAIN_MIN 0 1 0\nDOMAIN_MAX 1 1 1\nLUT_3D_SIZE 2\n";
    for (int i = 0; i < 8; ++i) flat += "0.5 0.5 0.5\n";
    std::ofstream(work / "Flat.cube") << flat;
    EXPECT_TRUE(CustomLutBrowser::Import(prop, {(work / "Flat.cube").string()}).empty());
    EXPECT_EQ(texts, std::vector<std::string>{"_info_cube_empty_domain"});
}

TEST_F(CustomLutTest, ADamagedCubeIsRefusedWithTheDialogAndNothingStored) {
    // The cases are two rows where 2³ = 8 are needed, text in place of numbers, a size with no
    // rows, and no content at all.
    struct Case {
        const char* name;
        const char* text;
    } cases[] = {
        {"short.cube", "LUT_3D_SIZE 2\n0 0 0\n1 0 0\n"},
        {"words.cube", "TITLE \"x\"\nLUT_3D_SIZE 4\n0.1 0.2\nhello world\n"},
        {"size.cube", "LUT_3D_SIZE 300\n"},
        {"empty.cube", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.clear();
        std::ofstream(work / c.name) << c.text;
        DataCustomLut prop(nullptr);
        // A name set beforehand shows whether a refused import touches the prop.
        prop.CubeFileName = "Before";
        EXPECT_TRUE(CustomLutBrowser::Import(prop, {(work / c.name).string()}).empty());
        EXPECT_EQ(dialogs, std::vector<std::string>{"_info_open_cube_failed_title"});
        EXPECT_EQ(prop.CubeFileName, "Before");
        EXPECT_FALSE(fs::exists(CustomLutBrowser::CustomDir() / c.name));
    }
}

TEST_F(CustomLutTest, UnusableUserFilesWarnOncePerInstallation) {
    fs::create_directories(CustomLutBrowser::CustomDir());
    std::ofstream(CustomLutBrowser::CustomDir() / "notes.txt") << "LUT_3D_SIZE 2\n";
    // The warning is remembered in the preferences, which outlast a single listing, so the key is
    // cleared to start as a new installation.
    Engine::Prefs::DeleteKey(CustomLutBrowser::kWarnSetting);
    EXPECT_EQ(CustomLutBrowser::Tiles("_custom").size(), 1u) << "only the Add tile";
    EXPECT_EQ(dialogs, std::vector<std::string>{"_info_load_file_failed_title"});
    // The unusable file is still there; the count staying at 1 shows that the stored setting
    // silences the second listing.
    CustomLutBrowser::Tiles("_custom");
    EXPECT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(Engine::Prefs::GetInt(CustomLutBrowser::kWarnSetting, 0), 1);
}

TEST_F(CustomLutTest, BuiltInSetsLoadAndNameTheTabAPropOpensOn) {
    struct Case {
        const char* tab;
        size_t count;
    } cases[] = {{"_1portrait", 8}, {"_2filmic", 11}, {"_3gaming", 14}};
    for (const auto& c : cases) {
        const auto tiles = CustomLutBrowser::Tiles(c.tab);
        ASSERT_EQ(tiles.size(), c.count) << c.tab;
        for (const auto& t : tiles) {
            EXPECT_TRUE(Quorvel::Colour::IsValidTable(t.ColorTable, t.CubeSize)) << t.FileName;
            // A built-in tile is named by the first four characters of its file name, the form in
            // which the prop stores it, such as PL01.
            EXPECT_EQ(t.CubeName, t.FileName.substr(0, 4));
        }
    }
    EXPECT_EQ(CustomLutBrowser::TabFor("PL01"), "_1portrait");
    EXPECT_EQ(CustomLutBrowser::TabFor("GL14"), "_3gaming");
    // A name found in no set falls back to the portrait tab.
    EXPECT_EQ(CustomLutBrowser::TabFor("Nowhere"), "_1portrait");
    // Choosing the first portrait tile names the prop PL01.
    DataCustomLut prop(nullptr);
    CustomLutBrowser::Select(prop, CustomLutBrowser::Tiles("_1portrait").front());
    EXPECT_EQ(prop.CubeFileName, "PL01");
    EXPECT_TRUE(prop.GenerateCubeTex());
}

TEST_F(CustomLutTest, ADamagedStoredTableDrawsTheLayerUnchanged) {
    auto layer = Fill(root, {0.8f, 0.2f, 0.3f, 1}, "L");
    auto lut = std::make_shared<DataCustomLut>(layer.get());
    // The fields are filled directly, so the table reaches drawing without passing Import's
    // checks.
    lut->CubeFileName = "Broken";
    lut->Size = 3;
    lut->ColorTable.assign(26, Quorvel::Data::Color(0, 0, 0, 1)); // one short of 3³
    layer->Props->push_back(lut);
    Prepare();
    root->Draw(0.0f, false);
    // The plain colour is expected: 0.8, 0.2 and 0.3 of 255 are 204, 51 and about 77. Had the
    // all-black table been applied, the colour channels would be 0.
    QvTest::ExpectPixelNear(OutPixel(kW / 2, kH / 2), {204, 51, 77, 255}, 2);
    EXPECT_FALSE(lut->GenerateCubeTex());
    lut->Size = 300;
    lut->ColorTable.assign(27, Quorvel::Data::Color(0, 0, 0, 1));
    EXPECT_FALSE(lut->GenerateCubeTex()) << "more than 256 per axis";
}
