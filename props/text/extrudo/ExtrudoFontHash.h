#pragma once
// The process-wide table of fonts of the extruded-text scene component, by font file name. Fonts
// are read from the read-only data folder's "Fonts" with a file request over frames.
#include "props/text/extrudo/ExtrudoFont.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Halvane::Extrudo {

class ExtrudoFontHash {
public:
    using Handler = std::function<void(std::shared_ptr<ExtrudoFont>)>;

    // Hands the font to `handler`: at once when the table holds it (or the name is empty: no
    // font), else once its request has ended (no font when it failed).
    static void FetchFont(const std::string& fontName, Handler handler);
    // Empties the table and brings the persistent "Fonts" folder the font files of the read-only
    // one that it lacks. Nothing there is deleted or overwritten: the folder also holds the
    // program's copies of its text fonts and the user's.
    static void RefreshFontHash();
    // Font file names (".ttf", ".otf" in any case) in the persistent "Fonts" folder, by name.
    static std::vector<std::string> GetAvailableFonts();

    // Whether the table exists and holds a font under the name (tests).
    static bool Holds(const std::string& fontName);
    // Forgets the table (tests).
    static void Reset();

private:
    static void TryAddingFont(const std::string& fontName, std::function<void(bool)> done);
};

} // namespace Halvane::Extrudo
