#include "core/remote/AppSettings.h"

#include "core/Logger.h"
#include "core/PlayerConfig.h"
#include "core/remote/RemoteBuildSettings.h"
#include "core/remote/RemoteConfigService.h"
#include "core/remote/RemoteSettingsHooks.h"
#include "core/remote/RemoteSettingsSteps.h"
#include "core/remote/SecretRedaction.h"
#include "core/remote/WebRequest.h"
#include "engine/app/Time.h"
#include "engine/log/Log.h"
#include "engine/scene/Handle.h"
#include "engine/prefs/Prefs.h"

#include <nlohmann/json.hpp>

#include <exception>

namespace Quorvel {

void AppSettings::Start() {
    remoteTimeout_ = false;
    settingsApplied_ = false;
    lastCheckTime_ = static_cast<float>(Engine::Time::RealtimeSinceStartup());
    try {
        if (!service_) service_ = RemoteConfigService::Shared();
        // A notification after this component is gone reaches nothing.
        subscription_ = RemoteConfigService::Connect(*service_, [self = Engine::Handle<AppSettings>(this)](
                                                                    const ConfigResponse& r) {
            if (AppSettings* me = self.Get()) me->OnFetchCompleted(r);
        });
        service_->SetEnvironmentID(RemoteBuildSettings::EnvironmentID());
        service_->FetchConfigs(nlohmann::json::object(), nlohmann::json::object());
    } catch (const std::exception& e) {
        // Without an answer the web copy (Chinese interface) is the only source.
        Engine::Log::Warning(std::string("remote settings request failed: ") + e.what());
    }
}

void AppSettings::OnDestroy() {
    if (service_ && subscription_) service_->Unsubscribe(subscription_);
    subscription_ = 0;
}

void AppSettings::Update() {
    if (service_) service_->Poll();
    if (settingsApplied_ || remoteTimeout_) return;
    if (Engine::Time::RealtimeSinceStartup() - lastCheckTime_ <= REMOTE_TIME_OUT) return;
    remoteTimeout_ = true;
    if (RemoteSettingsHooks::Get().Language() == ELanguage::Chinese) StartRoutine(GetWebSettings());
}

void AppSettings::OnFetchCompleted(const ConfigResponse&) {
    const std::string text = service_->GetJson("app_settings", "{}");
    std::optional<app_settings> settings = app_settings::Parse(text);
    if (!settings) {
        Engine::Log::Warning("app_settings from the remote settings is not a JSON object; nothing applied");
        return;
    }
    Engine::Log::Info(RedactSecrets(text));
    settings->notice_cn = service_->GetString("notice_cn", "");
    settings->notice_en = service_->GetString("notice_en", "");
    ApplySettings(*settings);
}

Engine::Routine AppSettings::Download(std::string url, std::shared_ptr<WebResult> out) {
    std::shared_ptr<WebRequest> req = WebRequest::Get(url);
    while (!req->Done()) co_await Engine::NextFrame();
    *out = req->Result();
}

Engine::Routine AppSettings::GetWebSettings() {
    // Named locals only around co_await: temporaries in a co_await expression are destroyed twice
    // by this compiler.
    const std::string url = RemoteBuildSettings::WebSettingsURL();
    auto result = std::make_shared<WebResult>();
    co_await Download(url, result);
    if (!result->Ok) {
        Logger::Log("Download web settings failed:" + result->Error);
        co_return;
    }
    Engine::Log::Info(RedactSecrets(result->Text));
    std::optional<app_settings> settings = app_settings::Parse(result->Text);
    if (!settings) {
        Engine::Log::Warning("web settings are not a JSON object; nothing applied");
        co_return;
    }
    ApplySettings(*settings);
}

Engine::Routine AppSettings::GetNoticeCN(std::string txtFile) {
    const std::string base = RemoteBuildSettings::NoticeBaseURL();
    const std::string url = base.empty() ? std::string() : base + txtFile;
    auto result = std::make_shared<WebResult>();
    co_await Download(url, result);
    if (!result->Ok) {
        Logger::Log("Download notice cn failed:" + txtFile + "\n" + result->Error);
        co_return;
    }
    Engine::Log::Info(result->Text);
    RemoteSettingsHooks::Get().OpenNotice(result->Text);
}

void AppSettings::ApplySettings(const app_settings& settings) {
    if (settingsApplied_) return;
    settingsApplied_ = true;

    RemoteSettingsSteps::CheckNewVersion(settings.newest_version);
    ApplyNotice(settings);
    RemoteSettingsSteps::StoreCounters(settings.tutorial_version, settings.campaigns, settings.max_pj_upload_size);
    RemoteSettingsSteps::RefreshHome();

    PlayerConfig::SetQQSupport(settings.qq_support);
    // Sign-in tokens are posted to this address: only an https one replaces the address in use.
    // The one in use delivered again changes nothing (and needs no HTTP library at start).
    if (settings.qvweb_url != PlayerConfig::QVWebURL()) {
        if (WebRequest::IsHttps(settings.qvweb_url)) PlayerConfig::SetQVWebURL(settings.qvweb_url);
        else Engine::Log::Warning("account-server address refused (https only), keeping " + PlayerConfig::QVWebURL());
    }
    RemoteSettingsSteps::StoreCredentials(settings.accesskey_id, settings.accesskey_secret);
    PlayerConfig::SetProjBucketName(settings.proj_bucket_name);
    PlayerConfig::SetTutBucketName(settings.tut_bucket_name);
}

void AppSettings::ApplyNotice(const app_settings& settings) {
    if (settings.notice_ver <= 0 ||
        settings.notice_ver == Engine::Prefs::GetInt(RemoteSettingsSteps::LastNoticeVerKey, 0))
        return;
    Engine::Prefs::SetInt(RemoteSettingsSteps::LastNoticeVerKey, settings.notice_ver);
    if (RemoteSettingsHooks::Get().Language() == ELanguage::Chinese) {
        if (!RemoteSettingsSteps::IsNotice(settings.notice_cn)) return;
        if (settings.notice_cn == NOTICE_TXT_CN) StartRoutine(GetNoticeCN(settings.notice_cn));
        else RemoteSettingsHooks::Get().OpenNotice(settings.notice_cn);
    } else if (RemoteSettingsSteps::IsNotice(settings.notice_en)) {
        RemoteSettingsHooks::Get().OpenNotice(settings.notice_en);
    }
}

} // namespace Quorvel
