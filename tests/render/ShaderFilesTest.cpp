// Every shader and compute file must compile for desktop GL 4.3 core and for GLES 3.1.
#include "support/BuildPaths.h"
#include "RenderTestContext.h"

#include "engine/gpu/ComputeShader.h"
#include "engine/gpu/Shader.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <cctype>
#include <unistd.h>

using namespace Engine;
using QvTest::RenderTest;
namespace fs = std::filesystem;

namespace {
bool HaveValidator() { return std::system("glslangValidator --version > /dev/null 2>&1") == 0; }

// Collects sources, then runs glslangValidator once over all of them (the extension picks the
// stage); the file names say which shader, pass and profile each one is.
class Validator {
public:
    Validator() : dir_(fs::temp_directory_path() / ("qv-glsl-" + std::to_string(::getpid()))) {
        fs::create_directories(dir_);
    }
    ~Validator() {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    void Add(std::string label, const std::string& source, const std::string& ext) {
        for (char& c : label)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        const fs::path file = dir_ / (std::to_string(files_.size()) + "_" + label + "." + ext);
        std::ofstream(file) << source;
        files_.push_back(file.string());
    }
    // Empty when every file passes; else the validator's report.
    std::string Run() const {
        std::string command = "glslangValidator";
        for (const auto& f : files_) command += " " + f;
        command += " 2>&1";
        std::string output;
        if (FILE* p = popen(command.c_str(), "r")) {
            char buf[512];
            while (fgets(buf, sizeof buf, p)) output += buf;
            if (pclose(p) == 0) return "";
        }
        // Keep only the errors, each with the file it belongs to.
        std::string report, file, line;
        std::istringstream in(output);
        while (std::getline(in, line)) {
            if (line.rfind(dir_.string(), 0) == 0) file = line.substr(dir_.string().size() + 1);
            else if (line.find("ERROR") != std::string::npos) report += file + ": " + line + "\n";
        }
        return report.empty() ? output : report;
    }

private:
    fs::path dir_;
    std::vector<std::string> files_;
};

// No keyword, and each keyword alone.
std::vector<std::set<std::string>> KeywordSets(const std::vector<std::string>& keywords) {
    std::vector<std::set<std::string>> sets{{}};
    for (const auto& k : keywords) sets.push_back({k});
    return sets;
}

std::vector<fs::path> Files(const std::string& sub, const std::string& ext) {
    std::vector<fs::path> out;
    const fs::path root = fs::path(QvTest::ResourceDir()) / sub;
    if (!fs::exists(root)) return out;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file() && e.path().extension() == ext) out.push_back(e.path());
    return out;
}
} // namespace

TEST_F(RenderTest, EveryShaderFileCompilesForDesktopAndES) {
    const bool validator = HaveValidator();
    Validator v;
    auto files = Files("shaders", ".shader");
    ASSERT_FALSE(files.empty());
    for (const auto& path : files) {
        std::string name = "Quorvel/" +
                           fs::relative(path, fs::path(QvTest::ResourceDir()) / "shaders").replace_extension().string();
        SCOPED_TRACE(name);
        auto shader = Shader::Find(name);
        ASSERT_NE(shader, nullptr);
        ASSERT_FALSE(shader->IsFallback()) << "does not parse";
        for (int p = 0; p < shader->PassCount(); ++p) {
            for (const auto& kw : KeywordSets(shader->Keywords())) {
                EXPECT_NE(shader->Program(p, kw), nullptr) << "pass " << p << " on this GL";
                std::string label = name + "_pass" + std::to_string(p);
                for (const auto& k : kw) label += "_" + k;
                for (bool es : {false, true}) {
                    v.Add(label + (es ? "_es" : "_gl"), shader->StageSource(p, GL_VERTEX_SHADER, es, kw), "vert");
                    v.Add(label + (es ? "_es" : "_gl"), shader->StageSource(p, GL_FRAGMENT_SHADER, es, kw), "frag");
                }
            }
        }
    }
    if (!validator) GTEST_SKIP() << "glslangValidator not installed: checked on this GL only";
    EXPECT_EQ(v.Run(), "");
}

TEST_F(RenderTest, EveryComputeFileCompilesForDesktopAndES) {
    const bool validator = HaveValidator();
    Validator v;
    auto files = Files("compute", ".compute");
    ASSERT_FALSE(files.empty());
    for (const auto& path : files) {
        const std::string name = path.stem().string();
        SCOPED_TRACE(name);
        auto cs = ComputeShader::Find(name);
        ASSERT_NE(cs, nullptr);
        for (int k = 0; k < cs->KernelCount(); ++k) {
            for (const auto& kw : KeywordSets(cs->Keywords())) {
                std::string error;
                EXPECT_NE(GLProgram::Build({{GL_COMPUTE_SHADER, cs->KernelSource(k, ContextIsES(), kw)}}, error),
                          nullptr)
                    << cs->KernelName(k) << ": " << error;
                for (bool es : {false, true})
                    v.Add(name + "_" + cs->KernelName(k) + (es ? "_es" : "_gl"), cs->KernelSource(k, es, kw), "comp");
            }
        }
    }
    if (!validator) GTEST_SKIP() << "glslangValidator not installed: checked on this GL only";
    EXPECT_EQ(v.Run(), "");
}
