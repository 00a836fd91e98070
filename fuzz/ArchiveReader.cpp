// The project-archive reader: entry listing and unpacking into a fresh folder, which must stay
// inside that folder.
#include "fuzz/FuzzSupport.h"
#include "project/ProjectArchive.h"
#include "project/ProjectFiles.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    QvFuzz::Init();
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
