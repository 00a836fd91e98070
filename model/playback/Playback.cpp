#include "model/playback/Playback.h"

#include "model/OpenProject.h"
#include "model/nodes/NodeGroup.h"
#include "model/playback/FetchManager.h"
#include "model/playback/PlaybackServices.h"
#include "model/playback/PrefetchManager.h"
#include "model/playback/TexProxy.h"

#include <filesystem>
#include <memory>
#include <system_error>

namespace Quorvel::Logic {

void Playback::Start() {
    PrefetchManager::CheckCleanUnusedCache();
    TexProxy::Init();
    if (!OpenProject::Current().FetchMgr) OpenProject::Current().FetchMgr = std::make_shared<FetchManager>();
}

void Playback::Pause() {
    if (OpenProject::Current().FetchMgr) OpenProject::Current().FetchMgr->Clear();
    TexProxy::ForceReset();
    PrefetchManager::Clean();
}

void Playback::Stop() {
    if (OpenProject::Current().FetchMgr) OpenProject::Current().FetchMgr->StopPlaying(false);
    PrefetchManager::Clean();
    TexProxy::Destroy();
    OpenProject::Current().FetchMgr.reset();
}

bool Playback::IsPlaying() { return OpenProject::Current().FetchMgr && OpenProject::Current().FetchMgr->IsPlaying(); }

void Playback::StopPlaying() {
    if (IsPlaying()) OpenProject::Current().FetchMgr->StopPlaying(false);
}

void Playback::ClearFrameCache() {
    if (OpenProject::Current().FetchMgr) OpenProject::Current().FetchMgr->Clear();
}

void Playback::RefreshAfterResize() {
    if (!OpenProject::Current().FetchMgr) return;
    OpenProject::Current().FetchMgr->Clear();
    if (OpenProject::Current().Root) OpenProject::Current().Root->Draw(-1.0f, true);
    PlaybackServices::Get().RefreshTool(-1.0f);
}

bool Playback::FreeCacheRoom() {
    std::error_code ec;
    const auto held = std::filesystem::file_size(TexProxy::FilePath(), ec);
    if (ec || held == 0 || !TexProxy::IsOpen()) return false;
    if (OpenProject::Current().FetchMgr) OpenProject::Current().FetchMgr->Clear();
    TexProxy::ForceReset(); // a new empty file: the rewind alone keeps the file's length
    return true;
}

void Playback::CleanPrefetch() {
    if (OpenProject::Current().FetchMgr) PrefetchManager::Clean();
}

void Playback::ShowNow(Node& node) {
    if (OpenProject::Current().FetchMgr) OpenProject::Current().FetchMgr->DoSeekImmediately(node.shared_from_this());
}

} // namespace Quorvel::Logic
