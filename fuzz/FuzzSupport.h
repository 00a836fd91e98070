#pragma once
// Shared set-up of the fuzz harnesses: a private data folder under /tmp (removed at exit), the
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

inline const std::filesystem::path& WorkDir() {
    static const std::filesystem::path dir = [] {
        const char* base = std::getenv("QV_FUZZ_TMP");
        std::filesystem::path d = std::filesystem::path(base ? base : "/tmp") /
                                  ("qv-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(WorkDir(), ec);
        });
        return d;
    }();
    return dir;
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
