#include "project/ModelFolderIO.h"

#include "core/Extension.h"
#include "engine/platform/BoundedFile.h"
#include "project/ModelSideFiles.h"
#include "project/ProjectFiles.h"

#include <assimp/IOStream.hpp>

namespace Quorvel::Project {

namespace {

class BoundedStream : public Assimp::IOStream {
public:
    explicit BoundedStream(std::unique_ptr<Engine::BoundedFile> file) : file_(std::move(file)) {}
    size_t Read(void* buffer, size_t size, size_t count) override {
        if (size == 0 || count == 0 || count > SIZE_MAX / size) return 0;
        return file_->Read(buffer, size * count) / size;
    }
    size_t Write(const void*, size_t, size_t) override { return 0; }
    aiReturn Seek(size_t offset, aiOrigin origin) override {
        std::uint64_t base = 0;
        if (origin == aiOrigin_CUR) base = file_->Tell();
        else if (origin == aiOrigin_END) base = file_->Size();
        if (origin == aiOrigin_END ? offset > base : offset > file_->Size() - base) return aiReturn_FAILURE;
        return file_->Seek(origin == aiOrigin_END ? base - offset : base + offset) ? aiReturn_SUCCESS
                                                                                   : aiReturn_FAILURE;
    }
    size_t Tell() const override { return static_cast<size_t>(file_->Tell()); }
    size_t FileSize() const override { return static_cast<size_t>(file_->Size()); }
    void Flush() override {}

private:
    std::unique_ptr<Engine::BoundedFile> file_;
};

} // namespace

ModelFolderIO::ModelFolderIO(const std::filesystem::path& root, std::uint64_t maxBytes)
    : root_(root), maxBytes_(maxBytes) {}

bool ModelFolderIO::Allowed(const std::string& file) const {
    if (ProjectFiles::IsInside(root_, file)) return true;
    Refuse(file, "lies outside the folder " + root_.string());
    return false;
}

void ModelFolderIO::Refuse(const std::string& file, const std::string& why) const {
    if (refusal_.empty()) refusal_ = "the file " + file + " it names was not read: it " + why;
}

std::string ModelFolderIO::OnDisk(const std::string& file) {
    std::error_code ec;
    if (std::filesystem::exists(file, ec) || file.find('%') == std::string::npos) return file;
    return ModelSideFiles::DecodeUri(file);
}

bool ModelFolderIO::Exists(const char* file) const {
    if (!file) return false;
    const std::string path = OnDisk(file);
    if (!Allowed(path)) return false;
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

Assimp::IOStream* ModelFolderIO::Open(const char* file, const char* mode) {
    if (!file || !mode || std::string(mode).find_first_of("wa+") != std::string::npos) return nullptr;
    const std::string path = OnDisk(file);
    if (!Allowed(path)) return nullptr;
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        // The user is told which file of the model is missing, in words.
        if (refusal_.empty())
            refusal_ = Extension::LocString("_model_file_missing") + " " +
                       std::filesystem::path(path).lexically_normal().lexically_relative(root_).generic_string();
        return nullptr;
    }
    auto bounded = std::make_unique<Engine::BoundedFile>();
    std::string why;
    if (!bounded->Open(path, maxBytes_, &why)) {
        Refuse(path, why);
        return nullptr;
    }
    return new BoundedStream(std::move(bounded));
}

void ModelFolderIO::Close(Assimp::IOStream* stream) { delete stream; }

} // namespace Quorvel::Project
