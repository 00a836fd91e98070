/*
 * Drives the account web calls from request to stored result. Most tests script a reply on the
 * fixture's local server, post a request through WebClient::Post, wait for the returned future,
 * and then look at what the server received, which callback ran, what was logged and what WebData
 * holds. Errors fall into two kinds, told apart by their prefix: "request_error:" when no usable
 * HTTP answer came, "server_error:" when the answer could not be read. The last tests check stored
 * times, the platform switch and token times without a server.
 */
#include "account/AccountFixture.h"
#include "account/SilentPeer.h"

#include "account/net/Http.h"
#include "account/web/WebData.h"
#include "core/Env.h"

namespace QvTest {
namespace {

using namespace Quorvel;
using namespace Quorvel::Web;
using namespace Quorvel::Web::Protocol;
using nlohmann::ordered_json;

// Each call's class, its path and the members the client sets; the server must see them, signed.
TEST_F(AccountTest, EveryCallSendsTheSignedEnvelopeToItsPath) {
    // A case holds a factory rather than a request, so requests of different classes fit in one
    // table behind Req.
    struct Case {
        std::function<std::unique_ptr<Req>()> make;
        std::string path;
        ordered_json own; // the call's own members as they travel
    };
    // The sign-in must stay the second entry, as the checks after the loop read it as Calls()[1].
    // A nullptr marks a member the case leaves unset, which must travel as JSON null.
    std::vector<Case> cases = {
        {[] {
             auto r = std::make_unique<QueryReq>();
             r->DeviceID = "dev-1";
             // The member is named Credential_ in C++ but travels as "Credential", a nested object
             // with both values.
             r->Credential_ = Protocol::Credential{"uid-7", "2026-01-02 03:04:05"};
             return r;
         },
         "/web/query.php",
         {{"DeviceID", "dev-1"}, {"Credential", {{"UID", "uid-7"}, {"IssueTime", "2026-01-02 03:04:05"}}}}},
        {[] {
             auto r = std::make_unique<LoginReq>();
             r->Address = "13812345678";
             r->VerifyCode = "4321";
             return r;
         },
         "/web/login.php",
         {{"Address", "13812345678"},
          {"WXCode", nullptr},
          {"QQID", nullptr},
          {"QQNickName", nullptr},
          {"VerifyCode", "4321"},
          {"UID", nullptr}}},
        {[] {
             auto r = std::make_unique<SendVerifyCodeReq>();
             // Only the address that belongs to the chosen type is filled in; Phone stays unset
             // and is expected as null.
             r->Type = "Mail";
             r->Mail = "a@b.cd";
             return r;
         },
         "/web/send_verify_code.php",
         {{"Type", "Mail"}, {"Phone", nullptr}, {"Mail", "a@b.cd"}}},
        {[] {
             auto r = std::make_unique<BindReq>();
             r->UID = "u";
             r->Address = "a@b.cd";
             r->VerifyCode = "1";
             return r;
         },
         "/web/bind.php",
         {{"UID", "u"},
          {"Address", "a@b.cd"},
          {"WXCode", nullptr},
          {"QQID", nullptr},
          {"QQNickName", nullptr},
          {"VerifyCode", "1"}}},
        {[] {
             auto r = std::make_unique<DeBindReq>();
             r->UID = "u";
             r->Method = "email";
             return r;
         },
         "/web/debind.php",
         {{"UID", "u"}, {"Method", "email"}}},
        {[] {
             auto r = std::make_unique<DeleteAccountReq>();
             r->UID = "u";
             r->Address = "13812345678";
             r->VerifyCode = "9";
             return r;
         },
         "/web/delete_account.php",
         {{"UID", "u"}, {"Address", "13812345678"}, {"VerifyCode", "9"}, {"WXCode", nullptr}, {"QQID", nullptr}}},
        {[] {
             auto r = std::make_unique<QueryDeviceReq>();
             r->UID = "u";
             return r;
         },
         "/web/query_device.php",
         {{"UID", "u"}}},
        {[] {
             auto r = std::make_unique<DeleteDeviceReq>();
             r->UID = "u";
             r->DeviceID = "d2";
             return r;
         },
         "/web/delete_device.php",
         {{"UID", "u"}, {"DeviceID", "d2"}}},
    };
    for (const Case& c : cases) {
        // The reply has to be in place before the call is posted.
        server.Reply(c.path, {{"Result", "Success"}});
        auto req = c.make();
        EXPECT_EQ(req->API(), server.Base() + c.path);
        bool got = false;
        // Every call is read as a plain Res here, so this test covers the request side and leaves
        // the replies' own members to later tests.
        Wait(WebClient::Post<Res>(
            *req, [&](Res& r) { got = r.Success(); }, nullptr));
        EXPECT_TRUE(got) << c.path;
        // Wait has returned, so the last recorded call is the one this case made.
        const auto call = server.Calls().back();
        EXPECT_EQ(call.path, c.path);
        EXPECT_TRUE(call.signatureOk) << c.path;
        EXPECT_EQ(call.contentType, "application/json");
        EXPECT_EQ(call.appVer, Env::AppVersion.ToString());
        // Checks only the members listed in the case, so the envelope may carry more; AppVersion
        // and Platform, common to all calls, are checked separately below.
        for (auto it = c.own.begin(); it != c.own.end(); ++it)
            EXPECT_EQ(call.data[it.key()], it.value()) << c.path << " " << it.key();
        EXPECT_EQ(call.data["AppVersion"], Env::AppVersion.ToString());
        EXPECT_EQ(call.data["Platform"], "LinuxPlayer");
    }
    // The sign-in carries the device facts from its creation.
    const auto login = server.Calls()[1].data;
    // DeviceID and SystemLanguage need only be strings and may be empty, while the device model
    // must say something.
    EXPECT_TRUE(login["DeviceID"].is_string());
    EXPECT_TRUE(login["DeviceModel"].is_string() && !login["DeviceModel"].get<std::string>().empty());
    EXPECT_TRUE(login["SystemLanguage"].is_string());
}

// The first half looks at the token as text, the second has the server check it against a key the
// client no longer uses.
TEST_F(AccountTest, TheTokenHeaderIsFixedAndAWrongKeyIsRefused) {
    server.Reply("/web/query.php", {{"Result", "Login"}});
    QueryReq req;
    const std::string token = req.BuildReq().Token;
    const std::string header = token.substr(0, token.find('.'));
    EXPECT_EQ(header, "eyJ0eXAiOiJKV1QiLCJhbGciOiJIUzI1NiJ9") << "{\"typ\":\"JWT\",\"alg\":\"HS256\"} unpadded";
    // Searching the whole token matters: the 27-byte header fills its 36 characters exactly and
    // needs no padding, but a 32-byte signature takes 43 characters and would end in one "=" if
    // padded.
    EXPECT_EQ(token.find('='), std::string::npos);

    // Only the client's key changes. The request object already exists, so the 403 also shows that
    // signing uses the key in force when the call is posted.
    WebClient::SetKIP("another-key!!");
    std::string error;
    bool replied = false;
    Wait(WebClient::Post<QueryRes>(
        req, [&](QueryRes&) { replied = true; }, [&](const std::string& e) { error = e; }));
    // A reply is scripted for this path, but the refused signature must keep it from reaching the
    // success callback.
    EXPECT_FALSE(replied);
    EXPECT_EQ(error, "request_error:HTTP 403");
}

TEST_F(AccountTest, FailedTransportAndUnreadableRepliesGoToTheErrorCallback) {
    struct Case {
        std::string body;
        int status;
        std::string errorStart;
    };
    // The first case has a body that would parse, which shows that the status is judged before the
    // body. The last is valid JSON whose IssueTime has the wrong type, and counts as unreadable.
    const std::vector<Case> cases = {
        {R"({"Result":"Success"})", 500, "request_error:HTTP 500"}, // JSON body, still a transport failure
        {"", 200, "server_error:"},
        {"<html>no</html>", 200, "server_error:"},
        {R"({"Result":"Success","IssueTime":"soon"})", 200, "server_error:"},
    };
    for (const Case& c : cases) {
        server.ReplyRaw("/web/login.php", c.body, c.status);
        // Created anew for each case, so the lines checked below belong to this call alone.
        LogCapture log;
        std::string error;
        bool replied = false;
        LoginReq req;
        // A recognisable code, so that the log check below can search for it.
        req.VerifyCode = "123456";
        Wait(WebClient::Post<LoginRes>(
            req, [&](LoginRes&) { replied = true; }, [&](const std::string& e) { error = e; }));
        EXPECT_FALSE(replied) << c.body;
        // Only the start is compared, because the rest of a parse error is free to vary.
        EXPECT_EQ(error.rfind(c.errorStart, 0), 0u) << error;
        EXPECT_FALSE(log.Errors().empty());
        for (const auto& line : log.Errors()) {
            EXPECT_EQ(line.find(server.Calls().back().token), std::string::npos) << "the token is never logged";
            EXPECT_EQ(line.find("123456"), std::string::npos);
        }
    }
    // An unreachable server.
    PlayerConfig::SetQVWebURL("http://127.0.0.1:1");
    // The port is one where no server is expected, so the call fails at connecting, before there
    // is any HTTP status, and still counts as a transport failure.
    std::string error;
    Wait(WebClient::Post<Res>(
        QueryReq(), [](Res&) {}, [&](const std::string& e) { error = e; }));
    EXPECT_EQ(error.rfind("request_error:", 0), 0u);
}

// A server that takes the call and then sends nothing more, before its answer or half-way
// through it, ends in the error callback instead of leaving the caller waiting for ever.
TEST_F(AccountTest, AServerThatStopsAnsweringEndsInTheErrorCallback) {
    // One second keeps the test short; the setting is shared by the whole program, so it is put
    // back at the end.
    Account::SetStallLimitSeconds(1);
    for (bool partial : {false, true}) {
        SCOPED_TRACE(partial ? "half an answer" : "no answer");
        // The peer must live until the call has ended: its destructor closes the connection, which
        // would finish the call for another reason than the silence.
        SilentPeer peer(partial);
        PlayerConfig::SetQVWebURL(peer.Base());
        std::string error;
        bool replied = false;
        // The future is kept and polled so that a call that never ends fails the test after 30
        // seconds instead of hanging it.
        const auto future = WebClient::Post<Res>(
            QueryReq(), [&](Res&) { replied = true; }, [&](const std::string& e) { error = e; });
        // The transport notices the silence a few seconds after the limit.
        ASSERT_TRUE(StepUntil([&] { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
                              std::chrono::seconds(30)));
        EXPECT_FALSE(replied);
        // Holds for the half answer too: its "200 OK" has arrived by then, but an incomplete body
        // is still a transport failure, not an unreadable reply.
        EXPECT_EQ(error.rfind("request_error:", 0), 0u) << error;
        // A single connection shows that the stalled call was not tried again.
        EXPECT_EQ(peer.Connections(), 1);
    }
    // Zero does not mean "no limit" here; it restores the default, which the next line reads back
    // as 30.
    Account::SetStallLimitSeconds(0);
    EXPECT_EQ(Account::StallLimitSeconds(), 30) << "back to the program's limit";
}

TEST_F(AccountTest, AParseFailureLogsTheBodyCutShortAndMasked) {
    // The body comes to 420 characters, 9 of "not json " and 411 of the secret, so a log line
    // below 400 cannot hold all of it. The marked word starts at offset 9, where cutting off the
    // tail alone would not remove it.
    const std::string secret = "SECRETVALUE" + std::string(400, 'x');
    server.ReplyRaw("/web/query.php", "not json " + secret);
    LogCapture log;
    Wait(WebClient::Post<QueryRes>(
        QueryReq(), [](QueryRes&) {}, nullptr));
    ASSERT_FALSE(log.Errors().empty());
    const std::string line = log.Errors().back();
    EXPECT_EQ(line.find("SECRETVALUE"), std::string::npos);
    EXPECT_LT(line.size(), 400u);
}

// Works on Res objects directly, without a server: Result holds a word and, after a colon, an
// optional message.
TEST_F(AccountTest, ResultWordsAndMessages) {
    struct Case {
        std::string result;
        bool success, failed, login, home, low;
        std::string msg;
    };
    // The message ends at a second colon, so "Failed:first:second" gives "first". "Failed",
    // "Success" and "LowVersion" count with or without a message, but "Login:again" is no longer a
    // login result. In the last case only the escape character goes; "[31m" is ordinary text and
    // stays.
    const std::vector<Case> cases = {
        {"Success", true, false, false, false, false, ""},
        {"Failed", false, true, false, false, false, ""},
        {"Failed:验证码错误", false, true, false, false, false, "验证码错误"},
        {"Failed:first:second", false, true, false, false, false, "first"},
        {"Login", false, false, true, false, false, ""},
        {"Login:again", false, false, false, false, false, "again"},
        {"Home", false, false, false, true, false, ""},
        {"LowVersion:请升级", false, false, false, false, true, "请升级"},
        // The word before the first ":" decides, not a word somewhere inside.
        {"NotSuccess", false, false, false, false, false, ""},
        {"Success:绑定成功", true, false, false, false, false, "绑定成功"},
        {"Unsuccessful:Success", false, false, false, false, false, "Success"},
        {"NotFailed", false, false, false, false, false, ""},
        {"HomeLess", false, false, false, false, false, ""},
        {"TooLowVersion", false, false, false, false, false, ""},
        // A message reaches the user without controls that move, colour or turn the text.
        {"Failed:a\x1b[31mb\u202Ec\r\n\x7f\u0085d\u2067e", false, true, false, false, false, "a[31mbcde"},
    };
    for (const Case& c : cases) {
        Res r;
        r.Result = c.result;
        EXPECT_EQ(r.Success(), c.success) << c.result;
        EXPECT_EQ(r.Failed(), c.failed) << c.result;
        EXPECT_EQ(r.IsLogin(), c.login) << c.result;
        EXPECT_EQ(r.IsHome(), c.home) << c.result;
        EXPECT_EQ(r.IsLowVersion(), c.low) << c.result;
        EXPECT_EQ(r.Msg(), c.msg) << c.result;
    }
    // A result without a message must show nothing in either form, which is checked before the
    // lists are filled below.
    Res noColon;
    noColon.Result = "Failed";
    noColon.ShowMessage(true);
    noColon.ShowMessage(false);
    EXPECT_TRUE(dialogs.empty() && toasts.empty()) << "nothing without a colon";
    Res withColon;
    // True opens a dialog, recorded as title and text joined by "|", and false shows a toast.
    // Comparing whole lists proves that each call used one form only.
    withColon.Result = "Failed:号码错误";
    withColon.ShowMessage(true);
    withColon.ShowMessage(false);
    EXPECT_EQ(dialogs, std::vector<std::string>{"提示|号码错误"});
    EXPECT_EQ(toasts, std::vector<std::string>{"号码错误"});
}

TEST_F(AccountTest, ASignInReplyStoresTheAccountAndRaisesTheChangeEvent) {
    // The times are sent as numbers although they are stored as text, and "Unknown" stands for a
    // member the client does not know, which must not spoil the reply.
    server.Reply("/web/login.php", {{"Result", "Success"},
                                    {"UID", "U-42"},
                                    {"IssueTime", 1767225600},
                                    {"Phone", "13812345678"},
                                    {"Email", "me@example.org"},
                                    {"WXID", "wx"},
                                    {"QQID", "qq"},
                                    {"WXNickName", "微信名"},
                                    {"QQNickName", "QQ名"},
                                    {"RegisterMethod", "phone"},
                                    {"RegisterDate", 1700000000},
                                    {"Unknown", {1, 2}}});
    int changes = 0;
    // The id is needed to remove the listener at the end: it refers to a local counter that is
    // gone once the test returns.
    const int id = WebData::AddDataChanged([&] { ++changes; });
    LoginReq req;
    // The callback is empty, so everything stored afterwards comes from handling the LoginRes
    // itself.
    Wait(WebClient::Post<LoginRes>(
        req, [](LoginRes&) {}, nullptr));
    // One event for the whole reply, not one for each member stored.
    EXPECT_EQ(changes, 1);
    // Reads the preference directly to pin the key under which the value is saved; renaming it
    // would lose the sign-in of existing users.
    EXPECT_EQ(Engine::Prefs::GetString("Web_UID"), "U-42");
    EXPECT_EQ(WebData::IssueTime(), 1767225600);
    EXPECT_EQ(Engine::Prefs::GetString("Web_IssueTime"), "1767225600");
    EXPECT_EQ(WebData::Phone(), "13812345678");
    EXPECT_EQ(WebData::Email(), "me@example.org");
    EXPECT_EQ(WebData::WXNickName(), "微信名");
    EXPECT_EQ(WebData::RegisterMethod(), "phone");
    EXPECT_EQ(WebData::RegisterDate(), 1700000000);

    // A failed sign-in that carries no account members still stores empty values.
    server.Reply("/web/login.php", {{"Result", "Failed:验证码错误"}});
    std::string result;
    Wait(WebClient::Post<LoginRes>(
        req, [&](LoginRes& r) { result = r.Result; }, nullptr));
    EXPECT_EQ(result, "Failed:验证码错误");
    // The count runs on from the first reply, so the failed sign-in raised one more event.
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(WebData::UID(), "");
    EXPECT_EQ(WebData::IssueTime(), 0);
    WebData::RemoveDataChanged(id);
}

// Numbers a server sends become integers only within range: a float time of 1e300 is no sign-in.
TEST_F(AccountTest, SignInNumbersOutOfRangeAreRefused) {
    // The int64 limit is about 9.22e18, so 9.3e18 lies just past it. The unsigned value is 2^64 -
    // 1, which a plain cast would turn into -1.
    struct Case {
        const char* what;
        ordered_json issue;
        bool accepted;
        std::int64_t stored;
    } cases[] = {
        {"a whole number", 1767225600, true, 1767225600},
        {"the same as a float", 1767225600.0, true, 1767225600},
        {"1e300", 1e300, false, 0},
        {"-1e300", -1e300, false, 0},
        {"past int64", 9.3e18, false, 0},
        {"an unsigned past int64", std::uint64_t{18446744073709551615u}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what an accepted case stored, so that an empty value afterwards really comes from
        // this case.
        WebData::SetUID("");
        WebData::SetIssueTime(0);
        server.Reply("/web/login.php", {{"Result", "Success"}, {"UID", "U-1"}, {"IssueTime", c.issue}});
        bool replied = false;
        std::string error;
        Wait(WebClient::Post<LoginRes>(
            LoginReq(), [&](LoginRes&) { replied = true; }, [&](const std::string& e) { error = e; }));
        EXPECT_EQ(replied, c.accepted) << error;
        if (!c.accepted) {
            // The error names the member that was out of range.
            EXPECT_EQ(error.rfind("server_error:out of range: IssueTime", 0), 0u) << error;
        }
        // A refused reply must leave both values untouched, unlike a readable "Failed" reply,
        // which overwrites them with empty ones. So the number has to be checked before anything
        // is stored.
        EXPECT_EQ(WebData::IssueTime(), c.stored);
        EXPECT_EQ(WebData::UID(), c.accepted ? "U-1" : "") << "a refused reply signs nobody in";
    }
}

// Redirects are not followed: the caller hears that the server redirected, and where.
TEST_F(AccountTest, ARedirectIsReportedAsOne) {
    // The address carries a right-to-left override, which would make the text after it display in
    // reverse.
    server.Redirect("/web/query.php", "https://elsewhere.example/web/query.php\u202Etxt.exe");
    LogCapture log;
    std::string error;
    bool replied = false;
    Wait(WebClient::Post<QueryRes>(
        QueryReq(), [&](QueryRes&) { replied = true; }, [&](const std::string& e) { error = e; }));
    EXPECT_FALSE(replied);
    // The compared start stops just before the override, so what follows in the address is left
    // open here.
    EXPECT_EQ(error.rfind("request_error:the server redirected the request (HTTP 302) to "
                          "https://elsewhere.example/web/query.php",
                          0),
              0u)
        << error;
    // A redirect usually has no body, and the caller should hear the real cause rather than that.
    EXPECT_EQ(error.find("empty reply"), std::string::npos);
    EXPECT_EQ(error.find("\u202E"), std::string::npos) << "no direction change in the address";
    EXPECT_TRUE(log.Contains("the server redirected the request"));
}

TEST_F(AccountTest, TheDeviceListIsReadInOrder) {
    // nlohmann turns a list of string-keyed pairs into an object and other lists into an array, so
    // Devices becomes an array of two objects.
    server.Reply("/web/delete_device.php", {{"Result", "Success"},
                                            {"Devices",
                                             {{{"ID", "a"}, {"Model", "Pixel"}, {"LastLoginDate", "2026-12-01"}},
                                              {{"ID", "b"}, {"Model", "PC"}}}}});
    // Deleting a device is answered with the list of devices, hence a DeleteDeviceReq read as a
    // QueryDeviceRes.
    DeleteDeviceReq req;
    std::vector<DeviceItem> devices;
    Wait(WebClient::Post<QueryDeviceRes>(
        req, [&](QueryDeviceRes& r) { devices = r.Devices; }, nullptr));
    // Must stop the test on a wrong size, since the lines below index into the list.
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0].ID, "a");
    EXPECT_EQ(devices[0].LastLoginDate, "2026-12-01");
    EXPECT_EQ(devices[1].Model, "PC");
    // The second device was sent without this member, which reads as empty and does not fail the
    // reply.
    EXPECT_EQ(devices[1].LastLoginDate, "");
}

// Runs without the fixture, so it clears the preferences itself before and after.
TEST(WebDataTest, TimesThatDoNotParseReadAsZero) {
    Engine::Prefs::DeleteAll();
    // The whole text has to be a number within range: "12x" is not read as 12, and the long one
    // does not fit in 64 bits.
    for (const char* stored : {"", "abc", "12x", "9999999999999999999999"}) {
        Engine::Prefs::SetString("Web_IssueTime", stored);
        EXPECT_EQ(WebData::IssueTime(), 0) << stored;
    }
    EXPECT_EQ(WebData::UID(), "") << "never written";
    // Negative times are kept as they are; zero is the answer only for text that does not parse.
    WebData::SetRegisterDate(-5);
    EXPECT_EQ(WebData::RegisterDate(), -5);
    EXPECT_TRUE(WebData::UseNewAccountSystem()) << "a desktop build";
    Env::SetPlatform(EPlatform::Mac);
    EXPECT_FALSE(WebData::UseNewAccountSystem());
    Env::SetPlatform(EPlatform::Android);
    EXPECT_TRUE(WebData::UseNewAccountSystem()) << "the Coolapk flavour";
    // The platform is a program-wide setting, so it goes back to Linux for the tests that follow.
    Env::SetPlatform(EPlatform::Linux);
    Engine::Prefs::DeleteAll();
}

// A token is good only in its time: not past "exp", not before "nbf", a minute's leeway either way.
TEST(JwtTest, ExpiryAndNotBeforeAreChecked) {
    // The time is passed to VerifyHS256, so the results do not depend on the clock.
    const long long now = 1767225600;
    const std::string key = kAccountKey;
    struct Case {
        std::string payload;
        bool valid;
    };
    // Builds a payload with one time claim, such as {"data":{},"exp":1767225610} for ten seconds
    // after now.
    const auto at = [&](const char* claim, long long t) {
        return std::string("{\"data\":{},\"") + claim + "\":" + std::to_string(t) + "}";
    };
    // With 60 seconds of leeway, 30 seconds past "exp" still passes and 120 does not, and the same
    // holds before "nbf". A missing claim sets no limit, but one that is not a number refuses the
    // token. 1e300 is compared as a very late time, so it is fine for "exp" and never reached for
    // "nbf".
    const std::vector<Case> cases = {
        {R"({"data":{}})", true},      {at("exp", now + 10), true},
        {at("exp", now - 30), true}, // within the leeway
        {at("exp", now - 120), false}, {at("nbf", now + 30), true},
        {at("nbf", now + 120), false}, {at("nbf", now - 120), true},
        {R"({"exp":1e300})", true},    {R"({"exp":-1e300})", false},
        {R"({"nbf":1e300})", false},   {R"({"exp":"tomorrow"})", false},
        {R"({"nbf":null})", false},    {"[1,2]", false},
    };
    for (const Case& c : cases) {
        // Each token is signed with the right key, so a refusal can come only from its payload.
        const std::string token = Jwt::SignHS256(c.payload, key);
        const auto payload = Jwt::VerifyHS256(token, key, now);
        EXPECT_EQ(payload.has_value(), c.valid) << c.payload;
        if (payload) {
            // The payload comes back exactly as it was signed, not written anew from parsed JSON.
            EXPECT_EQ(*payload, c.payload);
        }
    }
    // The same payload passes above under the right key, so here the key alone causes the refusal.
    EXPECT_FALSE(Jwt::VerifyHS256(Jwt::SignHS256(at("exp", now + 10), key), "another-key!!", now));
}

} // namespace
} // namespace QvTest
