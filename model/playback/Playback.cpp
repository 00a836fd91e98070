#include "model/playback/Playback.h"

#include "core/Config.h"
#include "model/OpenProject.h"
#include "model/nodes/NodeGroup.h"
#include "model/playback/FetchManager.h"
#include "model/playback/PlaybackServices.h"
#include "model/playback/PrefetchManager.h"
#include "model/playback/TexProxy.h"

#include <memory>

namespace Quorvel::Logic {

void Playback::Start() {
    PrefetchManager::CheckCleanUnusedCache();
    TexProxy::Init();
    if (!OpenProject::Current().FetchMgr) OpenProject::Current().FetchMgr = std::make_shared<FetchManager>();
    Config::Hooks().ClearFrameCache = ClearFrameCache;
    Config::Hooks().CleanPrefetch = [] { PrefetchManager::Clean(); };
    // After a render-size change: cached pictures have the old size; the root is drawn anew.
    Config::Hooks().RefreshAfterResize = [] {
        if (OpenProject::Current().FetchMgr) OpenProject::Current().FetchMgr->Clear();
        if (OpenProject::Current().Root) OpenProject::Current().Root->Draw(-1.0f, true);
        PlaybackServices::Get().RefreshTool(-1.0f);
    };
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
    if (OpenProject::Current().FetchMgr) OpenProject::Current().FetchMgr->StopPlaying(false);
}

void Playback::ClearFrameCache() {
    if (OpenProject::Current().FetchMgr) OpenProject::Current().FetchMgr->Clear();
}

} // namespace Quorvel::Logic
