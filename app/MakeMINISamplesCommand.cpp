// quorvel --make-mini-samples FOLDER: writes the MINI sample templates (projects with generated
// media) into FOLDER, one folder per sample named by its GUID, for the program to copy into the
// projects folder at its first start. Exits 0 when every sample is there, 1 otherwise, 2 on
// wrong arguments. tools/setup runs it into resources/MINIProj.
#include "app/CliCommands.h"
#include "app/InstallProgram.h"

#include "core/Env.h"
#include "core/StringTable/StringTable.h"
#include "engine/platform/Platform.h"
#include "mini/MINISamples.h"
#include "project/ProjectLibrary.h"

#include <cstdio>
#include <filesystem>

namespace App {

int MakeMINISamplesCommand(const std::vector<std::string>& args) {
    namespace fs = std::filesystem;
    std::string folder;
    for (size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == "--make-mini-samples") folder = args[i + 1];
    if (folder.empty() || args.size() != 2) {
        std::fprintf(stderr, "usage: quorvel --make-mini-samples FOLDER\n");
        return 2;
    }
    std::error_code ec;
    const fs::path target = fs::absolute(folder, ec);
    // Made in a data folder of their own, then moved into place whole.
    const fs::path work = target.parent_path() / (target.filename().string() + ".making");
    fs::remove_all(work, ec);
    Engine::Platform::SetPersistentDataPath(work.string());
    static Quorvel::StringTable strings(Quorvel::ELanguage::English);
    Quorvel::InstallProgram({});
    Quorvel::MINI::MINISamples::Make(Quorvel::Env::ProjectBaseDir());
    fs::create_directories(target, ec);
    int missing = 0;
    for (const auto& s : Quorvel::MINI::MINISamples::All()) {
        const fs::path made = fs::path(Quorvel::Env::ProjectBaseDir()) / s.Guid, placed = target / s.Guid;
        // A sample made before under another name (its name is now a text key) is replaced.
        const bool current = fs::exists(placed / Quorvel::Env::MINICheckFile, ec) &&
                             Quorvel::Project::ProjectLibrary::GetProjectInfo(placed.string()).Name == s.Name;
        if (!current) {
            fs::remove_all(placed, ec);
            fs::rename(made, placed, ec);
        }
        if (!fs::exists(placed / Quorvel::Env::MINICheckFile)) ++missing;
        else std::printf("sample: %s (%s)\n", placed.c_str(), s.Name.c_str());
    }
    fs::remove_all(work, ec);
    return missing == 0 ? 0 : 1;
}

} // namespace App
