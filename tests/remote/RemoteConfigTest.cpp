/*
 * Checks how remote values travel from an HttpRemoteConfig service into the store through a
 * RemoteConfig component. Start builds both, frames are stepped until the component logs that it
 * has handled a fetch, and the tests then look at Prefs, PlayerConfig and the overlay notices.
 * Values can be fresh, cached by an earlier run or built-in defaults, and each origin has its own
 * log line. The last tests mostly use the service alone, where Initialize and SignInAnonymously
 * must come before FetchConfigs and Poll delivers the result.
 */
#include "RemoteFixture.h"

#include "core/Env.h"
#include "core/remote/RemoteConfig.h"

#include <fstream>

using namespace QvTest;
using Engine::Prefs;

namespace {

class RemoteConfigTest : public RemoteFixture {
protected:
    // The keys are flat, and some are spelled unlike the members of the settings document, such as
    // noticecn and QQSupport. The credentials are enciphered, as the store expects them.
    json Values() {
        return json{
            {"newest_version", "6.1.0"},
            {"noticecn", "服务通知"},
            {"noticeen", "service notice"},
            {"tutorial_version", 12},
            {"campaigns", 1},
            {"max_pj_upload_size", 300},
            {"QQSupport", "555"},
            {"AccessKeyId", Encipher("RC-ID")},
            {"AccessKeySecret", Encipher("RC-SECRET")},
            {"ProjBucketName", "rc-proj"},
            {"TutBucketName", "rc-tut"},
        };
    }
    // Steps no frames, so a caller can still count handled fetches from zero progress with
    // UntilHandled.
    RemoteConfig* Start(const std::string& address) {
        service = Service(address);
        component = Add<RemoteConfig>(service);
        return component;
    }
    // Frames until the component has handled one more fetch than before.
    bool UntilHandled() {
        // The count is taken on entry, so this has to be called before the frames in which the
        // fetch completes; otherwise it waits for another one.
        const size_t before = Handled();
        return StepUntil([&] { return Handled() > before; });
    }
    // The messages for fresh, cached and default values all contain this phrase, so one search
    // counts every origin. Rewording them would make the waits in these tests run out.
    size_t Handled() const {
        size_t n = 0;
        for (const auto& line : log->Of(Engine::LogType::Log))
            if (line.find("settings loaded this session") != std::string::npos) ++n;
        return n;
    }

