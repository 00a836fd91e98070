/*
 * Checks the structure of the node tree: creating and inserting nodes, walking them, repairing
 * broken links, and releasing what they own. Nodes hold their children and props through shared
 * pointers, while children and props point back with raw ones, so the two directions must agree.
 * Most tests build a small tree under the fixture's root and then call one operation on the root
 * or a group to see how far it reaches. Walks visit descendants before the node itself, which
 * fixes the expected order of the results.
 */
#include "TreeFixture.h"

#include "core/Extension.h"
#include "engine/gpu/GfxContext.h"
#include "engine/gpu/RenderTexture.h"

#include "model/nodes/DataProjectSetting.h"
#include "model/nodes/DataTransform.h"
#include "model/params/GroupParam.h"
#include "model/params/NData.h"
#include "model/params/PFloat.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace QvTest;
using Quorvel::Data::DataProjectSetting;
using Quorvel::Data::DataTransform;

namespace {
// Keeps the order of the list, and needs each entry to be non-null.
std::vector<std::string> Names(const std::vector<std::shared_ptr<Node>>& nodes) {
    std::vector<std::string> out;
    for (const auto& n : nodes) out.push_back(n->Name);
    return out;
}
} // namespace

class NodeTree : public TreeTest {};

TEST_F(NodeTree, NewLayerHasTransformIdentityAndName) {
    auto a = Layer(root);
    ASSERT_TRUE(a->Props);
    ASSERT_EQ(a->Props->size(), 1u);
    EXPECT_TRUE(std::dynamic_pointer_cast<DataTransform>(a->Props->front()));
    EXPECT_EQ(a->Props->front()->Node, a.get());
    EXPECT_EQ(a->UID.size(), 36u);
    // In the 36-character text form of a UUID, position 14 holds the version digit; 4 means a
    // random one.
    EXPECT_EQ(a->UID[14], '4');
    // The layer made here stays in the tree, which is why b's ID below is two above a's and c is
    // numbered after three layers.
    EXPECT_NE(a->UID, Layer(root)->UID);
    const std::string layer = Quorvel::Extension::LocString("_Node");
    EXPECT_EQ(layer, "Layer");
    EXPECT_EQ(a->Name, layer);
    EXPECT_EQ(root->Name, Quorvel::Extension::LocString("_Root"));
    auto b = Layer(root);
    auto c = Layer(root);
    EXPECT_EQ(b->ID, a->ID + 2);
    EXPECT_EQ(c->Name, layer + "3"); // three plain layers before it
    EXPECT_EQ(Group(root)->Color, Quorvel::Data::Color::White());
}

TEST_F(NodeTree, InsertAndAddChild) {
    auto g = Group(root);
    struct Case {
        int index;
        std::vector<std::string> order;
    };
    auto a = Node::New<Node>(ENode::Normal);
    a->Name = "a";
    g->InsertChild(a, 5); // empty list: at 0
    auto b = Node::New<Node>(ENode::Normal);
    b->Name = "b";
    g->InsertChild(b, -3); // negative: at 0
    auto c = Node::New<Node>(ENode::Normal);
    c->Name = "c";
    g->InsertChild(c, 99); // beyond the end: appended
    g->AddChild(a);        // already there: unchanged
    // Inserting a child that is already in the list does not move it. The steps give a, then b a,
    // then b a c, and the last two calls change nothing.
    g->InsertChild(b, 2);
    EXPECT_EQ(Names(*g->ChildList), (std::vector<std::string>{"b", "a", "c"}));
    EXPECT_EQ(c->Parent, g.get());
    EXPECT_EQ(c->Index(), 2);
    // Counted from the back, so the last child has index 0.
    EXPECT_EQ(c->ReveredIndex(), 0);
    EXPECT_EQ(Names(g->ReversedChildList()), (std::vector<std::string>{"c", "a", "b"}));
}

