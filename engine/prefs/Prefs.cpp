#include "engine/prefs/Prefs.h"

#include "engine/log/Log.h"
#include "engine/platform/Platform.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>

namespace Engine {
namespace {

namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;

// Value kinds as stored in the "kind" column; a getter of another kind reads the default.
enum Kind { KindInt = 0, KindFloat = 1, KindString = 2 };

struct Value {
    Kind kind = KindInt;
    long long i = 0;
    double f = 0.0;
    std::string s;
};

// A database busy at opening is asked again this long after, not at every call.
constexpr auto kLoadRetry = std::chrono::seconds(1);
// Closing waits a little longer for a busy database, so pending writes are not lost.
constexpr int kCloseWaitMilliseconds = 1000;
constexpr int kMaxDamagedNames = 100;

struct Store {
    std::recursive_mutex mutex;
    sqlite3* db = nullptr;
    bool opened = false; // the open of this folder's database was decided (db may still be null)
    bool loaded = false; // the copy holds the database's rows
    SteadyClock::time_point nextLoad{};
    std::string path;
    std::map<std::string, Value> values;
    // Changes not yet in the database (nullopt: deleted), and a delete-all before them.
    std::map<std::string, std::optional<Value>> pending;
    bool pendingClear = false;
    bool writeFailureReported = false;
    Prefs::Problem problem; // until taken
};

Store& store() {
    static Store* s = new Store(); // never destroyed: settings may be written during static teardown
    return *s;
}

std::atomic<unsigned> g_generation{0};

std::string sqlError(sqlite3* db) { return db ? sqlite3_errmsg(db) : "no database"; }

bool isDamage(int rc) {
    const int primary = rc & 0xFF;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}
bool isBusy(int rc) {
    const int primary = rc & 0xFF;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

void keepProblem(Prefs::Problem p) {
    Store& s = store();
    Log::Error("prefs: " + p.file + ": " + p.reason);
    if (s.problem.kind == Prefs::Problem::Kind::None) s.problem = std::move(p);
}

enum class Check { Ok, Busy, Damaged, Failed };

// What the database's own check says of the file; `why` gets the reason when it is not sound.
Check checkIntegrity(sqlite3* db, std::string& why) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr);
    std::string verdict;
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            verdict = text ? text : "";
            rc = SQLITE_OK;
        }
    }
    sqlite3_finalize(st);
    if (isBusy(rc)) return Check::Busy;
    if (isDamage(rc)) {
        why = sqlError(db);
        return Check::Damaged;
    }
    if (rc != SQLITE_OK && rc != SQLITE_DONE) {
        why = sqlError(db);
        return Check::Failed;
    }
    if (verdict != "ok") {
        why = "its integrity check failed: " + verdict.substr(0, 200);
        return Check::Damaged;
    }
    return Check::Ok;
}

