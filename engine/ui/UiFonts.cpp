/*
 * Loads up to three system font files on first request and keeps one asset per slot until Reset.
 * The getters all go through load(), and the bold and CJK ones fall back to the regular slot when
 * their own gives nothing. For() then chooses between them by whether the Latin face lacks
 * characters of the text.
 */
#include "engine/ui/UiFonts.h"

#include "engine/log/Log.h"
#include "engine/textmesh/SystemFonts.h"
#include "engine/textmesh/Utf8.h"

namespace Engine::UI {
namespace {

struct Fonts {
    bool loaded[3] = {false, false, false};
    std::shared_ptr<FontAsset> assets[3];
};
Fonts& fonts() {
    static Fonts f;
    return f;
}

std::shared_ptr<FontAsset> load(int which) {
    Fonts& f = fonts();
    if (f.loaded[which]) return f.assets[which];
    // Set before the search, so a font that is not found is warned about once and then stays null,
    // with no new search until Reset.
    f.loaded[which] = true;
    static const char* files[3] = {"NotoSans-Regular.ttf", "NotoSans-Bold.ttf", "NotoSansCJK-Regular.ttc"};
    const std::string path = FindSystemFont(files[which]);
    auto face = path.empty() ? nullptr : FontFace::Load(path);
    if (!face) {
        Log::Warning(std::string("UI font not found: ") + files[which]);
        return nullptr;
    }
    FontAssetSettings s;
    s.samplingPointSize = 48;
    s.padding = 6;
    s.atlasWidth = s.atlasHeight = 1024;
    s.multiAtlas = true;
    f.assets[which] = FontAsset::Create(face, s);
    return f.assets[which];
}

} // namespace

std::shared_ptr<FontAsset> UiFonts::Regular() { return load(0); }
std::shared_ptr<FontAsset> UiFonts::Bold() { return load(1) ? load(1) : load(0); }
std::shared_ptr<FontAsset> UiFonts::CJK() { return load(2) ? load(2) : load(0); }
bool UiFonts::HasBoldFace() { return load(1) != nullptr; }

std::shared_ptr<FontAsset> UiFonts::For(const std::string& text, bool bold) {
    std::shared_ptr<FontAsset> latin = bold ? Bold() : Regular();
    if (latin && latin->Face() && !latin->MissingCharacters(text).empty())
        if (auto cjk = CJK()) return cjk;
    return latin ? latin : CJK();
}

void UiFonts::Reset() {
    Fonts& f = fonts();
    for (auto& a : f.assets)
        if (a) a->Destroy();
    // Clearing the flags as well makes the next request search and load again.
    f = Fonts{};
}

} // namespace Engine::UI
