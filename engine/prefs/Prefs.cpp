#include "engine/prefs/Prefs.h"

#include "engine/log/Log.h"
#include "engine/platform/Platform.h"

#include <sqlite3.h>

#include <atomic>
#include <filesystem>
#include <mutex>

namespace Engine {
namespace {

// Value kinds as stored in the "kind" column; a getter of another kind reads the default.
enum Kind { KindInt = 0, KindFloat = 1, KindString = 2 };

struct Store {
    std::recursive_mutex mutex;
    sqlite3* db = nullptr; // opened on first use; a failed open is retried at the next call
};

Store& store() {
    static Store* s = new Store(); // never destroyed: settings may be written during static teardown
    return *s;
}

void logSqlError(const char* what, sqlite3* db) {
    Log::Error(std::string("prefs: ") + what + ": " + (db ? sqlite3_errmsg(db) : "no database"));
}

// Opens the database on first use (caller holds the lock).
sqlite3* db() {
    Store& s = store();
    if (s.db) return s.db;
    std::string path = (std::filesystem::path(Platform::PersistentDataPath()) / "prefs.db").string();
    sqlite3* handle = nullptr;
    if (sqlite3_open_v2(path.c_str(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        logSqlError("cannot open settings database", handle);
        sqlite3_close(handle);
        return nullptr;
    }
    // The store holds the account's sign-in and the object store's keys: only its user reads it.
    // SQLite gives its journal the database file's permissions.
    std::error_code permsError;
    std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::replace, permsError);
    if (permsError) Log::Warning("prefs: cannot make the settings database private: " + permsError.message());
    sqlite3_busy_timeout(handle, 2000); // another process of the editor may hold the file briefly
    char* err = nullptr;
    if (sqlite3_exec(handle,
                     "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL,"
                     " value NOT NULL)",
                     nullptr, nullptr, &err) != SQLITE_OK) {
        Log::Error(std::string("prefs: cannot create settings table: ") + (err ? err : "?"));
        sqlite3_free(err);
        sqlite3_close(handle);
        return nullptr;
    }
    s.db = handle;
    return handle;
}

// RAII wrapper of one prepared statement.
struct Statement {
    sqlite3_stmt* stmt = nullptr;
    Statement(sqlite3* d, const char* sql) {
        if (d && sqlite3_prepare_v2(d, sql, -1, &stmt, nullptr) != SQLITE_OK) {
            logSqlError("prepare failed", d);
            stmt = nullptr;
        }
    }
    ~Statement() { sqlite3_finalize(stmt); }
    explicit operator bool() const { return stmt != nullptr; }
};

std::atomic<unsigned> g_generation{0};

template <typename Bind>
void write(const std::string& key, Kind kind, Bind bindValue) {
    std::lock_guard lock(store().mutex);
    ++g_generation;
    sqlite3* d = db();
    Statement st(d, "INSERT INTO prefs (key, kind, value) VALUES (?1, ?2, ?3)"
                    " ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value");
    if (!st) return;
    sqlite3_bind_text(st.stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(st.stmt, 2, kind);
    bindValue(st.stmt, 3);
    if (sqlite3_step(st.stmt) != SQLITE_DONE) logSqlError("write failed", d);
}

// Runs `read` on the row of `key` when it exists with `kind`; returns whether it did.
template <typename Read>
bool read(const std::string& key, Kind kind, Read readValue) {
    std::lock_guard lock(store().mutex);
    sqlite3* d = db();
    Statement st(d, "SELECT value FROM prefs WHERE key = ?1 AND kind = ?2");
    if (!st) return false;
    sqlite3_bind_text(st.stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(st.stmt, 2, kind);
    if (sqlite3_step(st.stmt) != SQLITE_ROW) return false;
    readValue(st.stmt, 0);
    return true;
}

void exec(const char* sql) {
    std::lock_guard lock(store().mutex);
    ++g_generation;
    sqlite3* d = db();
    if (!d) return;
    char* err = nullptr;
    if (sqlite3_exec(d, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        Log::Error(std::string("prefs: ") + (err ? err : "statement failed"));
        sqlite3_free(err);
    }
}

} // namespace

void Prefs::SetInt(const std::string& key, int value) {
    write(key, KindInt, [value](sqlite3_stmt* s, int i) { sqlite3_bind_int(s, i, value); });
}

int Prefs::GetInt(const std::string& key, int defaultValue) {
    int v = defaultValue;
    read(key, KindInt, [&v](sqlite3_stmt* s, int c) { v = sqlite3_column_int(s, c); });
    return v;
}

void Prefs::SetFloat(const std::string& key, float value) {
    // A float widens to double exactly, so the stored value reads back bit for bit.
    write(key, KindFloat, [value](sqlite3_stmt* s, int i) { sqlite3_bind_double(s, i, static_cast<double>(value)); });
}

float Prefs::GetFloat(const std::string& key, float defaultValue) {
    float v = defaultValue;
    read(key, KindFloat, [&v](sqlite3_stmt* s, int c) { v = static_cast<float>(sqlite3_column_double(s, c)); });
    return v;
}

void Prefs::SetString(const std::string& key, const std::string& value) {
    write(key, KindString, [&value](sqlite3_stmt* s, int i) {
        sqlite3_bind_text(s, i, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    });
}

std::string Prefs::GetString(const std::string& key, const std::string& defaultValue) {
    std::string v = defaultValue;
    read(key, KindString, [&v](sqlite3_stmt* s, int c) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
        v.assign(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(s, c)));
    });
    return v;
}

bool Prefs::HasKey(const std::string& key) {
    std::lock_guard lock(store().mutex);
    sqlite3* d = db();
    Statement st(d, "SELECT 1 FROM prefs WHERE key = ?1");
    if (!st) return false;
    sqlite3_bind_text(st.stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    return sqlite3_step(st.stmt) == SQLITE_ROW;
}

void Prefs::DeleteKey(const std::string& key) {
    std::lock_guard lock(store().mutex);
    sqlite3* d = db();
    ++g_generation;
    Statement st(d, "DELETE FROM prefs WHERE key = ?1");
    if (!st) return;
    sqlite3_bind_text(st.stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(st.stmt) != SQLITE_DONE) logSqlError("delete failed", d);
}

void Prefs::DeleteAll() { exec("DELETE FROM prefs"); }

void Prefs::Save() {
    // Every write is its own committed transaction; a checkpoint is all that is left to force.
    std::lock_guard lock(store().mutex);
    if (store().db) sqlite3_wal_checkpoint_v2(store().db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

unsigned Prefs::Generation() { return g_generation.load(); }

void Prefs::Close() {
    std::lock_guard lock(store().mutex);
    Store& s = store();
    ++g_generation;
    if (s.db) {
        sqlite3_close_v2(s.db);
        s.db = nullptr;
    }
}

} // namespace Engine
