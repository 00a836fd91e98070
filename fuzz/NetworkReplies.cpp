// What the cloud peers send back, read as the program reads it: the first byte picks the reader,
// the rest is the reply body. The account server's sign-in reply (result word, message, times)
// and device list, the remote settings document with the redaction of its credentials before it
// is logged, and the tutorial catalogue's index.
#include "account/tutorial/TutorialIndex.h"
#include "account/web/Protocol.h"
#include "core/remote/AppSettingsRecord.h"
#include "core/remote/SecretRedaction.h"
#include "fuzz/FuzzSupport.h"

#include <cctype>
#include <cstdlib>
#include <exception>

namespace {

using namespace Quorvel;

enum Reader : std::uint8_t { SignIn = 0, Devices = 1, RemoteSettings = 2, TutorialIndex = 3, ReaderCount = 4 };

void WriteSeed(const std::filesystem::path& dir, const char* name, Reader reader, const std::string& body) {
    std::ofstream(dir / name, std::ios::binary) << static_cast<char>(reader) << body;
}

// Seeds (QV_FUZZ_SEED_DIR set: written there, then the program ends): one reply of each kind as
// the peers send them.
void WriteSeeds(const std::filesystem::path& dir) {
    std::filesystem::create_directories(dir);
    WriteSeed(dir, "signin.json", SignIn,
              R"({"Result":"Success:登录成功","UID":"U-42","IssueTime":1767225600,"Phone":"13812345678",)"
              R"("Email":"me@example.org","WXID":"wx","QQID":"qq","WXNickName":"微信名","QQNickName":"QQ名",)"
              R"("RegisterMethod":"phone","RegisterDate":1700000000.0})");
    WriteSeed(dir, "failed.json", SignIn, R"({"Result":"Failed:验证码错误:1"})");
    WriteSeed(dir, "devices.json", Devices,
              R"({"Result":"Success","Devices":[{"ID":"a","Model":"Pixel","LastLoginDate":"2026-12-01"},)"
              R"({"ID":"b","Model":"PC"}]})");
    WriteSeed(dir, "settings.json", RemoteSettings,
              R"({"title":"app settings","newest_version":"6.70.0","notice_ver":3,"notice_cn":"1.0|all|更新",)"
              R"("tutorial_version":5,"campaigns":3,"max_pj_upload_size":200,"accesskey_id":"AKIDEXAMPLE01",)"
              R"("accesskey_secret":"SECRETEXAMPLE99","nested":{"AccessKeySecret":"INNERSECRET77"},)"
              R"("wrapped":"{\"accesskey_id\":\"WRAPPEDKEY55\"}","sentry_settings":{"enabled":false}})");
    WriteSeed(dir, "index.json", TutorialIndex,
              R"({"Name":"Quorvel 教程","Subs":[{"Name":"最新","Info":"当前版本","Subs":[{"Type":0,)"
              R"("Title":"文字动画入门","Difficulty":3,"Thumb":"t1.png","Proj":"p1.zip","Link":"https://example.org"},)"
              R"({"Type":2,"Title":"新版本","Date":"2026-12-20"}]},{"Name":"进阶","Subs":[]}]})");
}

void ReadSignIn(const std::string& body) {
    Web::Protocol::LoginRes res;
    try {
        res.Parse(body);
    } catch (const std::exception&) {
        return; // the client's error path
    }
    // What the callers ask of a reply. (Storing the account, OnPostProcess, is settings writes.)
    (void)res.Success();
    (void)res.Failed();
    (void)res.IsLogin();
    (void)res.IsHome();
    (void)res.IsLowVersion();
    (void)res.Msg();
    (void)Web::Protocol::LocalTimeText(res.IssueTime);
}

void ReadDevices(const std::string& body) {
    Web::Protocol::QueryDeviceRes res;
    try {
        res.Parse(body);
    } catch (const std::exception&) {
        return;
    }
    for (const auto& d : res.Devices) (void)(d.ID.size() + d.Model.size() + d.LastLoginDate.size());
}

// A credential of the settings that reads back unmasked in the log line is a finding.
void CheckRedacted(const std::string& body, const std::string& redacted, const std::string& secret) {
    if (secret.size() < 8) return;
    for (char c : secret)
        if (!std::isalnum(static_cast<unsigned char>(c))) return; // written the same escaped or not
    const size_t first = body.find(secret);
    if (first == std::string::npos || body.find(secret, first + 1) != std::string::npos) return; // used elsewhere too
    if (redacted.find(secret) != std::string::npos) std::abort();
}

void ReadRemoteSettings(const std::string& body) {
    const std::string redacted = RedactSecrets(body);
    const auto settings = app_settings::Parse(body);
    if (!settings) return;
    CheckRedacted(body, redacted, settings->accesskey_id);
    CheckRedacted(body, redacted, settings->accesskey_secret);
}

void ReadTutorialIndex(const std::string& body) {
    UI::TutorialGroup index;
    if (!index.Parse(body)) return;
    try {
        (void)index.GetGroups();
        (void)index.GetGroupInfos();
    } catch (const std::exception&) {
        // Two groups of one name: the catalogue shows its error.
    }
    for (const UI::TutorialDataSub* s : index.GetAllThumbSubs()) (void)UI::IsPlainFileName(s->Thumb);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    QvFuzz::InitOrWriteSeeds(WriteSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (static_cast<Reader>(data[0] % ReaderCount)) {
    case SignIn: ReadSignIn(body); break;
    case Devices: ReadDevices(body); break;
    case RemoteSettings: ReadRemoteSettings(body); break;
    case TutorialIndex: ReadTutorialIndex(body); break;
    case ReaderCount: break;
    }
    return 0;
}
