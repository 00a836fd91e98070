#pragma once
// The persisted key-value store (one SQLite database in the persistent data folder).
// Values are typed: reading a key with another type's getter gives the default.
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
    // Writes are durable at once; Save exists for callers that want an explicit flush point.
    static void Save();
    // Closes the database; the next call reopens it (used when the data folder moves, and by tests).
    static void Close();
    // Moves on with every write, delete and close in this process: a reader that keeps a value
    // it read (a hot setting read every frame) reads it again once this has moved.
    static unsigned Generation();
};

} // namespace Engine
