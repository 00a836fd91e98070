// .cube files of the grading prop: the line rules, import with its messages, export with its
// header, the round trip through a file, the prop menu, and independence from the locale.
#include "ColourFixture.h"

#include "core/Env.h"
#include "core/Extension.h"
#include "props/colour/ColourHooks.h"
#include "props/colour/DataColorGrading.h"
#include "ops/EditorHooks.h"
#include "project/ProjectHooks.h"
#include "support/ScopedValue.h"
#include "engine/platform/Platform.h"
#include "media/QVUI.h"

#include <clocale>
#include <filesystem>
#include <fstream>
#include <locale>
#include <sstream>

#include <unistd.h>

using namespace QvTest;
using namespace Quorvel::Data;
namespace fs = std::filesystem;

namespace {

// Binary mode keeps line breaks as they are, so the text can be compared byte for byte with what
// an import stored. A file that cannot be opened gives an empty string.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The process id in the name keeps test processes running side by side from overwriting each
// other's files. The same name gives the same path again and replaces the content. The stream is a
// temporary, so the file is closed and complete before the path is returned.
fs::path WriteText(const std::string& name, const std::string& text) {
    const fs::path path = fs::temp_directory_path() / ("qv-cube-" + std::to_string(::getpid()) + "-" + name);
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// A line break at the very end adds no empty line, which the exact line count in the export test
// relies on.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

// A size-2 table whose rows are numbered 0..7 in red.
std::string SmallCube(const std::string& header = "LUT_3D_SIZE 2\n") {
    // Passing an empty header gives the eight rows alone, for callers that place the size line
    // elsewhere.
    std::string text = header;
    for (int i = 0; i < 8; ++i) text += std::to_string(i) + " 0.5 0.25\n";
    return text;
}

// The messages of the reader among the logged errors.
std::vector<std::string> ReaderMessages(const std::vector<std::string>& lines) {
    // The log may also receive errors from other sources, so only the known texts and prefixes are
    // kept, in the order they were logged.
    std::vector<std::string> out;
    for (const auto& l : lines)
        if (l.rfind("Invalid data on line", 0) == 0 || l == "LUT size out of range" || l == "Premature end of file" ||
            l.rfind("Wrong table size", 0) == 0)
            out.push_back(l);
    return out;
}

// Decimal commas for every C++ stream (the C locales other than "C" are not installed here).
struct CommaDecimals : std::numpunct<char> {
    // With these settings a stream writes 1234.5 as "1.234,5", so both a wrong decimal sign and
    // unwanted digit grouping would show up in a file.
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

} // namespace

// Trimming happens before the cut, so the blank in front of a comment stays: "0 0 0 # note"
// becomes "0 0 0 ". The hash is cut even inside a quoted title. That left-over blank is why a row
// or domain line with a comment behind it is refused in the malformed-file test.
TEST(CubeLines, FilterLineTrimsThenCutsAtTheFirstHash) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {{"  0 0 0\t ", "0 0 0"},        {"# a comment", ""}, {"0 0 0 # note", "0 0 0 "},
                          {"TITLE \"a#b\"", "TITLE \"a"}, {"\t", ""},          {"LUT_3D_SIZE 17#x", "LUT_3D_SIZE 17"}};
    for (const auto& c : cases) EXPECT_EQ(DataColorGrading::FilterLine(c.in), c.out) << c.in;

    ErrorLog log;
    const glm::vec4 domain(0.1f, 0.2f, 0.3f, 1);
    EXPECT_TRUE(DataColorGrading::ParseDomain(3, "DOMAIN_MIN 0 0 0", domain));
    // Several blanks are allowed after the keyword, and numbers may have an exponent, a plus sign
    // or no leading zero.
    EXPECT_TRUE(DataColorGrading::ParseDomain(3, "DOMAIN_MAX   -1e2 +2.5 .5", domain));
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_FALSE(DataColorGrading::ParseDomain(4, "DOMAIN_MAX 1 1", domain));
    // Between the numbers themselves exactly one blank is allowed, unlike after the keyword.
    EXPECT_FALSE(DataColorGrading::ParseDomain(5, "DOMAIN_MAX 1  1 1", domain));
    EXPECT_FALSE(DataColorGrading::ParseDomain(6, "DOMAIN_MAX 1 1,0 1", domain));
    // The number in the message is the first argument passed in, so the caller decides how lines
    // are counted.
    EXPECT_EQ(log.Lines(),
              (std::vector<std::string>{"Invalid data on line 4", "Invalid data on line 5", "Invalid data on line 6"}));
}

// All variants describe the same table, so one set of checks serves them all. The red value of a
// row is its own number, which shows directly where the row ended up.
TEST_F(ColourTest, AcceptedFilesFillTheTableWithRedFastest) {
    struct Case {
        const char* what;
        std::string text;
    };
    std::string crlf = SmallCube("TITLE \"x\"\r\nLUT_3D_SIZE 2\r\n");
    // Here a lone carriage return is the only line break, so the reader cannot depend on finding a
    // line feed.
    std::string cr = "LUT_3D_SIZE 2\r";
    for (int i = 0; i < 8; ++i) cr += std::to_string(i) + " 0.5 0.25\r";
    // The size arrives after the eight rows, so rows have to be gathered before the reader knows
    // how many to expect.
    std::string rowsFirst = SmallCube("");
    rowsFirst += "LUT_3D_SIZE 2\n";
    const Case cases[] = {
        {"plain", SmallCube()},
        {"title, domain and comments",
         SmallCube("TITLE \"Look\"\n# made by hand\nDOMAIN_MIN 0 0 0\nDOMAIN_MAX 1 1 1\n\nLUT_3D_SIZE 2 # size\n")},
        {"a byte-order mark", SmallCube("\xEF\xBB\xBFLUT_3D_SIZE 2\n")},
        {"blanks around lines", "   LUT_3D_SIZE 2\t\n" +
                                    std::string("\t0 0.5 0.25  \n1 0.5 0.25\n2 0.5 0.25\n3 0.5 0.25\n") +
                                    "4 0.5 0.25\n5 0.5 0.25\n6 0.5 0.25\n 7 0.5 0.25\n"},
        {"CRLF line breaks", crlf},
        {"CR line breaks", cr},
        {"rows before the size line", rowsFirst},
    };
    for (const auto& c : cases) {
        auto prop = std::make_shared<DataColorGrading>(nullptr);
        prop->CubeFile = c.text;
        // Created for each case, so messages from one text are not counted against the next.
        ErrorLog log;
        ASSERT_TRUE(prop->GenerateCubetex()) << c.what;
        EXPECT_TRUE(ReaderMessages(log.Lines()).empty()) << c.what;
        auto tex = prop->CubeTex();
        ASSERT_TRUE(tex);
        EXPECT_EQ(tex->Width(), 2);
        EXPECT_EQ(tex->Depth(), 2);
        EXPECT_EQ(tex->Format(), Engine::TextureFormat::RGBA16F);
        // The values 0 to 7, 0.5, 0.25 and 1 are exact in 16-bit floats, so the comparisons need
        // no tolerance.
        const auto v = tex->GetPixelsFloat();
        for (int row = 0; row < 8; ++row) {
            // Texel (x, y, z) is row x + 2y + 4z, alpha 1.
            EXPECT_EQ(v[row * 4 + 0], static_cast<float>(row)) << c.what;
            EXPECT_EQ(v[row * 4 + 1], 0.5f);
            EXPECT_EQ(v[row * 4 + 2], 0.25f);
            EXPECT_EQ(v[row * 4 + 3], 1.0f);
        }
    }
}

// A table for the inputs -1 to 3 of red, 0 to 2 of green and blue, each row F of its input with F
// linear: the table the grade indexes by (inputs 0 to 1) holds F at those inputs. An empty range is
// refused saying so.
TEST_F(ColourTest, ATableForAnotherInputRangeIsReadAtTheInputsItMeans) {
    // A linear function is reproduced exactly by linear interpolation between rows, so resampling
    // to another range adds no error of its own.
    const auto f = [](glm::vec3 x) { return glm::vec3(0.25f * x.r + 0.3f, 1.0f - 0.4f * x.g, 0.5f * x.b); };
    const glm::vec3 lo(-1, 0, 0), hi(3, 2, 2);
    std::string text = "DOMAIN_MIN -1 0 0\nDOMAIN_MAX 3 2 2\nLUT_3D_SIZE 3\n";
    for (int b = 0; b < 3; ++b)
        for (int g = 0; g < 3; ++g)
            for (int r = 0; r < 3; ++r) {
                // The middle index r = 1 stands for red input -1 + 4 * 0.5 = 1, so the row holds
                // 0.25 * 1 + 0.3 = 0.55.
                const glm::vec3 v = f(lo + (hi - lo) * glm::vec3(r, g, b) * 0.5f);
                text += std::to_string(v.r) + " " + std::to_string(v.g) + " " + std::to_string(v.b) + "\n";
            }
    auto prop = std::make_shared<DataColorGrading>(nullptr);
    prop->CubeFile = text;
    ASSERT_TRUE(prop->GenerateCubetex());
    const auto v = prop->CubeTex()->GetPixelsFloat();
    for (int z = 0; z < 3; ++z)
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x) {
                // Texel x = 1 means input 0.5, so red should be 0.25 * 0.5 + 0.3 = 0.425. That
                // input lies three quarters of the way from row input -1 (0.05) to row input 1
                // (0.55), and 0.05 + 0.75 * 0.5 is 0.425 as well.
                const glm::vec3 want = f(glm::vec3(x, y, z) * 0.5f);
                const size_t at = static_cast<size_t>((z * 3 + y) * 3 + x) * 4;
                // The tolerance covers the six decimals written by to_string and the rounding to
                // 16-bit floats.
                for (int c = 0; c < 3; ++c) EXPECT_NEAR(v[at + c], want[c], 2e-3f) << x << y << z << " channel " << c;
            }
    // Blue runs from 1 to 1 here, a range of width zero that leaves nothing to divide by; a single
    // such channel is enough for refusal.
    prop->CubeFile = "DOMAIN_MIN 0 0 1\nDOMAIN_MAX 1 1 1\n" + SmallCube();
    EXPECT_FALSE(prop->GenerateCubetex());
    EXPECT_EQ(prop->CubeRefusal(), Quorvel::Native::ECubeRefusal::EmptyDomain);
}

