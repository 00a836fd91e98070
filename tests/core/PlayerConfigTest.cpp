#include "LogCapture.h"
#include "app/App.h"
#include "core/Env.h"
#include "core/PlayerConfig.h"
#include "core/StringCipher.h"
#include "engine/prefs/Prefs.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace Quorvel;
using Engine::Prefs;

namespace {

struct Settings : ::testing::Test {
    void SetUp() override { Prefs::DeleteAll(); }
    void TearDown() override {
        Env::SetPlatform(EPlatform::Linux);
        Prefs::DeleteAll();
    }
    static void Restart() { Prefs::Close(); } // the next access reopens the database from disk
};

} // namespace

TEST_F(Settings, ValuesSurviveARestartOfTheStore) {
    PlayerConfig::SetHomeMode(EHomeMode::Tutorial);
    PlayerConfig::SetUISize(6);
    PlayerConfig::SetShowTouches(true);
    PlayerConfig::SetQVWebURL("https://accounts.example.org");
    PlayerConfig::AddToRecentlyUsedEffects("_NewProp/_Effect/_Blur");
    PlayerConfig::SetExportLocation("/home/user/Videos");
    Restart();
    EXPECT_EQ(PlayerConfig::HomeMode(), EHomeMode::Tutorial);
    EXPECT_EQ(PlayerConfig::UISize(), 6);
    EXPECT_TRUE(PlayerConfig::ShowTouches());
    EXPECT_EQ(PlayerConfig::QVWebURL(), "https://accounts.example.org");
    EXPECT_EQ(PlayerConfig::RecentlyUsedEffects(), std::vector<std::string>{"_NewProp/_Effect/_Blur"});
    EXPECT_EQ(PlayerConfig::ExportLocation(), "/home/user/Videos") << "a Linux desktop remembers the export folder";
    EXPECT_EQ(Prefs::GetInt("HomeMode"), 4) << "enumerations are stored as their values";
}

TEST_F(Settings, DefaultsAfterTheStoreIsCleared) {
    PlayerConfig::SetUISize(2);
    PlayerConfig::SetNewestVersion("9.0.0");
    PlayerConfig::SetColorTheme(3);
    Prefs::DeleteAll();
    EXPECT_EQ(PlayerConfig::UISize(), 4) << "desktop";
    EXPECT_EQ(PlayerConfig::NewestVersion(), "7.7.1");
    EXPECT_EQ(PlayerConfig::LastAskedVersion(), "7.7.1");
    EXPECT_FALSE(PlayerConfig::HasNewVersion());
    EXPECT_EQ(PlayerConfig::ProjBucketName(), "quorvel-proj");
    EXPECT_EQ(PlayerConfig::TutBucketName(), "quorvel-tutorial3");
    EXPECT_EQ(PlayerConfig::CurveEditorMode(), ECurveEditorMode::Easy);
    EXPECT_EQ(PlayerConfig::HomeMode(), EHomeMode::NotDetermined);
    EXPECT_EQ(PlayerConfig::HomeProjectLayout(), EGroupLayout::List);
    EXPECT_EQ(PlayerConfig::HomeSortMethod(), ESortMethod::Descending);
    EXPECT_EQ(PlayerConfig::HomeSortType(), ESortType::Time);
    EXPECT_EQ(PlayerConfig::AppStartedCount(), 0);
    EXPECT_EQ(PlayerConfig::LandscapeUILayout(), 0);
    EXPECT_EQ(PlayerConfig::UIAutoSave(), 0);
    EXPECT_EQ(PlayerConfig::ColorTheme(), 0);
    EXPECT_FALSE(PlayerConfig::LockScreenOrientation());
    EXPECT_FALSE(PlayerConfig::ShowTouches());
    EXPECT_TRUE(PlayerConfig::RecentlyUsedEffects().empty());
    EXPECT_TRUE(PlayerConfig::UseHardwareEncoding());
    EXPECT_FALSE(PlayerConfig::UseHardwareDecoding());
    EXPECT_EQ(PlayerConfig::AccessKeyId(), "") << "the build carries no credentials of its own";
    EXPECT_EQ(PlayerConfig::AccessKeySecret(), "");
    Env::SetPlatform(EPlatform::Android);
    EXPECT_EQ(PlayerConfig::UISize(), 0);
    Env::SetPlatform(EPlatform::Iphone);
    EXPECT_TRUE(PlayerConfig::UseHardwareDecoding());
}

