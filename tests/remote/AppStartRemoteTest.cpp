// The application object fetches and applies the remote settings at start.
#include "RemoteFixture.h"
#include "app/AppFixture.h"

#include "core/remote/AppSettings.h"
#include "engine/scene/Scene.h"

namespace {

// Launches the whole application instead of adding a component by hand, to show that it creates
// AppSettings itself.
class AppStartRemote : public QvTest::AppTestBase {
protected:
    void SetUp() override {
        AppTestBase::SetUp();
        std::filesystem::remove(QvTest::CacheFile());
        // The shared service, the hooks and the cache file outlive a single test, so they are
        // cleared on both sides of each one.
        Quorvel::RemoteConfigService::SetShared(nullptr);
        Quorvel::RemoteSettingsHooks::Reset();
        auto& h = Quorvel::RemoteSettingsHooks::Get();
        // With English the web copy is not used as a fallback, so the served document is the only
        // source.
        h.Language = [] { return Quorvel::ELanguage::English; };
        h.RefreshCampaignBanner = [this] { ++campaignRefreshes; };
        Quorvel::UI::AppHooks::Get().SetNewVersionBadge = [this](bool shown) { badges.push_back(shown); };
    }
    void TearDown() override {
        // Comes first because the hooks capture this fixture: the application has to stop before
        // they are reset and the fixture goes away.
        Quit();
        Quorvel::RemoteConfigService::SetShared(nullptr);
        Quorvel::RemoteSettingsHooks::Reset();
        std::filesystem::remove(QvTest::CacheFile());
        AppTestBase::TearDown();
    }
    // Searches the scene from its roots and gives null when no component exists, which the test
    // checks before using it.
    Quorvel::AppSettings* Settings() const {
        for (Engine::SceneObject* root : Engine::Scene::Roots())
            if (auto* s = root ? root->GetComponentInChildren<Quorvel::AppSettings>(true) : nullptr) return s;
        return nullptr;
    }

    QvTest::LocalServer server;
    int campaignRefreshes = 0;
    std::vector<bool> badges;
};

TEST_F(AppStartRemote, TheServedSettingsDocumentIsAppliedToTheStore) {
    // Nested as an object here, not as text; the service accepts both forms.
    const nlohmann::json doc = {{"newest_version", "9.1.0"},
                                {"tutorial_version", 21},
                                {"campaigns", 2},
                                {"max_pj_upload_size", 64}};
    server.Serve("/settings", nlohmann::json{{"app_settings", doc}}.dump());
    // Has to be set before Launch, since the request goes out during start.
    Quorvel::RemoteBuildSettings::SetServiceURL(server.Url("/settings"));
    Launch(1);
    Quorvel::AppSettings* settings = Settings();
    ASSERT_NE(settings, nullptr) << "created by the application object";
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Bounded by real time, because the answer comes over a socket and a fixed number of frames
    // might pass too quickly.
    while (!settings->SettingsApplied() && std::chrono::steady_clock::now() < limit) {
        Engine::Application::Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(settings->SettingsApplied());
    EXPECT_EQ(server.Hits("/settings"), 1);
    EXPECT_EQ(Engine::Prefs::GetInt("TUT_VERSION"), 21);
    EXPECT_EQ(Engine::Prefs::GetInt("campaigns"), 2);
    EXPECT_EQ(Engine::Prefs::GetInt("max_pj_upload_size"), 64);
    EXPECT_EQ(Quorvel::PlayerConfig::NewestVersion(), "9.1.0");
    EXPECT_EQ(campaignRefreshes, 1) << "the application object exists: the banner is refreshed";
    ASSERT_FALSE(badges.empty());
    // The hook may be called more than once during start; only the last state is what the user
    // sees.
    EXPECT_TRUE(badges.back()) << "a newer version shows the badge";
}

} // namespace
