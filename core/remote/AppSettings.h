#pragma once
// Reads the settings document "app_settings" from the remote configuration service at start and
// applies the first one that arrives. When the service has not answered within REMOTE_TIME_OUT
// seconds of real time and the interface is Chinese, a web copy of the document is downloaded
// instead; whichever document arrives first is applied, every later one is ignored.
#include "core/remote/AppSettingsRecord.h"
#include "core/remote/IRemoteConfig.h"
#include "engine/app/Routine.h"
#include "engine/scene/Component.h"

#include <memory>
#include <string>

namespace Quorvel {

struct WebResult;

class AppSettings : public Engine::Behaviour {
public:
    static constexpr float REMOTE_TIME_OUT = 5.0f;
    static constexpr const char* NOTICE_TXT_CN = "notice.txt";

    // The service to ask; without one Start uses RemoteConfigService::Shared().
    void SetService(std::shared_ptr<IRemoteConfig> service) { service_ = std::move(service); }

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // The service's fetch-completed notification.
    void OnFetchCompleted(const ConfigResponse& response);
    // Downloads the web copy of the document and applies it.
    Engine::Routine GetWebSettings();
    // Downloads a notice text from the notice folder and shows it.
    Engine::Routine GetNoticeCN(std::string txtFile);
    // Applies the first document only.
    void ApplySettings(const app_settings& settings);

    bool RemoteTimeout() const { return remoteTimeout_; }
    bool SettingsApplied() const { return settingsApplied_; }
    float LastCheckTime() const { return lastCheckTime_; }

private:
    static Engine::Routine Download(std::string url, std::shared_ptr<WebResult> out);
    void ApplyNotice(const app_settings& settings);

    bool remoteTimeout_ = false;
    float lastCheckTime_ = 0.0f;
    bool settingsApplied_ = false;
    std::shared_ptr<IRemoteConfig> service_;
    int subscription_ = 0;
};

} // namespace Quorvel
