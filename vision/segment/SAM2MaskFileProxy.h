#pragma once
// The mask cache of one AI segmentation mask prop: one file "<project>/Sam2/<name>" holding a
// header (count, width, height: 32-bit little-endian) and then the masks, TEX_SIZE bytes each
// (width x height single-channel 8-bit pixels, row after row). Masks are only appended, so every
// index a prop recorded stays valid. Open caches are shared by file name. Main thread only.
#include "engine/gpu/Texture.h"

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace Quorvel::Data {

class SAM2MaskFileProxy {
public:
    enum class EResult { CreateNew = 0, Append = 1, Shared = 2, Failed = -1 };
    static constexpr int HEADER_SIZE = 12;
    // Bytes per mask pixel: single-channel 8-bit targets exist on every GL and GLES we run on.
    static constexpr int BytesPerPixel = 1;

    // The open cache of `fileName` (Shared), else a new one opened for size x size masks.
    static EResult GetInstance(const std::string& fileName, int size, std::shared_ptr<SAM2MaskFileProxy>& proxy);
    // Closes every open cache and empties the registry (leaving the editor, quitting).
    static void DisposeAllInstances();
    // Deletes the named file of the open project's "Sam2" folder when it exists.
    static void DeleteMaskFile(const std::string& fileName);
    // The "Sam2" folder of the open project (empty without a project).
    static std::string Folder();
    // A cache file name is a GUID as 32 hexadecimal digits; anything else (from a shared project
    // file) could reach outside the folder and is never opened.
    static bool IsValidFileName(const std::string& fileName);

    SAM2MaskFileProxy() = default;
    ~SAM2MaskFileProxy() { Close(); }
    SAM2MaskFileProxy(const SAM2MaskFileProxy&) = delete;
    SAM2MaskFileProxy& operator=(const SAM2MaskFileProxy&) = delete;

    // Opens (Append) or creates (CreateNew) the file, else Failed; kept in InitResult.
    EResult Init(const std::string& fileName, int width, int height);
    bool SuccessCreated() const { return InitResult == EResult::CreateNew || InitResult == EResult::Append; }
    size_t TEX_SIZE() const { return static_cast<size_t>(BytesPerPixel) * Width * Height; }

    // Appends one mask of TEX_SIZE bytes; returns the new WritedCount (0 when nothing was written).
    int Write(const std::vector<std::uint8_t>& mask);
    // Mask `idx` into `mask` (TEX_SIZE bytes); false for an index outside the file.
    bool Read(int idx, std::vector<std::uint8_t>& mask);
    // Mask `idx` into a texture of Width x Height R8 and uploads it.
    bool Read(int idx, Engine::Texture2D& texture);
    // Writes the count and closes the file.
    void Close();

    int Width = 0, Height = 0;
    int WritedCount = 0;
    EResult InitResult = EResult::Failed;

private:
    bool WriteCount();
    std::fstream fs_;
};

} // namespace Quorvel::Data
