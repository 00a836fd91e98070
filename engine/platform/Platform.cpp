#include "engine/platform/Platform.h"

#include "engine/log/Log.h"
#include "engine/platform/BuildPaths.h"
#include "engine/prefs/Prefs.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>

namespace fs = std::filesystem;

namespace Engine {
namespace {

struct State {
    std::mutex mutex;
    std::string persistentOverride;
    Platform::URLOpener opener;
};

State& state() {
    static State* s = new State();
    return *s;
}

std::string envOr(const char* name, const std::string& fallback = "") {
    const char* v = std::getenv(name);
    return (v && *v) ? std::string(v) : fallback;
}

std::string homeDir() { return envOr("HOME", fs::temp_directory_path().string()); }

// Returns `dir` after making sure it exists; failures are logged and the path still returned,
// so callers fail on their own file operation with a clear message.
std::string ensureDir(const fs::path& dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) Log::Error("cannot create folder " + dir.string() + ": " + ec.message());
    return dir.string();
}

bool dataDirOverridden() {
    {
        std::lock_guard lock(state().mutex);
        if (!state().persistentOverride.empty()) return true;
    }
    return !envOr("QUORVEL_DATA_DIR").empty();
}

std::string firstLine(const char* file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
    return line;
}

std::string osReleaseName() {
    std::ifstream in("/etc/os-release");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("PRETTY_NAME=", 0) != 0) continue;
        std::string v = line.substr(12);
        if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'')) v = v.substr(1, v.size() - 2);
        return v;
    }
    return "";
}

// A URL must start with a scheme ("https:", "mailto:"); anything else, in particular text that a
// launcher could read as an option, is refused.
bool hasScheme(const std::string& url) {
    size_t colon = url.find(':');
    if (colon == std::string::npos || colon == 0) return false;
    if (!std::isalpha(static_cast<unsigned char>(url[0]))) return false;
    for (size_t i = 1; i < colon; ++i) {
        char c = url[i];
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return false;
    }
    for (char c : url)
        if (static_cast<unsigned char>(c) < 0x20) return false;
    return true;
}

} // namespace

std::string Platform::PersistentDataPath() {
    std::string dir;
    {
        std::lock_guard lock(state().mutex);
        dir = state().persistentOverride;
    }
    if (dir.empty()) dir = envOr("QUORVEL_DATA_DIR");
    if (dir.empty()) {
        std::string xdg = envOr("XDG_DATA_HOME");
        dir = (xdg.empty() ? fs::path(homeDir()) / ".local" / "share" / "quorvel" : fs::path(xdg) / "quorvel").string();
    }
    return ensureDir(dir);
}

std::string Platform::TemporaryCachePath() {
    // With a chosen data folder (tests, portable installs) the cache goes with it, so nothing of
    // that run lands in the user's own cache.
    if (dataDirOverridden()) return ensureDir(fs::path(PersistentDataPath()) / "TemporaryCache");
    std::string xdg = envOr("XDG_CACHE_HOME");
    return ensureDir(xdg.empty() ? fs::path(homeDir()) / ".cache" / "quorvel" : fs::path(xdg) / "quorvel");
}

std::string Platform::StreamingAssetsPath() { return BuildPaths::ResourceDir(); }

void Platform::SetPersistentDataPath(const std::string& path) {
    {
        std::lock_guard lock(state().mutex);
        state().persistentOverride = path.empty() ? std::string() : fs::absolute(path).string();
    }
    Prefs::Close(); // the settings database lives in the data folder: reopen it in the new one
}

std::string Platform::DataFolderProblem() {
    const fs::path dir = PersistentDataPath();
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return "the data folder " + dir.string() + " cannot be made";
    // Asked of the folder itself: permissions, a read-only mount or a full disk all show here.
    const fs::path probe = dir / (".write-check-" + std::to_string(::getpid()));
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return "the data folder " + dir.string() + " cannot be written: " + std::strerror(errno);
    const bool wrote = ::write(fd, "x", 1) == 1;
    const int writeErrno = errno;
    ::close(fd);
    fs::remove(probe, ec);
    if (!wrote) return "the data folder " + dir.string() + " cannot be written: " + std::strerror(writeErrno);
    return "";
}