TEST_F(NodeTree, WalksArePostOrder) {
    auto a = Group(root);
    a->Name = "A";
    auto a1 = Layer(a);
    a1->Name = "A1";
    auto b = Layer(root);
    b->Name = "B";
    std::vector<std::shared_ptr<Node>> all;
    // The starting node is not part of the result, so the walk from the childless b below stays
    // empty.
    root->GetAllChildren(all);
    EXPECT_EQ(Names(all), (std::vector<std::string>{"A1", "A", "B"}));
    std::vector<std::shared_ptr<Node>> leaves;
    b->GetAllChildren(leaves);
    EXPECT_TRUE(leaves.empty());
    std::vector<std::shared_ptr<Node>> groups;
    root->GetAllChildren(groups, [](const Node& n) { return n.IsGroup(); });
    EXPECT_EQ(Names(groups), (std::vector<std::string>{"A"}));

    EXPECT_EQ(a1->Path(), root->Name + "/A/A1");
    EXPECT_EQ(root->Path(), root->Name);
    // Direct children of the root have depth 0.
    EXPECT_EQ(b->GetDeep(), 0);
    EXPECT_EQ(a1->GetDeep(), 1);
    EXPECT_TRUE(root->ContainsChild(a1.get()));
    EXPECT_FALSE(a->ContainsChild(b.get()));
    EXPECT_TRUE(b->UnLinkedFrom(a.get()));

    std::vector<std::shared_ptr<Quorvel::Data::NData>> props;
    // Unlike GetAllChildren, this walk includes the starting node, with its own props at the end.
    root->GeAllProps(props);
    ASSERT_EQ(props.size(), 6u); // A1, A, B transforms, then the root's transform, setting and 3D props
    EXPECT_EQ(props[0]->Node, a1.get());
    EXPECT_EQ(props[3]->Node, root.get());
    EXPECT_TRUE(std::dynamic_pointer_cast<DataProjectSetting>(props[4]));

    std::vector<std::shared_ptr<NodeGroup>> groups2;
    // The type of the vector picks the kind of node collected, so the plain layers are left out
    // here.
    root->GetAllOfKind(groups2); // descendants first, the node itself last
    ASSERT_EQ(groups2.size(), 2u);
    EXPECT_EQ(groups2[0], a);
    EXPECT_EQ(groups2[1], root);
    std::vector<std::shared_ptr<Node>> self;
    b->GetAllOfKind(self);
    EXPECT_EQ(self, (std::vector<std::shared_ptr<Node>>{b}));

    a->Hided = true;
    // Hiding is inherited: a1's own flag is untouched, but its parent is hidden.
    EXPECT_TRUE(a1->HidedInHierarchy());
    EXPECT_FALSE(b->HidedInHierarchy());
    a1->MainMINI = true;
    EXPECT_EQ(root->GetMainMININode(), a1);
}

TEST_F(NodeTree, LabelColoursCycleThroughTwentyHues) {
    auto setting = root->GetProp<DataProjectSetting>();
    ASSERT_TRUE(setting);
    struct Case {
        int counter;
        float hue;
        int after;
    };
    // Hues do not rise with the counter: 5 gives 0.1 and 10 gives 0.05. The counter may rest at 20
    // and wraps on the next layer; 47 leaves 47 % 20 + 1 = 8.
    const Case cases[] = {{0, 0.0f, 1}, {5, 0.1f, 6}, {10, 0.05f, 11}, {19, 0.95f, 20}, {20, 0.0f, 1}, {47, 0.0f, 8}};
    for (const auto& c : cases) {
        setting->NodeColorIndex = c.counter;
        auto n = Layer(root);
        EXPECT_EQ(setting->NodeColorIndex, c.after) << c.counter;
        // Hue back from RGB at saturation 1, value 0.8.
        const auto col = n->Color;
        const float mx = std::max({col.r, col.g, col.b}), mn = std::min({col.r, col.g, col.b});
        EXPECT_NEAR(mx, 0.8f, 1e-6f);
        EXPECT_NEAR(mn, 0.0f, 1e-6f);
        float h = 0.0f;
        const float d = mx - mn;
        // Comparing floats exactly works because mx is a copy of one of the three channels.
        if (mx == col.r) h = std::fmod((col.g - col.b) / d, 6.0f);
        else if (mx == col.g) h = (col.b - col.r) / d + 2.0f;
        else h = (col.r - col.g) / d + 4.0f;
        h /= 6.0f;
        // Hues just below 1 come out negative in the red branch. For 0.95 the colour is (0.8, 0,
        // 0.24): -0.24 / 0.8 = -0.3, divided by 6 is -0.05, plus 1 is 0.95.
        if (h < 0) h += 1.0f;
        EXPECT_NEAR(h, c.hue, 1e-5f) << c.counter;
    }
}