TEST_F(Settings, BooleansAreOneOrFalse) {
    struct Case {
        int stored;
        bool reads;
    };
    for (Case c : {Case{1, true}, {0, false}, {2, false}, {-1, false}}) {
        Prefs::SetInt("ShowTouches", c.stored);
        EXPECT_EQ(PlayerConfig::ShowTouches(), c.reads) << c.stored;
    }
    PlayerConfig::SetLockScreenOrientation(true);
    EXPECT_EQ(Prefs::GetInt("LockScreenOrientation"), 1);
    EXPECT_TRUE(PlayerConfig::LockScreenOrientation());
    Env::SetPlatform(EPlatform::Iphone);
    EXPECT_FALSE(PlayerConfig::LockScreenOrientation()) << "never locked on iPhone";
}

TEST_F(Settings, NewVersionOnlyForAGreaterDottedVersion) {
    struct Case {
        const char* newest;
        bool has;
    };
    for (Case c : {Case{"7.8", true},
                   {"7.7.2", true},
                   {"10.0.0", true},
                   {"7.7.1", false},
                   {"7.7.0", false},
                   {"7.7", false},
                   {"8", false},
                   {"new!", false},
                   {"", false}}) {
        PlayerConfig::SetNewestVersion(c.newest);
        EXPECT_EQ(PlayerConfig::HasNewVersion(), c.has) << c.newest;
    }
}

