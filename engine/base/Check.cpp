#include "engine/base/Check.h"

#include "engine/log/Log.h"

#include <atomic>
#include <mutex>
#include <set>
#include <utility>

namespace Engine::Check {

namespace {
// Set while the program's static objects are made, that is on the thread that starts it.
std::atomic<std::thread::id>& MainThread() {
    static std::atomic<std::thread::id> id{std::this_thread::get_id()};
    return id;
}
[[maybe_unused]] const bool kMainThreadTaken = (MainThread(), true);

// "folder/File.cpp" of a source path, whatever the checkout's location.
std::string_view ShortPath(std::string_view file) {
    const size_t last = file.find_last_of("/\\");
    if (last == std::string_view::npos || last == 0) return file;
    const size_t before = file.find_last_of("/\\", last - 1);
    return before == std::string_view::npos ? file : file.substr(before + 1);
}
} // namespace

void Fail(const char* file, int line, std::string_view message) {
    static std::mutex m;
    static std::set<std::pair<std::string, int>> seen;
    {
        std::lock_guard<std::mutex> lock(m);
        if (!seen.emplace(file, line).second) return;
    }
    Log::Error(std::string(ShortPath(file)) + ":" + std::to_string(line) + ": " + std::string(message));
}

void SetMainThread(std::thread::id id) { MainThread().store(id); }

bool IsMainThread() { return MainThread().load() == std::this_thread::get_id(); }

} // namespace Engine::Check