// Each malformed text is tried in two ways: picked over a good import, which must survive
// untouched, and set as loaded text, which must leave the prop baking. The logged messages are
// compared in full and in order.
TEST_F(ColourTest, MalformedFilesAreRefusedWithTheirMessagesAndChangeNothing) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> messages;
        // Cases that give no reason of their own expect the general one; the 1D table overrides
        // it.
        const char* said = "_info_read_cube_failed_info"; // the reason the user reads
    };
    std::string twoSpaces = "LUT_3D_SIZE 2\n0 0 0\n0  0 0\n";
    std::string shortTable = SmallCube();
    // Cutting at the start of the last row leaves seven of the eight rows.
    shortTable.resize(shortTable.rfind("7 0.5"));
    std::string rowComment = "LUT_3D_SIZE 2\n0 0 0 # black\n";
    std::string domainComment = "DOMAIN_MIN 0 0 0 # low\n" + SmallCube();
    const Case cases[] = {
        {"rows split by two blanks",
         twoSpaces,
         {"Invalid data on line 2", "Wrong table size - Expected 8 elements, got 1"}},
        {"a 1D table",
         "LUT_1D_SIZE 4\n0 0 0\n",
         {"Invalid data on line 0", "Wrong table size - Expected -1 elements, got 0"},
         "_info_cube_1d_not_supported"},
        {"size 1",
         "LUT_3D_SIZE 1\n0 0 0\n",
         {"LUT size out of range", "Wrong table size - Expected -1 elements, got 0"}},
        {"size 257",
         "# big\nLUT_3D_SIZE 257\n",
         {"LUT size out of range", "Wrong table size - Expected -1 elements, got 0"}},
        {"a size that is no integer",
         "LUT_3D_SIZE 2.5\n",
         {"Invalid data on line 0", "Wrong table size - Expected -1 elements, got 0"}},
        {"too few rows", shortTable, {"Premature end of file", "Wrong table size - Expected 8 elements, got 7"}},
        {"too many rows",
         SmallCube() + "1 1 1\n",
         {"Premature end of file", "Wrong table size - Expected 8 elements, got 9"}},
        {"a comment behind a row",
         rowComment,
         {"Invalid data on line 1", "Wrong table size - Expected 8 elements, got 0"}},
        {"a comment behind a domain",
         domainComment,
         {"Invalid data on line 0", "Wrong table size - Expected -1 elements, got 0"}},
        // A value that is no number still adds its row (with zeros): the table is then short.
        {"a number that is not finite",
         "LUT_3D_SIZE 2\ninf 0 0\n",
         {"Invalid data on line 1", "Premature end of file", "Wrong table size - Expected 8 elements, got 1"}},
        {"decimal commas",
         "LUT_3D_SIZE 2\n0,5 0 0\n",
         {"Invalid data on line 1", "Premature end of file", "Wrong table size - Expected 8 elements, got 1"}},
    };
    int panels = 0;
    Quorvel::Ops::EditorHooks::Get().ResetUI = [&](const std::shared_ptr<Quorvel::Context>&, bool) { ++panels; };
    std::vector<std::pair<std::string, std::string>> warnings;
    // Saves the hook that shows dialogs and puts it back when the test ends, because the
    // replacement below captures locals of this test.
    QvTest::ScopedValue keepInfo(Quorvel::Project::ProjectHooks::Get().ShowInfo);
    Quorvel::Project::ProjectHooks::Get().ShowInfo = [&](const std::string& title, const std::string& body) {
        warnings.emplace_back(title, body);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A prop holding an earlier import.
        auto prop = std::make_shared<DataColorGrading>(nullptr);
        warnings.clear();
        // The good import gives the prop a table, a text and a file name that the refused import
        // can be measured against.
        prop->ImportPickedCube({WriteText("good.cube", SmallCube()).string()});
        ASSERT_TRUE(prop->CubeTex());
        EXPECT_TRUE(warnings.empty()) << "a sound table imports without a word";
        const auto table = prop->CubeTex();
        const std::string text = prop->CubeFile;
        // Started after the good import, so it holds only what the bad one logs.
        ErrorLog log;
        // Calls made during the good import are dropped, so the count below belongs to the refused
        // one.
        panels = 0;
        prop->ImportPickedCube({WriteText("bad.cube", c.text).string()});
        EXPECT_EQ(ReaderMessages(log.Lines()), c.messages);
        // The refusal is said in a dialog, not only in the log.
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_EQ(warnings[0].first, Quorvel::Extension::LocString("_info_open_cube_failed_title"));
        EXPECT_EQ(warnings[0].second, Quorvel::Extension::LocString(c.said));
        // A key without a translation could satisfy the comparison above on both sides, so this
        // makes sure that real words were found.
        EXPECT_NE(warnings[0].first, "_info_open_cube_failed_title") << "in words";
        // The very same table object must still be there; an equal one built again would not pass.
        EXPECT_EQ(prop->CubeTex(), table);
        EXPECT_EQ(prop->CubeFile, text);
        // Writing the good file again returns the same path, which supplies the expected name
        // including the process id.
        EXPECT_EQ(prop->CubeFileName, fs::path(WriteText("good.cube", SmallCube())).filename().string());
        // The panels are shown again after a refusal too.
        EXPECT_EQ(panels, 1);
        // Straight after loading, the same text leaves no table and the prop bakes.
        auto loaded = std::make_shared<DataColorGrading>(nullptr);
        loaded->CubeFile = c.text;
        // This is the route a loaded project takes: the text is already in place and the table is
        // built from it here, without a picker.
        loaded->OnFixRef(nullptr);
        EXPECT_FALSE(loaded->CubeTex());
        // A prop that holds a table offers no parameters, so a list that is not empty shows that
        // it has gone back to its own controls.
        EXPECT_FALSE(loaded->GetUIParams().empty());
    }
    // A new prop refusing a file stays a baking prop.
    auto fresh = std::make_shared<DataColorGrading>(nullptr);
    warnings.clear();
    fresh->ImportPickedCube({WriteText("bad.cube", "LUT_3D_SIZE 1\n").string()});
    // On a prop without an earlier import a refusal must not leave the rejected text or its name
    // behind.
    EXPECT_TRUE(fresh->CubeFile.empty());
    EXPECT_TRUE(fresh->CubeFileName.empty());
    EXPECT_FALSE(fresh->CubeTex());
    EXPECT_EQ(warnings.size(), 1u);
    // A file that cannot be read at all is refused the same way.
    warnings.clear();
    fresh->ImportPickedCube(
        {(fs::temp_directory_path() / ("qv-cube-" + std::to_string(::getpid()) + "-missing.cube")).string()});
    EXPECT_TRUE(fresh->CubeFile.empty());
    EXPECT_EQ(warnings.size(), 1u);
    Quorvel::Colour::ColourHooks::Reset();
}

