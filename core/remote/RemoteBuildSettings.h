#pragma once
// The addresses and ids the remote settings work with. They are build settings kept in the
// persisted store so that a build (or a test) can set them; each is empty by default, meaning
// "not configured": the service then answers from its cache or with defaults, and a download
// from an empty address fails with a logged reason.
#include <string>

namespace Quorvel {

class RemoteBuildSettings {
public:
    // The remote configuration service's document of key/values.
    static std::string ServiceURL();
    static void SetServiceURL(const std::string& v);
    // The environment the settings document is read from.
    static std::string EnvironmentID();
    static void SetEnvironmentID(const std::string& v);
    // The web copy of the settings document (a Chinese interface falls back on it).
    static std::string WebSettingsURL();
    static void SetWebSettingsURL(const std::string& v);
    // The folder address a notice file name is appended to.
    static std::string NoticeBaseURL();
    static void SetNoticeBaseURL(const std::string& v);
    // Where the new-version prompt sends the user.
    static std::string AppStorePageURL();
    static void SetAppStorePageURL(const std::string& v);
    static std::string PlayStorePageURL();
    static void SetPlayStorePageURL(const std::string& v);
    static std::string MakerWebSiteURL();
    static void SetMakerWebSiteURL(const std::string& v);

    // The store page for this platform and store variant.
    static std::string StorePageURL();
};

} // namespace Quorvel
