#pragma once
// The process's remote configuration service, made on first use from the build settings (its
// address and the cache file in the persistent data folder).
#include "core/remote/IRemoteConfig.h"

#include <memory>

namespace Quorvel {

class RemoteConfigService {
public:
    static std::shared_ptr<IRemoteConfig> Shared();
    // Replaces it; null makes the next Shared() build a new one (tests).
    static void SetShared(std::shared_ptr<IRemoteConfig> service);

    // Initialises `service`, signs in anonymously unless signed in, and subscribes `handler`;
    // returns the subscription id. Failures are the service's exceptions.
    static int Connect(IRemoteConfig& service, IRemoteConfig::FetchCompleted handler);
};

} // namespace Quorvel
