// The project-archive reader: entry listing and unpacking into a fresh folder, which must stay
// inside that folder.
#include "fuzz/FuzzSupport.h"
#include "project/ProjectArchive.h"
#include "project/ProjectFiles.h"

namespace {

// Seed archives (QV_FUZZ_SEED_DIR set: written there from the project file QV_FUZZ_SEED_PROJECT,
// then the program ends), packed as the editor packs a project folder: the folder's files, and
// the folder itself.
void WriteSeeds(const std::filesystem::path& dir, const std::filesystem::path& project) {
    namespace fs = std::filesystem;
    const fs::path folder = QvFuzz::WorkDir() / "seed" / "Holiday";
    fs::create_directories(folder / "Medias");
    fs::copy_file(project, folder / "Holiday.qv", fs::copy_options::overwrite_existing);
    fs::copy_file(project, folder / "backup", fs::copy_options::overwrite_existing);
    std::ofstream(folder / "Medias" / "clip.txt") << std::string(1000, 'v');
    fs::create_directories(dir);
    Quorvel::Project::ProjectArchive::Pack(folder.string(), (dir / "project.zip").string());
    Quorvel::Project::ProjectArchive::Pack(folder.parent_path().string(), (dir / "folder.zip").string());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    QvFuzz::Init();
    const char* seeds = std::getenv("QV_FUZZ_SEED_DIR");
    const char* project = std::getenv("QV_FUZZ_SEED_PROJECT");
    if (seeds && project) {
        WriteSeeds(seeds, project);
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using Quorvel::Project::ProjectArchive;
    namespace fs = std::filesystem;
    const auto zip = QvFuzz::WriteInput("in.zip", data, size);
    const fs::path target = QvFuzz::WorkDir() / "out";
    std::error_code ec;
    fs::remove_all(target, ec);
    std::string error;
    ProjectArchive::Entries(zip.string(), &error);
    ProjectArchive::Extract(zip.string(), target.string(), &error);
    // Nothing may appear beside the target.
    for (const auto& e : fs::directory_iterator(QvFuzz::WorkDir(), ec)) {
        const auto name = e.path().filename();
        if (name != "in.zip" && name != "out" && name != "data") std::abort();
    }
    fs::remove_all(target, ec);
    return 0;
}
