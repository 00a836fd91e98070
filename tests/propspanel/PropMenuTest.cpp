// The new-prop menu offers what the new-prop operation can make: every menu path a prop kind
// registers is a leaf of the menu, and a layer kind's menu shows no folder left empty by the
// layer filter.
#include "core/Extension.h"
#include "ops/OPNewProp.h"
#include "support/BuildPaths.h"
#include "ui/explorer/ExplorerData.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

namespace {

using Quorvel::UI::ExplorerData;

std::set<std::string> Leaves(const ExplorerData& node, const std::string& prefix = "") {
    std::set<std::string> out;
    const std::string path = prefix.empty() ? node.Name : prefix + "/" + node.Name;
    if (node.Subs.empty()) out.insert(path);
    for (const auto& s : node.Subs)
        for (const auto& p : Leaves(*s, path)) out.insert(p);
    return out;
}

TEST(PropMenu, EveryRegisteredPropIsOffered) {
    auto tree = ExplorerData::FromResource("explorer/prop");
    ASSERT_TRUE(tree);
    const auto leaves = Leaves(*tree);
    for (const std::string& path : Quorvel::Ops::OPNewProp::RegisteredPaths()) {
        if (path.rfind("_NewProp/", 0) != 0) continue; // "_new_shape" and the like come from rows
        EXPECT_TRUE(leaves.count(path)) << path << " can be made but is not in the menu";
    }
}

TEST(PropMenu, EveryOfferedEntryCanBeMade) {
    auto tree = ExplorerData::FromResource("explorer/prop");
    ASSERT_TRUE(tree);
    for (const std::string& path : Leaves(*tree)) {
        const bool made = Quorvel::Ops::OPNewProp::HasProp(path) ||
                          !Quorvel::Ops::OPNewProp::EffectPathOfMenu(path).empty();
        EXPECT_TRUE(made) << path << " is offered but nothing makes it";
    }
}

TEST(PropMenu, FilteringLeavesNoEmptyFolder) {
    for (const char* layer : {"NodeViewShape", "NodeViewText2", "NodeMediaVideo"}) {
        SCOPED_TRACE(layer);
        auto tree = ExplorerData::FromResource("explorer/prop");
        ASSERT_TRUE(tree);
        tree->Filter(layer);
        std::function<void(const ExplorerData&)> check = [&](const ExplorerData& n) {
            for (const auto& s : n.Subs) {
                const bool folder = s->GetExtraParam("Icon").value_or("") == "folder";
                EXPECT_FALSE(folder && s->Subs.empty()) << s->Name << " is an empty folder";
                check(*s);
            }
        };
        check(*tree);
    }
}

// The fills a fill layer can carry over its solid colour: every fill of the catalogue is offered
// to fill layers, under folders named in words, and to no other layer.
TEST(PropMenu, EveryFillIsOfferedToFillLayersAlone) {
    namespace fs = std::filesystem;
    std::set<std::string> fills;
    const fs::path root = fs::path(QvTest::ResourceDir()) / "effects" / "_Fill";
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file() && e.path().extension() == ".json")
            fills.insert("_Fill/" + fs::relative(e.path(), root).replace_extension().generic_string());
    fills.erase("_Fill/_Pattern/_SolidColor"); // the layer's own base
    ASSERT_FALSE(fills.empty());
    const auto offered = [](const char* layer) {
        auto tree = ExplorerData::FromResource("explorer/prop");
        tree->Filter(layer);
        std::set<std::string> out;
        for (const std::string& leaf : Leaves(*tree)) {
            const std::string path = Quorvel::Ops::OPNewProp::EffectPathOfMenu(leaf);
            if (path.rfind("_Fill/", 0) != 0) continue;
            out.insert(path);
            // Every folder on the way reads in words.
            for (size_t at = leaf.find('/'); at != std::string::npos; at = leaf.find('/', at + 1)) {
                const std::string name = leaf.substr(at + 1, leaf.find('/', at + 1) - at - 1);
                EXPECT_NE(Quorvel::Extension::LocString(name), name) << leaf;
            }
        }
        return out;
    };
    EXPECT_EQ(offered("NodeFill"), fills);
    for (const char* other : {"NodeMediaImage", "NodeMediaVideo", "NodeViewText2"}) {
        SCOPED_TRACE(other);
        EXPECT_TRUE(offered(other).empty());
    }
}

} // namespace