// Covers the export from the baked table to the file: nothing to write before a bake, then the
// header, the row order and the values, and finally the menu entry and sharing.
TEST_F(ColourTest, ExportWritesTheHeaderAndOneRowPerTexel) {
    const fs::path file = fs::path(Engine::Platform::TemporaryCachePath()) / "Quorvel3DLut.cube";
    // A file left by an earlier run would make the check for its absence meaningless.
    fs::remove(file);
    auto prop = NeutralProp();
    EXPECT_EQ(prop->DumpCube(DataColorGrading::kExportTitle), "") << "nothing before the first render";
    EXPECT_FALSE(fs::exists(file));

    // One pixel is enough, since any render bakes the whole table that the export reads.
    Grade(*prop, std::vector<Rgba>{{0, 0, 0, 255}});
    EXPECT_EQ(fs::path(prop->DumpCube(DataColorGrading::kExportTitle)), file);
    const auto lines = Lines(ReadText(file));
    // Four header lines and 33 * 33 * 33 = 35937 rows make 35941 lines.
    ASSERT_EQ(lines.size(), 4u + 33u * 33u * 33u);
    EXPECT_EQ(lines[0], "TITLE \"Quorvel3DLut\"");
    EXPECT_EQ(lines[1], "LUT_3D_SIZE 33");
    EXPECT_EQ(lines[2], "DOMAIN_MIN 0 0 0");
    EXPECT_EQ(lines[3], "DOMAIN_MAX 1 1 1");
    // A neutral grade exports (close to) the identity on plain 0..1 inputs, red fastest.
    for (int n : {0, 1, 33 + 5, 33 * 33 * 20 + 33 * 7 + 31, 33 * 33 * 33 - 1}) {
        float rgb[3];
        std::istringstream row(lines[4 + n]);
        row >> rgb[0] >> rgb[1] >> rgb[2];
        // Splits the row number into grid positions, red first: row 38 is red 38 % 33 = 5 and
        // green 38 / 33 = 1, so (5/32, 1/32, 0). The last row gives 32/32 in all three channels.
        const float want[3] = {(n % 33) / 32.0f, (n / 33 % 33) / 32.0f, (n / (33 * 33)) / 32.0f};
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(rgb[c], want[c], 0.012f) << lines[4 + n];
    }
    // The menu entry writes the same file and re-shows the panels.
    int panels = 0;
    Quorvel::Ops::EditorHooks::Get().ResetUI = [&](const std::shared_ptr<Quorvel::Context>&, bool) { ++panels; };
    // The file from the direct call is removed, so its presence afterwards proves that the menu
    // entry wrote it.
    fs::remove(file);
    EXPECT_TRUE(DataColorGrading::OnPropMenu(prop, DataColorGrading::kMenuExportCube));
    EXPECT_TRUE(fs::exists(file));
    EXPECT_EQ(panels, 1);
    // The result tells whether the entry was handled; one that belongs to no cube action gives
    // false.
    EXPECT_FALSE(DataColorGrading::OnPropMenu(prop, "_PropMenu/_Reset"));

    // Phones and tablets offer the file through the share sheet; the desktop keeps it in the cache.
    std::vector<std::string> shared;
    Quorvel::Colour::ColourHooks::Get().ShareFile = [&](const std::string& path, const std::string& subject,
                                                        const std::string& text) {
        shared = {path, subject, text};
    };
    // On the desktop the hook must stay silent although it is installed.
    prop->DumpCube(DataColorGrading::kExportTitle);
    EXPECT_TRUE(shared.empty());
    Quorvel::Env::SetPlatform(Quorvel::EPlatform::Android);
    prop->DumpCube(DataColorGrading::kExportTitle);
    // The platform is a global setting, so it is put back straight after the one call that needs
    // it.
    Quorvel::Env::SetPlatform(Quorvel::EPlatform::Linux);
    EXPECT_EQ(shared, (std::vector<std::string>{file.string(), "Share", "Quorvel3DLut.cube"}));
}

