#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <limits>
#include <thread>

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

namespace {

// A data folder of its own for one case, below the process's scratch folder.
fs::path FreshDataFolder(const std::string& name) {
    const fs::path dir = fs::path(Platform::PersistentDataPath()) / "prefs-cases" / name;
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
    return dir;
}

void WriteBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// A real settings database of a few hundred rows, as a long-used editor leaves it.
void WriteFullStore(const fs::path& dir) {
    Platform::SetPersistentDataPath(dir.string());
    for (int i = 0; i < 400; ++i) Prefs::SetString("key." + std::to_string(i), std::string(200, 'a' + i % 26));
    Prefs::Close();
}

} // namespace

// Whatever lies where the database should be, the editor moves it aside, starts a new one that
// keeps what the user sets, and says so once.
TEST_F(PrefsTest, ADamagedStoreIsMovedAsideAndANewOneKeepsTheSettings) {
    struct Case {
        const char* name;
        void (*make)(const fs::path& dir);
        bool folder; // what was moved aside is a folder
    } cases[] = {
        {"random bytes",
         [](const fs::path& d) {
             std::string bytes(4096, '\0');
             for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 7919 + 13) % 251);
             WriteBytes(d / "prefs.db", bytes);
         },
         false},
        {"cut file",
         [](const fs::path& d) {
             WriteFullStore(d);
             fs::resize_file(d / "prefs.db", fs::file_size(d / "prefs.db") / 2);
         },
         false},
        {"header only",
         [](const fs::path& d) {
             WriteFullStore(d);
             fs::resize_file(d / "prefs.db", 60);
         },
         false},
        {"folder", [](const fs::path& d) { fs::create_directories(d / "prefs.db" / "inside"); }, true},
        {"device", [](const fs::path& d) { fs::create_symlink("/dev/zero", d / "prefs.db"); }, false},
        {"pipe", [](const fs::path& d) { ASSERT_EQ(::mkfifo((d / "prefs.db").c_str(), 0600), 0); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dir = FreshDataFolder(c.name);
        c.make(dir);
        Platform::SetPersistentDataPath(dir.string());
        Prefs::SetString("Web_UID", "uid-1");
        Prefs::SetInt("ExportCheck", 1);
        const Prefs::Problem problem = Prefs::TakeProblem();
        EXPECT_EQ(problem.kind, Prefs::Problem::Kind::Replaced) << problem.reason;
        EXPECT_EQ(fs::path(problem.file), dir / "prefs.db");
        EXPECT_EQ(fs::path(problem.movedTo), dir / "prefs.db.damaged");
        EXPECT_TRUE(fs::exists(fs::symlink_status(dir / "prefs.db.damaged"))) << "the old file is kept, aside";
        EXPECT_EQ(fs::is_directory(fs::symlink_status(dir / "prefs.db.damaged")), c.folder);
        EXPECT_EQ(Prefs::TakeProblem().kind, Prefs::Problem::Kind::None) << "said once";

        // What was set lasts: a new start reads it from the new database.
        Prefs::Close();
        EXPECT_EQ(Prefs::GetString("Web_UID"), "uid-1");
        EXPECT_EQ(Prefs::GetInt("ExportCheck"), 1);
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / "prefs.db")));
        EXPECT_EQ(Prefs::TakeProblem().kind, Prefs::Problem::Kind::None);
    }
    // A second damaged file does not replace the first one moved aside.
    const fs::path dir = FreshDataFolder("twice");
    WriteBytes(dir / "prefs.db.damaged", "first");
    WriteBytes(dir / "prefs.db", "not a database, long enough to be read as one: " + std::string(200, 'x'));
    Platform::SetPersistentDataPath(dir.string());
    EXPECT_FALSE(Prefs::HasKey("anything"));
    EXPECT_EQ(fs::path(Prefs::TakeProblem().movedTo), dir / "prefs.db.damaged-2");
    std::ifstream first(dir / "prefs.db.damaged");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(first), {}), "first");
}

// Where no database can be made at all, the settings of this run still hold, and the user is told.
TEST_F(PrefsTest, WithoutAStoreTheSettingsLastTheRunAndTheProblemIsKept) {
    const fs::path dir = FreshDataFolder("no-folder");
    WriteBytes(dir / "file", "a file where the data folder's parent should be");
    Platform::SetPersistentDataPath((dir / "file" / "data").string());
    EXPECT_NE(Platform::DataFolderProblem(), "");
    Prefs::SetString("ExportLocation", "/home/user/Videos");
    EXPECT_EQ(Prefs::GetString("ExportLocation"), "/home/user/Videos");
    EXPECT_FALSE(Prefs::Save());
    const Prefs::Problem problem = Prefs::TakeProblem();
    EXPECT_EQ(problem.kind, Prefs::Problem::Kind::Unusable);
    EXPECT_NE(problem.reason.find("kept only until the editor closes"), std::string::npos) << problem.reason;
    Platform::SetPersistentDataPath("");
    EXPECT_EQ(Platform::DataFolderProblem(), "") << "the scratch folder can be written";
}

// Another process holding the database does not hold up a settings call: reads come from the
// copy, writes wait in memory and reach the file once it is free.
TEST_F(PrefsTest, ABusyStoreIsNotWaitedForAndGetsTheWritesLater) {
    const fs::path dir = FreshDataFolder("busy");
    Platform::SetPersistentDataPath(dir.string());
    Prefs::SetInt("a", 1);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open_v2((dir / "prefs.db").c_str(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

    // Each call would wait two seconds on the lock; fifty of them take far less than one wait.
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 25; ++i) {
        EXPECT_EQ(Prefs::GetInt("a"), 1);
        Prefs::SetInt("b", i);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(Prefs::GetInt("b"), 24);
    EXPECT_FALSE(Prefs::Save()) << "still pending";
    EXPECT_EQ(Prefs::TakeProblem().kind, Prefs::Problem::Kind::None) << "a busy database is not damaged";

    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_TRUE(Prefs::Save());
    Prefs::Close();

    // Opened while the other process writes: the stored values at once (a reader of the write-ahead
    // log never waits for a writer), and a write made meanwhile goes in once it lets go.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(Prefs::GetInt("b", -1), 24);
    Prefs::SetInt("c", 3);
    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    std::this_thread::sleep_for(std::chrono::milliseconds(1100)); // the next read asks again after a second
    EXPECT_EQ(Prefs::GetInt("b"), 24);
    EXPECT_EQ(Prefs::GetInt("a"), 1);
    EXPECT_EQ(Prefs::GetInt("c"), 3) << "a write made meanwhile is not lost";
    Prefs::Close();
    EXPECT_EQ(Prefs::GetInt("c"), 3);
}
