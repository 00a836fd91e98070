#pragma once
// The steps both settings components take with the values they received: the new-version
// prompt, the copies kept in the persisted store and the home-screen refreshes.
#include <string>

namespace Quorvel {

class RemoteSettingsSteps {
public:
    // Keys of the persisted store written besides the PlayerConfig properties.
    static constexpr const char* LastNoticeVerKey = "lastNoticeVer";
    static constexpr const char* LastNoticeCNKey = "lastNoticeCN";
    static constexpr const char* LastNoticeENKey = "lastNoticeEN";
    static constexpr const char* TutVersionKey = "TUT_VERSION";
    static constexpr const char* CampaignsKey = "campaigns";
    static constexpr const char* MaxUploadSizeKey = "max_pj_upload_size";

    // A notice text that asks for a notice: neither empty nor "none".
    static bool IsNotice(const std::string& text);

    // Records the newest version; asks once per newest version whether to update when it is
    // newer than this build. Yes opens the store page.
    static void CheckNewVersion(const std::string& newest);
    static void OpenStorePage();

    // The tutorial catalogue version, the campaign flags (then the banner, with an application
    // object) and the upload limit.
    static void StoreCounters(int tutorialVersion, int campaigns, int maxUploadSize);
    // The home screen's buttons and, with an application object, its new-version badge.
    static void RefreshHome();

    // Enciphered credentials as delivered. An empty text is not stored: it would not decipher,
    // so the credential in use (or the build's default) is kept instead.
    static void StoreCredentials(const std::string& accessKeyId, const std::string& accessKeySecret);
};

} // namespace Quorvel
