#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <limits>

using namespace Engine;
namespace fs = std::filesystem;

namespace {

class PrefsTest : public ::testing::Test {
protected:
    void SetUp() override { Prefs::DeleteAll(); }
    void TearDown() override {
        Platform::SetPersistentDataPath("");
        Prefs::DeleteAll();
    }
};

} // namespace

TEST_F(PrefsTest, TypedValuesSurviveCloseAndReopen) {
    const float tiny = std::numeric_limits<float>::denorm_min();
    Prefs::SetInt("int.max", std::numeric_limits<int>::max());
    Prefs::SetInt("int.neg", -17);
    Prefs::SetFloat("float.third", 1.0f / 3.0f);
    Prefs::SetFloat("float.tiny", tiny);
    Prefs::SetString("str.unicode", "你好, \"quotes\" 'and' ; DROP TABLE prefs; --");
    Prefs::SetString("str.empty", "");
    Prefs::SetString("str.nul", std::string("a\0b", 3));
    Prefs::Save();
    Prefs::Close();

    EXPECT_EQ(Prefs::GetInt("int.max"), std::numeric_limits<int>::max());
    EXPECT_EQ(Prefs::GetInt("int.neg"), -17);
    EXPECT_EQ(Prefs::GetFloat("float.third"), 1.0f / 3.0f); // bit-exact
    EXPECT_EQ(Prefs::GetFloat("float.tiny"), tiny);
    EXPECT_EQ(Prefs::GetString("str.unicode"), "你好, \"quotes\" 'and' ; DROP TABLE prefs; --");
    EXPECT_TRUE(Prefs::HasKey("str.empty"));
    EXPECT_EQ(Prefs::GetString("str.empty", "default"), "");
    EXPECT_EQ(Prefs::GetString("str.nul"), std::string("a\0b", 3));
}

TEST_F(PrefsTest, MissingKeyOrOtherTypeGivesTheDefault) {
    Prefs::SetInt("k", 5);
    EXPECT_TRUE(Prefs::HasKey("k"));
    EXPECT_EQ(Prefs::GetFloat("k", 2.5f), 2.5f);
    EXPECT_EQ(Prefs::GetString("k", "d"), "d");
    EXPECT_EQ(Prefs::GetInt("absent", 9), 9);
    EXPECT_FALSE(Prefs::HasKey("absent"));

    Prefs::SetString("k", "now text"); // a write of another type replaces value and type
    EXPECT_EQ(Prefs::GetInt("k", -1), -1);
    EXPECT_EQ(Prefs::GetString("k"), "now text");
}

TEST_F(PrefsTest, DeleteKeyAndDeleteAll) {
    Prefs::SetInt("a", 1);
    Prefs::SetInt("b", 2);
    Prefs::DeleteKey("a");
    Prefs::DeleteKey("never-there");
    EXPECT_FALSE(Prefs::HasKey("a"));
    EXPECT_EQ(Prefs::GetInt("b"), 2);
    Prefs::DeleteAll();
    Prefs::Close();
    EXPECT_FALSE(Prefs::HasKey("b"));
}

TEST_F(PrefsTest, StoreIsARealDatabaseFileInTheDataFolder) {
    Prefs::SetString("visible", "outside");
    Prefs::Close();
    fs::path file = fs::path(Platform::PersistentDataPath()) / "prefs.db";
    ASSERT_TRUE(fs::exists(file));

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = 'visible'", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "outside");
    sqlite3_finalize(st);
    sqlite3_close(db);
}

// It holds the account's sign-in and the object store's keys: no other user may read it, even
// when an older version left it readable.
TEST_F(PrefsTest, OnlyItsOwnerMayReadTheStore) {
    Prefs::SetString("secret", "kept");
    Prefs::Close();
    const fs::path file = fs::path(Platform::PersistentDataPath()) / "prefs.db";
    const auto privateOnly = fs::perms::owner_read | fs::perms::owner_write;
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, privateOnly);
    fs::permissions(file,
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    EXPECT_EQ(Prefs::GetString("secret", ""), "kept");
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, privateOnly);
}

TEST_F(PrefsTest, MovingTheDataFolderSwitchesToItsOwnStore) {
    Prefs::SetInt("where", 1);
    fs::path other = fs::path(Platform::PersistentDataPath()) / "moved";
    Platform::SetPersistentDataPath(other.string());
    EXPECT_FALSE(Prefs::HasKey("where"));
    Prefs::SetInt("where", 2);
    EXPECT_TRUE(fs::exists(other / "prefs.db"));

    Platform::SetPersistentDataPath("");
    EXPECT_EQ(Prefs::GetInt("where"), 1);
}

TEST_F(PrefsTest, TheGenerationMovesOnEveryChangeAndNeverOnARead) {
    struct Case {
        const char* name;
        void (*change)();
    } cases[] = {
        {"int write", [] { Prefs::SetInt("g.int", 1); }},
        {"float write", [] { Prefs::SetFloat("g.float", 0.5f); }},
        {"string write", [] { Prefs::SetString("g.text", "x"); }},
        {"delete", [] { Prefs::DeleteKey("g.int"); }},
        {"delete all", [] { Prefs::DeleteAll(); }},
        {"close", [] { Prefs::Close(); }},
    };
    for (const Case& c : cases) {
        const unsigned before = Prefs::Generation();
        c.change();
        EXPECT_NE(Prefs::Generation(), before) << c.name;
    }
    Prefs::SetInt("g.read", 3);
    const unsigned before = Prefs::Generation();
    EXPECT_EQ(Prefs::GetInt("g.read"), 3);
    EXPECT_TRUE(Prefs::HasKey("g.read"));
    EXPECT_EQ(Prefs::GetString("g.none", "d"), "d");
    EXPECT_EQ(Prefs::Generation(), before);
}
