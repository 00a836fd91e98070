/*
 * Prepares the data folder's fonts by one of two routes. When a Fonts folder is shipped,
 * SetUpFonts copies from it. Otherwise InstallFontStandIns walks a fixed table and links installed
 * system fonts under the shipped names.
 */
#include "app/FontStandIns.h"

#include "core/Env.h"
#include "engine/log/Log.h"
#include "engine/prefs/Prefs.h"
#include "engine/textmesh/SystemFonts.h"
#include "project/FileManager.h"

namespace Quorvel {

namespace fs = std::filesystem;

namespace {
struct FontStandIn {
    const char* language;
    const char* shipped;
    const char* installed;
};
constexpr FontStandIn kFontStandIns[] = {
    {"English", "Roboto.ttf", "Roboto-Regular.ttf"}, // the default text font
    {"English", "Lobster.ttf", "lobster.otf"},
    {"English", "KaushanScript.ttf", "KaushanScript-Regular.otf"},
    {"Chinese", "NotoSansSC.ttf", "NotoSansCJK-Regular.ttc"},
};
} // namespace

int InstallFontStandIns(const fs::path& fontDir) {
    int added = 0;
    for (const FontStandIn& f : kFontStandIns) {
        // For the first row, English/Roboto.ttf under fontDir becomes a link to the installed
        // Roboto-Regular.ttf.
        const fs::path target = fontDir / f.language / f.shipped;
        std::error_code ec;
        // symlink_status does not follow links, so even a dangling link counts as present and is
        // left alone.
        if (fs::exists(fs::symlink_status(target, ec))) continue;
        const std::string installed = Engine::FindSystemFont(f.installed);
        if (installed.empty()) continue;
        fs::create_directories(target.parent_path(), ec);
        // A link, not a copy: the CJK collection alone is some 20 MB.
        fs::create_symlink(installed, target, ec);
        if (ec) fs::copy_file(installed, target, ec);
        // ec holds the result of the last attempt: a good copy after a failed link clears it, so
        // the font counts.
        if (!ec) ++added;
    }
    return added;
}

void SetUpFonts() {
    const fs::path fontDir = Env::FontDir();
    fs::create_directories(fontDir);
    const fs::path readOnly = Project::FileManager::ReadOnlyDataDir();
    const fs::path shippedFonts = readOnly / "Fonts";
    if (!fs::is_directory(shippedFonts)) {
        if (const int n = InstallFontStandIns(fontDir); n > 0)
            Engine::Log::Warning("no fonts shipped in " + readOnly.string() + ": " + std::to_string(n) +
                                 " installed fonts stand in for them");
        return;
    }
    const fs::path chinese = fontDir / "Chinese";
    // An existing Chinese folder is taken as a sign of earlier setup: only NotoSansSC.ttf is then
    // checked, not the whole tree.
    if (fs::is_directory(chinese)) {
        const fs::path font = chinese / "NotoSansSC.ttf";
        const fs::path shipped = shippedFonts / "Chinese" / "NotoSansSC.ttf";
        if (!fs::exists(font)) {
            Engine::Prefs::SetInt("oldFontFixed", 1);
            fs::copy_file(shipped, font);
        } else if (Engine::Prefs::GetInt("oldFontFixed") == 0) {
            // Replaces the font while the flag reads 0; the flag is set after the copy, so a copy
            // that throws is tried again on the next call.
            fs::copy_file(shipped, font, fs::copy_options::overwrite_existing);
            Engine::Prefs::SetInt("oldFontFixed", 1);
        }
    } else {
        Project::FileManager::Main().CheckCopyFilesRecursively(shippedFonts.string(), fontDir.string());
    }
}

} // namespace Quorvel