TEST_F(NodeTree, OnFixRefRepairsLinksAndDropsEmptyEntries) {
    auto g = Group(root);
    auto a = Layer(g);
    auto b = Layer(g);
    // From here to the OnFixRef call the tree is damaged on purpose: empty entries in both lists,
    // a second transform, cleared back pointers, no UID and a set Destroyed flag.
    g->ChildList->insert(g->ChildList->begin() + 1, nullptr);
    auto t = a->Props->front();
    a->Props->insert(a->Props->begin(), nullptr);
    a->Props->push_back(nullptr);
    a->Props->push_back(t->Clone());
    a->Parent = nullptr;
    t->Node = nullptr;
    a->UID.clear();
    a->Destroyed = true;
    EXPECT_TRUE(root->OnFixRef());
    EXPECT_EQ(g->ChildList->size(), 2u);
    EXPECT_EQ(a->Parent, g.get());
    // Only the empty entries go. The second transform is kept even though its class is already
    // present, and it gets its Node pointer as well.
    ASSERT_EQ(a->Props->size(), 2u);
    EXPECT_EQ(a->Props->at(0), t);
    EXPECT_EQ(t->Node, a.get());
    EXPECT_EQ(a->Props->at(1)->Node, a.get());
    EXPECT_FALSE(a->Destroyed);
    EXPECT_EQ(a->UID.size(), 36u);
    EXPECT_TRUE(a->ContainsProp(*t)); // same class, another object
}

TEST_F(NodeTree, OnFixRefStopsAtANodeWithoutLists) {
    auto g = Group(root);
    auto broken = std::make_shared<Node>(); // reading form: no child or prop list
    g->AddChild(broken);
    broken->ChildList.reset();
    std::string error;
    // The repair gives up and names the node it could not handle; here that is the name a bare
    // Node starts with.
    EXPECT_FALSE(root->OnFixRef(&error));
    EXPECT_EQ(error, "node \"Node\" has no child list");
    // Takes the broken node out of its group, after which the same repair runs through.
    root->RemoveCorruptNode(root.get());
    EXPECT_TRUE(g->ChildList->empty());
    EXPECT_TRUE(root->OnFixRef());
}

