/*
 * Checks how the platform layer picks its folders, reads the locale, answers device queries and
 * filters addresses, using real environment variables and the real file system. Tests that depend
 * on the environment set their variables through an EnvGuard, and the table-driven ones make a new
 * guard for each case. The data path override and the URL opener belong to Platform and not to a
 * test, so whatever sets them clears them again before it ends.
 */
#include "support/BuildPaths.h"
#include "engine/platform/Platform.h"
#include "EnvGuard.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

using namespace Engine;
using QvTest::EnvGuard;
namespace fs = std::filesystem;

TEST(Platform, PersistentFolderSelectionOrder) {
    // Read once before the cases change the variables; asked inside the loop, the answer would
    // follow the case under test.
    const fs::path base = fs::path(Platform::PersistentDataPath()) / "selection";
    const std::string flag = (base / "flag").string(), env = (base / "env").string(), xdg = (base / "xdg").string(),
                      home = (base / "home").string();
    struct Case {
        const char* what;
        std::string flagDir;
        std::optional<std::string> envDir, xdgDir;
        std::string expected;
    };
    // A folder named by the flag or by QUORVEL_DATA_DIR is used as it stands, while the XDG and
    // home choices get a quorvel folder below them.
    const std::vector<Case> cases = {
        {"flag wins over everything", flag, env, xdg, flag},
        {"env without flag", "", env, xdg, env},
        {"empty env is unset", "", std::string(), xdg, xdg + "/quorvel"},
        {"XDG data home", "", std::nullopt, xdg, xdg + "/quorvel"},
        {"home fallback", "", std::nullopt, std::nullopt, home + "/.local/share/quorvel"},
    };
    for (const Case& c : cases) {
        EnvGuard guard;
        guard.Set("QUORVEL_DATA_DIR", c.envDir);
        guard.Set("XDG_DATA_HOME", c.xdgDir);
        guard.Set("HOME", home);
        Platform::SetPersistentDataPath(c.flagDir);
        // Asked while the case's override is still set; the checks then use this kept string, so
        // the override can be cleared first.
        std::string got = Platform::PersistentDataPath();
        Platform::SetPersistentDataPath("");
        EXPECT_EQ(got, c.expected) << c.what;
        EXPECT_TRUE(fs::is_directory(got)) << c.what; // created on first use
    }
}

TEST(Platform, CacheFolderFollowsAChosenDataFolder) {
    std::string cache = Platform::TemporaryCachePath();
    EXPECT_TRUE(fs::is_directory(cache));
    EXPECT_EQ(fs::path(cache).parent_path(), fs::path(Platform::PersistentDataPath()));

    EnvGuard guard;
    // Must come before QUORVEL_DATA_DIR is unset, or the path would be built from the fallback
    // folders.
    const fs::path home = fs::path(Platform::PersistentDataPath()) / "cachehome";
    guard.Set("QUORVEL_DATA_DIR", std::nullopt);
    guard.Set("HOME", home.string());
    guard.Set("XDG_DATA_HOME", std::nullopt);
    guard.Set("XDG_CACHE_HOME", std::nullopt);
    EXPECT_EQ(Platform::TemporaryCachePath(), (home / ".cache" / "quorvel").string());
}

TEST(Platform, SystemLanguageFromLocaleVariables) {
    struct Case {
        std::optional<std::string> all, messages, lang;
        std::string expected;
    };
    // LC_ALL beats LC_MESSAGES, which beats LANG: the last row sets all three and expects ja. Only
    // the part before the underscore counts, and C, POSIX or nothing set gives en.
    const std::vector<Case> cases = {
        {std::nullopt, std::nullopt, "zh_CN.UTF-8", "zh"},  {std::nullopt, std::nullopt, "zh_TW.UTF-8", "zh"},
        {std::nullopt, std::nullopt, "de_DE@euro", "de"},   {std::nullopt, std::nullopt, "C.UTF-8", "en"},
        {std::nullopt, std::nullopt, "POSIX", "en"},        {std::nullopt, std::nullopt, std::nullopt, "en"},
        {std::nullopt, "fr_FR.UTF-8", "zh_CN.UTF-8", "fr"}, {"ja_JP.UTF-8", "fr_FR.UTF-8", "zh_CN.UTF-8", "ja"},
    };
    for (const Case& c : cases) {
        EnvGuard guard;
        guard.Set("LC_ALL", c.all);
        guard.Set("LC_MESSAGES", c.messages);
        guard.Set("LANG", c.lang);
        EXPECT_EQ(Platform::SystemLanguage(), c.expected) << c.lang.value_or("(unset)");
    }
}

TEST(Platform, DeviceQueriesAnswer) {
    EXPECT_FALSE(Platform::DeviceModel().empty());
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(Platform::OperatingSystem().rfind("Linux", 0), 0u);
    EXPECT_EQ(Platform::StreamingAssetsPath(), std::string(QvTest::ResourceDir()));
    const std::string data = Platform::PersistentDataPath();
    EXPECT_GT(Platform::FreeDiskSpace(data), 0u);
    // A file still to be written is answered for its folder.
    EXPECT_GT(Platform::FreeDiskSpace(data + "/not/yet/there.mp4"), 0u);
}

TEST(Platform, OpenURLPassesOnlyAddressesWithASchemeAndOpenWebURLOnlyWebPages) {
    std::vector<std::string> opened;
    // Records instead of opening and reports success, so a false result comes from the address
    // check alone.
    Platform::SetURLOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    struct Case {
        std::string url;
        bool ok;  // OpenURL
        bool web; // IsWebAddress and OpenWebURL
    };
    const std::vector<Case> cases = {
        {"https://example.com/help?a=1&b=$(reboot)", true, true},
        {"HTTP://example.com", true, true},
        {"http://127.0.0.1:8080/a", true, true},
        {"mailto:support@example.com", true, false},
        {"file:///tmp/x.html", true, false},
        {"javascript:alert('http://x')", true, false},
        {"--help", false, false},
        {"example.com", false, false},
        {"see http://example.com", false, false},
        {":nothing", false, false},
        {"1http://x", false, false},
        {"https://x\n--new-window", false, false},
        {"https:", true, false},
        {"", false, false},
    };
    size_t expected = 0;
    for (const Case& c : cases) {
        EXPECT_EQ(Platform::OpenURL(c.url), c.ok) << c.url;
        EXPECT_EQ(Platform::IsWebAddress(c.url), c.web) << c.url;
        EXPECT_EQ(Platform::OpenWebURL(c.url), c.web) << c.url;
        // An accepted address reaches the opener once per call, so a web page counts twice and a
        // mailto once: 7 + 3 = 10 for this table. IsWebAddress must add nothing.
        expected += (c.ok ? 1 : 0) + (c.web ? 1 : 0);
    }
    // The opener refers to the local vector, so it has to go before the test returns.
    Platform::SetURLOpener(nullptr);
    EXPECT_EQ(opened.size(), expected);
}
