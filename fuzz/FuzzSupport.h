#pragma once
// Shared set-up of the fuzz harnesses: a private data folder (removed at exit), the
// engine and native logs kept off the terminal, and the input written to a file for readers that take a path.
#include "engine/log/Log.h"
#include "engine/platform/Platform.h"
#include "media/QVLog.h"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace QvFuzz {

// Each input goes through a file: in memory (/dev/shm) where there is one, so no input waits
// for a disk. The folder outlives every other static (the handler that removes it at exit runs
// after the statics made later are gone).
inline const std::filesystem::path& WorkDir() {
    static const std::filesystem::path* dir = [] {
        std::error_code ec;
        const char* base = std::getenv("QV_FUZZ_TMP");
        if (!base)
            base = std::filesystem::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK) == 0 ? "/dev/shm"
                                                                                                    : "/tmp";
        auto* d = new std::filesystem::path(std::filesystem::path(base) / ("qv-fuzz-" + std::to_string(::getpid())));
        std::filesystem::create_directories(*d);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(WorkDir(), ec);
        });
        return d;
    }();
    return *dir;
}

inline void Init() {
    Engine::Log::SetEcho(false);
    Quorvel::Native::QVLog::Init(Quorvel::Native::ELevel::ERROR); // native lines into the silent log
    Engine::Platform::SetPersistentDataPath((WorkDir() / "data").string());
}

// Init, then, when QV_FUZZ_SEED_DIR is set, the harness's seeds written there and the program
// ended (how tools/fuzz makes the seed corpus).
inline void InitOrWriteSeeds(void (*writeSeeds)(const std::filesystem::path& dir)) {
    Init();
    if (const char* seeds = std::getenv("QV_FUZZ_SEED_DIR")) {
        writeSeeds(seeds);
        std::exit(0);
    }
}

inline std::filesystem::path WriteInput(const std::string& name, const uint8_t* data, size_t size) {
    const std::filesystem::path file = WorkDir() / name;
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));
    return file;
}

} // namespace QvFuzz