TEST_F(NodeTree, RenderTargetsAtThePreviewSizeAndDestroyReleasesOnce) {
    // The targets made below are real textures, so a context has to exist before ResetRT runs.
    auto gl = Engine::GfxContext::CreateHeadless();
    ASSERT_TRUE(gl);
    int created = 0, destroyed = 0;
    auto& s = Quorvel::Logic::NodeServices::Get();
    // Copies of the original services: the wrappers count and then forward to them. A reference
    // would see the wrapper itself after the assignment and call it without end.
    auto create = s.CreateRT;
    auto destroy = s.DestroyRT;
    s.CreateRT = [&](int w, int h, bool depth, bool hdr, bool aa) {
        ++created;
        return create(w, h, depth, hdr, aa);
    };
    s.DestroyRT = [&](std::shared_ptr<Engine::RenderTexture>& rt) {
        ++destroyed;
        destroy(rt);
    };
    auto a = Layer(root);
    a->ResetRT(false);
    ASSERT_TRUE(a->RT && a->UIRT);
    EXPECT_EQ(a->RT->Desc().width, 640); // 1280 x 720 previewed at 50%
    EXPECT_EQ(a->RT->Desc().height, 360);
    EXPECT_EQ(a->UIRT->Desc().width, 64);
    const auto thumb = a->UIRT;
    a->ResetRT(true); // picture target replaced at full size, thumbnail kept
    EXPECT_EQ(a->RT->Desc().width, 1280);
    EXPECT_EQ(a->UIRT, thumb);
    // Two targets from the first ResetRT and one replacement from the second, which released the
    // old picture target.
    EXPECT_EQ(created, 3);
    EXPECT_EQ(destroyed, 1);
    a->Destroy();
    a->Destroy();
    // The first Destroy releases both targets, taking the count from 1 to 3; the second finds
    // nothing left to release.
    EXPECT_EQ(destroyed, 3);
    EXPECT_FALSE(a->RT);
    EXPECT_FALSE(a->UIRT);
    EXPECT_TRUE(a->Destroyed);
}

TEST_F(NodeTree, BookmarksAndIdentities) {
    auto g = Group(root);
    auto a = Layer(g, 2.0f);
    auto bm = std::make_shared<Quorvel::Data::BookMark>(1.5f, a.get());
    a->BookMarks->push_back(bm);
    g->BookMarks->push_back(std::make_shared<Quorvel::Data::BookMark>(0.5f, g.get()));
    root->BookMarks->push_back(bm); // the same marker listed twice
    std::vector<std::shared_ptr<Quorvel::Data::BookMark>> all;
    root->GetAllBookMarks(all);
    // A marker listed in two nodes is returned twice, not merged. The deepest node's marker comes
    // first.
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0], bm);
    // World time is the layer's position plus the marker's local time: 2 + 1.5.
    EXPECT_FLOAT_EQ(bm->WTime(), 3.5f);
    // Removal from the root reaches both listings of the marker, in a and in the root, so only the
    // group's own one is left.
    root->RemoveBookMark(bm);
    all.clear();
    root->GetAllBookMarks(all);
    EXPECT_EQ(all.size(), 1u);
    root->ClearBookMarks();
    all.clear();
    root->GetAllBookMarks(all);
    EXPECT_TRUE(all.empty());

    const std::string ga = g->UID, aa = a->UID;
    // A group renews the identities of its descendants too, and lookup works with the new ones at
    // once.
    g->ResetUID();
    EXPECT_NE(g->UID, ga);
    EXPECT_NE(a->UID, aa);
    EXPECT_EQ(Node::FindByUID(a->UID), a.get());
    EXPECT_EQ(Node::FindByUID(""), nullptr);
}

TEST_F(NodeTree, AllParamsWithInfluenceSettings) {
    auto a = Layer(root);
    const auto plain = a->GetAllParams(false);
    const auto nested = a->GetAllParams(true);
    auto t = a->Transform();
    auto* pos = t->Pos();
    ASSERT_GT(nested.size(), plain.size());
    auto contains = [&](const Quorvel::Data::BaseParam* p) {
        // Compares addresses, so an equal parameter in another object does not count as found.
        for (const auto& n : nested)
            if (n.get() == p) return true;
        return false;
    };
    EXPECT_TRUE(contains(pos));
    // front() on an empty vector is undefined, so the test stops here if the list is empty.
    ASSERT_FALSE(pos->X()->NestedParams.empty());
    EXPECT_TRUE(contains(pos->X()->NestedParams.front().get()));
    EXPECT_TRUE(contains(pos->Y()->NestedParams.back().get()));
    for (const auto& own : pos->NestedParams) {
        EXPECT_FALSE(contains(own.get())); // the group's own settings are left out
    }
    EXPECT_TRUE(contains(t->Rot()->NestedParams.front().get()));
}
