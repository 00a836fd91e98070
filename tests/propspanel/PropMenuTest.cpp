// The new-prop menu offers what the new-prop operation can make: every menu path a prop kind
// registers is a leaf of the menu, and a layer kind's menu shows no folder left empty by the
// layer filter.
#include "ops/OPNewProp.h"
#include "ui/editor/explorer/ExplorerData.h"

#include <gtest/gtest.h>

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

} // namespace
