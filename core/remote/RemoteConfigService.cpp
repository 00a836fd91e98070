/*
 * Keeps one service for the process behind a mutex and prepares a service for use.
 */
#include "core/remote/RemoteConfigService.h"

#include "core/remote/HttpRemoteConfig.h"
#include "core/remote/RemoteBuildSettings.h"
#include "engine/platform/Platform.h"

#include <filesystem>
#include <mutex>

namespace Quorvel {
namespace {

std::mutex gMutex;
std::shared_ptr<IRemoteConfig> gShared;

} // namespace

std::shared_ptr<IRemoteConfig> RemoteConfigService::Shared() {
    std::lock_guard lock(gMutex);
    if (!gShared) {
        const auto cache = std::filesystem::path(Engine::Platform::PersistentDataPath()) /
                           HttpRemoteConfig::CacheFileName;
        // The address is read only here, so a changed setting has no effect until
        // SetShared(nullptr) forces a new service.
        gShared = std::make_shared<HttpRemoteConfig>(RemoteBuildSettings::ServiceURL(), cache.string());
    }
    return gShared;
}

void RemoteConfigService::SetShared(std::shared_ptr<IRemoteConfig> service) {
    std::lock_guard lock(gMutex);
    gShared = std::move(service);
}

int RemoteConfigService::Connect(IRemoteConfig& service, IRemoteConfig::FetchCompleted handler) {
    // The order matters: HttpRemoteConfig throws on a sign-in before Initialize. Subscribing last
    // means a failed set-up leaves no handler behind.
    service.Initialize();
    if (!service.IsSignedIn()) service.SignInAnonymously();
    return service.SubscribeFetchCompleted(std::move(handler));
}

} // namespace Quorvel
