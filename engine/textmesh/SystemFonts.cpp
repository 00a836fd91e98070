#include "engine/textmesh/SystemFonts.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <vector>

namespace Engine {

std::string FindSystemFont(const std::string& fileName) {
    static std::mutex mutex;
    static std::map<std::string, std::string> cache;
    std::lock_guard<std::mutex> lock(mutex);
    if (auto it = cache.find(fileName); it != cache.end()) return it->second;
    namespace fs = std::filesystem;
    std::vector<fs::path> roots{"/usr/share/fonts", "/usr/local/share/fonts"};
    if (const char* home = std::getenv("HOME")) roots.push_back(fs::path(home) / ".fonts");
    std::string found;
    for (const auto& root : roots) {
        std::error_code ec;
        if (!fs::is_directory(root, ec)) continue;
        for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec), end;
             !ec && it != end; it.increment(ec)) {
            if (it->path().filename() == fileName && it->is_regular_file(ec)) {
                found = it->path().string();
                break;
            }
        }
        if (!found.empty()) break;
    }
    cache[fileName] = found;
    return found;
}

} // namespace Engine
