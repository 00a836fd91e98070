// tools/check-test-paths: a test that names a fixed path in the temporary directory fails the
// check; the real tests/ folder passes it.
#include "support/BuildPaths.h"
#include "support/ScratchDataFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

fs::path Script() { return fs::path(QvTest::ResourceDir()).parent_path() / "tools" / "check-test-paths"; }

int RunOn(const fs::path& root) {
    const std::string cmd = "python3 '" + Script().string() + "' '" + root.string() + "' 2>/dev/null";
    return std::system(cmd.c_str());
}

TEST(TestPathsCheck, TheProjectsTestsWriteOnlyBelowTheirScratchFolder) {
    EXPECT_EQ(RunOn(fs::path(QvTest::ResourceDir()).parent_path()), 0)
        << "run tools/check-test-paths to see the fixed paths";
}

TEST(TestPathsCheck, AFixedTemporaryPathFailsAndAScratchOnePasses) {
    const fs::path root = QvTest::ScratchFile("paths-check");
    fs::create_directories(root / "tests" / "demo");
    auto check = [&](const std::string& line) {
        std::ofstream(root / "tests" / "demo" / "DemoTest.cpp") << "#include <x>\n" << line << "\n";
        return RunOn(root);
    };
    struct Case {
        const char* line;
        bool passes;
    } cases[] = {
        {R"(WritePngFile("/tmp/pictures/a.png", w, h, px);)", false},          // fixed-path-ok: a case of the check
        {R"(const auto f = fs::temp_directory_path() / "fixed.mp4";)", false}, // fixed-path-ok: a case of the check
        {R"(auto f = (std::filesystem::temp_directory_path() / "x").string();)", false}, // fixed-path-ok: a case
        {R"(const auto f = QvTest::ScratchFile("pictures/a.png");)", true},
        {R"(Open("file:///tmp/x.html");)", true},
        {R"(EXPECT_FALSE(fs::exists("/tmp/refused")); // fixed-path-ok: never written)", true},
    };
    for (const Case& c : cases) EXPECT_EQ(check(c.line) == 0, c.passes) << c.line;
}

} // namespace
