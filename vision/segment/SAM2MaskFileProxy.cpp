/*
 * Keeps masks of one fixed size in a file that only grows, and shares the open file between
 * callers through a static map. GetInstance looks a name up there and runs Init only for a new
 * one; Init either writes a fresh header or adopts the header it finds. Write and Read then seek
 * in the same stream and refuse to work until Init has succeeded. Close stores the count once
 * more, and DisposeAllInstances does this for every registered cache.
 */
#include "vision/segment/SAM2MaskFileProxy.h"

#include "core/Env.h"
#include "engine/log/Log.h"
#include "model/OpenProject.h"
#include "model/nodes/DataProjectSetting.h"
#include "model/nodes/NodeGroup.h"

#include <filesystem>
#include <map>

namespace Quorvel::Data {

namespace fs = std::filesystem;

namespace {

// The map holds strong references, so a cache stays open after its last user lets go, until
// DisposeAllInstances runs.
std::map<std::string, std::shared_ptr<SAM2MaskFileProxy>>& Instances() {
    static std::map<std::string, std::shared_ptr<SAM2MaskFileProxy>> instances;
    return instances;
}

// Bytes are split by hand so that the header does not depend on the host's byte order: 640 (0x280)
// is stored as 80 02 00 00.
void PutU32(std::fstream& f, std::uint32_t v) {
    const char b[4] = {static_cast<char>(v & 0xff), static_cast<char>((v >> 8) & 0xff),
                       static_cast<char>((v >> 16) & 0xff), static_cast<char>((v >> 24) & 0xff)};
    f.write(b, 4);
}

// After a short read the missing bytes stay zero and the value is meaningless, so the caller has
// to test the stream afterwards, as Init does.
std::uint32_t GetU32(std::fstream& f) {
    unsigned char b[4] = {};
    f.read(reinterpret_cast<char*>(b), 4);
    return static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
           (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
}

} // namespace

// An empty result covers a missing root, a missing setting and an empty GUID alike. Init and
// DeleteMaskFile test for it before building a path, since joining a name to an empty folder would
// give a path relative to the working directory.
std::string SAM2MaskFileProxy::Folder() {
    const auto& root = OpenProject::Current().Root;
    auto setting = root ? root->GetProp<DataProjectSetting>() : nullptr;
    if (!setting || setting->ProjectGUID.empty()) return {};
    return (fs::path(setting->ProjectPath()) / Env::LocalSam2FolderName).string();
}

bool SAM2MaskFileProxy::IsValidFileName(const std::string& fileName) {
    if (fileName.size() != 32) return false;
    // The cast is required: std::isxdigit is undefined for the negative values a plain char can
    // hold. Upper and lower case digits both pass.
    for (char c : fileName)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

SAM2MaskFileProxy::EResult SAM2MaskFileProxy::GetInstance(const std::string& fileName, int size,
                                                          std::shared_ptr<SAM2MaskFileProxy>& proxy) {
    auto& instances = Instances();
    // The name alone is the key. On a hit `size` is not compared with the shared cache, and Shared
    // does not tell whether its Init succeeded; SuccessCreated() does.
    if (auto it = instances.find(fileName); it != instances.end()) {
        proxy = it->second;
        return EResult::Shared;
    }
    proxy = std::make_shared<SAM2MaskFileProxy>();
    const EResult result = proxy->Init(fileName, size, size);
    instances[fileName] = proxy; // a failed cache stays registered until the registry is emptied
    return result;
}

void SAM2MaskFileProxy::DisposeAllInstances() {
    // Closed explicitly because callers may still hold the pointer, so clearing the map need not
    // destroy the object. Their later Write and Read calls then stop at the is_open test.
    for (auto& [name, proxy] : Instances())
        if (proxy) proxy->Close();
    Instances().clear();
}

void SAM2MaskFileProxy::DeleteMaskFile(const std::string& fileName) {
    const std::string folder = Folder();
    if (folder.empty() || !IsValidFileName(fileName)) return;
    std::error_code ec;
    fs::remove(fs::path(folder) / fileName, ec);
}

SAM2MaskFileProxy::EResult SAM2MaskFileProxy::Init(const std::string& fileName, int width, int height) {
    // Must come before the fields change: Close writes the count of the previously opened file
    // from WritedCount, which is reset just below.
    Close();
    Width = width;
    Height = height;
    WritedCount = 0;
    // Stays Failed unless one of the two branches below gets all the way through.
    InitResult = EResult::Failed;
    const std::string folder = Folder();
    std::string why;
    if (folder.empty()) why = "no project is open";
    else if (!IsValidFileName(fileName)) why = "\"" + fileName + "\" is not a mask file name";
    else if (width <= 0 || height <= 0) why = "bad mask size";
    if (!why.empty()) {
        Engine::Log::Error(why + "\n Cannot create file.");
        return InitResult;
    }
    std::error_code ec;
    fs::create_directories(folder, ec);
    const fs::path path = fs::path(folder) / fileName;
    if (fs::exists(path, ec)) {
        fs_.open(path, std::ios::in | std::ios::out | std::ios::binary);
        const auto length = fs::file_size(path, ec);
        const std::uint32_t count = fs_ ? GetU32(fs_) : 0;
        // The declarators are evaluated left to right, which matches the header order of width,
        // then height.
        const std::uint32_t w = fs_ ? GetU32(fs_) : 0, h = fs_ ? GetU32(fs_) : 0;
        if (!fs_ || ec || length < HEADER_SIZE) {
            why = "unreadable mask file " + path.string();
        } else if (static_cast<int>(w) != width || static_cast<int>(h) != height) {
            why = "mask file " + path.string() + " holds " + std::to_string(w) + "x" + std::to_string(h) + " masks";
        } else {
            // The count is rewritten after every write; a file cut short (a crash during a write)
            // keeps only its complete masks.
            const auto complete = (length - HEADER_SIZE) / TEX_SIZE();
            // With 4x4 masks (16 bytes) and a length of 50, (50 - 12) / 16 gives 2 complete masks:
            // a stored count of 3 becomes 2, a count of 1 stays 1. The next Write starts right
            // after the counted masks and overwrites whatever follows them.
            WritedCount = static_cast<int>(std::min<std::uintmax_t>(count, complete));
            InitResult = EResult::Append;
        }
    } else {
        // The trunc flag is what lets the stream create the file; opening with in and out alone
        // fails when it does not exist.
        fs_.open(path, std::ios::in | std::ios::out | std::ios::binary | std::ios::trunc);
        if (fs_) {
            PutU32(fs_, 0);
            PutU32(fs_, static_cast<std::uint32_t>(width));
            PutU32(fs_, static_cast<std::uint32_t>(height));
            fs_.flush();
        }
        // Tested again after the flush so that a header that could not be written also counts as a
        // failure.
        if (fs_) InitResult = EResult::CreateNew;
        else why = "cannot write " + path.string();
    }
    if (InitResult == EResult::Failed) {
        fs_.close();
        Engine::Log::Error(why + "\n Cannot create file.");
    }
    return InitResult;
}

// Leaves the stream positioned inside the header, so every mask access has to seek first.
bool SAM2MaskFileProxy::WriteCount() {
    fs_.seekp(0);
    PutU32(fs_, static_cast<std::uint32_t>(WritedCount));
    fs_.flush();
    return static_cast<bool>(fs_);
}

int SAM2MaskFileProxy::Write(const std::vector<std::uint8_t>& mask) {
    if (!SuccessCreated() || !fs_.is_open() || mask.size() != TEX_SIZE()) return 0;
    // Mask i starts at 12 + TEX_SIZE * i, so with 16-byte masks the third one (i = 2) starts at
    // byte 44.
    fs_.seekp(static_cast<std::streamoff>(HEADER_SIZE + TEX_SIZE() * static_cast<size_t>(WritedCount)));
    fs_.write(reinterpret_cast<const char*>(mask.data()), static_cast<std::streamsize>(mask.size()));
    if (!fs_) {
        // A failed stream ignores further operations until it is cleared. WritedCount is
        // unchanged, so the next Write aims at the same offset again.
        fs_.clear();
        Engine::Log::Error("mask file write failed");
        return 0;
    }
    // The count goes up only after the pixels were accepted. The returned value is one more than
    // the new mask's index: the first mask returns 1 and is read back with index 0.
    ++WritedCount;
    WriteCount();
    return WritedCount;
}

bool SAM2MaskFileProxy::Read(int idx, std::vector<std::uint8_t>& mask) {
    if (!SuccessCreated() || !fs_.is_open() || idx < 0 || idx >= WritedCount) return false;
    mask.resize(TEX_SIZE());
    // A file stream needs a seek between writing and reading; seeking on each access also provides
    // that.
    fs_.seekg(static_cast<std::streamoff>(HEADER_SIZE + TEX_SIZE() * static_cast<size_t>(idx)));
    fs_.read(reinterpret_cast<char*>(mask.data()), static_cast<std::streamsize>(mask.size()));
    if (!fs_) {
        fs_.clear();
        return false;
    }
    return true;
}

bool SAM2MaskFileProxy::Read(int idx, Engine::Texture2D& texture) {
    // Compared before any disk access, because the raw bytes carry no dimensions of their own.
    if (texture.Width() != Width || texture.Height() != Height) return false;
    std::vector<std::uint8_t> mask;
    if (!Read(idx, mask) || !texture.LoadRawData(mask.data(), mask.size())) return false;
    texture.Apply();
    return true;
}

// Can be called repeatedly, and the destructor does call it again: once the stream is closed it
// returns at once.
void SAM2MaskFileProxy::Close() {
    if (!fs_.is_open()) return;
    if (SuccessCreated()) WriteCount();
    fs_.close();
}

} // namespace Quorvel::Data
