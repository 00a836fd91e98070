// Every parameter and prop the property panel can show for the built layer kinds reads as text,
// not as its key: the names are gathered from the committed defaults of every prop and layer kind.
#include "core/Extension.h"
#include "core/StringTable/StringTable.h"
#include "support/BuildPaths.h"
#include "support/Text.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

void CollectNames(const nlohmann::json& j, std::set<std::string>& out) {
    if (j.is_object()) {
        if (auto n = j.find("Name"); n != j.end() && n->is_string() && j.contains("$type")) {
            const std::string name = n->get<std::string>();
            if (!name.empty() && name[0] == '_') out.insert(name);
        }
        for (const auto& [key, value] : j.items()) CollectNames(value, out);
    } else if (j.is_array()) {
        for (const auto& value : j) CollectNames(value, out);
    }
}

TEST(ParamNames, EveryShownParameterAndPropNameHasAText) {
    // The process's own table: a table made here would replace it and, gone at the end of the
    // test, leave the tests after it without any texts.
    QvTest::UseEnglishStrings();
    ASSERT_NE(Quorvel::StringTable::Instance(), nullptr);
    ASSERT_EQ(Quorvel::StringTable::Instance()->LoadedLanguage(), Quorvel::ELanguage::English);
    const fs::path golden = fs::path(QvTest::ResourceDir()).parent_path() / "tests" / "golden" / "defaults";
    ASSERT_TRUE(fs::exists(golden));
    std::set<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(golden)) {
        if (e.path().extension() != ".json") continue;
        std::ifstream in(e.path());
        const auto j = nlohmann::json::parse(in, nullptr, false);
        if (j.is_discarded()) continue;
        CollectNames(j, names);
        if (e.path().parent_path().filename() == "prop") names.insert("_" + e.path().stem().string());
    }
    ASSERT_GT(names.size(), 100u);
    for (const std::string& key : names) {
        const std::string text = Quorvel::StringTable::GetString(key);
        EXPECT_NE(text, key) << "no text for " << key;
        EXPECT_FALSE(text.empty()) << key;
    }
}

} // namespace
