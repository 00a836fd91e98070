#include "core/remote/AppSettingsRecord.h"

#include "core/PlayerConfig.h"
#include "core/remote/JsonInt.h"
#include "engine/log/Log.h"

#include <nlohmann/json.hpp>

namespace Quorvel {
namespace {

using nlohmann::json;

void wrongType(const std::string& name) {
    Engine::Log::Warning("app_settings: member " + name + " has the wrong type, its default is kept");
}

void read(const json& doc, const char* name, std::string& field) {
    auto it = doc.find(name);
    if (it == doc.end()) return;
    if (it->is_string()) field = it->get<std::string>();
    else wrongType(name);
}

void read(const json& doc, const char* name, bool& field) {
    auto it = doc.find(name);
    if (it == doc.end()) return;
    if (it->is_boolean()) field = it->get<bool>();
    else wrongType(name);
}

void read(const json& doc, const char* name, int& field) {
    auto it = doc.find(name);
    if (it == doc.end()) return;
    if (auto v = JsonInt(*it)) field = *v;
    else wrongType(name);
}

} // namespace

// A document without the account-server address or the store's buckets keeps what the user or
// deployment set (a store of their own); empty credentials keep theirs when they are stored.
app_settings::app_settings()
    : qq_support(PlayerConfig::DefaultQQSupport()), qvweb_url(PlayerConfig::QVWebURL()),
      proj_bucket_name(PlayerConfig::ProjBucketName()), tut_bucket_name(PlayerConfig::TutBucketName()) {}

std::optional<app_settings> app_settings::Parse(const std::string& text) {
    const json doc = json::parse(text, nullptr, false);
    if (!doc.is_object()) return std::nullopt;
    app_settings s;
    read(doc, "title", s.title);
    read(doc, "newest_version", s.newest_version);
    read(doc, "notice_ver", s.notice_ver);
    read(doc, "notice_cn", s.notice_cn);
    read(doc, "notice_en", s.notice_en);
    read(doc, "qq_support", s.qq_support);
    read(doc, "tutorial_version", s.tutorial_version);
    read(doc, "campaigns", s.campaigns);
    read(doc, "max_pj_upload_size", s.max_pj_upload_size);
    read(doc, "accesskey_id", s.accesskey_id);
    read(doc, "accesskey_secret", s.accesskey_secret);
    read(doc, "proj_bucket_name", s.proj_bucket_name);
    read(doc, "tut_bucket_name", s.tut_bucket_name);
    read(doc, "qvweb_url", s.qvweb_url);
    if (auto it = doc.find("sentry_settings"); it != doc.end()) {
        if (it->is_object()) {
            read(*it, "enabled", s.sentry_settings.enabled);
            read(*it, "platform_filter", s.sentry_settings.platform_filter);
            read(*it, "version_filter", s.sentry_settings.version_filter);
            read(*it, "language_filter", s.sentry_settings.language_filter);
            read(*it, "msg_filter", s.sentry_settings.msg_filter);
        } else {
            wrongType("sentry_settings");
        }
    }
    return s;
}

} // namespace Quorvel