// Grades a ramp, exports the bake, imports the file into a new prop and grades the same ramp
// again. The grade must come before the export, because the export has nothing to write until a
// table is baked.
TEST_F(ColourTest, AnExportedGradeImportsBackToTheSameLook) {
    auto prop = NeutralProp();
    SetFloat(*prop, "_tone/_exposure", 0.3f);
    SetFloat(*prop, "_tone/_saturation", 40);
    SetFloat(*prop, "_tone/_hue_shift", 25);
    SetFloat(*prop, "_whitebalance/_temperature", -30);
    SetColor(*prop, "_colorwheels/_ccgamma", {1, 0.8f, 0.6f, 0.55f});
    const auto ramp = Ramp();
    const auto graded = Grade(*prop, ramp);
    const std::string path = prop->DumpCube(DataColorGrading::kExportTitle);
    ASSERT_FALSE(path.empty());

    auto imported = std::make_shared<DataColorGrading>(nullptr);
    imported->ImportPickedCube({path});
    ASSERT_TRUE(imported->CubeTex());
    EXPECT_EQ(imported->CubeFileName, "Quorvel3DLut.cube");
    // The prop keeps the file's text unchanged, so it can rebuild the table from that text after
    // loading.
    EXPECT_EQ(imported->CubeFile, ReadText(path));
    // With a table in place the prop switches to another editor and offers no parameters, since
    // they no longer affect the picture.
    EXPECT_EQ(imported->GetEditor(), "Prefab/UI/Mireva/CustomLut");
    EXPECT_TRUE(imported->GetUIParams().empty());
    const auto again = Grade(*imported, ramp);
    // The look passes through a second table and through decimal text, so up to three levels of
    // difference are accepted.
    EXPECT_LE(MaxDifference(again, graded), 3);
    // The imported table replaces every other setting, exposure included.
    SetFloat(*imported, "_tone/_exposure", 1.0f);
    SetFloat(*imported, "_tone/_saturation", -100);
    // Strong settings that would change the picture clearly must have no effect at all, hence the
    // exact comparison.
    EXPECT_EQ(MaxDifference(Grade(*imported, ramp), again), 0);
    // Clearing the text returns the prop to baking.
    imported->CubeFile.clear();
    EXPECT_GT(MaxDifference(Grade(*imported, ramp), again), 20);
}

