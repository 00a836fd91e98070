// tools/check-layering, run by the build: an include of a folder above fails unless it is one of
// the listed narrow interfaces, and a listed interface no longer used fails too.
#include "support/BuildPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

namespace {

namespace fs = std::filesystem;

class LayeringCheck : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device rd;
        root = fs::temp_directory_path() / ("qv-layering-" + std::to_string(rd()));
        fs::create_directories(root / "tools");
        Write("engine/base/Low.h", "#pragma once\n");
        Write("model/Thing.h", "#pragma once\n#include \"engine/base/Low.h\"\n");
        Allow("");
    }
    void TearDown() override { fs::remove_all(root); }

    void Write(const std::string& path, const std::string& text) {
        fs::create_directories((root / path).parent_path());
        std::ofstream(root / path) << text;
    }
    void Allow(const std::string& lines) { Write("tools/layering-allow.txt", "# narrow interfaces\n" + lines); }
    int Run() {
        const fs::path script = fs::path(QvTest::ResourceDir()).parent_path() / "tools" / "check-layering";
        const std::string cmd = "python3 '" + script.string() + "' '" + root.string() + "' 2>/dev/null";
        return std::system(cmd.c_str());
    }

    fs::path root;
};

TEST_F(LayeringCheck, DownwardIncludesPass) { EXPECT_EQ(Run(), 0); }

TEST_F(LayeringCheck, AnUpwardIncludeFailsUnlessItIsAListedInterface) {
    Write("engine/base/Bad.h", "#pragma once\n#include \"model/Thing.h\"\n");
    EXPECT_NE(Run(), 0);
    Allow("engine -> model/Thing.h\n");
    EXPECT_EQ(Run(), 0);
    Allow("engine -> model/\n"); // a folder prefix
    EXPECT_EQ(Run(), 0);
    Allow("core -> model/Thing.h\n"); // listed for another folder
    EXPECT_NE(Run(), 0);
}

TEST_F(LayeringCheck, AListedInterfaceNoLongerUsedFails) {
    Allow("engine -> model/Thing.h\n");
    EXPECT_NE(Run(), 0);
}

// Inside ui/ the kit sits below the panel folders and those below the editor root; a folder the
// check does not list is a screen and ranks with the editor root.
TEST_F(LayeringCheck, UiSubFoldersIncludeOnlyTheirRankOrBelow) {
    struct Case {
        const char* from;
        const char* to;
        bool passes;
    } cases[] = {
        {"ui/props/Row.cpp", "ui/kit/Widget.h", true},        {"ui/editor/Root.cpp", "ui/props/Panel.h", true},
        {"ui/props/Row.cpp", "ui/curves/Editor.h", true}, // panel folders share a rank
        {"ui/home/Home.cpp", "ui/editor/Root.h", true},       {"ui/editor/Root.cpp", "ui/home/Home.h", true},
        {"ui/home/Home.cpp", "ui/timeline/Bar.h", true},      {"ui/kit/Widget.cpp", "ui/props/Panel.h", false},
        {"ui/kit/Widget.cpp", "ui/home/Home.h", false},       {"ui/timeline/Bar.cpp", "ui/editor/Root.h", false},
        {"ui/colour/Wheel.cpp", "ui/export/Screen.h", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        fs::remove_all(root / "ui");
        Write(c.to, "#pragma once\n");
        Write(c.from, std::string("#include \"") + c.to + "\"\n");
        EXPECT_EQ(Run() == 0, c.passes);
    }
}

TEST_F(LayeringCheck, AnAllowedUiCrossingNamesItsSubFolder) {
    Write("ui/editor/UILayout.h", "#pragma once\n");
    Write("ui/props/Row.cpp", "#include \"ui/editor/UILayout.h\"\n");
    EXPECT_NE(Run(), 0);
    Allow("ui/timeline -> ui/editor/UILayout.h\n");
    EXPECT_NE(Run(), 0);
    Allow("ui/props -> ui/editor/UILayout.h\n");
    EXPECT_EQ(Run(), 0);
}

} // namespace
