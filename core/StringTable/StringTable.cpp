#include "core/StringTable/StringTable.h"

#include "core/AppServices.h"
#include "engine/base/Text.h"
#include "engine/log/Log.h"
#include "engine/platform/Platform.h"
#include "engine/resources/Resources.h"

#include <atomic>

namespace Quorvel {
namespace {

std::atomic<StringTable*> gInstance{nullptr};

std::string trimChars(const std::string& s, char ch) {
    size_t b = 0, e = s.size();
    while (b < e && s[b] == ch) ++b;
    while (e > b && s[e - 1] == ch) --e;
    return s.substr(b, e - b);
}

std::string replaceAll(std::string s, const std::string& from, const std::string& to) {
    for (size_t pos = s.find(from); pos != std::string::npos; pos = s.find(from, pos + to.size()))
        s.replace(pos, from.size(), to);
    return s;
}

} // namespace

StringTable::StringTable() : StringTable(Language()) {}

StringTable::StringTable(ELanguage language) : language_(language) {
    gInstance.store(this);
    load();
}

StringTable::~StringTable() {
    StringTable* self = this;
    gInstance.compare_exchange_strong(self, nullptr);
}

StringTable* StringTable::Instance() { return gInstance.load(); }

ELanguage StringTable::Language() {
    if (!AppServices::Get().Running()) return ELanguage::Chinese;
    const std::string lang = Engine::Platform::SystemLanguage();
    return lang.rfind("zh", 0) == 0 ? ELanguage::Chinese : ELanguage::English;
}

void StringTable::load() {
    StringItems.clear();
    readResource("Localization/ui");
    readResource("Localization/param");
    stringMap_.clear();
    for (size_t i = 0; i < StringItems.size(); ++i) {
        const std::string& id = StringItems[i].Id;
        if (id.empty()) continue;
        if (!stringMap_.emplace(id, i).second)
            Engine::Log::Warning("error to init string table, might have duplicated string id? " + id);
    }
}

void StringTable::readResource(const std::string& name) {
    FileName = name;
    const auto text = Engine::Resources::LoadText(name);
    if (!text) {
        Engine::Log::Error("cannot read string table resource: " + name);
        return;
    }
    const std::vector<std::string> lines = Engine::SplitText(*text, '\n');
    Engine::Log::Info("load string table from file:" + name);
    std::vector<StringItem> items;
    const size_t langIndex = static_cast<size_t>(language_);
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string line = trimChars(trimChars(lines[i], '\r'), '\n');
        if (line.empty() || line.find("***") != std::string::npos) continue;
        const std::vector<std::string> kv = Engine::SplitText(line, '|');
        if (kv.size() != 2) {
            Engine::Log::Error("invalid string table file:" + name + ":" + line + ":" + std::to_string(i));
            return;
        }
        const std::vector<std::string> texts = Engine::SplitText(kv[1], '/');
        const std::string& chosen = langIndex < texts.size() ? texts[langIndex] : texts[0];
        items.push_back({Engine::LowerAscii(kv[0]), replaceAll(chosen, "<br>", "\n")});
    }
    StringItems.insert(StringItems.end(), items.begin(), items.end());
}

std::string StringTable::GetString(const std::string& key) {
    StringTable* table = gInstance.load();
    if (!table) {
        Engine::Log::Error("StringTable has not been initialized!");
        return "";
    }
    auto it = table->stringMap_.find(Engine::LowerAscii(key));
    if (it == table->stringMap_.end()) {
#ifndef NDEBUG
        Engine::Log::Warning("can't find string in stringtable:" + key);
#endif
        return key;
    }
    return table->StringItems[it->second].Text;
}

} // namespace Quorvel
