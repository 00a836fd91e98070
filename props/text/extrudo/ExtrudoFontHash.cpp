/*
 * Finds fonts by file name in one table and loads a missing one through a file request run as a
 * coroutine. A fetch creates the table on first use, looks the name up, and if need be starts a
 * load and looks again when that ends. A failed load leaves no entry, so the next fetch tries
 * again. Nothing locks the table, so calls must come from one thread.
 */
#include "props/text/extrudo/ExtrudoFontHash.h"

#include "core/Env.h"
#include "engine/log/Log.h"
#include "project/FileManager.h"
#include "props/text/extrudo/StaticCoroutine.h"
#include "props/text/extrudo/WebRequestUtilities.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <optional>

namespace Halvane::Extrudo {

namespace fs = std::filesystem;
using Common::Utilities::StaticCoroutine;
using Common::Utilities::UrlRequest;
using Common::Utilities::WebRequestUtilities;

namespace {
// The outer optional tells "not set up yet" from a table that is merely empty.
std::optional<std::map<std::string, std::shared_ptr<ExtrudoFont>>>& Table() {
    static std::optional<std::map<std::string, std::shared_ptr<ExtrudoFont>>> table;
    return table;
}

// A font is named by its bare file name: nothing that leaves the fonts folder.
bool IsBareFileName(const std::string& name) {
    // "a.ttf" passes; "../a.ttf", "x/a.ttf" and "C:a.ttf" don't, nor does "a..ttf".
    return !name.empty() && name != "." && name.find("..") == std::string::npos &&
           name.find_first_of("/\\:") == std::string::npos;
}

std::string Upper(std::string s) {
    // toupper is undefined for negative values, which a plain char may hold, hence the cast.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

void CopyMissing(const fs::path& from, const fs::path& to, const std::string& ext) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(from, ec)) {
        if (!e.is_regular_file(ec) || e.path().extension() != ext) continue;
        const fs::path target = to / e.path().filename();
        if (fs::exists(target, ec)) continue;
        // A failed copy is logged and the loop goes on with the next file.
        if (!fs::copy_file(e.path(), target, ec))
            Engine::Log::Warning("can't copy font " + e.path().string() + ": " + ec.message());
    }
}
} // namespace

void ExtrudoFontHash::FetchFont(const std::string& fontName, Handler handler) {
    if (!handler) return;
    if (fontName.empty()) {
        handler(nullptr);
        return;
    }
    // Must run first, as the lookup below dereferences the optional.
    if (!Table()) RefreshFontHash();
    if (auto it = Table()->find(fontName); it != Table()->end()) {
        handler(it->second);
        return;
    }
    // The flag is ignored: it tells that the request succeeded, not that the bytes were a usable
    // font. The table decides.
    TryAddingFont(fontName, [fontName, handler](bool) {
        std::shared_ptr<ExtrudoFont> font;
        if (Table())
            if (auto it = Table()->find(fontName); it != Table()->end()) font = it->second;
        handler(font);
    });
}

void ExtrudoFontHash::TryAddingFont(const std::string& fontName, std::function<void(bool)> done) {
    if (!IsBareFileName(fontName)) {
        Engine::Log::Warning("font name refused, not a file name: " + fontName);
        done(false);
        return;
    }
    std::string path = (fs::path(Quorvel::Project::FileManager::ReadOnlyDataDir()) / "Fonts" / fontName).string();
    if (path.find("://") == std::string::npos) path = "file://" + path;
    StaticCoroutine* host = StaticCoroutine::Instance();
    if (!host) {
        done(false);
        return;
    }
    auto finished = [fontName, done](bool ok, UrlRequest& request) {
        if (ok) {
            auto face = Typeface::LoadFromBytes(request.Data());
            // Two requests for one name can overlap. The first font stored stays, so both callers
            // get the same object, and the table may also have been reset meanwhile.
            if (face && Table() && !Table()->count(fontName))
                Table()->emplace(fontName, std::make_shared<ExtrudoFont>(face));
        }
        done(ok);
    };
    host->StartRoutine(WebRequestUtilities::SendRequest(UrlRequest::Get(path), nullptr, nullptr, finished, true));
}

void ExtrudoFontHash::RefreshFontHash() {
    Engine::Log::Info("Clear Extrudo font hash");
    // Replaces any existing table; fonts still in use live on through their shared pointers.
    Table().emplace();
    const fs::path target = Quorvel::Env::FontDir();
    std::error_code ec;
    fs::create_directories(target, ec);
    const fs::path source = fs::path(Quorvel::Project::FileManager::ReadOnlyDataDir()) / "Fonts";
    for (const char* ext : {".ttf", ".otf"}) CopyMissing(source, target, ext);
}

std::vector<std::string> ExtrudoFontHash::GetAvailableFonts() {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(Quorvel::Env::FontDir(), ec)) {
        const std::string name = e.path().filename().string();
        const std::string ext = Upper(e.path().extension().string());
        if (!name.empty() && name[0] != '.' && (ext == ".TTF" || ext == ".OTF")) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool ExtrudoFontHash::Holds(const std::string& fontName) { return Table() && Table()->count(fontName) > 0; }

// The next fetch sets the table up again. A request that ends before then stores nothing.
void ExtrudoFontHash::Reset() { Table().reset(); }

} // namespace Halvane::Extrudo
