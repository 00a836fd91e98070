#pragma once
// The project log: a running record of what happened to the open project, appended to
// "applog.txt" in the project folder at each Flush. Entries are echoed to the engine log; engine
// errors are recorded once per distinct stack trace. Safe to call from any thread.
#include <functional>
#include <string>
#include <string_view>

#include "engine/log/Log.h"

namespace Quorvel {

class Logger {
public:
    static void Init();
    // Stops recording (call after the last Flush); Log does nothing until the next Init.
    static void Destroy();

    static void Log(const std::string& text);
    static void LogError(const std::string& text);
    static void Assert(bool condition, const std::string& text);
    static void Flush();

    // "" without an open project, when the root has no project setting, or in the template
    // player; else "applog.txt" in the project folder.
    static std::string FilePath();

    // Where the open project's folder comes from ("" for none); without a source the log has no
    // file.
    static void SetProjectFolderSource(std::function<std::string()> source);

    // The engine-log notification the logger subscribes to (public so that traces can be fed in).
    static void OnEngineLog(Engine::LogType type, std::string_view message, std::string_view stackTrace);
};

} // namespace Quorvel
