#pragma once
// Text helpers of the tests: the English string table once per process, and a text comparison
// that shows where two long texts (saved projects) first differ.
#include "core/StringTable/StringTable.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace QvTest {

// The English table, made once when no table is installed (it stays for the whole process).
inline void UseEnglishStrings() {
    if (!Quorvel::StringTable::Instance()) static Quorvel::StringTable table(Quorvel::ELanguage::English);
}

// Runs `body` with the Chinese table installed, then installs an English one again. The tables
// are kept for the process: texts already set keep pointing at nothing the tables own, and a
// table's end would leave the tests after it without one.
template <class Body>
void InChinese(Body&& body) {
    static std::vector<std::unique_ptr<Quorvel::StringTable>> kept;
    kept.push_back(std::make_unique<Quorvel::StringTable>(Quorvel::ELanguage::Chinese));
    body();
    kept.push_back(std::make_unique<Quorvel::StringTable>(Quorvel::ELanguage::English));
}

// Equal texts, or where they first differ (project texts are too long to print whole).
inline ::testing::AssertionResult SameText(const std::string& a, const std::string& b) {
    if (a == b) return ::testing::AssertionSuccess();
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    const size_t from = i > 160 ? i - 160 : 0;
    return ::testing::AssertionFailure() << "texts differ at " << i << ":\n  " << a.substr(from, 320) << "\n  "
                                         << b.substr(from, 320);
}

// A saved project as its second save writes it: reading normalises two members, so a first save
// and the save of what it reads back differ only there. A parameter's MINI group is written as
// the "MINIGroup" property ("None" when unset) and read back into "_MINIGroup", and a key's
// "lastPosTime_" sampling cache is reset when references are fixed.
inline std::string Normalised(const std::string& text) {
    static const std::string filled = "\"_MINIGroup\":\"None\",";
    static const std::string cache = "\"_lastPosTime\":";
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        if (text.compare(i, filled.size(), filled) == 0) {
            i += filled.size();
        } else if (text.compare(i, cache.size(), cache) == 0) {
            out += cache + "#";
            i += cache.size();
            while (i < text.size() && text[i] != ',' && text[i] != '}') ++i;
        } else {
            out += text[i++];
        }
    }
    return out;
}

} // namespace QvTest
