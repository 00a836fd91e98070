#include "app/FontStandIns.h"

#include "engine/textmesh/SystemFonts.h"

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
        const fs::path target = fontDir / f.language / f.shipped;
        std::error_code ec;
        if (fs::exists(fs::symlink_status(target, ec))) continue;
        const std::string installed = Engine::FindSystemFont(f.installed);
        if (installed.empty()) continue;
        fs::create_directories(target.parent_path(), ec);
        // A link, not a copy: the CJK collection alone is some 20 MB.
        fs::create_symlink(installed, target, ec);
        if (ec) fs::copy_file(installed, target, ec);
        if (!ec) ++added;
    }
    return added;
}

} // namespace Quorvel
