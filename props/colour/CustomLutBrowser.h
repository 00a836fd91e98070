#pragma once
// What the look-up-table browser does, apart from its widgets: the tabs (three built-in sets and
// the user's "_custom" folder under the LUT folder), which tab a prop opens on, the tiles of a
// tab, choosing a tile, importing .cube files and deleting user files. The panel that shows the
// tiles comes with the colour panels; its calls go through the services of the playback layer.
#include "model/params/Color.h"

#include <filesystem>
#include <string>
#include <vector>

namespace Quorvel::Data {
class DataCustomLut;
}

namespace Quorvel::Colour {

class CustomLutBrowser {
public:
    static constexpr const char* kCustom = "_custom";
    static constexpr const char* kWarnSetting = "custom_lut_parse_error_warn";

    enum class EType { Lut = 0, Add = 1 };
    struct Tile {
        EType Type = EType::Lut;
        std::string FileName; // the file's or resource's file name ("PL01.cube")
        std::string CubeName; // the name before the first "." when the name holds ".cube"
        std::vector<Data::Color> ColorTable;
        int CubeSize = 0;
    };

    // "_1portrait", "_2filmic", "_3gaming", "_custom".
    static const std::vector<std::string>& Tabs();
    // A built-in tab's resource names ("_1portrait/PL01.cube", ...); none for another tab.
    static const std::vector<std::string>& BuiltIn(const std::string& tab);
    static std::filesystem::path CustomDir(); // the LUT folder's "_custom"

    // The tab a prop with `cubeFileName` opens on: the last one holding a table of that name.
    static std::string TabFor(const std::string& cubeFileName);
    // The tiles of a tab; "_custom" lists its .cube files newest first, drops those that do not
    // parse (warning once per installation for a name without "cube" or an empty table) and ends
    // with the Add tile.
    static std::vector<Tile> Tiles(const std::string& tab);
    // The tile a prop's name selects: the first whose CubeName equals it; -1 for none.
    static int SelectedIndex(const std::vector<Tile>& tiles, const std::string& cubeFileName);
    // A Lut tile's table into the prop (not undoable), then the layer redrawn; an Add tile changes
    // nothing.
    static void Select(Data::DataCustomLut& prop, const Tile& tile);
    // Copies each picked .cube file that parses into "_custom" under a name not taken yet (an
    // existing file is never overwritten) and names the prop after the last one; returns the
    // stored files.
    static std::vector<std::filesystem::path> Import(Data::DataCustomLut& prop, const std::vector<std::string>& paths);
    // Deletes a Lut tile's file from "_custom"; false when there was none.
    static bool Delete(const Tile& tile);

    // The part of a file name a tile and a prop are named by.
    static std::string CubeNameOf(const std::string& fileName);
};

} // namespace Quorvel::Colour
