#pragma once
// Localised texts by key. Keys begin with "_" and are matched in lower case; a key without a
// text comes back unchanged. Loaded once, for one language, from the "Localization/ui" and
// "Localization/param" text resources.
#include <string>
#include <unordered_map>
#include <vector>

namespace Quorvel {

enum class ELanguage : int { English = 0, Chinese = 1 };

struct StringItem {
    std::string Id; // the key, lower case
    std::string Text;
};

class StringTable {
public:
    // Loads the tables for Language(), or for the given language.
    StringTable();
    explicit StringTable(ELanguage language);
    ~StringTable();
    StringTable(const StringTable&) = delete;
    StringTable& operator=(const StringTable&) = delete;

    static StringTable* Instance();
    // Chinese before the application object exists; otherwise Chinese for a Chinese system
    // language (simplified or traditional), else English.
    static ELanguage Language();
    // The text for `key`, or `key` itself when there is none; "" (logged) before a table exists.
    static std::string GetString(const std::string& key);

    ELanguage LoadedLanguage() const { return language_; }
    std::string FileName = "English"; // last resource read
    std::vector<StringItem> StringItems;

private:
    void load();
    void readResource(const std::string& name);

    ELanguage language_;
    std::unordered_map<std::string, size_t> stringMap_; // lower-cased key -> index in StringItems
};

} // namespace Quorvel
