#include "LogCapture.h"
#include "TempDir.h"
#include "core/AppServices.h"
#include "core/Context.h"
#include "core/Env.h"
#include "core/Logger.h"
#include "model/OpenProject.h"
#include "model/nodes/DataProjectSetting.h"
#include "model/nodes/NodeGroup.h"

#include <gtest/gtest.h>

#include <regex>
#include <thread>

using namespace Quorvel;

namespace {

// An open project: a root with its project setting, whose folder exists.
struct ProjectLog : ::testing::Test {
    struct Folder {
        std::filesystem::path path;
        Folder() = default;
        explicit Folder(std::string p) : path(std::move(p)) {}
        std::string Str() const { return path.string(); }
        const std::filesystem::path& Path() const { return path; }
    } project;
    std::shared_ptr<Logic::NodeGroup> root;
    void SetUp() override {
        OpenProject::Current().Context = std::make_shared<Context>();
        root = Logic::NodeGroup::CreateProjectRoot();
        OpenProject::Current().Root = root;
        auto setting = root->GetProp<Data::DataProjectSetting>();
        setting->ProjectGUID = "5f0c2d7e-4b1a-4e8e-9a51-1c2b3d4e5f60";
        project = Folder(setting->ProjectPath());
        std::filesystem::remove_all(project.Path());
        std::filesystem::create_directories(project.Path());
        Logger::Init();
    }
    void TearDown() override {
        Logger::Destroy();
        std::filesystem::remove_all(project.Path());
        OpenProject::Current().Root.reset();
        if (root) root->Destroy();
        OpenProject::Current().Context.reset();
    }
    std::string File() const { return ReadFile(project.Path() / "applog.txt"); }
};

const std::string kStamp = R"(\[\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\])";

} // namespace

TEST_F(ProjectLog, FileLayoutAndDistinctEntries) {
    Logger::Log("New Project");
    OpenProject::Current().Context->SetUIState(EUIState::Export);
    Logger::Log("Export Started");
    OpenProject::Current().Context->SetUIState(EUIState::Prop);
    Logger::Log("New Project");
    Logger::Flush();
    const std::string path = (project.Path() / "applog.txt").string();
    const std::regex first("Project Log:" + std::regex_replace(path, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)") +
                           "\n\\*{26}\n" + kStamp + "New Project\\(Prop\\)\n\n" + kStamp +
                           "Export Started\\(Export\\)\n\n");
    EXPECT_TRUE(std::regex_match(File(), first)) << File();

    // A second flush appends without a new header; a text logged again after a flush is written again.
    Logger::Log("New Project");
    Logger::Flush();
    Logger::Flush(); // nothing pending: just the asterisk line
    EXPECT_TRUE(std::regex_match(File(), std::regex(R"(Project Log:[^\n]*\n[\s\S]*)")));
    EXPECT_TRUE(std::regex_search(File(), std::regex("\n\n\\*{26}\n" + kStamp + "New Project\\(Prop\\)\n\n\\*{26}\n$")))
        << File();
}

TEST_F(ProjectLog, EntriesWaitWithoutAProjectOrInTemplatePlayer) {
    Logger::Log("kept");
    OpenProject::Current().Context->SetUIState(EUIState::TP);
    EXPECT_EQ(Logger::FilePath(), "");
    Logger::Flush();
    EXPECT_FALSE(std::filesystem::exists(project.Path() / "applog.txt"));
    OpenProject::Current().Context->SetUIState(EUIState::Prop);
    OpenProject::Current().Root.reset();
    Logger::Flush();
    EXPECT_FALSE(std::filesystem::exists(project.Path() / "applog.txt"));

    auto setting = root->GetProp<Data::DataProjectSetting>();
    const std::string guid = setting->ProjectGUID;
    setting->ProjectGUID.clear(); // a root that has no project folder yet
    OpenProject::Current().Root = root;
    Logger::Flush();
    EXPECT_FALSE(std::filesystem::exists(project.Path() / "applog.txt"));

    setting->ProjectGUID = guid;
    Logger::Flush();
    EXPECT_NE(File().find("]kept(Prop)\n\n"), std::string::npos) << File();
}

