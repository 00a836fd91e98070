#pragma once
// A video decoded ahead of time into a prefetch file: raw RGB24 frames at the asset's decoded
// size, slot k at byte offset k x (W x H x 3) holding the k-th frame from the start of the
// video, no header. Named by the video's file name followed by ".prefetch", in the persistent
// data folder. Only the slots counted by WritedIndex hold frames: a slot is counted once it is
// completely written, and filling stops at the first failed write, so a slot that does not hold
// its frame is never served. Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Engine {
class Texture2D;
}
namespace Quorvel::Native {
class QVAssetVideo;
}

struct qv_file;

namespace Quorvel::Logic {

class Prefetcher {
public:
    // Takes the layout (size, frame rate, duration, path) from `video`, which need not outlive
    // the prefetcher.
    explicit Prefetcher(const Native::QVAssetVideo& video);
    ~Prefetcher();
    Prefetcher(const Prefetcher&) = delete;
    Prefetcher& operator=(const Prefetcher&) = delete;

    // False when the file already exists or cannot be made.
    bool Init();
    // Closes and deletes the file; the counter goes back to 0.
    void Destroy();
    // Starts filling from slot 0 again (old contents are overwritten).
    void Reset();
    // Appends one decoded frame (Size() bytes); false on a write error (reported) and for every
    // frame after one, until Reset.
    bool Save(const std::uint8_t* dataPtr);
    // Fills `tex` with the frame of source time `time` when it is cached; else leaves it as is.
    bool Load(double time, Engine::Texture2D& tex);
    bool HasPrefetchAvailable(double time) const;

    std::string FilePath() const;
    std::int64_t Size() const { return static_cast<std::int64_t>(Width) * Height * 3; }
    std::int64_t FileSize() const { return WritedIndex * Size(); }
    float Progress() const;
    bool Finished() const;
    bool HasEnoughData() const;
    bool Destroyed() const { return !hasBuffer_; }
    bool WriteFailed() const { return writeFailed_; }

    // The slot of source time `time`: floor of fps x time, computed in double and rounded to float.
    std::int64_t SlotOf(double time) const;

    std::string AbsolutePath;
    int Width = 0;
    int Height = 0;
    float FPS = 0.0f;
    float Duration = 0.0f;
    std::int64_t WritedIndex = 0;

private:
    qv_file* file_ = nullptr;
    std::vector<std::uint8_t> datas_;
    bool hasBuffer_ = false;
    bool writeFailed_ = false;
};

} // namespace Quorvel::Logic
