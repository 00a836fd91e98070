#include "core/Logger.h"

#include "core/AppServices.h"
#include "core/Context.h"
#include "core/Env.h"

#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <set>
#include <unordered_set>
#include <vector>

namespace fs = std::filesystem;

namespace Quorvel {
namespace {

struct LogItem {
    std::string time;
    std::string log;
    std::string ToString() const { return "[" + time + "]" + log + "\n"; }
};

struct State {
    std::mutex mutex;
    std::unique_ptr<std::vector<LogItem>> logs; // null until Init
    std::set<std::string> receivedErrors;
    int listenerId = 0;
    std::function<std::string()> projectFolder;
};

State& state() {
    static State* s = new State(); // outlives static teardown: workers may still log at exit
    return *s;
}

std::string timeStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &local);
    return buf;
}

} // namespace

void Logger::Init() {
    State& s = state();
    int oldId = 0;
    {
        std::lock_guard lock(s.mutex);
        s.logs = std::make_unique<std::vector<LogItem>>();
        s.receivedErrors.clear();
        oldId = s.listenerId;
        s.listenerId = 0;
    }
    if (oldId) Engine::Log::RemoveListener(oldId);
    const int id = Engine::Log::AddListener(&Logger::OnEngineLog);
    std::lock_guard lock(s.mutex);
    s.listenerId = id;
}

void Logger::Destroy() {
    State& s = state();
    int id = 0;
    {
        std::lock_guard lock(s.mutex);
        id = s.listenerId;
        s.listenerId = 0;
        s.logs.reset(); // back to "not started": quit has flushed already
    }
    if (id) Engine::Log::RemoveListener(id);
}

void Logger::Log(const std::string& text) {
    const Context* context = AppServices::Get().LiveContext();
    const EUIState ui = context ? context->UIState() : EUIState::Prop;
    const std::string entry = text + "(" + ToString(ui) + ")";
    LogItem item{timeStamp(), entry};
    State& s = state();
    bool started;
    {
        std::lock_guard lock(s.mutex);
        started = s.logs != nullptr;
        if (started) s.logs->push_back(std::move(item));
    }
    if (!started) {
        // On Windows a logger that never started means the C++ runtime is missing.
        if (Env::IsWindows()) AppServices::Get().ErrorDialog("_info_vcredist_title", "_info_vcredist");
        return;
    }
    Engine::Log::Info(entry);
}

void Logger::LogError(const std::string& text) { Engine::Log::Error(text); }

void Logger::Assert(bool condition, const std::string& text) {
    if (!condition && !Env::IsEditor()) LogError("[Assetion False]:" + text);
}

void Logger::OnEngineLog(Engine::LogType type, std::string_view message, std::string_view stackTrace) {
    if (type != Engine::LogType::Error && type != Engine::LogType::Exception) return;
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (!s.logs) return;
    if (!s.receivedErrors.emplace(stackTrace).second) return;
    const std::string t = timeStamp();
    s.logs->push_back({t, "[-----Error Received-----]"});
    s.logs->push_back({t, std::string(message)});
    s.logs->push_back({t, std::string(stackTrace)});
    s.logs->push_back({t, "[------------------------]"});
}

void Logger::SetProjectFolderSource(std::function<std::string()> source) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.projectFolder = std::move(source);
}

std::string Logger::FilePath() {
    if (const Context* context = AppServices::Get().LiveContext(); context && context->IsTP()) return "";
    std::function<std::string()> source;
    {
        State& s = state();
        std::lock_guard lock(s.mutex);
        source = s.projectFolder;
    }
    const std::string folder = source ? source() : std::string();
    if (folder.empty()) return "";
    return (fs::path(folder) / Env::LogFileName).string();
}

void Logger::Flush() {
    const std::string path = FilePath();
    if (path.empty()) return;
    std::string failure;
    {
        State& s = state();
        std::lock_guard lock(s.mutex);
        if (!s.logs) return;
        // Each distinct text once, at the time it first appeared.
        std::unordered_set<std::string> seen;
        std::string block = "**************************\n";
        for (const LogItem& item : *s.logs)
            if (seen.insert(item.log).second) block += item.ToString() + "\n";

        std::error_code ec;
        const bool exists = fs::exists(path, ec);
        std::ofstream out(path, std::ios::app | std::ios::binary);
        if (out && !exists) out << "Project Log:" << path << "\n";
        if (out) out << block;
        if (out) out.flush();
        if (out) s.logs->clear();
        else failure = path; // keep the entries for the next flush
    }
    if (!failure.empty()) Engine::Log::Warning("cannot write project log: " + failure);
}

} // namespace Quorvel
