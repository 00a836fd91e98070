/*
 * Drives an AppSettings component against a local HTTP server and checks what reaches the Prefs
 * store, PlayerConfig and the recorded screens. Tests of the whole path serve a document, call
 * Start and step frames until SettingsApplied turns true. Tests of a single rule build an
 * app_settings record by hand and pass it straight to ApplySettings, with no server answer
 * involved. The time-out tests hold the service's answer and move the fixture's clock, so that the
 * service document and the web copy compete. Throughout, the first valid document applied to a
 * component wins and later ones change nothing.
 */
#include "RemoteFixture.h"

#include "core/Env.h"
#include "core/Extension.h"
#include "core/remote/AppSettings.h"
#include "core/remote/RemoteSettingsSteps.h"

using namespace QvTest;
using Engine::Prefs;

namespace {

// Holds the server and the component under test. `settings` stays null until Start is called;
// tests that add their own components do not use it.
class AppSettingsTest : public RemoteFixture {
protected:
    // A full settings document with enciphered credentials.
    json FullDocument() {
        // The values differ from the record's defaults, so a check can tell an applied value from
        // a fallback: 250 against 100 for the upload size, 7 against 0 for the tutorial version. A
        // notice_ver of 0 keeps notices out, and unknown_member must be ignored by the parser.
        return json{
            {"title", "app settings"},
            {"newest_version", "6.0.0"},
            {"notice_ver", 0},
            {"qq_support", "12345678"},
            {"tutorial_version", 7},
            {"campaigns", 3},
            {"max_pj_upload_size", 250},
            {"accesskey_id", Encipher("AKID-PLAIN-1")},
            {"accesskey_secret", Encipher("SECRET-PLAIN-1")},
            {"proj_bucket_name", "proj-b"},
            {"tut_bucket_name", "tut-b"},
            {"qvweb_url", "https://accounts.example.org"},
            {"sentry_settings", {{"enabled", false}, {"msg_filter", "x"}}},
            {"unknown_member", 1},
        };
    }
    // The service's key/values with `doc` as the "app_settings" text.
    void ServeService(const json& doc, json extra = json::object(), bool held = false) {
        // The document is nested as text, not as an object: it is dumped once here and again as
        // part of the outer JSON, so the receiver has to parse twice.
        extra["app_settings"] = doc.dump();
        server.Serve("/config", extra.dump(), 200, held);
    }
    AppSettings* Start(const std::string& servicePath = "/config") {
        // An empty path must give an empty address, meaning no service is configured.
        // server.Url("") would not express that.
        settings = Add<AppSettings>(Service(servicePath.empty() ? "" : server.Url(servicePath)));
        Frames(1); // its start: the request and the time it was made
        return settings;
    }

