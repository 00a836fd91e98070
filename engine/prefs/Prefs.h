#pragma once
// The persisted key-value store (one SQLite database in the persistent data folder).
// Values are typed: reading a key with another type's getter gives the default.
//
// Reads come from a copy in memory, loaded when the database opens; writes go to the copy at
// once and to the database after it. A database another process holds busy is not waited for:
// its writes stay pending and go with the next write, Save or Close. A file that is no settings
// database (random bytes, a cut file, a folder or a device in its place) is moved aside and a
// fresh database started; what happened is kept for the user (TakeProblem).
#include <string>

namespace Engine {

class Prefs {
public:
    static void SetInt(const std::string& key, int value);
    static int GetInt(const std::string& key, int defaultValue = 0);
    static void SetFloat(const std::string& key, float value);
    static float GetFloat(const std::string& key, float defaultValue = 0.0f);
    static void SetString(const std::string& key, const std::string& value);
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    // Writes what is still pending (a database that was busy); true when nothing is left.
    static bool Save();
    // Closes the database; the next call reopens it (used when the data folder moves, and by tests).
    static void Close();
    // Moves on with every write, delete and close in this process: a reader that keeps a value
    // it read (a hot setting read every frame) reads it again once this has moved.
    static unsigned Generation();

    // How long a call waits for a database another process holds before it goes on without it.
    static constexpr int BusyWaitMilliseconds = 50;
    // The name a damaged database is moved to, next to it ("prefs.db.damaged", then "-2", ...).
    static constexpr const char* DamagedSuffix = ".damaged";

    struct Problem {
        enum class Kind { None, Replaced, Unusable };
        Kind kind = Kind::None;
        std::string file;    // the database file
        std::string movedTo; // Replaced: where the damaged file went
        std::string reason;  // in words, for the log and the message
    };
    // What went wrong with the database since the last call (once each), for the user.
    static Problem TakeProblem();
};

} // namespace Engine
