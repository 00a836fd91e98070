#pragma once
// Reads the remote settings as single keys of the remote configuration service (its default
// environment) and copies them into the persisted store after every completed fetch. An
// alternative to AppSettings over the same service; both write the same keys.
#include "core/remote/IRemoteConfig.h"
#include "engine/scene/Component.h"

#include <memory>

namespace Quorvel {

class RemoteConfig : public Engine::Behaviour {
public:
    // The service to ask; without one Start uses RemoteConfigService::Shared().
    void SetService(std::shared_ptr<IRemoteConfig> service) { service_ = std::move(service); }

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void ApplyRemoteConfig(const ConfigResponse& response);

private:
    void ShowNotice(const char* key, const char* lastKey);

    std::shared_ptr<IRemoteConfig> service_;
    int subscription_ = 0;
};

} // namespace Quorvel