// Runs a statement without rows; the SQLite result code.
int run(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

// The damaged file (and any journal of it) moved next to it under a free name; "" when it
// cannot be moved.
std::string moveAside(const std::string& path, std::string& why) {
    std::error_code ec;
    for (int n = 1; n <= kMaxDamagedNames; ++n) {
        const std::string target = path + Prefs::DamagedSuffix + (n == 1 ? std::string() : "-" + std::to_string(n));
        if (fs::exists(fs::symlink_status(target, ec))) continue;
        fs::rename(path, target, ec);
        if (ec) {
            why = ec.message();
            return "";
        }
        // A journal left by the damaged file must not be played into the new one.
        for (const char* side : {"-journal", "-wal", "-shm"})
            if (fs::exists(fs::symlink_status(path + side, ec))) {
                fs::rename(path + side, target + side, ec);
                if (ec) fs::remove(path + side, ec);
            }
        return target;
    }
    why = "too many damaged copies beside it";
    return "";
}

void closeDb(Store& s) {
    if (s.db) sqlite3_close_v2(s.db);
    s.db = nullptr;
}

// Opens the database file; Damaged when what is there is no sound settings database.
Check openFile(Store& s, std::string& why) {
    std::error_code ec;
    const fs::file_status st = fs::status(s.path, ec);
    if (fs::exists(st) && !fs::is_regular_file(st)) {
        why = fs::is_directory(st) ? "it is a folder, not a file" : "it is not a regular file";
        return Check::Damaged;
    }
    sqlite3* handle = nullptr;
    if (sqlite3_open_v2(s.path.c_str(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        why = "cannot open it: " + sqlError(handle);
        sqlite3_close(handle);
        return Check::Failed;
    }
    s.db = handle;
    // The store holds the account's sign-in and the object store's keys: only its user reads it.
    // SQLite gives its journal the database file's permissions.
    std::error_code permsError;
    fs::permissions(s.path, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace, permsError);
    if (permsError) Log::Warning("prefs: cannot make the settings database private: " + permsError.message());
    // Another process of the editor may hold the file: wait only briefly, the copy in memory serves.
    sqlite3_busy_timeout(handle, Prefs::BusyWaitMilliseconds);
    const Check integrity = checkIntegrity(handle, why);
    if (integrity == Check::Damaged || integrity == Check::Failed) return integrity;
    const int rc = run(handle, "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL,"
                               " value NOT NULL)");
    if (isDamage(rc)) {
        why = sqlError(handle);
        return Check::Damaged;
    }
    // Each setting is written as it changes, many at start: committed to a write-ahead log without
    // waiting for the disk, where a busy disk made every commit wait for the others' writes. A
    // crash of the program keeps every commit; a power cut may lose the last ones, never the file.
    run(handle, "PRAGMA journal_mode=WAL");
    run(handle, "PRAGMA synchronous=NORMAL");
    // Busy: the table is made with the first write that gets through.
    return Check::Ok;
}

// The rows into the copy, with the changes made meanwhile on top.
void load(Store& s) {
    if (!s.db || SteadyClock::now() < s.nextLoad) return;
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(s.db, "SELECT key, kind, value FROM prefs", -1, &st, nullptr);
    std::map<std::string, Value> rows;
    while (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW) {
        const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        Value v;
        v.kind = static_cast<Kind>(sqlite3_column_int(st, 1));
        if (v.kind == KindInt) v.i = sqlite3_column_int64(st, 2);
        else if (v.kind == KindFloat) v.f = sqlite3_column_double(st, 2);
        else {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
            v.s.assign(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(st, 2)));
        }
        rows[std::string(key ? key : "", static_cast<size_t>(sqlite3_column_bytes(st, 0)))] = std::move(v);
        rc = SQLITE_OK;
    }
    sqlite3_finalize(st);
    // No table yet (a database just made while another process held it) reads as no rows.
    if (rc != SQLITE_DONE && !(rc == SQLITE_ERROR && sqlite3_errmsg(s.db) == std::string("no such table: prefs"))) {
        if (!isBusy(rc)) Log::Warning("prefs: cannot read the settings: " + sqlError(s.db));
        s.nextLoad = SteadyClock::now() + kLoadRetry;
        return;
    }
    if (s.pendingClear) rows.clear();
    for (auto& [key, change] : s.pending) {
        if (change) rows[key] = *change;
        else rows.erase(key);
    }
    s.values = std::move(rows);
    s.loaded = true;
}

void open(Store& s) {
    s.opened = true;
    s.loaded = false;
    s.nextLoad = {};
    s.writeFailureReported = false;
    s.path = (fs::path(Platform::PersistentDataPath()) / "prefs.db").string();
    std::string why;
    Check result = openFile(s, why);
    if (result == Check::Damaged) {
        closeDb(s);
        std::string moveWhy;
        const std::string movedTo = moveAside(s.path, moveWhy);
        if (movedTo.empty()) {
            keepProblem({Prefs::Problem::Kind::Unusable, s.path, "",
                         "the settings database is damaged (" + why + ") and cannot be moved aside (" + moveWhy +
                             "); settings are kept only until the editor closes"});
            return;
        }
        keepProblem(
            {Prefs::Problem::Kind::Replaced, s.path, movedTo,
             "the settings database was damaged (" + why + "); it was moved to " + movedTo + " and a new one started"});
        result = openFile(s, why);
    }
    if (result != Check::Ok) {
        closeDb(s);
        keepProblem({Prefs::Problem::Kind::Unusable, s.path, "",
                     "the settings database " + why + "; settings are kept only until the editor closes"});
        return;
    }
    load(s);
}

// The database of the current data folder, opened (and its rows read) on first use; the caller
// holds the lock. Null when there is none this run: the copy in memory then serves alone.
void ensure() {
    Store& s = store();
    if (!s.opened) open(s);
    else if (!s.loaded) load(s);
}

bool bindAndStep(sqlite3* db, const std::string& key, const std::optional<Value>& change, int& rc) {
    const char* sql = change ? "INSERT INTO prefs (key, kind, value) VALUES (?1, ?2, ?3)"
                               " ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value"
                             : "DELETE FROM prefs WHERE key = ?1";
    sqlite3_stmt* st = nullptr;
    rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (rc != SQLITE_OK) return false;
    sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (change) {
        sqlite3_bind_int(st, 2, change->kind);
        if (change->kind == KindInt) sqlite3_bind_int64(st, 3, change->i);
        else if (change->kind == KindFloat) sqlite3_bind_double(st, 3, change->f);
        else sqlite3_bind_text(st, 3, change->s.data(), static_cast<int>(change->s.size()), SQLITE_TRANSIENT);
    }
    rc = sqlite3_step(st);
    sqlite3_finalize(st);
    return rc == SQLITE_DONE;
}

// The pending changes into the database in one transaction; true when none is left. A database
// found damaged on the way is replaced once (`mayReplace`).
bool flush(Store& s, bool mayReplace = true) {
    if (s.pending.empty() && !s.pendingClear) return true;
    if (!s.db) return false;
    int rc = run(s.db, "BEGIN IMMEDIATE");
    bool ok = rc == SQLITE_OK;
    if (ok)
        ok = (rc = run(s.db, "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL,"
                             " value NOT NULL)")) == SQLITE_OK;
    if (ok && s.pendingClear) ok = (rc = run(s.db, "DELETE FROM prefs")) == SQLITE_OK;
    for (auto it = s.pending.begin(); ok && it != s.pending.end(); ++it)
        ok = bindAndStep(s.db, it->first, it->second, rc);
    if (ok) ok = (rc = run(s.db, "COMMIT")) == SQLITE_OK;
    if (ok) {
        s.pending.clear();
        s.pendingClear = false;
        return true;
    }
    const std::string why = sqlError(s.db);
    if (!sqlite3_get_autocommit(s.db)) run(s.db, "ROLLBACK");
    if (isBusy(rc)) return false; // another process holds it: the changes go with the next write
    if (isDamage(rc) && mayReplace) {
        // Damaged while running: a fresh database gets everything this session knows.
        closeDb(s);
        std::map<std::string, Value> keep = std::move(s.values);
        open(s);
        s.values = std::move(keep);
        s.loaded = true;
        s.pending.clear();
        for (const auto& [key, v] : s.values) s.pending[key] = v;
        s.pendingClear = true;
        return s.db && flush(s, false);
    }
    if (!s.writeFailureReported) {
        s.writeFailureReported = true;
        keepProblem(
            {Prefs::Problem::Kind::Unusable, s.path, "",
             "the settings database cannot be written (" + why + "); settings are kept only until the editor closes"});
    }
    return false;
}

void change(const std::string& key, std::optional<Value> v) {
    std::lock_guard lock(store().mutex);
    Store& s = store();
    ++g_generation;
    ensure();
    if (v) s.values[key] = *v;
    else s.values.erase(key);
    s.pending[key] = std::move(v);
    flush(s);
}

const Value* find(const std::string& key, Kind kind) {
    Store& s = store();
    ensure();
    auto it = s.values.find(key);
    return it != s.values.end() && it->second.kind == kind ? &it->second : nullptr;
}

} // namespace

void Prefs::SetInt(const std::string& key, int value) {
    Value v;
    v.kind = KindInt;
    v.i = value;
    change(key, std::move(v));
}

int Prefs::GetInt(const std::string& key, int defaultValue) {
    std::lock_guard lock(store().mutex);
    const Value* v = find(key, KindInt);
    // A row another program wrote may hold more than an int.
    return v ? static_cast<int>(std::clamp<long long>(v->i, INT32_MIN, INT32_MAX)) : defaultValue;
}

void Prefs::SetFloat(const std::string& key, float value) {
    // A float widens to double exactly, so the stored value reads back bit for bit.
    Value v;
    v.kind = KindFloat;
    v.f = static_cast<double>(value);
    change(key, std::move(v));
}

float Prefs::GetFloat(const std::string& key, float defaultValue) {
    std::lock_guard lock(store().mutex);
    const Value* v = find(key, KindFloat);
    return v ? static_cast<float>(v->f) : defaultValue;
}

void Prefs::SetString(const std::string& key, const std::string& value) {
    Value v;
    v.kind = KindString;
    v.s = value;
    change(key, std::move(v));
}

std::string Prefs::GetString(const std::string& key, const std::string& defaultValue) {
    std::lock_guard lock(store().mutex);
    const Value* v = find(key, KindString);
    return v ? v->s : defaultValue;
}

bool Prefs::HasKey(const std::string& key) {
    std::lock_guard lock(store().mutex);
    ensure();
    return store().values.count(key) > 0;
}

void Prefs::DeleteKey(const std::string& key) { change(key, std::nullopt); }

void Prefs::DeleteAll() {
    std::lock_guard lock(store().mutex);
    Store& s = store();
    ++g_generation;
    ensure();
    s.values.clear();
    s.pending.clear();
    s.pendingClear = true;
    flush(s);
}

bool Prefs::Save() {
    std::lock_guard lock(store().mutex);
    ensure();
    return flush(store());
}

unsigned Prefs::Generation() { return g_generation.load(); }

Prefs::Problem Prefs::TakeProblem() {
    std::lock_guard lock(store().mutex);
    ensure();
    Problem p = std::move(store().problem);
    store().problem = Problem{};
    return p;
}

void Prefs::Close() {
    std::lock_guard lock(store().mutex);
    Store& s = store();
    ++g_generation;
    if (s.db) {
        sqlite3_busy_timeout(s.db, kCloseWaitMilliseconds);
        if (!flush(s)) Log::Warning("prefs: settings changes could not be written before closing the database");
    }
    closeDb(s);
    s.opened = false;
    s.loaded = false;
    s.values.clear();
    s.pending.clear();
    s.pendingClear = false;
}

} // namespace Engine
