/*
 * Turns received settings into stored values and user-interface calls. The values go to
 * PlayerConfig or straight to the persisted store, and the screens are reached through
 * RemoteSettingsHooks, so this code does not depend on them directly. The steps can be called one
 * by one and keep no state of their own between calls.
 */
#include "core/remote/RemoteSettingsSteps.h"

#include "core/AppServices.h"
#include "core/Extension.h"
#include "core/PlayerConfig.h"
#include "core/remote/RemoteBuildSettings.h"
#include "core/remote/RemoteSettingsHooks.h"
#include "engine/log/Log.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"

namespace Quorvel {

bool RemoteSettingsSteps::IsNotice(const std::string& text) { return !text.empty() && text != "none"; }

void RemoteSettingsSteps::CheckNewVersion(const std::string& newest) {
    PlayerConfig::SetNewestVersion(newest);
    if (!PlayerConfig::HasNewVersion() || PlayerConfig::NewestVersion() == PlayerConfig::LastAskedVersion()) return;
    // Recorded before the question is shown, so whatever the user answers, the same version is not
    // asked about again: after 1.4 was asked, another fetch with 1.4 returns above, and a newer
    // 1.5 asks once more.
    PlayerConfig::SetLastAskedVersion(PlayerConfig::NewestVersion());
    RemoteSettingsHooks::Get().Ask(Extension::LocString("_info_new_version_available") + "[" + newest + "]",
                                   Extension::LocString("_info_new_version_contents"), Extension::LocString("_yes"),
                                   Extension::LocString("_no_tanks"), [] { OpenStorePage(); });
}

void RemoteSettingsSteps::OpenStorePage() {
    const std::string url = RemoteBuildSettings::StorePageURL();
    if (url.empty()) {
        Engine::Log::Warning("no store page address is configured for this build");
        return;
    }
    Engine::Platform::OpenURL(url);
}

void RemoteSettingsSteps::StoreCounters(int tutorialVersion, int campaigns, int maxUploadSize) {
    Engine::Prefs::SetInt(TutVersionKey, tutorialVersion);
    Engine::Prefs::SetInt(CampaignsKey, campaigns);
    // Runs after the campaigns value is stored, so a banner that reads the store sees the new
    // flags.
    if (AppServices::Get().Running()) RemoteSettingsHooks::Get().RefreshCampaignBanner();
    Engine::Prefs::SetInt(MaxUploadSizeKey, maxUploadSize);
}

void RemoteSettingsSteps::RefreshHome() {
    RemoteSettingsHooks::Get().RefreshHomeButtons();
    AppServices::Get().RefreshNewVersionBadge();
}

// The two texts are checked separately, so one can be replaced while the other is kept.
void RemoteSettingsSteps::StoreCredentials(const std::string& accessKeyId, const std::string& accessKeySecret) {
    if (!accessKeyId.empty()) PlayerConfig::SetAccessKeyId(accessKeyId);
    else Engine::Log::Warning("remote settings carry no access key id; the current one is kept");
    if (!accessKeySecret.empty()) PlayerConfig::SetAccessKeySecret(accessKeySecret);
    else Engine::Log::Warning("remote settings carry no access key secret; the current one is kept");
}

} // namespace Quorvel
