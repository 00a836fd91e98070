#pragma once
// A projects folder made in the test: real project files (a fresh project root written by the
// project serializer) in GUID folders under the scratch data folder's "Projects", with the extra
// files a test asks for.
#include "core/Env.h"
#include "core/LogCapture.h"
#include "engine/serial/Serializer.h"
#include "model/nodes/DataProjectSetting.h"
#include "model/nodes/NodeGroup.h"
#include "project/ProjectLibrary.h"
#include "support/ProjectTree.h"
#include "support/ScratchDataFolder.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace QvTest {

namespace fs = std::filesystem;

inline void WriteText(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

inline std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// An archive with the given entries written directly with the zip library (names as given).
inline void MakeZip(const fs::path& file, const std::vector<std::pair<std::string, std::string>>& entries) {
    int err = 0;
    zip_t* z = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_TRUE(z);
    for (const auto& [name, content] : entries) {
        char* copy = static_cast<char*>(malloc(content.size() + 1));
        memcpy(copy, content.data(), content.size());
        zip_source_t* src = zip_source_buffer(z, copy, content.size(), 1);
        ASSERT_GE(zip_file_add(z, name.c_str(), src, ZIP_FL_ENC_UTF_8), 0) << name;
    }
    ASSERT_EQ(zip_close(z), 0);
}

// The GUID folder name of test project `n`.
inline std::string Guid(int n) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "00000000-0000-4000-8000-%012d", n);
    return buf;
}

class LibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::error_code ec;
        fs::remove_all(Projects(), ec);
        fs::remove_all(Quorvel::Env::CustomFontDir(), ec);
        fs::remove_all(Quorvel::Env::LutDir(), ec);
        fs::create_directories(Projects());
        projectText_ = ProjectText();
    }
    void TearDown() override { ProjectTree::Close(); }

    static fs::path Projects() { return Quorvel::Env::ProjectBaseDir(); }

    // The text of a fresh project file.
    static std::string ProjectText() {
        auto root = ProjectTree::Open();
        std::string text = Engine::Serial::Serialize(*root);
        ProjectTree::Close();
        return text;
    }

    // A project folder `guid` holding `name`.qv; its write time `ageSeconds` in the past.
    fs::path AddProject(const std::string& guid, const std::string& name, int ageSeconds = 0,
                        const std::string& tag = "", bool mini = false) {
        const fs::path dir = Projects() / guid;
        WriteText(dir / (name + ".qv"), projectText_);
        WriteText(dir / "thumb.png", "png");
        if (!tag.empty()) WriteText(dir / "tag.txt", tag);
        if (mini) WriteText(dir / "mini", "");
        fs::last_write_time(dir / (name + ".qv"), fs::file_time_type::clock::now() - std::chrono::seconds(ageSeconds));
        return dir;
    }

    static size_t ProjectLibraryFiles() { return Quorvel::Project::ProjectLibrary::ListProjectFiles().size(); }

    std::string projectText_;
    LogCapture log;
};

} // namespace QvTest