TEST_F(ColourTest, TheMenuImportReadsThePickedFile) {
    std::vector<Quorvel::Native::QVUI::PickRequest> requests;
    std::vector<std::string> answer;
    // This picker answers at once, inside the call, with whatever the answer list holds at that
    // moment. The list is captured by reference, so the test changes the reply between menu calls;
    // while it is empty it stands for a cancelled dialog.
    Quorvel::Native::QVUI::SetPicker(
        [&](const Quorvel::Native::QVUI::PickRequest& r, Quorvel::Native::QVUI::Picked done) {
            requests.push_back(r);
            done(answer);
        });
    int panels = 0;
    Quorvel::Ops::EditorHooks::Get().ResetUI = [&](const std::shared_ptr<Quorvel::Context>&, bool) { ++panels; };
    auto prop = std::make_shared<DataColorGrading>(nullptr);

    // Cancelled: nothing changes, the panels are shown again.
    EXPECT_TRUE(DataColorGrading::OnPropMenu(prop, DataColorGrading::kMenuImportCube));
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].title, "_select_files");
    EXPECT_EQ(requests[0].extensions, std::vector<std::string>{"cube"}) << "only look-up tables are listed";
    EXPECT_TRUE(prop->CubeFile.empty());
    // The panels come back after a cancelled pick as well, so the count rises with both menu
    // calls.
    EXPECT_EQ(panels, 1);

    // Two files are picked and only the first is read; the second holds junk that would be refused
    // if it were used.
    answer = {WriteText("Teal.cube", SmallCube()).string(), WriteText("Other.cube", "junk").string()};
    EXPECT_TRUE(DataColorGrading::OnPropMenu(prop, DataColorGrading::kMenuImportCube));
    EXPECT_EQ(prop->CubeFileName, fs::path(answer[0]).filename().string());
    EXPECT_EQ(prop->CubeFile, SmallCube());
    EXPECT_TRUE(prop->CubeTex());
    EXPECT_EQ(panels, 2);

    // The reader is found again after the prop is saved and loaded.
    auto loaded = std::make_shared<DataColorGrading>(nullptr);
    loaded->CubeFile = prop->CubeFile;
    loaded->OnFixRef(nullptr);
    EXPECT_TRUE(loaded->CubeTex());
    // Removed and added again (an undone delete), the prop builds its table anew.
    const auto table = loaded->CubeTex();
    // Removal gives up the table and adding builds it again from the kept text, with no render in
    // between. This differs from the baked table, which waits for the next grade.
    loaded->OnAddedOrRemoved(false);
    loaded->OnAddedOrRemoved(true);
    EXPECT_TRUE(loaded->CubeTex());
    EXPECT_NE(loaded->CubeTex(), table);
    // The picker refers to locals of this test, so it is taken out before they go.
    Quorvel::Native::QVUI::SetPicker(nullptr);
}

