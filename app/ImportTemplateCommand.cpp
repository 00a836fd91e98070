// quorvel --import-template VIDEO [--data-dir DIR]: reads the project carried in the template code
// frames at the end of an exported video and saves it as a new project in the projects folder.
// Prints the new folder and exits 0; exits 1 with the reason when the video holds no readable
// code, 2 on wrong arguments.
#include "app/CliCommands.h"
#include "app/FontStandIns.h"
#include "app/InstallProgram.h"

#include "core/Config.h"
#include "core/StringTable/StringTable.h"
#include "engine/platform/Platform.h"
#include "engine/log/Log.h"
#include "mini/TemplateImporter.h"

#include <cstdio>
#include <filesystem>

namespace App {

int ImportTemplateCommand(const std::vector<std::string>& args) {
    std::string video, dataDir, problem;
    for (size_t i = 0; i < args.size() && problem.empty(); ++i) {
        const bool hasValue = i + 1 < args.size() && !args[i + 1].empty();
        if (args[i] == "--import-template" && hasValue) video = args[++i];
        else if (args[i] == "--data-dir" && hasValue) dataDir = args[++i];
        else
            problem = args[i] == "--import-template" || args[i] == "--data-dir" ? args[i] + " needs a value"
                                                                                : "unknown argument " + args[i];
    }
    if (!problem.empty() || video.empty()) {
        std::fprintf(stderr, "quorvel: %s\nusage: quorvel --import-template VIDEO [--data-dir DIR]\n",
                     problem.empty() ? "--import-template needs a video" : problem.c_str());
        return 2;
    }
    if (!dataDir.empty()) Engine::Platform::SetPersistentDataPath(dataDir);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(video, ec)) {
        std::fprintf(stderr, "import failed: no video at %s\n", video.c_str());
        return 1;
    }
    static Quorvel::StringTable strings(Quorvel::ELanguage::English);
    // Text layers open the data folder's fonts, which a folder the editor never used lacks.
    try {
        Quorvel::SetUpFonts();
    } catch (const std::exception& e) {
        Engine::Log::Error(std::string("can't set up the fonts: ") + e.what());
    }
    Quorvel::InstallProgram({});
    std::string error;
    const std::string folder = Quorvel::MINI::TemplateImporter::ImportNew(video, &error);
    if (folder.empty()) {
        std::fprintf(stderr, "import failed: %s\n", error.c_str());
        return 1;
    }
    std::printf("imported: %s\n", folder.c_str());
    return 0;
}

} // namespace App
