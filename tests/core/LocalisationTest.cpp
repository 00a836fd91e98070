#include "LogCapture.h"
#include "TempDir.h"
#include "app/App.h"
#include "core/Extension.h"
#include "core/StringTable/StringTable.h"
#include "engine/resources/Resources.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <map>

using namespace Quorvel;

namespace {

// Tables from fixture files instead of the app's own resources.
struct FixtureTables : ::testing::Test {
    TempDir dir;
    void SetUp() override { Engine::Resources::SetRoot(dir.Str()); }
    void TearDown() override { Engine::Resources::SetRoot(""); }
    void Write(const std::string& ui, const std::string& param) {
        dir.Write("Localization/ui.txt", ui);
        dir.Write("Localization/param.txt", param);
    }
};

// Runs with a chosen system language and restores the previous one.
struct ScopedLocale {
    std::string old;
    bool had;
    explicit ScopedLocale(const char* value) {
        const char* v = std::getenv("LC_ALL");
        had = v != nullptr;
        if (had) old = v;
        setenv("LC_ALL", value, 1);
    }
    ~ScopedLocale() { had ? setenv("LC_ALL", old.c_str(), 1) : unsetenv("LC_ALL"); }
};

} // namespace

TEST_F(FixtureTables, ParsesKeysLanguagesAndLineBreaks) {
    Write("\r\n*** section | with bar ***\n_Hello_World|Hello/你好\r\n_single|Only one\n\n_two_lines|a<br>b/甲<br>乙\n",
          "_speed|Speed/速度\n");
    {
        StringTable table(ELanguage::English);
        struct Case {
            const char* key;
            const char* text;
        };
        for (Case c : {Case{"_hello_world", "Hello"},
                       {"_HELLO_world", "Hello"},
                       {"_single", "Only one"},
                       {"_two_lines", "a\nb"},
                       {"_speed", "Speed"},
                       {"_Missing_Key", "_Missing_Key"}})
            EXPECT_EQ(StringTable::GetString(c.key), c.text) << c.key;
        EXPECT_EQ(table.StringItems.size(), 4u);
        EXPECT_EQ(table.StringItems[0].Id, "_hello_world");
        EXPECT_EQ(table.FileName, "Localization/param");
    }
    StringTable chinese(ELanguage::Chinese);
    EXPECT_EQ(StringTable::GetString("_hello_world"), "你好");
    EXPECT_EQ(StringTable::GetString("_single"), "Only one") << "a single text serves every language";
    EXPECT_EQ(StringTable::GetString("_two_lines"), "甲\n乙");
}

TEST_F(FixtureTables, InvalidLineDropsOnlyItsResource) {
    Write("_a|A\n_b|B|extra\n", "_c|C\n");
    LogCapture log;
    StringTable table(ELanguage::English);
    EXPECT_EQ(log.Errors(), std::vector<std::string>{"invalid string table file:Localization/ui:_b|B|extra:1"});
    EXPECT_EQ(StringTable::GetString("_a"), "_a");
    EXPECT_EQ(StringTable::GetString("_c"), "C");

    Write("_a|A\n", "\n\nno bar here\n");
    LogCapture log2;
    StringTable again(ELanguage::English);
    EXPECT_EQ(log2.Errors(), std::vector<std::string>{"invalid string table file:Localization/param:no bar here:2"});
    EXPECT_EQ(StringTable::GetString("_a"), "A");
}

TEST_F(FixtureTables, DuplicateKeepsFirstAndWarns) {
    Write("_dup|From ui\n", "_DUP|From param\n");
    LogCapture log;
    StringTable table(ELanguage::English);
    EXPECT_EQ(StringTable::GetString("_dup"), "From ui");
    EXPECT_TRUE(log.Contains("error to init string table, might have duplicated string id? _dup"));
}

TEST_F(FixtureTables, MissingResourceLeavesKeysAsThemselves) {
    dir.Write("Localization/param.txt", "_p|P\n");
    LogCapture log;
    StringTable table(ELanguage::English);
    EXPECT_FALSE(log.Errors().empty());
    EXPECT_EQ(StringTable::GetString("_yes"), "_yes");
    EXPECT_EQ(StringTable::GetString("_p"), "P");
}

TEST_F(FixtureTables, LocStringPassesPlainTextThrough) {
    Write("_clip|Clip/片段\n", "");
    StringTable table(ELanguage::English);
    struct Case {
        const char* in;
        const char* out;
    };
    for (Case c : {Case{"_clip", "Clip"},
                   {"_CLIP", "Clip"},
                   {"movie_clip.mp4", "movie_clip.mp4"},
                   {"", ""},
                   {"_unknown_Key", "_unknown_Key"}})
        EXPECT_EQ(Extension::LocString(c.in), c.out) << c.in;
}

TEST(Localisation, NoTableGivesEmptyAndLogs) {
    ASSERT_EQ(StringTable::Instance(), nullptr);
    LogCapture log;
    EXPECT_EQ(StringTable::GetString("_yes"), "");
    EXPECT_EQ(log.Errors(), std::vector<std::string>{"StringTable has not been initialized!"});
}

TEST(Localisation, LanguageFollowsSystemOnceTheAppExists) {
    EXPECT_EQ(StringTable::Language(), ELanguage::Chinese) << "before the application object exists";
    App app;
    struct Case {
        const char* locale;
        ELanguage lang;
    };
    for (Case c : {Case{"zh_CN.UTF-8", ELanguage::Chinese},
                   {"zh_TW.UTF-8", ELanguage::Chinese},
                   {"en_US.UTF-8", ELanguage::English},
                   {"de_DE.UTF-8", ELanguage::English},
                   {"C", ELanguage::English}}) {
        ScopedLocale locale(c.locale);
        EXPECT_EQ(StringTable::Language(), c.lang) << c.locale;
    }
}

TEST(Localisation, ShippedTablesLoadCleanlyInBothLanguages) {
    LogCapture log;
    StringTable english(ELanguage::English);
    EXPECT_TRUE(log.Errors().empty());
    EXPECT_TRUE(log.Of(Engine::LogType::Warning).empty()) << "no duplicated keys";
    EXPECT_EQ(StringTable::GetString("_second"), "s");
    EXPECT_EQ(StringTable::GetString("_fps"), "Frame rate");
    for (const StringItem& item : english.StringItems) {
        EXPECT_EQ(item.Id[0], '_');
        EXPECT_FALSE(item.Text.empty()) << item.Id;
    }
    StringTable chinese(ELanguage::Chinese);
    EXPECT_EQ(StringTable::GetString("_second"), "秒");
    EXPECT_EQ(StringTable::GetString("_info_load_file_failed_title"), "加载失败");
}

// A name is written one way: two texts that differ only in their capitals ("Share by QR Code" in
// one menu, "Share by QR code" in another) are one name spelt twice. A text in lower case is a
// word set inside a longer line ("1 layer"), not a name of its own.
TEST(Localisation, NoNameIsCapitalisedTwoWays) {
    StringTable english(ELanguage::English);
    std::map<std::string, std::string> seen; // lower-cased text -> "key: text" first met
    std::string twice;
    for (const StringItem& item : english.StringItems) {
        if (item.Text.empty() || !std::isupper(static_cast<unsigned char>(item.Text[0]))) continue;
        std::string lower = item.Text;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const auto [it, first] = seen.emplace(lower, item.Id + ": " + item.Text);
        if (!first && it->second.substr(it->second.find(": ") + 2) != item.Text)
            twice += "\n  " + it->second + " / " + item.Id + ": " + item.Text;
    }
    EXPECT_EQ(twice, "");
}
