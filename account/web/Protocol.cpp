/*
 * Converts the account requests to signed envelopes and the server's JSON replies back to fields.
 * A request writes its own members through WriteOwn, gains the common ones in ToJson and is
 * wrapped and signed by BuildReq. A reply goes through Res::Parse, which reads the common Result
 * and then calls the type's ReadOwn. Reading text is forgiving, while a malformed number or body
 * throws, so callers of Parse must be ready to catch. Parsing a login changes only the reply
 * object; OnPostProcess is what hands the values to WebData.
 */
#include "account/web/Protocol.h"

#include "account/web/Jwt.h"
#include "account/web/WebClient.h"
#include "account/web/WebData.h"
#include "account/AccountHooks.h"
#include "core/DeviceId.h"
#include "core/Env.h"
#include "engine/base/Numbers.h"
#include "engine/base/Utf8.h"
#include "engine/platform/Platform.h"

#include <cmath>
#include <ctime>
#include <stdexcept>

namespace Quorvel::Web::Protocol {
namespace {

// An unset value is written as null, not left out, so the member is present in the request either
// way.
Json text(const Text& t) { return t ? Json(*t) : Json(nullptr); }

// A member the server sent as text (numbers are taken as their text; null and other kinds as "").
std::string readText(const Json& j, const char* name) {
    auto it = j.find(name);
    if (it == j.end()) return "";
    if (it->is_string()) return it->get<std::string>();
    if (it->is_number()) return it->dump(); // integers as their digits, unsigned ones too
    if (it->is_boolean()) return it->get<bool>() ? "true" : "false";
    return "";
}

// Missing, null and "" read as 0; a boolean, array or object throws, as does a number that doesn't
// fit.
std::int64_t readInt64(const Json& j, const char* name) {
    auto it = j.find(name);
    if (it == j.end() || it->is_null()) return 0;
    // Tested before the signed read below, which would turn 9223372036854775808 into a negative
    // number.
    if (it->is_number_unsigned() && it->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX))
        throw std::out_of_range(std::string("out of range: ") + name);
    if (it->is_number_integer()) return it->get<std::int64_t>();
    if (it->is_number_float()) {
        // A time the server sent as a float is taken only within int64's range (NaN and 1e300 are not).
        const double v = it->get<double>();
        // The bounds sit a little inside int64's limits of about 9.223e18, where doubles are too
        // coarse to hold the largest value exactly.
        if (!std::isfinite(v) || v < -9.2e18 || v > 9.2e18)
            throw std::out_of_range(std::string("out of range: ") + name);
        return Engine::SaturateToInt<std::int64_t>(v);
    }
    if (it->is_string()) {
        const std::string s = it->get<std::string>();
        if (s.empty()) return 0;
        size_t used = 0;
        const long long v = std::stoll(s, &used); // throws on text that is no number
        // stoll stops at the first character it can't use: "12ab" gives 12 with 2 of 4 characters
        // read, and is refused here.
        if (used != s.size()) throw std::invalid_argument("not a number: " + std::string(name));
        return v;
    }
    throw std::invalid_argument(std::string("not a number: ") + name);
}

// Matches by prefix, so "de-AT" gives "German". Chinese is split by region first: "zh-TW" and
// "zh-HK" are traditional, "zh-CN" simplified. An empty system language counts as English, an
// unlisted one as "Unknown".
std::string languageName() {
    const std::string lang = Engine::Platform::SystemLanguage();
    if (lang.rfind("zh", 0) == 0)
        return lang.find("TW") != std::string::npos || lang.find("HK") != std::string::npos ? "ChineseTraditional"
                                                                                            : "ChineseSimplified";
    if (lang.rfind("en", 0) == 0 || lang.empty()) return "English";
    static const std::pair<const char*, const char*> names[] = {{"ja", "Japanese"}, {"ko", "Korean"},
                                                                {"fr", "French"},   {"de", "German"},
                                                                {"es", "Spanish"},  {"it", "Italian"},
                                                                {"ru", "Russian"},  {"pt", "Portuguese"}};
    for (const auto& [code, name] : names)
        if (lang.rfind(code, 0) == 0) return name;
    return "Unknown";
}

} // namespace

