#include "model/playback/Prefetcher.h"

#include "core/Logger.h"
#include "engine/gpu/Texture.h"
#include "engine/log/Log.h"
#include "engine/platform/Platform.h"
#include "media/QVAssetVideo.h"
#include "media/QVFile.h"
#include "model/playback/PlaybackServices.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace Quorvel::Logic {

using Native::QVFile;

namespace {
void StorageDialog() {
    PlaybackServices::Get().ErrorDialog("_info_not_enough_storage_title", "_info_not_enough_storage", "OK");
}
} // namespace

Prefetcher::Prefetcher(const Native::QVAssetVideo& video)
    : AbsolutePath(video.AbsolutePath), Width(video.Width), Height(video.Height), FPS(video.FPS),
      Duration(video.Duration) {}

Prefetcher::~Prefetcher() { Destroy(); }

std::string Prefetcher::FilePath() const {
    const std::string name = std::filesystem::path(AbsolutePath).filename().string() + ".prefetch";
    return (std::filesystem::path(Engine::Platform::PersistentDataPath()) / name).string();
}

bool Prefetcher::Init() {
    const std::string path = FilePath();
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) return false;
    if (Size() <= 0) {
        Engine::Log::Error("prefetch: the video has no frame size: " + AbsolutePath + "\n Cannot create file.");
        return false;
    }
    file_ = QVFile::Init(path);
    if (!file_) {
        Engine::Log::Error("cannot create " + path + "\n Cannot create file.");
        return false;
    }
    datas_.assign(static_cast<size_t>(Size()), 0);
    hasBuffer_ = true;
    writeFailed_ = false;
    WritedIndex = 0;
    return true;
}

void Prefetcher::Destroy() {
    if (!hasBuffer_) return;
    WritedIndex = 0;
    datas_.clear();
    datas_.shrink_to_fit();
    hasBuffer_ = false;
    writeFailed_ = false;
    if (file_) QVFile::Close(file_);
    file_ = nullptr;
    const std::string path = FilePath();
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return;
    if (std::filesystem::remove(path, ec) && !ec) Engine::Log::Info("prefetch cache deleted:" + path);
    else Engine::Log::Error("prefetch cache delete error:" + ec.message());
}

void Prefetcher::Reset() {
    WritedIndex = 0;
    writeFailed_ = false;
}

bool Prefetcher::Save(const std::uint8_t* dataPtr) {
    if (!hasBuffer_ || !dataPtr || writeFailed_) return false;
    const std::int64_t k = WritedIndex;
    const std::int64_t size = Size();
    std::memcpy(datas_.data(), dataPtr, static_cast<size_t>(size));
    if (QVFile::Write(file_, k * size, datas_.data(), size) != size) {
        // The slot is not counted and nothing after it is taken: a later frame in this slot would
        // stand for the wrong time.
        writeFailed_ = true;
        Logger::LogError("prefetch write failed at slot " + std::to_string(k) +
                         "\n Cannot save texture cacahe, maybe storage is full?.");
        StorageDialog();
        return false;
    }
    WritedIndex = k + 1;
    return true;
}

std::int64_t Prefetcher::SlotOf(double time) const {
    const float f = static_cast<float>(static_cast<double>(FPS) * time);
    if (std::isnan(f)) return -1;
    return static_cast<std::int64_t>(std::floor(static_cast<double>(f)));
}

bool Prefetcher::HasPrefetchAvailable(double time) const {
    const std::int64_t k = SlotOf(time);
    return k >= 0 && k < WritedIndex;
}

bool Prefetcher::Load(double time, Engine::Texture2D& tex) {
    const std::int64_t k = SlotOf(time);
    if (!hasBuffer_ || k < 0 || k >= WritedIndex) return false;
    const std::int64_t size = Size();
    if (QVFile::Read(file_, k * size, datas_) != size) {
        Logger::LogError("prefetch read failed at slot " + std::to_string(k) +
                         "\n Cannot read texture cacahe, maybe storage is full?.");
        StorageDialog();
        return false;
    }
    if (!tex.LoadRawData(datas_.data(), datas_.size())) return false;
    tex.Apply();
    return true;
}

float Prefetcher::Progress() const { return static_cast<float>(WritedIndex) / (FPS * Duration - 2.0f); }

bool Prefetcher::Finished() const { return WritedIndex >= static_cast<std::int64_t>(std::trunc(FPS * Duration)) - 1; }

bool Prefetcher::HasEnoughData() const { return hasBuffer_ && static_cast<float>(WritedIndex) / FPS > 1.0f; }

} // namespace Quorvel::Logic