TEST_F(Settings, RecentlyUsedEffects) {
    for (const char* p : {"e", "d", "c", "b", "a"}) PlayerConfig::AddToRecentlyUsedEffects(p);
    EXPECT_EQ(PlayerConfig::RecentlyUsedEffects(), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
    PlayerConfig::AddToRecentlyUsedEffects("d"); // in slot 3: swapped with slot 0
    EXPECT_EQ(PlayerConfig::RecentlyUsedEffects(), (std::vector<std::string>{"d", "b", "c", "a", "e"}));
    PlayerConfig::AddToRecentlyUsedEffects("f"); // new: the oldest falls out
    EXPECT_EQ(PlayerConfig::RecentlyUsedEffects(), (std::vector<std::string>{"f", "d", "b", "c", "a"}));
    Prefs::SetString("RecentlyUsed_1", "");
    EXPECT_EQ(PlayerConfig::RecentlyUsedEffects(), (std::vector<std::string>{"f", "b", "c", "a"}))
        << "empty slots skipped";
}

TEST_F(Settings, ColorThemeNeverNegative) {
    PlayerConfig::SetColorTheme(-1);
    EXPECT_EQ(Prefs::GetInt("ColorTheme", 99), 0);
    PlayerConfig::SetColorTheme(2);
    EXPECT_EQ(PlayerConfig::ColorTheme(), 2);
}

TEST_F(Settings, TheThemeFollowsAnyChangeOfTheStore) {
    EXPECT_EQ(PlayerConfig::ColorTheme(), 0);
    Prefs::SetInt("ColorTheme", 3); // written past PlayerConfig, as a restore does
    EXPECT_EQ(PlayerConfig::ColorTheme(), 3);
    Prefs::DeleteAll();
    EXPECT_EQ(PlayerConfig::ColorTheme(), 0);
}

TEST_F(Settings, UIScaleBySizeStepAndPlatform) {
    struct Case {
        EPlatform platform;
        int size;
        float scale;
    };
    const Case cases[] = {
        {EPlatform::Linux, 0, -1.0f}, // original: no fixed scale
        {EPlatform::Linux, 1, 1.0f},  // no display: base 1
        {EPlatform::Linux, 4, 0.8f},           {EPlatform::Linux, 7, 0.68f},
        {EPlatform::Linux, 9, -1.0f},          {EPlatform::Android, 2, 1.45f * 0.94f},
        {EPlatform::Iphone, 5, 1.45f * 0.77f},
    };
    for (const Case& c : cases) {
        Env::SetPlatform(c.platform);
        PlayerConfig::SetUISize(c.size);
        EXPECT_FLOAT_EQ(PlayerConfig::UIScale(), c.scale) << c.size;
        EXPECT_EQ(PlayerConfig::UISafeAreaX(), 0.0f) << "a desktop window has no insets";
        EXPECT_EQ(PlayerConfig::UISafeAreaY(), 0.0f);
    }
}

TEST_F(Settings, PermissionPurposeOnChineseAndroidOnly) {
    App app;
    setenv("LC_ALL", "zh_CN.UTF-8", 1);
    Env::SetPlatform(EPlatform::Android);
    EXPECT_FALSE(PlayerConfig::PermissionRequested());
    PlayerConfig::SetPermissionRequested(true); // before the gallery picker ever returned: ignored
    EXPECT_FALSE(PlayerConfig::PermissionRequested());
    Prefs::SetInt("huawei_mediapicked", 1);
    PlayerConfig::SetPermissionRequested(true);
    EXPECT_TRUE(PlayerConfig::PermissionRequested());

    setenv("LC_ALL", "en_US.UTF-8", 1);
    Prefs::DeleteAll();
    EXPECT_TRUE(PlayerConfig::PermissionRequested()) << "English interface";
    setenv("LC_ALL", "zh_CN.UTF-8", 1);
    Env::SetPlatform(EPlatform::Linux);
    EXPECT_TRUE(PlayerConfig::PermissionRequested()) << "desktop";
    unsetenv("LC_ALL");
}

TEST_F(Settings, ExportLocationInMemoryOnMacAndPhones) {
    for (EPlatform p : {EPlatform::Android, EPlatform::Mac, EPlatform::Iphone}) {
        Env::SetPlatform(p);
        PlayerConfig::SetExportLocation("/sdcard/Movies");
        EXPECT_EQ(PlayerConfig::ExportLocation(), "/sdcard/Movies");
        EXPECT_FALSE(Prefs::HasKey("export_location")) << "forgotten at the next start";
    }
    Env::SetPlatform(EPlatform::Windows);
    EXPECT_EQ(PlayerConfig::ExportLocation(), "");
    PlayerConfig::SetExportLocation("C:/Videos");
    EXPECT_EQ(Prefs::GetString("export_location"), "C:/Videos");
}

TEST_F(Settings, CredentialsAreKeptEnciphered) {
    const std::string enciphered = StringCipher::Encrypt("LTAI5tExampleKey", PlayerConfig::CipherPassPhrase());
    PlayerConfig::SetAccessKeyId(enciphered);
    EXPECT_EQ(Prefs::GetString("AccessKeyId"), enciphered) << "stored as given";
    EXPECT_EQ(PlayerConfig::AccessKeyId(), "LTAI5tExampleKey");

    PlayerConfig::SetCipherPassPhrase("918273");
    EXPECT_EQ(PlayerConfig::AccessKeyId(), "") << "enciphered under the old pass phrase";
    PlayerConfig::SetAccessKeySecret(StringCipher::Encrypt("s3cr3t", "918273"));
    EXPECT_EQ(PlayerConfig::AccessKeySecret(), "s3cr3t");

    LogCapture log;
    PlayerConfig::SetAccessKeySecret("not enciphered");
    EXPECT_EQ(PlayerConfig::AccessKeySecret(), "");
    EXPECT_TRUE(log.Contains("AccessKeySecret"));
    EXPECT_FALSE(log.Contains("not enciphered")) << "stored secrets are never logged";
}