TEST_F(ProjectLog, UnwritableFileKeepsEntries) {
    std::filesystem::remove_all(project.Path());
    LogCapture log;
    Logger::Log("survives");
    Logger::Flush();
    EXPECT_TRUE(log.Contains("cannot write project log"));
    std::filesystem::create_directories(project.Path());
    Logger::Flush();
    EXPECT_NE(File().find("survives(Prop)"), std::string::npos);
}

TEST_F(ProjectLog, EngineErrorsOncePerStackTrace) {
    Logger::OnEngineLog(Engine::LogType::Error, "first", "at A\nat B");
    Logger::OnEngineLog(Engine::LogType::Exception, "same trace, other text", "at A\nat B");
    Logger::OnEngineLog(Engine::LogType::Warning, "a warning", "at W");
    Logger::OnEngineLog(Engine::LogType::Log, "a message", "at L");
    Engine::Log::Error("engine error without trace");
    Engine::Log::Error("second error without trace");
    Logger::Flush();
    const std::string f = File();
    const std::string block = "]\\[-----Error Received-----\\]\n\n" + kStamp;
    EXPECT_TRUE(std::regex_search(f, std::regex(block + "first\n\n" + kStamp + "at A\nat B\n\n" + kStamp +
                                                "\\[------------------------\\]\n\n")))
        << f;
    EXPECT_NE(f.find("engine error without trace"), std::string::npos);
    for (const char* absent : {"same trace", "a warning", "a message", "second error"})
        EXPECT_EQ(f.find(absent), std::string::npos) << absent;
}

TEST_F(ProjectLog, EchoesEntriesAndAssertsToEngineLog) {
    LogCapture log;
    Logger::Log("Project Setting Changed:_fps");
    Logger::Assert(true, "fine");
    Logger::Assert(false, "broken");
    EXPECT_EQ(log.Of(Engine::LogType::Log), std::vector<std::string>{"Project Setting Changed:_fps(Prop)"});
    EXPECT_EQ(log.Errors(), std::vector<std::string>{"[Assetion False]:broken"});
}

TEST_F(ProjectLog, NothingRecordedWhileStopped) {
    Logger::Log("before stop");
    Logger::Flush();
    Logger::Destroy();
    LogCapture log;
    Logger::Log("while stopped");
    Engine::Log::Error("error while stopped");
    EXPECT_TRUE(log.Of(Engine::LogType::Log).empty()) << "not echoed either";
    Logger::Init();
    Logger::Flush();
    const std::string f = File();
    EXPECT_NE(f.find("before stop"), std::string::npos);
    EXPECT_EQ(f.find("while stopped"), std::string::npos);
}

TEST_F(ProjectLog, ConcurrentWritersLoseNothing) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 50; ++i) Logger::Log("w" + std::to_string(t) + "-" + std::to_string(i));
        });
    for (int i = 0; i < 20; ++i) Logger::Flush();
    for (auto& th : threads) th.join();
    Logger::Flush();
    const std::string f = File();
    for (int t = 0; t < 4; ++t)
        for (int i = 0; i < 50; ++i)
            EXPECT_NE(f.find("]w" + std::to_string(t) + "-" + std::to_string(i) + "(Prop)\n"), std::string::npos);
}

// A logger that never started on Windows means the C++ runtime is missing: the user is told so,
// once per entry, through the overlay's error dialog; other platforms stay silent.
TEST_F(ProjectLog, AStoppedLoggerOnWindowsAsksForTheRuntime) {
    Logger::Destroy();
    std::vector<std::pair<std::string, std::string>> shown;
    auto& app = AppServices::Get();
    const auto saved = app.ErrorDialog;
    app.ErrorDialog = [&](const std::string& title, const std::string& text) { shown.emplace_back(title, text); };
    const EPlatform was = Env::Platform();
    for (EPlatform platform : {EPlatform::Linux, EPlatform::Windows}) {
        Env::SetPlatform(platform);
        Logger::Log("while stopped");
    }
    Env::SetPlatform(was);
    app.ErrorDialog = saved;
    Logger::Init();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].first, "_info_vcredist_title");
    EXPECT_EQ(shown[0].second, "_info_vcredist");
}
