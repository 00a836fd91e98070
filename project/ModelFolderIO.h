#pragma once
// The importer's file system for one model: every file it opens must be a regular file of bounded
// size inside one folder (the project's Models folder); anything else does not exist for it.
#include <assimp/IOSystem.hpp>

#include <cstdint>
#include <filesystem>
#include <string>

namespace Quorvel::Project {

class ModelFolderIO : public Assimp::IOSystem {
public:
    ModelFolderIO(const std::filesystem::path& root, std::uint64_t maxBytes);

    bool Exists(const char* file) const override;
    char getOsSeparator() const override { return '/'; }
    Assimp::IOStream* Open(const char* file, const char* mode = "rb") override;
    void Close(Assimp::IOStream* stream) override;

    // The first refusal, for the importer's error or log ("" when none).
    const std::string& Refusal() const { return refusal_; }

    // The file a name stands for: itself, or its percent-decoded form when only that exists.
    static std::string OnDisk(const std::string& file);

private:
    bool Allowed(const std::string& file) const;
    void Refuse(const std::string& file, const std::string& why) const;

    std::filesystem::path root_;
    std::uint64_t maxBytes_;
    mutable std::string refusal_;
};

} // namespace Quorvel::Project
