#pragma once
// The default text fonts the editor ships, and the installed files that stand in for them when a
// build comes without its font folder: the same families from the system's font packages.
#include <filesystem>

namespace Quorvel {

// Links each missing shipped font in `fontDir` (<language>/<file>) to its installed stand-in,
// when that is installed; a font already there, the user's or an earlier copy, is kept. Returns
// how many were added.
int InstallFontStandIns(const std::filesystem::path& fontDir);

// The data folder's fonts (Env::FontDir), set up by every entry point once the data folder is
// known: the shipped font folder is copied in (each file once), or, when the build ships none,
// the stand-ins are linked. Throws what the copying throws.
void SetUpFonts();

} // namespace Quorvel