std::string PlatformName() {
    switch (Env::Platform()) {
    case EPlatform::Android: return "Android";
    case EPlatform::Iphone: return "IPhonePlayer";
    case EPlatform::Windows: return "WindowsPlayer";
    case EPlatform::Mac: return "OSXPlayer";
    case EPlatform::Linux: return "LinuxPlayer";
    }
    // Reached only for a platform value that none of the cases names.
    return "LinuxPlayer";
}

// Uses the device's time zone. localtime_r fills the caller's own struct, so threads don't share a
// result. A four-digit year gives 19 characters, well within the buffer.
std::string LocalTimeText(std::int64_t unixSeconds) {
    const std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm local{};
    localtime_r(&t, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &local);
    return buf;
}

Req::Req() : AppVersion(Env::AppVersion.ToString()), Platform(PlatformName()) {}

// The common members are set last, so they win over any member of the same name written by
// WriteOwn.
Json Req::ToJson() const {
    Json j = Json::object();
    WriteOwn(j);
    j["AppVersion"] = AppVersion;
    j["Platform"] = Platform;
    return j;
}

// The request's members travel inside the token under "data", covered by the signature, while
// AppVer stands beside the token in the envelope.
WebReq Req::BuildReq() const {
    WebReq env;
    env.AppVer = Env::AppVersion.ToString();
    const Json payload = Json{{"data", ToJson()}};
    env.Token = Jwt::SignHS256(payload.dump(), WebClient::KIP());
    return env;
}

// ApiPath is looked up in the class being defined, so each request type listed must have one in
// reach. The base address is read at every call, not stored with the request.
#define QV_WEB_API(Name) \
    std::string Name::API() const { return WebClient::MainURL() + ApiPath; }
QV_WEB_API(QueryReq)
QV_WEB_API(LoginReq)
QV_WEB_API(SendVerifyCodeReq)
QV_WEB_API(BindReq)
QV_WEB_API(DeBindReq)
QV_WEB_API(DeleteAccountReq)
QV_WEB_API(QueryDeviceReq)
QV_WEB_API(DeleteDeviceReq)
#undef QV_WEB_API

void QueryReq::WriteOwn(Json& j) const {
    j["DeviceID"] = text(DeviceID);
    // Without a credential the member is still sent, as null.
    if (Credential_)
        j["Credential"] = Json{{"UID", text(Credential_->UID)}, {"IssueTime", text(Credential_->IssueTime)}};
    else j["Credential"] = nullptr;
}

// The device details are collected when the request is constructed; WriteOwn later sends whatever
// the fields hold by then.
LoginReq::LoginReq()
    : DeviceID(DeviceId::Get()), DeviceModel(Engine::Platform::DeviceModel()),
      DeviceOS(Engine::Platform::OperatingSystem()), SystemLanguage(languageName()) {}

void LoginReq::WriteOwn(Json& j) const {
    j["Address"] = text(Address);
    j["WXCode"] = text(WXCode);
    j["QQID"] = text(QQID);
    j["QQNickName"] = text(QQNickName);
    j["VerifyCode"] = text(VerifyCode);
    j["DeviceID"] = text(DeviceID);
    j["DeviceModel"] = text(DeviceModel);
    j["DeviceOS"] = text(DeviceOS);
    j["SystemLanguage"] = text(SystemLanguage);
    j["UID"] = text(UID);
}

void SendVerifyCodeReq::WriteOwn(Json& j) const {
    j["Type"] = text(Type);
    j["Phone"] = text(Phone);
    j["Mail"] = text(Mail);
}

void BindReq::WriteOwn(Json& j) const {
    j["UID"] = text(UID);
    j["Address"] = text(Address);
    j["WXCode"] = text(WXCode);
    j["QQID"] = text(QQID);
    j["QQNickName"] = text(QQNickName);
    j["VerifyCode"] = text(VerifyCode);
}

void DeBindReq::WriteOwn(Json& j) const {
    j["UID"] = text(UID);
    j["Method"] = text(Method);
}