// Export and import run while both the C++ streams and, where available, the C library use a
// decimal comma. A file has to use points regardless, or it could not be read on another machine.
TEST_F(ColourTest, NumbersAreReadAndWrittenTheSameUnderAnyLocale) {
    // The new locale takes ownership of the facet, so nothing has to delete it. The call returns
    // the previous global locale, which is put back at the end.
    const std::locale before = std::locale::global(std::locale(std::locale::classic(), new CommaDecimals));
    // The call returns null and changes nothing when that locale is not installed; the test then
    // relies on the stream locale alone.
    const bool cLocale = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr; // when installed
    // A stream takes the global locale when it is constructed, so this one has to be created after
    // the switch to prove that the switch worked.
    std::ostringstream probe;
    probe << 0.5;
    EXPECT_EQ(probe.str(), "0,5") << "the stream locale is in effect";

    auto prop = NeutralProp();
    SetFloat(*prop, "_tone/_exposure", -0.35f);
    Grade(*prop, std::vector<Rgba>{{0, 0, 0, 255}});
    const std::string text = ReadText(prop->DumpCube("LocaleLut"));
    const auto lines = Lines(text);
    ASSERT_GT(lines.size(), 40u);
    // The size must appear as plain digits; the locale in effect would also group longer numbers.
    EXPECT_EQ(lines[1], "LUT_3D_SIZE 33");
    EXPECT_NE(lines[40].find('.'), std::string::npos) << lines[40];
    EXPECT_EQ(lines[40].find(','), std::string::npos) << lines[40];

    auto imported = std::make_shared<DataColorGrading>(nullptr);
    imported->CubeFile = SmallCube("LUT_3D_SIZE 2\nDOMAIN_MAX 1.0 1.0 1.0\n");
    ASSERT_TRUE(imported->GenerateCubetex());
    // Index 1 is the green value of the first texel. Reading "0.5" with a comma as the decimal
    // sign would stop at the point and give 0.
    EXPECT_EQ(imported->CubeTex()->GetPixelsFloat()[1], 0.5f);
    // The text exported under the comma locale must also be accepted while that locale is still in
    // effect.
    imported->CubeFile = text;
    EXPECT_TRUE(imported->GenerateCubetex());

    // The C locale is changed back only if the switch above succeeded.
    if (cLocale) std::setlocale(LC_ALL, "C");
    std::locale::global(before);
}

