#pragma once
// One preview frame parked in the shared frame-cache file "qv_temp_texture_cache.data": slot k at
// byte offset k x (width x height x 3) holds the k-th frame saved since the last rewind, raw RGB24
// in the texture's row order, no header. Frames are read back from the output into one shared
// write texture and brought back into one shared read texture, so the GPU holds two copies at
// most however long the preview is. The file lives for one run: made at start, rewound when the
// frame cache is cleared, deleted at quit. Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Engine {
class Texture2D;
}

struct qv_file;

namespace Quorvel::Logic {

class TexProxy {
public:
    enum class EStorage : int { Memory = 0, Disk = 1 };

    static constexpr const char* FileName = "qv_temp_texture_cache.data";

    // ---- the shared file (application object and fetch manager) ----
    static void Init();
    static void Reset();
    static void ForceReset();
    static void Destroy();
    static void DeleteTempFile();
    static std::string FilePath();
    static bool IsOpen();

    // Slots written since the last rewind; the next slot to write.
    static std::int64_t WritedIndex;
    // Every frame read back from the output lands here; holds the frame saved last.
    static std::shared_ptr<Engine::Texture2D> SharedWriteTexture;
    // Frames loaded from the file land here.
    static std::shared_ptr<Engine::Texture2D> SharedReadTexture;

    // ---- one frame ----
    TexProxy(int width, int height, EStorage storage = EStorage::Disk);

    // Copies the rectangle of the active render target into the write texture (Memory: MyTex)
    // at (destX, destY). False without an active target or when the rectangle does not fit.
    bool ReadPixels(int x, int y, int w, int h, int destX, int destY);
    // Makes the read-back showable. The shared write texture is uploaded only when Load serves
    // it: most parked frames are never shown from there.
    void Apply();
    // Writes the frame into the next slot. False (reported, playback stopped, cache cleared) on
    // a storage error; the slot counter then stays.
    bool Save();
    // The texture showing this frame; none after a read failure.
    std::shared_ptr<Engine::Texture2D> Load();
    void Release();

    std::int64_t Size() const { return static_cast<std::int64_t>(Width) * Height * 3; }

    std::shared_ptr<Engine::Texture2D> MyTex;
    int Width = 0;
    int Height = 0;
    EStorage Storage = EStorage::Disk;
    std::int64_t FileIndex = -1;

private:
    static void ReportStorageFailure(const std::string& what);

    static qv_file* NF;
    static bool writeUploadPending_;
    static std::int64_t lastLoadIndex_;
    static std::vector<std::uint8_t> data_;
};

} // namespace Quorvel::Logic