void DeleteAccountReq::WriteOwn(Json& j) const {
    j["UID"] = text(UID);
    j["Address"] = text(Address);
    j["VerifyCode"] = text(VerifyCode);
    j["WXCode"] = text(WXCode);
    j["QQID"] = text(QQID);
}

void QueryDeviceReq::WriteOwn(Json& j) const { j["UID"] = text(UID); }

void DeleteDeviceReq::WriteOwn(Json& j) const {
    j["UID"] = text(UID);
    j["DeviceID"] = text(DeviceID);
}

// Result is filled before ReadOwn runs, so it can still be read if a type's own members throw.
void Res::Parse(const std::string& body) {
    const Json j = Json::parse(body); // throws on text that is not JSON
    if (!j.is_object()) throw std::invalid_argument("the reply is not a JSON object");
    Result = readText(j, "Result");
    ReadOwn(j);
}

// Returns the part between the first and second colon: "fail:Code expired:42" gives "Code
// expired", and without a second colon the rest is taken. A message therefore can't contain a
// colon itself. No colon at all gives "".
std::string Res::Msg() const {
    const size_t first = Result.find(':');
    if (Result.empty() || first == std::string::npos) return "";
    const size_t second = Result.find(':', first + 1);
    // The server's words reach the user: nothing in them may move the cursor or turn the text.
    return Engine::Utf8::WithoutControls(std::string_view(Result).substr(first + 1, second == std::string::npos
                                                                                        ? std::string::npos
                                                                                        : second - first - 1));
}

// A Result without a colon carries no message and shows nothing. Both hooks are optional, and a
// missing dialog hook doesn't fall back to the toast.
void Res::ShowMessage(bool dlg) const {
    if (Result.empty() || Result.find(':') == std::string::npos) return;
    auto& hooks = Account::AccountHooks::Get();
    if (dlg) {
        if (hooks.ShowDlg) hooks.ShowDlg("提示", Msg());
    } else if (hooks.ShowToast) {
        hooks.ShowToast(Msg(), 2.0f);
    }
}

void QueryRes::ReadOwn(const Json& j) { FailedInfo = readText(j, "FailedInfo"); }

// A bad IssueTime or RegisterDate throws part way, leaving the later fields unread, so don't use
// the object after a failed Parse.
void LoginRes::ReadOwn(const Json& j) {
    UID = readText(j, "UID");
    IssueTime = readInt64(j, "IssueTime");
    Phone = readText(j, "Phone");
    Email = readText(j, "Email");
    WXID = readText(j, "WXID");
    QQID = readText(j, "QQID");
    WXNickName = readText(j, "WXNickName");
    QQNickName = readText(j, "QQNickName");
    RegisterMethod = readText(j, "RegisterMethod");
    RegisterDate = readInt64(j, "RegisterDate");
}

// Every field is passed on, empty ones included, so values of a previous account are not knowingly
// kept. OnDataChanged must stay last: called earlier, it would announce a mix of old and new
// values.
void LoginRes::OnPostProcess() {
    WebData::SetRegisterDate(RegisterDate);
    WebData::SetRegisterMethod(RegisterMethod);
    WebData::SetUID(UID);
    WebData::SetIssueTime(IssueTime);
    WebData::SetPhone(Phone);
    WebData::SetEmail(Email);
    WebData::SetWXID(WXID);
    WebData::SetQQID(QQID);
    WebData::SetWXNickName(WXNickName);
    WebData::SetQQNickName(QQNickName);
    WebData::OnDataChanged();
}

void BindRes::ReadOwn(const Json& j) {
    ID = readText(j, "ID");
    NickName = readText(j, "NickName");
}

void QueryDeviceRes::ReadOwn(const Json& j) {
    auto it = j.find("Devices");
    if (it == j.end() || !it->is_array()) return;
    // Set for an empty list too, which tells "no devices" apart from a reply that had no list.
    HasDevices = true;
    for (const Json& d : *it) {
        if (!d.is_object()) continue;
        // Filled by position, so the order must follow the device type's members. Entries are
        // appended, so use a new object for each reply.
        Devices.push_back({readText(d, "ID"), readText(d, "Model"), readText(d, "LastLoginDate")});
    }
}

} // namespace Quorvel::Web::Protocol
