/*
 * Copies remote settings into the persisted store each time a fetch completes. Start connects to
 * the service and asks for one fetch, Update polls the service each frame, and that poll is what
 * leads to ApplyRemoteConfig. The values are applied whatever their origin, so after a failed
 * fetch the cached values or the defaults given here are written. OnDestroy ends the subscription.
 */
#include "core/remote/RemoteConfig.h"

#include "core/Env.h"
#include "core/PlayerConfig.h"
#include "core/remote/RemoteConfigService.h"
#include "core/remote/RemoteSettingsHooks.h"
#include "core/remote/RemoteSettingsSteps.h"
#include "core/remote/SecretRedaction.h"
#include "engine/log/Log.h"
#include "engine/scene/Handle.h"
#include "engine/prefs/Prefs.h"

#include <nlohmann/json.hpp>

#include <exception>

namespace Quorvel {

void RemoteConfig::Start() {
    try {
        // A service given through SetService before Start is kept; the shared one only fills the
        // gap.
        if (!service_) service_ = RemoteConfigService::Shared();
        // A notification after this component is gone reaches nothing.
        subscription_ = RemoteConfigService::Connect(*service_, [self = Engine::Handle<RemoteConfig>(this)](
                                                                    const ConfigResponse& r) {
            if (RemoteConfig* me = self.Get()) me->ApplyRemoteConfig(r);
        });
        // This normally returns before the answer is there. An exception from it or from
        // connecting ends in the warning below, and the component lives on without new settings.
        service_->FetchConfigs(nlohmann::json::object(), nlohmann::json::object());
    } catch (const std::exception& e) {
        Engine::Log::Warning(std::string("remote settings request failed: ") + e.what());
    }
}

void RemoteConfig::Update() {
    if (service_) service_->Poll();
}

void RemoteConfig::OnDestroy() {
    // Zero stands for no subscription, as when connecting threw in Start.
    if (service_ && subscription_) service_->Unsubscribe(subscription_);
    subscription_ = 0;
}

void RemoteConfig::ApplyRemoteConfig(const ConfigResponse& response) {
    switch (response.Origin) {
    case EConfigOrigin::Remote:
        // The document can carry credentials, so it goes through RedactSecrets before it reaches
        // the log.
        Engine::Log::Info("New settings loaded this session; update values accordingly." +
                          RedactSecrets(service_->ConfigJson()));
        break;
    case EConfigOrigin::Cached:
        Engine::Log::Info("No settings loaded this session; using cached values from a previous session.");
        break;
    case EConfigOrigin::Default:
        Engine::Log::Info("No settings loaded this session and no local cache file exists; using default values.");
        break;
    }

    // Without the key, this build's own version is recorded as the newest.
    RemoteSettingsSteps::CheckNewVersion(service_->GetString("newest_version", Env::AppVersion.ToString()));

    const ELanguage language = RemoteSettingsHooks::Get().Language();
    if (language == ELanguage::Chinese) ShowNotice("noticecn", RemoteSettingsSteps::LastNoticeCNKey);
    if (language == ELanguage::English) ShowNotice("noticeen", RemoteSettingsSteps::LastNoticeENKey);

    // A missing or non-integer value overwrites the stored counter with the default given here,
    // unlike the bucket names below, whose default is their current value.
    RemoteSettingsSteps::StoreCounters(service_->GetInt("tutorial_version", 0), service_->GetInt("campaigns", 0),
                                       service_->GetInt("max_pj_upload_size", 100));
    RemoteSettingsSteps::RefreshHome();

    PlayerConfig::SetQQSupport(service_->GetString("QQSupport", PlayerConfig::DefaultQQSupport()));
    // Values the service does not send keep what the user or deployment set (a store of their own).
    RemoteSettingsSteps::StoreCredentials(service_->GetString("AccessKeyId", PlayerConfig::DefaultAccessKeyId()),
                                          service_->GetString("AccessKeySecret",
                                                              PlayerConfig::DefaultAccessKeySecret()));
    PlayerConfig::SetProjBucketName(service_->GetString("ProjBucketName", PlayerConfig::ProjBucketName()));
    PlayerConfig::SetTutBucketName(service_->GetString("TutBucketName", PlayerConfig::TutBucketName()));
}

void RemoteConfig::ShowNotice(const char* key, const char* lastKey) {
    const std::string notice = service_->GetString(key, "none");
    // A missing key reads as "none" and stops here. Text "A" is shown once and remembered, so the
    // next fetch with "A" is silent, while "B" is shown again.
    if (!RemoteSettingsSteps::IsNotice(notice) || notice == Engine::Prefs::GetString(lastKey, "")) return;
    RemoteSettingsHooks::Get().ActivateNotice(notice);
    Engine::Prefs::SetString(lastKey, notice);
}

} // namespace Quorvel
