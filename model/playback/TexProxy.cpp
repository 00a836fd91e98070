#include "model/playback/TexProxy.h"

#include "core/Logger.h"
#include "engine/gpu/RenderTexture.h"
#include "engine/gpu/Texture.h"
#include "engine/log/Log.h"
#include "engine/platform/Platform.h"
#include "media/QVFile.h"
#include "model/OpenProject.h"
#include "model/playback/FetchManager.h"
#include "model/playback/PlaybackServices.h"
#include "model/playback/Playback.h"

#include <filesystem>
#include <system_error>

namespace Quorvel::Logic {

using Native::QVFile;

std::int64_t TexProxy::WritedIndex = 0;
std::shared_ptr<Engine::Texture2D> TexProxy::SharedWriteTexture;
std::shared_ptr<Engine::Texture2D> TexProxy::SharedReadTexture;
qv_file* TexProxy::NF = nullptr;
bool TexProxy::writeUploadPending_ = false;
std::int64_t TexProxy::lastLoadIndex_ = -1;
std::vector<std::uint8_t> TexProxy::data_;

namespace {

// An RGB24 texture of exactly w x h, made or re-made when missing or of another size.
void EnsureTexture(std::shared_ptr<Engine::Texture2D>& tex, int w, int h) {
    if (tex && tex->Width() == w && tex->Height() == h) return;
    tex = Engine::Texture2D::Create(w, h, Engine::TextureFormat::RGB24);
}

} // namespace

std::string TexProxy::FilePath() {
    return (std::filesystem::path(Engine::Platform::PersistentDataPath()) / FileName).string();
}

bool TexProxy::IsOpen() { return NF != nullptr; }

void TexProxy::Init() {
    DeleteTempFile();
    const std::string path = FilePath();
    NF = QVFile::Init(path);
    if (!NF) {
        Engine::Log::Error("Cannot open file:" + path);
        return;
    }
    lastLoadIndex_ = -1;
    Engine::Log::Info("texture cache inited:" + path);
}

void TexProxy::Reset() {
    WritedIndex = 0;
    lastLoadIndex_ = -1;
}

void TexProxy::ForceReset() {
    Destroy();
    Init();
    Reset();
}

void TexProxy::Destroy() {
    if (NF) QVFile::Close(NF);
    NF = nullptr;
    DeleteTempFile();
}

void TexProxy::DeleteTempFile() {
    const std::string path = FilePath();
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return;
    if (std::filesystem::remove(path, ec) && !ec) {
        Engine::Log::Info("texture cache deleted:" + path);
        return;
    }
    Engine::Log::Error("texture cache filedelete error:." + ec.message());
}

TexProxy::TexProxy(int width, int height, EStorage storage) : Width(width), Height(height), Storage(storage) {
    EnsureTexture(SharedWriteTexture, width, height);
    EnsureTexture(SharedReadTexture, width, height);
}

bool TexProxy::ReadPixels(int x, int y, int w, int h, int destX, int destY) {
    if (Storage == EStorage::Memory) {
        EnsureTexture(MyTex, Width, Height);
        return MyTex && MyTex->ReadPixels(x, y, w, h, destX, destY);
    }
    return SharedWriteTexture && SharedWriteTexture->ReadPixels(x, y, w, h, destX, destY);
}

void TexProxy::Apply() {
    if (Storage == EStorage::Memory) {
        if (MyTex) MyTex->Apply();
        return;
    }
    writeUploadPending_ = true;
}

void TexProxy::ReportStorageFailure(const std::string& what) {
    Logger::LogError(what);
    PlaybackServices::Get().ErrorDialog("_info_not_enough_storage_title", "_info_not_enough_storage", "OK");
    if (OpenProject::Current().FetchMgr) OpenProject::Current().FetchMgr->StopPlaying(false);
    Playback::ClearFrameCache();
}

bool TexProxy::Save() {
    if (Storage == EStorage::Memory) return true;
    FileIndex = WritedIndex;
    const std::int64_t size = Size();
    // The write texture holds this frame only when its size is the frame's; anything else would
    // put a frame of the wrong length into the slot.
    const bool ready = SharedWriteTexture && static_cast<std::int64_t>(SharedWriteTexture->RawSize()) == size;
    const std::int64_t written = ready ? QVFile::Write(NF, FileIndex * size, SharedWriteTexture->RawData().data(), size)
                                       : -1;
    if (written != size) {
        ReportStorageFailure("Cannot save texture cacahe, maybe storage is full?.");
        return false;
    }
    WritedIndex += 1;
    return true;
}

std::shared_ptr<Engine::Texture2D> TexProxy::Load() {
    const size_t size = static_cast<size_t>(Size());
    if (data_.size() != size) data_.assign(size, 0);
    if (Storage == EStorage::Memory) return MyTex;
    if (FileIndex == lastLoadIndex_ && SharedReadTexture && SharedReadTexture->RawSize() == size)
        return SharedReadTexture;
    if (WritedIndex == FileIndex + 1 && SharedWriteTexture && SharedWriteTexture->RawSize() == size) {
        if (writeUploadPending_) SharedWriteTexture->Apply();
        writeUploadPending_ = false;
        return SharedWriteTexture;
    }

    lastLoadIndex_ = FileIndex;
    // A slot never written since the rewind (or a short file) reads fewer bytes: a failure too.
    const std::int64_t read = FileIndex >= 0 ? QVFile::Read(NF, FileIndex * Size(), data_) : -1;
    if (read != Size()) {
        lastLoadIndex_ = -1;
        ReportStorageFailure("Cannot read texture cacahe, maybe storage is full?.");
        return nullptr;
    }
    EnsureTexture(SharedReadTexture, Width, Height);
    if (!SharedReadTexture || !SharedReadTexture->LoadRawData(data_.data(), data_.size())) {
        lastLoadIndex_ = -1;
        return nullptr;
    }
    SharedReadTexture->Apply();
    return SharedReadTexture;
}

void TexProxy::Release() {
    if (Storage == EStorage::Memory) MyTex.reset();
}

} // namespace Quorvel::Logic