// A row with a value that is not a number is imported with zeros from that value on, reading goes
// on, and the user is told which lines (as an editor numbers them) were read so.
TEST_F(ColourTest, ARowWithAWordIsTakenWithZerosFromThereAndTheUserIsWarned) {
    std::string text = "LUT_3D_SIZE 2\n0 0 0\n0.5 word 0.25\n";
    for (int i = 0; i < 5; ++i) text += "1 1 1\n";
    text += "word 1 1\n";
    std::vector<std::pair<std::string, std::string>> warnings;
    QvTest::ScopedValue keepInfo(Quorvel::Project::ProjectHooks::Get().ShowInfo);
    Quorvel::Project::ProjectHooks::Get().ShowInfo = [&](const std::string& title, const std::string& body) {
        warnings.emplace_back(title, body);
    };
    Quorvel::Ops::EditorHooks::Get().ResetUI = [](const std::shared_ptr<Quorvel::Context>&, bool) {};
    auto prop = std::make_shared<DataColorGrading>(nullptr);
    ErrorLog log;
    prop->ImportPickedCube({WriteText("word.cube", text).string()});
    EXPECT_EQ(ReaderMessages(log.Lines()),
              (std::vector<std::string>{"Invalid data on line 2", "Invalid data on line 8"}));
    ASSERT_TRUE(prop->CubeTex()) << "the table is imported";
    EXPECT_EQ(prop->CubeFileName, fs::path(WriteText("word.cube", text)).filename().string());
    // The prop keeps the lines counted from 0, as the log does; the dialog adds one to each and so
    // names 3 and 9.
    EXPECT_EQ(prop->CubeZeroedLines(), (std::vector<int>{2, 8}));
    const auto v = prop->CubeTex()->GetPixelsFloat();
    // The second row keeps its 0.5 but loses the valid 0.25 behind the word. The last row starts
    // with the word, so all of it becomes zero.
    const float rows[8][3] = {{0, 0, 0}, {0.5f, 0, 0}, {1, 1, 1}, {1, 1, 1},
                              {1, 1, 1}, {1, 1, 1},    {1, 1, 1}, {0, 0, 0}};
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(v[r * 4 + c], rows[r][c]) << "row " << r << " value " << c;
    // Both lines are reported in a single dialog, under a different title from a refusal, because
    // the table was imported.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].first, Quorvel::Extension::LocString("_cube_import_warn_title"));
    EXPECT_NE(warnings[0].second.find(Quorvel::Extension::LocString("_cube_import_warn")), std::string::npos);
    EXPECT_NE(warnings[0].second.find(" 3, 9"), std::string::npos) << warnings[0].second;
    Quorvel::Colour::ColourHooks::Reset();
}
