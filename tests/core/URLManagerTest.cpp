#include "TempDir.h"
#include "app/App.h"
#include "core/Env.h"
#include "core/URLManager.h"
#include "engine/resources/Resources.h"

#include <gtest/gtest.h>
#include <engine/platform/Platform.h>

#include <cstdlib>

using namespace Quorvel;

namespace {

struct URLMaps : ::testing::Test {
    std::vector<std::string> opened;
    App app; // the language follows the system once the application object exists
    void SetUp() override {
        Engine::Platform::SetURLOpener([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
        setenv("LC_ALL", "en_US.UTF-8", 1);
    }
    void TearDown() override {
        Engine::Platform::SetURLOpener(nullptr);
        unsetenv("LC_ALL");
        Engine::Resources::SetRoot("");
        Env::HUAWEI_REVIEW = false;
    }
};

} // namespace

TEST_F(URLMaps, GetAndOpenByLanguage) {
    URLManager en;
    en.Load();
    ASSERT_TRUE(en.Loaded());
    for (const char* key : {"guide", "faq", "terms", "privacy", "changelog", "optical_flow", "expression_doc",
                            "expression_example", "custom_model", "website", "data_audiofilter", "mini_guide"})
        EXPECT_TRUE(en.Get(key).starts_with("https://")) << key;
    EXPECT_EQ(en.Get("no_such_key"), "");
    en.Open("faq");
    en.Open("no_such_key");
    EXPECT_EQ(opened, std::vector<std::string>{en.Get("faq")});

    setenv("LC_ALL", "zh_CN.UTF-8", 1);
    URLManager cn;
    cn.Load();
    EXPECT_NE(cn.Get("guide"), en.Get("guide"));
    EXPECT_NE(cn.Get("mini_guide"), en.Get("mini_guide")) << "one MINI guide per interface language";
    setenv("LC_ALL", "en_US.UTF-8", 1);
    EXPECT_NE(cn.Get("guide"), en.Get("guide")) << "loaded once; not reloaded when the language changes";
}

TEST_F(URLMaps, ReviewBuildHidesOnlyOpeningTheWebsite) {
    URLManager m;
    m.Load();
    Env::HUAWEI_REVIEW = true;
    m.Open("website");
    EXPECT_TRUE(opened.empty());
    EXPECT_FALSE(m.Get("website").empty());
    Env::HUAWEI_REVIEW = false;
    m.Open("website");
    EXPECT_EQ(opened.size(), 1u);
}

TEST_F(URLMaps, UnreadableMapLeavesItAbsent) {
    TempDir dir;
    Engine::Resources::SetRoot(dir.Str());
    for (const char* text : {"", "{not json", "[\"a list\"]"}) {
        dir.Write("url_map_en.json", text);
        URLManager m;
        m.Load();
        EXPECT_FALSE(m.Loaded()) << text;
        EXPECT_EQ(m.Get("guide"), "");
        m.Open("guide");
    }
    std::filesystem::remove(dir.Path() / "url_map_en.json");
    URLManager missing;
    missing.Load();
    EXPECT_FALSE(missing.Loaded());
    EXPECT_TRUE(opened.empty());
}