    LocalServer server;
    AppSettings* settings = nullptr;
};

// Covers the whole path from the served text to the store, then hands the same component a second
// document to show that only the first counts.
TEST_F(AppSettingsTest, AppliesEveryValueOfTheServiceDocumentAndIgnoresALaterOne) {
    ServeService(FullDocument(), {{"notice_cn", ""}, {"notice_en", ""}});
    Start();
    ASSERT_TRUE(StepUntil([&] { return settings->SettingsApplied(); }));

    EXPECT_EQ(PlayerConfig::NewestVersion(), "6.0.0");
    EXPECT_EQ(Prefs::GetInt("TUT_VERSION"), 7);
    EXPECT_EQ(Prefs::GetInt("campaigns"), 3);
    EXPECT_EQ(Prefs::GetInt("max_pj_upload_size"), 250);
    EXPECT_EQ(PlayerConfig::QQSupport(), "12345678");
    EXPECT_EQ(PlayerConfig::QVWebURL(), "https://accounts.example.org");
    EXPECT_EQ(PlayerConfig::AccessKeyId(), "AKID-PLAIN-1") << "stored enciphered as delivered";
    EXPECT_EQ(PlayerConfig::AccessKeySecret(), "SECRET-PLAIN-1");
    // Reads the raw store entry, while PlayerConfig::AccessKeySecret() above returns the clear
    // text. The getter therefore deciphers on reading, and the store keeps the enciphered form.
    EXPECT_NE(Prefs::GetString("AccessKeySecret"), "SECRET-PLAIN-1") << "never in clear in the store";
    EXPECT_EQ(PlayerConfig::ProjBucketName(), "proj-b");
    EXPECT_EQ(PlayerConfig::TutBucketName(), "tut-b");
    EXPECT_EQ(screens.homeRefreshes, 1);
    EXPECT_EQ(screens.campaignRefreshes, 0) << "no application object: no banner";
    EXPECT_TRUE(screens.questions.empty()) << "6.0.0 is older than this build";
    EXPECT_TRUE(Logged("\"tutorial_version\":7")) << "the document is logged";
    EXPECT_FALSE(Logged("SECRET-PLAIN-1"));
    EXPECT_FALSE(Logged(FullDocument()["accesskey_secret"].get<std::string>())) << "not even enciphered";
    EXPECT_FALSE(settings->RemoteTimeout());

    // Each value here would leave a trace if it were applied: 99 in the store, a question for
    // 99.0.0, another home refresh. The unchanged counts below show that ApplySettings stops
    // before any of its effects.
    app_settings second;
    second.tutorial_version = 99;
    second.newest_version = "99.0.0";
    second.qq_support = "0";
    settings->ApplySettings(second);
    EXPECT_EQ(Prefs::GetInt("TUT_VERSION"), 7);
    EXPECT_EQ(PlayerConfig::NewestVersion(), "6.0.0");
    EXPECT_EQ(PlayerConfig::QQSupport(), "12345678");
    EXPECT_TRUE(screens.questions.empty());
    EXPECT_EQ(screens.homeRefreshes, 1);
}

TEST_F(AppSettingsTest, WithoutAServiceAddressTheDefaultsOfTheDocumentAreApplied) {
    // Seeds values that differ from the defaults, so that the checks prove an overwrite: 5 becomes
    // 0, 2 becomes 0 and 10 becomes 100.
    Prefs::SetInt("TUT_VERSION", 5);
    Prefs::SetInt("campaigns", 2);
    Prefs::SetInt("max_pj_upload_size", 10);
    // Credentials are the exception to the overwriting: the default document has an empty one,
    // which must not erase the stored one.
    PlayerConfig::SetAccessKeyId(Encipher("KEPT-ID"));
    Start("");
    ASSERT_TRUE(StepUntil([&] { return settings->SettingsApplied(); }));
    EXPECT_EQ(PlayerConfig::NewestVersion(), "6.60.0");
    // The fallback of -1 separates a stored 0 from a missing key; with a fallback of 0 both would
    // pass.
    EXPECT_EQ(Prefs::GetInt("TUT_VERSION", -1), 0);
    EXPECT_EQ(Prefs::GetInt("campaigns", -1), 0);
    EXPECT_EQ(Prefs::GetInt("max_pj_upload_size"), 100);
    EXPECT_EQ(Prefs::GetInt("lastNoticeVer", -1), -1) << "no notice";
    EXPECT_TRUE(screens.notices.empty());
    EXPECT_EQ(PlayerConfig::QQSupport(), PlayerConfig::DefaultQQSupport());
    EXPECT_EQ(PlayerConfig::QVWebURL(), PlayerConfig::DefaultQVWebURL());
    EXPECT_EQ(PlayerConfig::ProjBucketName(), "quorvel-proj");
    EXPECT_EQ(PlayerConfig::TutBucketName(), "quorvel-tutorial3");
    EXPECT_EQ(PlayerConfig::AccessKeyId(), "KEPT-ID") << "an empty credential keeps the one in use";
    EXPECT_TRUE(Logged("carry no access key id"));
}

// A question needs two things: the delivered version is newer than the running build, and it has
// not been asked about before. The delivered version is stored in either case.
TEST_F(AppSettingsTest, TheNewVersionQuestionIsAskedOncePerNewerVersion) {
    struct Case {
        const char* newest;
        const char* lastAsked; // nullptr: never asked
        bool asked;
    };
    // The rows assume a build version from 7.7.1 up to, but not including, 7.7.2: 7.7.1 asks
    // nothing while 7.7.2 does. They have to move along when the build's version is raised. Text
    // that is no version number is stored but never asked about.
    const Case cases[] = {
        {"8.0.0", nullptr, true},  {"7.7.2", "7.7.1", true},  {"8.0.0", "8.0.0", false},
        {"7.7.1", nullptr, false}, {"7.0.0", nullptr, false}, {"not-a-version", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.newest);
        // Without this, the 8.0.0 remembered by the first row would carry over into the later
        // rows.
        Prefs::DeleteAll();
        screens.questions.clear();
        if (c.lastAsked) PlayerConfig::SetLastAskedVersion(c.lastAsked);
        app_settings doc;
        doc.newest_version = c.newest;
        // Each row needs a component of its own, because a component ignores every document after
        // its first.
        Add<AppSettings>(Silent())->ApplySettings(doc);
        EXPECT_EQ(PlayerConfig::NewestVersion(), c.newest);
        ASSERT_EQ(screens.questions.size(), c.asked ? 1u : 0u);
        // Rows without a question stop here, since questions[0] below would not exist.
        if (!c.asked) continue;
        // Neither button has been pressed yet, so the version is remembered when the question is
        // put, not when it is answered. Dismissing it therefore does not bring it back for the
        // same version.
        EXPECT_EQ(PlayerConfig::LastAskedVersion(), c.newest);
        const auto& q = screens.questions[0];
        EXPECT_FALSE(q.warning);
        EXPECT_EQ(q.title, Extension::LocString("_info_new_version_available") + "[" + c.newest + "]");
        EXPECT_EQ(q.text, Extension::LocString("_info_new_version_contents"));
        EXPECT_EQ(q.ok, Extension::LocString("_yes"));
        EXPECT_EQ(q.cancel, Extension::LocString("_no_tanks"));
    }
}

// The same question is confirmed several times under different platforms. This works because onOk
// looks up the platform and the address when it is called, not when the question is created.
TEST_F(AppSettingsTest, YesOpensTheStorePageOfThePlatform) {
    RemoteBuildSettings::SetMakerWebSiteURL("https://maker.example.org");
    RemoteBuildSettings::SetAppStorePageURL("https://apps.example.org/quorvel");
    RemoteBuildSettings::SetPlayStorePageURL("https://play.example.org/quorvel");
    app_settings doc;
    doc.newest_version = "9.9.9";
    Add<AppSettings>(Silent())->ApplySettings(doc);
    ASSERT_EQ(screens.questions.size(), 1u);
    screens.questions[0].onOk();
    Env::SetPlatform(EPlatform::Iphone);
    screens.questions[0].onOk();
    Env::SetPlatform(EPlatform::Android); // this build is the Coolapk store variant
    screens.questions[0].onOk();
    Env::SetPlatform(EPlatform::Linux);
    EXPECT_EQ(screens.openedUrls,
              (std::vector<std::string>{"https://maker.example.org", "https://apps.example.org/quorvel",
                                        "https://maker.example.org"}));

    // Clearing the address after the question was put still takes effect, again because it is read
    // on confirmation. The list stays at its three entries and the gap is logged instead.
    RemoteBuildSettings::SetMakerWebSiteURL("");
    screens.questions[0].onOk();
    EXPECT_EQ(screens.openedUrls.size(), 3u) << "no address configured: nothing opened";
    EXPECT_TRUE(Logged("no store page address"));
}

// Whether a notice appears depends on its version number, not on its text; the interface language
// then picks which of the two texts is shown.
TEST_F(AppSettingsTest, ANoticeIsShownOncePerVersionInTheInterfaceLanguage) {
    struct Case {
        const char* name;
        ELanguage language;
        int noticeVer, storedVer;
        const char *cn, *en;
        std::vector<std::string> shown;
        int storedAfter;
    };
    // With 3 stored, version 3 shows nothing even though its text is new. Version 4 with the text
    // "none", or with an empty text, also shows nothing, yet 4 is stored: the version counts as
    // dealt with. Version 0 means no notice and leaves the stored 2 alone.
    const Case cases[] = {
        {"chinese", ELanguage::Chinese, 3, 2, "中文通知", "English notice", {"中文通知"}, 3},
        {"english", ELanguage::English, 3, 2, "中文通知", "English notice", {"English notice"}, 3},
        {"same version, new text", ELanguage::Chinese, 3, 3, "新的通知", "x", {}, 3},
        {"no notice version", ELanguage::Chinese, 0, 2, "中文通知", "x", {}, 2},
        {"none", ELanguage::Chinese, 4, 2, "none", "English notice", {}, 4},
        {"empty english", ELanguage::English, 4, 2, "中文通知", "", {}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Prefs::SetInt("lastNoticeVer", c.storedVer);
        screens.notices.clear();
        // Has to be set before ApplySettings, which chooses the text while it runs.
        language = c.language;
        app_settings doc;
        doc.notice_ver = c.noticeVer;
        doc.notice_cn = c.cn;
        doc.notice_en = c.en;
        Add<AppSettings>(Silent())->ApplySettings(doc);
        EXPECT_EQ(screens.notices, c.shown);
        EXPECT_EQ(Prefs::GetInt("lastNoticeVer"), c.storedAfter);
    }
}

// The service can carry notice texts as keys beside app_settings, and those take precedence over
// the texts inside the document.
TEST_F(AppSettingsTest, TheServiceNoticeKeysReplaceTheDocumentsTexts) {
    json doc = FullDocument();
    // FullDocument has version 0, which would suppress the notice whichever text was chosen.
    doc["notice_ver"] = 1;
    doc["notice_cn"] = "from the document";
    ServeService(doc, {{"notice_cn", "来自服务的通知"}});
    Start();
    ASSERT_TRUE(StepUntil([&] { return settings->SettingsApplied(); }));
    EXPECT_EQ(screens.notices, std::vector<std::string>{"来自服务的通知"});
}

TEST_F(AppSettingsTest, TheNoticeFileIsDownloadedForAChineseInterface) {
    server.Serve("/notices/notice.txt", "下载的通知文本");
    // The base address ends in a slash because the file name is appended to it directly.
    RemoteBuildSettings::SetNoticeBaseURL(server.Url("/notices/"));
    app_settings doc;
    doc.notice_ver = 2;
    // This particular text is a marker: it asks for the notice file to be downloaded instead of
    // being shown itself. The constant has to match the file name served above.
    doc.notice_cn = AppSettings::NOTICE_TXT_CN;
    Add<AppSettings>(Silent())->ApplySettings(doc);
    EXPECT_TRUE(screens.notices.empty()) << "the text is not the file name";
    // The download runs as a routine over several frames, so the notice arrives some time after
    // ApplySettings has returned.
    ASSERT_TRUE(StepUntil([&] { return !screens.notices.empty(); }));
    EXPECT_EQ(screens.notices, std::vector<std::string>{"下载的通知文本"});
    EXPECT_TRUE(Logged("下载的通知文本"));
}

// Covers both ways a download can fail, an HTTP error and an absent base address. Each is logged
// with the file name and the reason, and neither puts up a notice.
TEST_F(AppSettingsTest, AFailedNoticeDownloadIsWrittenToTheProjectLog) {
    RemoteBuildSettings::SetNoticeBaseURL(server.Url("/missing/"));
    AppSettings* s = Add<AppSettings>(Silent());
    s->StartRoutine(s->GetNoticeCN("notice.txt"));
    ASSERT_TRUE(StepUntil([&] { return Logged("Download notice cn failed:"); }));
    EXPECT_TRUE(Logged("Download notice cn failed:notice.txt\nHTTP 404"));
    EXPECT_TRUE(screens.notices.empty());

    RemoteBuildSettings::SetNoticeBaseURL("");
    s->StartRoutine(s->GetNoticeCN("notice.txt"));
    // The first failure is still in the log, so the wait has to include the reason; the bare
    // prefix would match at once.
    ASSERT_TRUE(StepUntil([&] { return Logged("Download notice cn failed:notice.txt\nno address configured"); }));
}

// The service holds its answer; the clock passes the time-out.
class AppSettingsTimeoutTest : public AppSettingsTest {
protected:
    // The two sources differ in tutorial_version, 1 from the service and 2 from the web copy, so
    // TUT_VERSION tells which was applied. The title "service copy" makes the service's document
    // recognisable in the log.
    void SetUp() override {
        AppSettingsTest::SetUp();
        json serviceDoc = FullDocument();
        serviceDoc["tutorial_version"] = 1;
        serviceDoc["title"] = "service copy";
        ServeService(serviceDoc, json::object(), /*held=*/true);
        json webDoc = FullDocument();
        webDoc["tutorial_version"] = 2;
        server.Serve("/web/app_settings.json", webDoc.dump());
        RemoteBuildSettings::SetWebSettingsURL(server.Url("/web/app_settings.json"));
    }
    // Frames with the clock at `seconds` after the start.
    void At(double seconds) {
        // The time is absolute, counted from `start`: At(4.9) followed by At(5.1) moves the clock
        // by 0.2 seconds, not by 5.1.
        now = start + seconds;
        Frames(2);
    }
    // Initialised when the fixture is constructed. The base class and its `now` are complete by
    // then, so this is the clock before any test has moved it.
    const double start = now;
};

// Brackets the five-second limit from both sides, with 4.9 doing nothing and 5.1 starting the web
// download. It sets no language and so relies on the fixture's default being Chinese.
TEST_F(AppSettingsTimeoutTest, AChineseInterfaceFallsBackOnTheWebCopyAfterFiveSeconds) {
    Start();
    At(4.9);
    EXPECT_FALSE(settings->RemoteTimeout());
    EXPECT_EQ(server.Hits("/web/app_settings.json"), 0);
    At(5.1);
    EXPECT_TRUE(settings->RemoteTimeout());
    ASSERT_TRUE(StepUntil([&] { return settings->SettingsApplied(); }));
    EXPECT_EQ(Prefs::GetInt("TUT_VERSION"), 2) << "the web copy";
    EXPECT_EQ(server.Hits("/web/app_settings.json"), 1);

    server.Release(); // the service answers late: its document is ignored
    // A late document is still logged although it is not applied. Waiting for its title proves
    // that it arrived, so the unchanged value below is not merely a matter of checking too early.
    ASSERT_TRUE(StepUntil([&] { return Logged("service copy"); }));
    EXPECT_EQ(Prefs::GetInt("TUT_VERSION"), 2);
    EXPECT_EQ(server.Hits("/web/app_settings.json"), 1) << "nothing is fetched again";
}

// The time-out flag is set in any language, but here it triggers no download. The late service
// answer is therefore the only source and is applied normally.
TEST_F(AppSettingsTimeoutTest, AnyOtherLanguageWaitsForTheServiceAlone) {
    language = ELanguage::English;
    Start();
    At(30.0);
    EXPECT_TRUE(settings->RemoteTimeout());
    EXPECT_FALSE(settings->SettingsApplied());
    server.Release();
    ASSERT_TRUE(StepUntil([&] { return settings->SettingsApplied(); }));
    EXPECT_EQ(Prefs::GetInt("TUT_VERSION"), 1);
    EXPECT_EQ(server.Hits("/web/app_settings.json"), 0);
}

TEST_F(AppSettingsTimeoutTest, AServiceAnswerAfterTheTimeOutStillWinsOverASlowerWebCopy) {
    // Replaces the working web copy from SetUp with one that answers with an error.
    server.Serve("/web/app_settings.json", FullDocument().dump(), 500);
    Start();
    At(6.0);
    EXPECT_TRUE(settings->RemoteTimeout());
    ASSERT_TRUE(StepUntil([&] { return Logged("Download web settings failed:"); }));
    EXPECT_TRUE(Logged("Download web settings failed:HTTP 500"));
    // A failed download must not mark the settings as applied, or the service's document released
    // below would be turned away.
    EXPECT_FALSE(settings->SettingsApplied());
    server.Release();
    ASSERT_TRUE(StepUntil([&] { return settings->SettingsApplied(); }));
    EXPECT_EQ(Prefs::GetInt("TUT_VERSION"), 1);
}

TEST_F(AppSettingsTest, AWebCopyArrivingAfterTheServiceDocumentIsIgnored) {
    ServeService(FullDocument());
    json webDoc = FullDocument();
    webDoc["tutorial_version"] = 8;
    server.Serve("/web.json", webDoc.dump());
    RemoteBuildSettings::SetWebSettingsURL(server.Url("/web.json"));
    Start();
    ASSERT_TRUE(StepUntil([&] { return settings->SettingsApplied(); }));
    // Started by hand, because the automatic fallback only comes after the time-out and the clock
    // does not move here.
    settings->StartRoutine(settings->GetWebSettings());
    // A hit only shows that the request reached the server. Waiting for the routines to end as
    // well makes sure the answer has been handled before the store is checked.
    ASSERT_TRUE(StepUntil([&] { return server.Hits("/web.json") == 1 && settings->RunningRoutineCount() == 0; }));
    EXPECT_EQ(Prefs::GetInt("TUT_VERSION"), 7) << "the service's document stays";
}

// A document that cannot be parsed does not count as the first one, so the fallback can still
// deliver its own.
TEST_F(AppSettingsTest, AnInvalidServiceDocumentAppliesNothingAndLeavesRoomForTheWebCopy) {
    server.Serve("/config", json{{"app_settings", "{not json"}}.dump());
    json webDoc = FullDocument();
    webDoc["tutorial_version"] = 4;
    server.Serve("/web.json", webDoc.dump());
    RemoteBuildSettings::SetWebSettingsURL(server.Url("/web.json"));
    Start();
    ASSERT_TRUE(StepUntil([&] { return Logged("not a JSON object; nothing applied"); }));
    EXPECT_FALSE(settings->SettingsApplied());
    // Not even the defaults are written, unlike the run without a service address.
    EXPECT_FALSE(Prefs::HasKey("TUT_VERSION"));
    // Passes the five-second limit, which starts the web download.
    now += 6.0;
    ASSERT_TRUE(StepUntil([&] { return settings->SettingsApplied(); }));
    EXPECT_EQ(Prefs::GetInt("TUT_VERSION"), 4);
}

TEST_F(AppSettingsTest, TheWebCopyIsFetchedOnlyOverHttpsOrFromThisMachine) {
    struct Case {
        const char* url;
        const char* logged;
    };
    const Case cases[] = {
        {"http://settings.example.org/app_settings.json",
         "Download web settings failed:refused address (https only): http://settings.example.org/app_settings.json"},
        {"ftp://127.0.0.1/app_settings.json", "Download web settings failed:refused address (https only)"},
        {"", "Download web settings failed:no address configured"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        RemoteBuildSettings::SetWebSettingsURL(c.url);
        AppSettings* s = Add<AppSettings>(Silent());
        // The address is checked inside GetWebSettings, so running the routine directly is enough
        // and no time-out is needed.
        s->StartRoutine(s->GetWebSettings());
        ASSERT_TRUE(StepUntil([&] { return Logged(c.logged); }));
        EXPECT_FALSE(s->SettingsApplied());
    }
}

TEST_F(AppSettingsTest, OnlyAnHttpsAccountServerAddressReplacesTheOneInUse) {
    struct Case {
        const char* delivered;
        const char* stored;
    };
    // The scheme is compared without regard to case, and an accepted address is stored exactly as
    // delivered, capitals included. Refused and empty ones leave the earlier address in place.
    const Case cases[] = {
        {"https://accounts2.example.org", "https://accounts2.example.org"},
        {"HTTPS://Accounts3.example.org/api", "HTTPS://Accounts3.example.org/api"},
        {"http://accounts.evil.example", "https://before.example.org"},
        {"javascript:alert(1)", "https://before.example.org"},
        {"", "https://before.example.org"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delivered);
        // Set anew for each row, so that an address accepted by one row cannot pass for the kept
        // one in the next.
        PlayerConfig::SetQVWebURL("https://before.example.org");
        app_settings doc;
        doc.qvweb_url = c.delivered;
        Add<AppSettings>(Silent())->ApplySettings(doc);
        EXPECT_EQ(PlayerConfig::QVWebURL(), c.stored);
    }
}

// Parse works on text alone, so no fixture is needed. A bad member costs only its own value, never
// the rest of the document.
TEST(AppSettingsRecord, ReadsKnownMembersAndKeepsDefaultsForMissingOrMistypedOnes) {
    // 1e3 equals 1000 but is read as a floating-point number, so the size stays 100. 99999999999
    // is above 2147483647, the largest 32-bit int, so the version stays 0. The nested record
    // follows the same rule: its missing platform_filter keeps "all".
    auto s = app_settings::Parse(R"({"newest_version":"7.9.0","notice_ver":"3","campaigns":2,
        "max_pj_upload_size":1e3,"tutorial_version":99999999999,"sentry_settings":{"enabled":false,"msg_filter":"crash"},
        "extra":{"a":1}})");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->newest_version, "7.9.0");
    EXPECT_EQ(s->notice_ver, 0) << "a text is not a version number";
    EXPECT_EQ(s->campaigns, 2);
    EXPECT_EQ(s->max_pj_upload_size, 100) << "not an integer";
    EXPECT_EQ(s->tutorial_version, 0) << "out of range";
    EXPECT_FALSE(s->sentry_settings.enabled);
    EXPECT_EQ(s->sentry_settings.msg_filter, "crash");
    EXPECT_EQ(s->sentry_settings.platform_filter, "all");
    EXPECT_EQ(s->title, "app settings");
    EXPECT_EQ(s->proj_bucket_name, "quorvel-proj");
    EXPECT_EQ(s->tut_bucket_name, "quorvel-tutorial3");
    EXPECT_EQ(s->qvweb_url, PlayerConfig::DefaultQVWebURL());
    EXPECT_EQ(s->qq_support, PlayerConfig::DefaultQQSupport());
    // Valid JSON is not enough: a list, a number, a text or null gives an empty result just as
    // broken text does, because only an object can be a document.
    for (const char* bad : {"", "{", "[]", "3", "\"text\"", "null"}) EXPECT_FALSE(app_settings::Parse(bad)) << bad;
}

} // namespace
