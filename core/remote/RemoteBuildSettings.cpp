/*
 * Maps each build address or id to one string key of the persisted store. Nothing is kept in
 * memory here, so every read goes back to the store and sees the latest value set. The store page
 * is not a setting of its own but a choice among three of them, made on each call from the
 * platform and store variant.
 */
#include "core/remote/RemoteBuildSettings.h"

#include "core/Env.h"
#include "engine/prefs/Prefs.h"

using Engine::Prefs;

namespace Quorvel {

std::string RemoteBuildSettings::ServiceURL() { return Prefs::GetString("remote_config_url"); }
void RemoteBuildSettings::SetServiceURL(const std::string& v) { Prefs::SetString("remote_config_url", v); }
std::string RemoteBuildSettings::EnvironmentID() { return Prefs::GetString("remote_config_environment"); }
void RemoteBuildSettings::SetEnvironmentID(const std::string& v) { Prefs::SetString("remote_config_environment", v); }
std::string RemoteBuildSettings::WebSettingsURL() { return Prefs::GetString("web_settings_url"); }
void RemoteBuildSettings::SetWebSettingsURL(const std::string& v) { Prefs::SetString("web_settings_url", v); }
std::string RemoteBuildSettings::NoticeBaseURL() { return Prefs::GetString("notice_base_url"); }
void RemoteBuildSettings::SetNoticeBaseURL(const std::string& v) { Prefs::SetString("notice_base_url", v); }
std::string RemoteBuildSettings::AppStorePageURL() { return Prefs::GetString("store_page_app_store"); }
void RemoteBuildSettings::SetAppStorePageURL(const std::string& v) { Prefs::SetString("store_page_app_store", v); }
std::string RemoteBuildSettings::PlayStorePageURL() { return Prefs::GetString("store_page_play_store"); }
void RemoteBuildSettings::SetPlayStorePageURL(const std::string& v) { Prefs::SetString("store_page_play_store", v); }
std::string RemoteBuildSettings::MakerWebSiteURL() { return Prefs::GetString("maker_web_site_url"); }
void RemoteBuildSettings::SetMakerWebSiteURL(const std::string& v) { Prefs::SetString("maker_web_site_url", v); }

// On Android the Coolapk variant gets the maker's web site and other variants the Play Store page;
// a platform that is neither iPhone nor Android also gets the web site. The result is empty when
// the chosen setting is, with no fallback to another one.
std::string RemoteBuildSettings::StorePageURL() {
    if (Env::IsIphone()) return AppStorePageURL();
    if (Env::IsAndroid()) return Env::Store() == EStore::Coolapk ? MakerWebSiteURL() : PlayStorePageURL();
    return MakerWebSiteURL();
}

} // namespace Quorvel
