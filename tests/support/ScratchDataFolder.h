#pragma once
// A fresh temporary data folder for a test or benchmark process, never the user's: set as
// QUORVEL_DATA_DIR before anything reads it, removed when the process ends.
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

namespace QvTest {

class ScratchDataFolder {
public:
    explicit ScratchDataFolder(const std::string& prefix) {
        std::random_device rd;
        dir_ = std::filesystem::temp_directory_path() / (prefix + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(dir_);
        setenv("QUORVEL_DATA_DIR", dir_.c_str(), 1);
    }
    ~ScratchDataFolder() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    ScratchDataFolder(const ScratchDataFolder&) = delete;
    ScratchDataFolder& operator=(const ScratchDataFolder&) = delete;
    const std::filesystem::path& Path() const { return dir_; }

private:
    std::filesystem::path dir_;
};

// A file below the process's scratch data folder, its folders made: where a test writes the
// pictures and files of its own (never a fixed path that another run or user may hold).
inline std::filesystem::path ScratchFile(const std::string& relative) {
    const char* data = std::getenv("QUORVEL_DATA_DIR");
    const std::filesystem::path file = std::filesystem::path(data ? data : "") / "scratch" / relative;
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    return file;
}

} // namespace QvTest
