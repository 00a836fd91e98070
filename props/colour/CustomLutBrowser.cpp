/*
 * Lists look-up tables as tiles, built-in ones from fixed names and the user's from a folder on
 * disk, and applies, imports or deletes them. Tiles loads the table of each entry, and Select
 * copies that table into the prop, so choosing a tile reads no file again. Import only copies
 * files into the user's folder and names the last one in the prop; new tiles appear when Tiles is
 * next called. Folder access uses error codes, so a missing folder reads as an empty one.
 */
#include "props/colour/CustomLutBrowser.h"

#include "core/Env.h"
#include "engine/log/Log.h"
#include "engine/prefs/Prefs.h"
#include "media/QVCube.h"
#include "media/QVFile.h"
#include "model/OpenProject.h"
#include "model/nodes/Node.h"
#include "model/playback/FetchManager.h"
#include "model/playback/PlaybackServices.h"
#include "props/colour/DataCustomLut.h"
#include "props/colour/LutTexture.h"

#include <algorithm>
#include <cctype>

namespace Quorvel::Colour {

namespace fs = std::filesystem;

namespace {
std::string Lower(std::string s) {
    // The unsigned char parameter matters: tolower is undefined for negative values, which plain
    // char can give for bytes above 127.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}
std::vector<std::string> Entries(const char* folder, const char* prefix, int count) {
    std::vector<std::string> v;
    for (int i = 1; i <= count; ++i) {
        char name[32];
        // Numbers start at 1 and are padded to two digits: prefix PL with count 8 gives PL01.cube
        // to PL08.cube.
        std::snprintf(name, sizeof name, "%s%02d.cube", prefix, i);
        v.push_back(std::string(folder) + "/" + name);
    }
    return v;
}
void ErrorDialog(const std::string& title, const std::string& text) {
    auto& dialog = Logic::PlaybackServices::Get().ErrorDialog;
    // Without an installed dialog the message is dropped.
    if (dialog) dialog(title, text, "_ok");
}
// Once per installation: the warning about user files that cannot be used.
void WarnUnreadable() {
    if (Engine::Prefs::GetInt(CustomLutBrowser::kWarnSetting, 0) != 0) return;
    ErrorDialog("_info_load_file_failed_title", "_info_load_file_failed_info");
    Engine::Prefs::SetInt(CustomLutBrowser::kWarnSetting, 1);
}
std::vector<Data::Color> ToColors(const std::vector<glm::vec4>& table) {
    std::vector<Data::Color> out;
    out.reserve(table.size());
    for (const auto& c : table) out.emplace_back(c.r, c.g, c.b, 1.0f);
    return out;
}
// A user's .cube file as a tile's table, indexed by inputs 0 to 1 whatever range its DOMAIN lines
// give; false with the reason.
bool ReadCube(const std::string& path, std::vector<Data::Color>& colours, int& size, Native::ECubeRefusal& why) {
    std::vector<glm::vec4> table;
    Native::CubeInfo info;
    bool read = false;
    try {
        read = Native::QVFile::ParseCubeFile(path, table, size, &info);
    } catch (const std::exception&) {}
    // A parser exception ends here as an ordinary failure, with the reason taken from whatever
    // `info` holds by then.
    why = read ? Native::ECubeRefusal::None : info.refusal;
    if (!read || size == 0 || table.empty()) return false;
    // Flattened to four floats per entry, the stride passed to the resampler. The fourth is not
    // used afterwards, as each colour gets alpha 1.
    std::vector<float> rows(reinterpret_cast<const float*>(table.data()),
                            reinterpret_cast<const float*>(table.data()) + table.size() * 4);
    ResampleToUnitDomain(rows, 4, size, info.domainMin, info.domainMax);
    colours.clear();
    colours.reserve(table.size());
    for (size_t i = 0; i < table.size(); ++i) colours.emplace_back(rows[i * 4], rows[i * 4 + 1], rows[i * 4 + 2], 1.0f);
    return true;
}
} // namespace

const std::vector<std::string>& CustomLutBrowser::Tabs() {
    static const std::vector<std::string> tabs = {"_1portrait", "_2filmic", "_3gaming", kCustom};
    return tabs;
}

const std::vector<std::string>& CustomLutBrowser::BuiltIn(const std::string& tab) {
    static const std::vector<std::string> portraits = Entries("_1portrait", "PL", 8);
    static const std::vector<std::string> filmic = Entries("_2filmic", "FL", 11);
    static const std::vector<std::string> gaming = Entries("_3gaming", "GL", 14);
    static const std::vector<std::string> none;
    if (tab == "_1portrait") return portraits;
    if (tab == "_2filmic") return filmic;
    if (tab == "_3gaming") return gaming;
    return none;
}

fs::path CustomLutBrowser::CustomDir() { return fs::path(Env::LutDir()) / kCustom; }

std::string CustomLutBrowser::CubeNameOf(const std::string& fileName) {
    // The test ignores case and the cut is at the first dot: PL01.CUBE gives PL01. A name without
    // .cube comes back whole.
    return Lower(fileName).find(".cube") != std::string::npos ? fileName.substr(0, fileName.find('.')) : fileName;
}

std::string CustomLutBrowser::TabFor(const std::string& cubeFileName) {
    std::string tab = "_1portrait";
    if (cubeFileName.empty()) return tab;
    for (const auto& t : Tabs()) {
        bool match = false;
        if (t == kCustom) {
            std::error_code ec;
            // User files match by the start of their name, built-in entries by any part of
            // folder/name.
            for (const auto& e : fs::directory_iterator(CustomDir(), ec))
                if (e.path().filename().string().rfind(cubeFileName, 0) == 0) match = true;
        } else {
            for (const auto& entry : BuiltIn(t))
                if (entry.find(cubeFileName) != std::string::npos) match = true;
        }
        // There is no early exit, so a later tab replaces an earlier match. The user's tab is last
        // and therefore wins over a built-in one; with no match the first tab stays.
        if (match) tab = t;
    }
    return tab;
}

std::vector<CustomLutBrowser::Tile> CustomLutBrowser::Tiles(const std::string& tab) {
    std::vector<Tile> tiles;
    if (tab == kCustom) {
        std::error_code ec;
        fs::create_directories(CustomDir(), ec);
        std::vector<std::pair<fs::file_time_type, fs::path>> files;
        for (const auto& e : fs::directory_iterator(CustomDir(), ec))
            if (e.is_regular_file(ec)) files.emplace_back(e.last_write_time(ec), e.path());
        // Newest first, by time of last write.
        std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        for (const auto& [when, path] : files) {
            const std::string name = path.filename().string();
            if (Lower(name).find("cube") == std::string::npos) {
                WarnUnreadable();
                continue;
            }
            std::vector<Data::Color> table;
            int size = 0;
            Native::ECubeRefusal why = Native::ECubeRefusal::None;
            // A file that cannot be parsed gets no tile and no dialog here; Import is where the
            // reason is shown.
            if (!ReadCube(path.string(), table, size, why)) continue;
            tiles.push_back({EType::Lut, name, CubeNameOf(name), std::move(table), size});
        }
        // Present even when the folder is empty, and last. Its empty CubeName can't be selected,
        // because SelectedIndex turns an empty name away first.
        tiles.push_back({EType::Add, "", "", {}, 0});
        return tiles;
    }
    for (const auto& entry : BuiltIn(tab)) {
        Native::QVCube cube;
        cube.Load(entry);
        // Drops the folder: _1portrait/PL01.cube gives PL01.cube, and so the CubeName PL01.
        const std::string name = entry.substr(entry.find('/') + 1);
        tiles.push_back({EType::Lut, name, CubeNameOf(name), ToColors(cube.Table), cube.Size});
    }
    return tiles;
}

int CustomLutBrowser::SelectedIndex(const std::vector<Tile>& tiles, const std::string& cubeFileName) {
    if (cubeFileName.empty()) return -1;
    for (size_t i = 0; i < tiles.size(); ++i)
        if (tiles[i].CubeName == cubeFileName) return static_cast<int>(i);
    return -1;
}

void CustomLutBrowser::Select(Data::DataCustomLut& prop, const Tile& tile) {
    if (tile.Type == EType::Lut) {
        prop.CubeFileName = tile.CubeName;
        prop.ColorTable = tile.ColorTable;
        prop.Size = tile.CubeSize;
        // Name, table and size are all replaced before the texture is reset, and the redraw comes
        // last.
        prop.ResetCubeTex();
        if (auto* node = prop.Layer()) node->Draw(-1.0f, true);
    }
    // Outside the test above, so the add tile clears the fetches too.
    if (auto& fetch = OpenProject::Current().FetchMgr) fetch->Clear();
}

std::vector<fs::path> CustomLutBrowser::Import(Data::DataCustomLut& prop, const std::vector<std::string>& paths) {
    std::vector<fs::path> stored;
    std::error_code ec;
    fs::create_directories(CustomDir(), ec);
    for (const auto& picked : paths) {
        std::vector<Data::Color> table;
        int size = 0;
        Native::ECubeRefusal why = Native::ECubeRefusal::None;
        // The file is parsed before anything is copied, and a refusal skips this file only; the
        // remaining ones are still tried.
        if (!ReadCube(picked, table, size, why)) {
            // Said, not skipped in silence: the user picked this file and sees no new tile.
            ErrorDialog("_info_open_cube_failed_title", CubeRefusalKey(why));
            continue;
        }
        const fs::path from(picked);
        // Checked even though the content parsed, since Tiles lists a file by its name and would
        // pass over one without "cube" in it.
        if (Lower(from.extension().string()) != ".cube") {
            ErrorDialog("_info_open_cube_failed_title", "_info_open_cube_failed_info");
            continue;
        }
        // A numbered name until one is free: an existing user file is never overwritten.
        fs::path to = CustomDir() / from.filename();
        // With look.cube and CUBE0.cube both present, a second look.cube is stored as CUBE1.cube.
        for (int n = 0; fs::exists(to, ec); ++n)
            to = CustomDir() / ("CUBE" + std::to_string(n) + from.extension().string());
        // copy_file without options fails on an existing target, so a file that appears after the
        // loop is kept as well.
        if (!fs::copy_file(from, to, ec)) {
            Engine::Log::Error("look-up table import: cannot copy " + picked + ": " + ec.message());
            continue;
        }
        stored.push_back(to);
        prop.CubeFileName = CubeNameOf(from.filename().string());
    }
    // One redraw after the whole batch, not one per file.
    if (auto* node = prop.Layer()) node->Draw(-1.0f, true);
    return stored;
}

bool CustomLutBrowser::Delete(const Tile& tile) {
    // Only a bare file name is accepted, because a slash or ".." could lead the joined path out of
    // CustomDir.
    if (tile.Type != EType::Lut || tile.FileName.empty() || tile.FileName.find('/') != std::string::npos ||
        tile.FileName.find("..") != std::string::npos)
        return false;
    std::error_code ec;
    // False also when the file was already gone.
    return fs::remove(CustomDir() / tile.FileName, ec);
}

} // namespace Quorvel::Colour
