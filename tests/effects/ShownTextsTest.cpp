// Every key a user can meet in the new-layer, new-prop and font menus, the effect catalogue and
// the property rows has an English and a Chinese text. The keys are read from the menu trees, the
// props the registered builders make, every prop kind's stored defaults and the program's own
// look-ups by name, not from a list here.
#include "EffectFixture.h"

#include "core/StringTable/StringTable.h"
#include "model/params/PEnum.h"
#include "model/params/PList.h"
#include "ops/OPNewNode.h"
#include "ops/OPNewProp.h"
#include "project/EffectPaths.h"
#include "props/effects/AssetEffect.h"
#include "ui/explorer/ExplorerData.h"
#include "ui/editor/newnode/NewNodeKinds.h"

#include <map>
#include <regex>
#include <set>

using namespace QvTest;
using Quorvel::ELanguage;
using Quorvel::StringTable;

namespace {

// Where each key was seen, for the failure message.
using KeySources = std::map<std::string, std::set<std::string>>;

// Plain texts (font names, file names) are shown as they are; keys begin with "_".
void Note(KeySources& keys, const std::string& key, const std::string& where) {
    if (key.size() > 1 && key[0] == '_') keys[key].insert(where);
}

std::string ReadText(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// An option as a row shows it: the part before "|" (the rest says how to draw it).
std::string OptionKey(const std::string& option) { return option.substr(0, option.find('|')); }

// The names of a menu tree and the "/"-joined paths of its leaves.
void WalkTree(const Quorvel::UI::ExplorerData& node, const std::string& where, KeySources& keys,
              std::vector<std::string>* leaves) {
    Note(keys, node.Name, where);
    for (const auto& sub : node.Subs)
        if (sub) WalkTree(*sub, where, keys, leaves);
    if (node.IsLeaf() && leaves) leaves->push_back(node.Path());
}

void WalkParam(const Quorvel::Data::BaseParam& p, const std::string& where, KeySources& keys) {
    Note(keys, p.Name, where);
    if (auto* list = dynamic_cast<const Quorvel::Data::PList*>(&p))
        for (const auto& child : list->Params())
            if (child) WalkParam(*child, where, keys);
    if (auto* e = dynamic_cast<const Quorvel::Data::PEnum*>(&p); e && e->Enums)
        for (const auto& option : *e->Enums) Note(keys, OptionKey(option), where + " " + p.Name);
}

// The prop's title and its rows.
void WalkProp(Quorvel::Data::NData& prop, const std::string& where, KeySources& keys) {
    if (auto* effect = dynamic_cast<DataEffect*>(&prop)) {
        if (effect->AE()) Note(keys, effect->AE()->Name, where);
    } else {
        Note(keys, "_" + prop.GetTypeInfo().ShortName(), where);
    }
    for (const auto& [name, param] : prop.GetUIParams())
        if (param) WalkParam(*param, where, keys);
}

// Lower-cased key -> text, for one language. Both tables live for the run and the English one is
// made last, so lookups by later tests still find it.
std::map<std::string, std::string> Texts(ELanguage language) {
    static StringTable chinese(ELanguage::Chinese);
    static StringTable english(ELanguage::English);
    std::map<std::string, std::string> texts;
    for (const auto& item : (language == ELanguage::English ? english : chinese).StringItems)
        texts[item.Id] = item.Text;
    return texts;
}

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

bool HasLowerCaseWord(const std::string& s) {
    return std::any_of(s.begin(), s.end(), [](unsigned char c) { return c >= 'a' && c <= 'z'; });
}

// The keys that lack an English text or a Chinese one, with where each was seen.
std::vector<std::string> WithoutBothTexts(const KeySources& keys) {
    const auto english = Texts(ELanguage::English);
    const auto chinese = Texts(ELanguage::Chinese);
    std::vector<std::string> missing;
    for (const auto& [key, sources] : keys) {
        const std::string id = Lower(key);
        const auto en = english.find(id), zh = chinese.find(id);
        std::string why;
        if (en == english.end()) why = "no text";
        // A Chinese text that is the English one is the fallback, unless it has no words to
        // translate (numbers, "RGB").
        else if (zh == chinese.end() || (zh->second == en->second && HasLowerCaseWord(en->second)))
            why = "no Chinese text";
        if (!why.empty()) missing.push_back(key + " (" + why + "; " + *sources.begin() + ")");
    }
    return missing;
}

std::string Listed(const std::vector<std::string>& missing) {
    std::string all = std::to_string(missing.size()) + " keys:\n";
    for (const auto& m : missing) all += "  " + m + "\n";
    return all;
}

class ShownTexts : public EffectTest {
protected:
    // A fill layer for the menus' entries to make their layers and props on, the effects made as
    // the program makes them.
    std::shared_ptr<Quorvel::Logic::NodeFill> Host() {
        Quorvel::UI::NewNodeKinds::Register();
        auto layer = Fill(root, {1, 1, 1, 1}, "Host");
        Prepare();
        Quorvel::Ops::OPNewProp::SetEffectFactory(
            [](const std::string& path, Quorvel::Logic::Node& node) -> std::shared_ptr<Quorvel::Data::NData> {
                return DataEffect::Create(path, &node);
            });
        return layer;
    }
    // Keys of every menu tree, and the leaves of the new-layer and new-prop menus.
    void ReadMenus() {
        const fs::path dir = fs::path(QvTest::ResourceDir()) / "explorer";
        for (const auto& file : fs::directory_iterator(dir)) {
            const std::string tree = file.path().stem().string();
            auto root = Quorvel::UI::ExplorerData::FromResource("explorer/" + tree);
            ASSERT_NE(root, nullptr) << file.path();
            root->AssignParentRecursive();
            std::vector<std::string>* leaves = tree == "node" ? &layerMenu : tree == "prop" ? &propMenu : nullptr;
            WalkTree(*root, "menu " + tree, keys, leaves);
        }
    }

    KeySources keys;
    std::vector<std::string> layerMenu, propMenu;
};

} // namespace

TEST_F(ShownTexts, EveryKeyOfTheMenusCatalogueAndRowsHasAnEnglishAndAChineseText) {
    ReadMenus();
    ASSERT_GT(propMenu.size(), 100u);
    ASSERT_GT(layerMenu.size(), 10u);
    auto layer = Host();

    // What each new-prop entry adds to a layer; entries that make nothing (or open a browser)
    // still show their name in the menu, read above.
    size_t made = 0;
    for (const auto& entry : propMenu) {
        auto op = std::make_shared<Quorvel::Ops::OPNewProp>(layer, entry);
        op->Begin();
        if (const auto& prop = op->Created()) {
            WalkProp(*prop, entry, keys);
            ++made;
        }
    }
    EXPECT_GT(made, 100u);
    // Effects that other creators add (fills, layer highlight) show their rows too.
    for (const auto& path : Quorvel::Project::EffectPaths::All()) {
        auto prop = DataEffect::Create(path, layer.get());
        ASSERT_NE(prop, nullptr) << path;
        WalkProp(*prop, path, keys);
    }
    // Every prop kind as its registered table makes it (the defaults the golden test keeps in
    // step with the code), so props that other paths add show their rows too.
    size_t kinds = 0;
    for (const auto& file :
         fs::directory_iterator(fs::path(QvTest::ResourceDir()).parent_path() / "tests/golden/defaults/prop")) {
        std::string error;
        auto prop = Engine::Serial::Deserialize<Quorvel::Data::NData>(ReadText(file.path()), &error);
        ASSERT_NE(prop, nullptr) << file.path() << ": " << error;
        prop->OnFixRef(layer.get());
        WalkProp(*prop, file.path().stem().string(), keys);
        ++kinds;
    }
    EXPECT_GT(kinds, 50u);
    // The props a new layer of each kind comes with.
    for (const auto& entry : layerMenu) {
        auto node = Quorvel::Ops::OPNewNode::Build(entry);
        if (!node || !node->Props) continue;
        for (const auto& prop : *node->Props)
            if (prop) WalkProp(*prop, entry, keys);
    }

    EXPECT_GT(keys.size(), 300u) << "the menus and rows were not read";
    const auto missing = WithoutBothTexts(keys);
    EXPECT_TRUE(missing.empty()) << Listed(missing);
}

// Keys the program hands to the text tables by name, such as a new project's name.
TEST(ShownTextsInCode, EveryKeyTheProgramLooksUpByNameHasBothTexts) {
    const fs::path root = fs::path(QvTest::ResourceDir()).parent_path();
    const std::regex call(R"re(LocString\(\s*"(_\w+)")re");
    // Dialogs and notices take their title and text keys as the first arguments.
    const std::regex dialog(R"re((?:Dialog|Error|Warn|Info)\w*\(\s*"(_\w+)"(?:\s*,\s*"(_\w+)")?)re");
    KeySources keys;
    for (const char* dir :
         {"core", "model", "render", "media", "project", "ops", "props", "ui", "app", "mini", "vision", "account"}) {
        if (!fs::exists(root / dir)) continue;
        for (const auto& e : fs::recursive_directory_iterator(root / dir)) {
            if (e.path().extension() != ".cpp" && e.path().extension() != ".h") continue;
            const std::string src = ReadText(e.path());
            const std::string where = fs::relative(e.path(), root).string();
            for (std::sregex_iterator it(src.begin(), src.end(), call), end; it != end; ++it)
                Note(keys, (*it)[1], where);
            for (std::sregex_iterator it(src.begin(), src.end(), dialog), end; it != end; ++it)
                for (int g : {1, 2})
                    if ((*it)[g].matched) Note(keys, (*it)[g], where);
        }
    }
    ASSERT_GT(keys.size(), 100u) << "the source folders were not found";
    const auto missing = WithoutBothTexts(keys);
    EXPECT_TRUE(missing.empty()) << Listed(missing);
}

// A new-prop entry and the row of the prop it adds name one thing: where their English names are
// the same, so are their Chinese ones (the menu's "Shatter" made a row the Chinese interface
// called by the name of "Fracture").
TEST_F(ShownTexts, ANewPropEntryAndTheRowItAddsReadTheSameInBothLanguages) {
    ReadMenus();
    auto layer = Host();
    const auto english = Texts(ELanguage::English);
    const auto chinese = Texts(ELanguage::Chinese);
    auto text = [](const std::map<std::string, std::string>& table, const std::string& key) {
        const auto it = table.find(Lower(key));
        return it == table.end() ? key : it->second;
    };
    std::vector<std::string> differ;
    size_t compared = 0;
    for (const auto& entry : propMenu) {
        auto op = std::make_shared<Quorvel::Ops::OPNewProp>(layer, entry);
        op->Begin();
        const auto& prop = op->Created();
        if (!prop || dynamic_cast<DataEffect*>(prop.get())) continue;
        const std::string menuKey = entry.substr(entry.rfind('/') + 1);
        const std::string rowKey = "_" + prop->GetTypeInfo().ShortName();
        if (Lower(text(english, menuKey)) != Lower(text(english, rowKey))) continue;
        ++compared;
        if (text(chinese, menuKey) != text(chinese, rowKey))
            differ.push_back(entry + ": " + menuKey + " \"" + text(chinese, menuKey) + "\", " + rowKey + " \"" +
                             text(chinese, rowKey) + "\"");
    }
    EXPECT_GT(compared, 10u) << "the menu's entries were not compared";
    EXPECT_TRUE(differ.empty()) << Listed(differ);
}