    LocalServer server;
    std::shared_ptr<HttpRemoteConfig> service;
    RemoteConfig* component = nullptr;
};

// Follows one successful fetch through the log, the store, the notice and the cache file.
TEST_F(RemoteConfigTest, FreshValuesAreLoggedWithoutSecretsAndCopiedIntoTheStore) {
    server.Serve("/rc", Values().dump());
    Start(server.Url("/rc"));
    ASSERT_TRUE(UntilHandled());
    EXPECT_TRUE(Logged("New settings loaded this session; update values accordingly.{"));
    EXPECT_TRUE(Logged("\"ProjBucketName\":\"rc-proj\""));
    EXPECT_FALSE(Logged(Values()["AccessKeySecret"].get<std::string>()));
    EXPECT_FALSE(Logged(Values()["AccessKeyId"].get<std::string>()));

    EXPECT_EQ(PlayerConfig::NewestVersion(), "6.1.0");
    EXPECT_EQ(screens.overlayNotices, std::vector<std::string>{"服务通知"});
    EXPECT_EQ(Prefs::GetString("lastNoticeCN"), "服务通知");
    // Only the text that was shown is remembered, so the English notice stays unseen and can still
    // appear after a change of language.
    EXPECT_FALSE(Prefs::HasKey("lastNoticeEN"));
    EXPECT_EQ(Prefs::GetInt("TUT_VERSION"), 12);
    EXPECT_EQ(Prefs::GetInt("campaigns"), 1);
    EXPECT_EQ(Prefs::GetInt("max_pj_upload_size"), 300);
    EXPECT_EQ(PlayerConfig::QQSupport(), "555");
    EXPECT_EQ(PlayerConfig::AccessKeyId(), "RC-ID");
    EXPECT_EQ(PlayerConfig::AccessKeySecret(), "RC-SECRET");
    EXPECT_EQ(PlayerConfig::ProjBucketName(), "rc-proj");
    EXPECT_EQ(PlayerConfig::TutBucketName(), "rc-tut");
    EXPECT_EQ(screens.homeRefreshes, 1);
    EXPECT_TRUE(std::filesystem::exists(CacheFile())) << "kept for the next run";
}

// Plays three runs in a row, going from defaults to fresh values to cached ones. The order
// matters, because the second run writes the cache that the third one reads.
TEST_F(RemoteConfigTest, TheOriginOfTheValuesIsLogged) {
    // No address and no cache: defaults.
    Start("");
    ASSERT_TRUE(UntilHandled());
    EXPECT_TRUE(Logged("No settings loaded this session and no local cache file exists; using default values."));
    // The default is the build's own version, so without a service nothing looks newer than what
    // is running.
    EXPECT_EQ(PlayerConfig::NewestVersion(), Env::AppVersion.ToString());
    EXPECT_EQ(Prefs::GetInt("max_pj_upload_size"), 100);
    EXPECT_EQ(PlayerConfig::QQSupport(), PlayerConfig::DefaultQQSupport());
    EXPECT_EQ(PlayerConfig::ProjBucketName(), "quorvel-proj");
    EXPECT_EQ(Prefs::GetString("AccessKeyId"), PlayerConfig::DefaultAccessKeyId()) << "the build's credentials";
    EXPECT_TRUE(screens.overlayNotices.empty()) << "\"none\" by default";

    // A run that fetched: its values are cached.
    server.Serve("/rc", Values().dump());
    Engine::Application::ResetForTests();
    Start(server.Url("/rc"));
    ASSERT_TRUE(UntilHandled());
    ASSERT_TRUE(Logged("New settings loaded this session"));

    // The next run cannot reach the service: the cached values are used.
    Prefs::DeleteAll();
    // Starts a new run. The store was emptied just before, but the cache file stays, so the 12
    // checked below can only have come from that file.
    Engine::Application::ResetForTests();
    // Nothing is served at this path, so the fetch fails with a 404.
    Start(server.Url("/gone"));
    ASSERT_TRUE(UntilHandled());
    EXPECT_TRUE(Logged("No settings loaded this session; using cached values from a previous session."));
    EXPECT_TRUE(Logged("remote settings fetch failed: HTTP 404"));
    EXPECT_EQ(Prefs::GetInt("TUT_VERSION"), 12);
    EXPECT_EQ(PlayerConfig::AccessKeyId(), "RC-ID");
}

// Here a notice is recognised by its text, remembered separately for each language, and not by a
// version number as in AppSettings.
TEST_F(RemoteConfigTest, ANoticeIsShownOnceAndOnlyInItsLanguage) {
    struct Case {
        ELanguage language;
        const char* lastCN;
        const char* lastEN;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {ELanguage::Chinese, "", "", {"服务通知"}},
        {ELanguage::English, "", "", {"service notice"}},
        {ELanguage::Chinese, "服务通知", "", {}},
        {ELanguage::English, "", "service notice", {}},
    };
    server.Serve("/rc", Values().dump());
    for (const Case& c : cases) {
        Engine::Application::ResetForTests();
        // Forgets the texts remembered by the previous row; each row then seeds only the ones it
        // needs.
        Prefs::DeleteAll();
        if (*c.lastCN) Prefs::SetString("lastNoticeCN", c.lastCN);
        if (*c.lastEN) Prefs::SetString("lastNoticeEN", c.lastEN);
        screens.overlayNotices.clear();
        language = c.language;
        Start(server.Url("/rc"));
        ASSERT_TRUE(UntilHandled());
        EXPECT_EQ(screens.overlayNotices, c.shown);
    }
    // Shown once: the same text in a later notification shows nothing.
    screens.overlayNotices.clear();
    // Calls the handler directly with a remote origin, as a second completed fetch would. The
    // English text was remembered by the last row, so it is not shown again.
    component->ApplyRemoteConfig({EConfigOrigin::Remote});
    EXPECT_TRUE(screens.overlayNotices.empty());
}

TEST_F(RemoteConfigTest, ErrorsOfTheServiceAreSwallowed) {
    // A service whose sign-in fails: nothing is fetched, nothing breaks.
    struct Refusing : HttpRemoteConfig {
        using HttpRemoteConfig::HttpRemoteConfig;
        // Throws in the middle of the component's start sequence, before a fetch can be requested.
        void SignInAnonymously() override { throw std::runtime_error("sign-in refused"); }
    };
    Add<RemoteConfig>(std::make_shared<Refusing>("", ""));
    Frames(3);
    EXPECT_TRUE(Logged("remote settings request failed: sign-in refused"));
    // No fetch was completed, so nothing was handled, not even with defaults.
    EXPECT_EQ(Handled(), 0u);
}

// Uses the service without a component: first the required order of calls, then how each typed
// read treats a value of another type.
TEST_F(RemoteConfigTest, ServiceReadsAreTypedWithDefaults) {
    server.Serve(
        "/rc",
        json{{"s", "text"}, {"i", 42}, {"neg", -3}, {"big", 1LL << 40}, {"f", 1.5}, {"b", true}, {"o", {{"k", 1}}}}
            .dump());
    auto s = Service(server.Url("/rc"));
    EXPECT_THROW(s->FetchConfigs(json::object(), json::object()), std::exception) << "not initialised";
    s->Initialize();
    EXPECT_FALSE(s->IsSignedIn());
    EXPECT_THROW(s->FetchConfigs(json::object(), json::object()), std::exception) << "not signed in";
    s->SignInAnonymously();
    std::vector<EConfigOrigin> origins;
    // Subscribed before the fetch is requested, so that its completion cannot be missed.
    s->SubscribeFetchCompleted([&](const ConfigResponse& r) { origins.push_back(r.Origin); });
    s->FetchConfigs(json::object(), json::object());
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (origins.empty() && std::chrono::steady_clock::now() < limit) {
        // No component is there to do it, so the test has to poll; the wait is limited to ten
        // seconds of real time.
        s->Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(origins, std::vector<EConfigOrigin>{EConfigOrigin::Remote});
    EXPECT_EQ(s->GetString("s", "d"), "text");
    EXPECT_EQ(s->GetString("i", "d"), "d");
    EXPECT_EQ(s->GetInt("i", 0), 42);
    EXPECT_EQ(s->GetInt("neg", 0), -3);
    // 1 << 40 is 1099511627776, too large for a 32-bit int, so the caller's 7 comes back instead
    // of a truncated number. The 1.5 below is likewise not rounded, and a text is not converted.
    EXPECT_EQ(s->GetInt("big", 7), 7);
    EXPECT_EQ(s->GetInt("f", 7), 7);
    EXPECT_EQ(s->GetInt("s", 7), 7);
    EXPECT_TRUE(s->GetBool("b", false));
    EXPECT_FALSE(s->GetBool("i", false));
    EXPECT_EQ(s->GetJson("o", "{}"), "{\"k\":1}");
    // An object comes back as its JSON text, while a text is returned as it is, without quotes. A
    // document can therefore be delivered in either form.
    EXPECT_EQ(s->GetJson("s", "{}"), "text");
    EXPECT_EQ(s->GetJson("missing", "{}"), "{}");
}

TEST_F(RemoteConfigTest, TheEnvironmentIsAskedForByItsId) {
    server.Serve("/rc", Values().dump());
    auto s = Service(server.Url("/rc"));
    s->SetEnvironmentID("prod env/1");
    // The id is percent-encoded: the space becomes %20 and the slash %2F. Left as they are, they
    // could break the address.
    EXPECT_EQ(s->RequestAddress(), server.Url("/rc") + "?environmentId=prod%20env%2F1");
    s->Initialize();
    s->SignInAnonymously();
    int done = 0;
    s->SubscribeFetchCompleted([&](const ConfigResponse&) { ++done; });
    s->FetchConfigs(json::object(), json::object());
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done && std::chrono::steady_clock::now() < limit) {
        s->Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The server reports the query decoded, so the id has made the round trip unchanged.
    EXPECT_EQ(server.Query("/rc"), "environmentId=prod env/1");
}

// A cache that cannot be parsed is logged, and the run goes on with defaults as if there were
// none.
TEST_F(RemoteConfigTest, ACorruptCacheCountsAsNone) {
    // The temporary stream is destroyed at the end of this statement, which closes the file, so
    // the broken text is on disk before Start.
    std::ofstream(CacheFile()) << "{ half a file";
    Start("");
    ASSERT_TRUE(UntilHandled());
    EXPECT_TRUE(Logged("no local cache file exists"));
    EXPECT_TRUE(Logged("remote settings cache is not a JSON object"));
}

} // namespace
