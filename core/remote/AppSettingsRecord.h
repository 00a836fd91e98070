#pragma once
// The settings document "app_settings" the makers publish. It is read from JSON whose member
// names are the field names; unknown members are ignored and a missing (or wrongly typed)
// member keeps its default.
#include <optional>
#include <string>

namespace Quorvel {

// Crash-report filters; nothing acts on them.
struct sentry_settings {
    bool enabled = true;
    std::string platform_filter = "all";
    std::string version_filter = "all";
    std::string language_filter = "all";
    std::string msg_filter = "all";
};

struct app_settings {
    std::string title = "app settings";
    std::string newest_version = "6.60.0";
    int notice_ver = 0;
    std::string notice_cn;
    std::string notice_en;
    std::string qq_support; // the build's support number
    int tutorial_version = 0;
    int campaigns = 0;            // 1 Chinese interface, 2 the others, 3 both, 0 none
    int max_pj_upload_size = 100; // MiB
    std::string accesskey_id;     // enciphered
    std::string accesskey_secret; // enciphered
    std::string proj_bucket_name = "quorvel-proj";
    std::string tut_bucket_name = "quorvel-tutorial3";
    std::string qvweb_url; // the build's account-server address
    Quorvel::sentry_settings sentry_settings;

    app_settings();

    // nullopt when `json` is not a JSON object.
    static std::optional<app_settings> Parse(const std::string& json);
};

} // namespace Quorvel