std::string Platform::DeviceModel() {
    std::string vendor = firstLine("/sys/devices/virtual/dmi/id/sys_vendor");
    std::string product = firstLine("/sys/devices/virtual/dmi/id/product_name");
    if (!product.empty()) return vendor.empty() ? product : vendor + " " + product;
    utsname u{};
    if (uname(&u) == 0) return std::string("PC ") + u.machine;
    return "PC";
}

std::string Platform::OperatingSystem() {
    utsname u{};
    std::string os = uname(&u) == 0 ? std::string(u.sysname) + " " + u.release : "Linux";
    std::string distro = osReleaseName();
    return distro.empty() ? os : os + " (" + distro + ")";
}

std::string Platform::SystemLanguage() {
    // The usual precedence of the locale variables for messages.
    std::string locale = envOr("LC_ALL");
    if (locale.empty()) locale = envOr("LC_MESSAGES");
    if (locale.empty()) locale = envOr("LANG");
    std::string lang;
    for (char c : locale) {
        if (!std::isalpha(static_cast<unsigned char>(c))) break;
        lang += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (lang.empty() || lang == "c" || lang == "posix") return "en";
    return lang;
}

std::uint64_t Platform::FreeDiskSpace(const std::string& path) {
    // A file that does not exist yet is asked about through its nearest existing folder.
    std::error_code ec;
    fs::path p = fs::absolute(path.empty() ? fs::path(".") : fs::path(path), ec);
    while (!p.empty() && !fs::exists(p, ec)) {
        fs::path parent = p.parent_path();
        if (parent == p) break;
        p = parent;
    }
    fs::space_info info = fs::space(p, ec);
    if (ec) {
        Log::Warning("cannot read free disk space of " + path + ": " + ec.message());
        return 0;
    }
    return info.available;
}

namespace {
// SDL opens addresses through xdg-open on Linux and reports success once it has started a
// process, even when that program is missing: look for it first.
bool desktopOpenerFound() {
#ifdef __linux__
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "";
    size_t start = 0;
    while (start <= dirs.size()) {
        const size_t end = std::min(dirs.find(':', start), dirs.size());
        const fs::path candidate = fs::path(dirs.substr(start, end - start)) / "xdg-open";
        std::error_code ec;
        if (end > start && fs::is_regular_file(candidate, ec) && access(candidate.c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
#else
    return true;
#endif
}
} // namespace

bool Platform::OpenURL(const std::string& url) {
    if (!hasScheme(url)) {
        Log::Warning("refused to open an address without a scheme: " + url);
        return false;
    }
    URLOpener opener;
    {
        std::lock_guard lock(state().mutex);
        opener = state().opener;
    }
    if (opener) return opener(url);
    if (!desktopOpenerFound()) {
        Log::Warning("cannot open address (no xdg-open on this system): " + url);
        return false;
    }
    // SDL starts the desktop's opener directly (no shell), so the address cannot become a command.
    if (SDL_OpenURL(url.c_str()) != 0) {
        Log::Warning(std::string("cannot open address: ") + SDL_GetError());
        return false;
    }
    return true;
}

bool Platform::IsWebAddress(const std::string& url) {
    std::string head = url.substr(0, 8);
    for (char& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return (head.rfind("https://", 0) == 0 || head.rfind("http://", 0) == 0) && hasScheme(url);
}

bool Platform::OpenWebURL(const std::string& url) {
    if (!IsWebAddress(url)) {
        Log::Warning("refused to open a link that is not a web address: " + url);
        return false;
    }
    return OpenURL(url);
}

std::string Platform::FileURL(const std::string& path) {
    std::error_code ec;
    std::string absolute = fs::absolute(path, ec).lexically_normal().string();
    if (ec) absolute = path;
    std::string url = "file://";
    for (unsigned char c : absolute) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            url += static_cast<char>(c);
        } else {
            static const char* hex = "0123456789ABCDEF";
            url += '%';
            url += hex[c >> 4];
            url += hex[c & 15];
        }
    }
    return url;
}

void Platform::FitToDisplay(int& width, int& height) {
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) return;
    width = std::min(width, usable.w);
    height = std::min(height, usable.h);
}

bool Platform::OpenFolder(const std::string& folder) { return OpenURL(FileURL(folder)); }

void Platform::SetURLOpener(URLOpener opener) {
    std::lock_guard lock(state().mutex);
    state().opener = std::move(opener);
}

} // namespace Engine
