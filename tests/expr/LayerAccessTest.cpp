// Layer facts in expressions on a real layer tree: "index", "numLayers", "thisLayer" with its
// parent chain, layer(...) for siblings, transform values and the layer's clocks.
#include "support/ProjectTree.h"
#include "ExprFixture.h"

#include "core/StringTable/StringTable.h"
#include "engine/script/ValueMap.h"
#include "model/OpenProject.h"
#include "model/nodes/DataTransform.h"
#include "model/nodes/Node.h"
#include "model/nodes/NodeGroup.h"
#include "model/nodes/NodeServices.h"
#include "support/Text.h"

using namespace QvTest;
using MiniScript::Value;
using Quorvel::Logic::ENode;
using Quorvel::Logic::Node;
using Quorvel::Logic::NodeGroup;

namespace {

// Puts a real layer tree on top of the expression fixture. The order matters: the base SetUp makes
// the context that Open(false) keeps, and the tree is closed before the base TearDown resets that
// context.
class LayerAccessTest : public ExprTest {
protected:
    void SetUp() override {
        ExprTest::SetUp();
        root = QvTest::ProjectTree::Open(false); // keeps the fixture's context
    }
    void TearDown() override {
        QvTest::ProjectTree::Close();
        ExprTest::TearDown();
    }

    // The order of the calls sets the index among siblings: the first child added is 0.
    template <class T = Node>
    std::shared_ptr<T> Add(const std::shared_ptr<Node>& parent, const std::string& name) {
        auto n = Node::New<T>(ENode::Normal);
        n->Name = name;
        parent->AddChild(n);
        return n;
    }
    static std::shared_ptr<DataTransform> T(const std::shared_ptr<Node>& n) { return n->Transform(); }
    // "_val" of `text` run on the rotation parameter of `n` at local time `time`.
    MiniScript::Value On(const std::shared_ptr<Node>& n, const std::string& text, float time = 0) {
        return Val(*T(n)->Get<PFloat>("_rotation"), text, time);
    }

    std::shared_ptr<NodeGroup> root;
};

} // namespace

TEST_F(LayerAccessTest, SiblingsCountFromTheBottomAndLayerClampsRelativeIndexes) {
    auto a = Add(root, "A"), b = Add(root, "B"), c = Add(root, "C");
    EXPECT_EQ(On(b, "_val = [index, numLayers]").ToRepr(), "[1, 3]");
    EXPECT_EQ(On(a, "_val = index").ToRepr(), "0");
    // All rows run on B, index 1 of three. With one argument layer() counts from B and stops at
    // the ends, so -100 gives A and 100 gives C. With a false second argument it counts from the
    // bottom and answers an empty string beyond the ends. B's own map has a parent entry even
    // though it is null; the map that layer() returns has none.
    const std::pair<const char*, const char*> cases[] = {
        {"_val = thisLayer.name", "\"B\""},
        {"_val = thisLayer.parent == null", "1"},
        {"_val = thisLayer.hasIndex(\"parent\")", "1"},
        {"_val = layer(1).name", "\"C\""},
        {"_val = layer(-1).name", "\"A\""},
        {"_val = layer(-100).name", "\"A\""},
        {"_val = layer(100).name", "\"C\""},
        {"_val = layer(0, 0).name", "\"A\""},
        {"_val = layer(2, false).index", "2"},
        {"_val = layer(100, 0)", "\"\""},
        {"_val = layer(-1, 0)", "\"\""},
        {"_val = layer", "\"\""},
        {"_val = layer(1).hasIndex(\"parent\")", "0"},
    };
    for (auto [text, want] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(On(b, text).ToRepr(), want);
        EXPECT_EQ(Error(), "");
    }
}

TEST_F(LayerAccessTest, ThisLayerChainsItsAncestorsBelowTheRoot) {
    auto outer = Add<NodeGroup>(root, "Outer");
    // Added first, so that Inner gets index 1 and can be told from the leaf's 0.
    Add(outer, "Sibling");
    auto inner = Add<NodeGroup>(outer, "Inner");
    auto leaf = Add(inner, "Leaf");
    EXPECT_EQ(On(leaf, "_val = [thisLayer.name, thisLayer.parent.name, thisLayer.parent.parent.name]").ToRepr(),
              "[\"Leaf\", \"Inner\", \"Outer\"]");
    // The chain ends in null where the root would come, so a script can walk up without knowing
    // the depth.
    EXPECT_EQ(On(leaf, "_val = thisLayer.parent.parent.parent == null").ToRepr(), "1");
    // The counts belong to the leaf's own group, which holds one layer, while the parent's index
    // is taken within Outer.
    EXPECT_EQ(On(leaf, "_val = [thisLayer.parent.index, numLayers, index]").ToRepr(), "[1, 1, 0]");
    EXPECT_EQ(On(leaf, "_val = layer(0).name").ToRepr(), "\"Leaf\""); // itself, among its own siblings
}

TEST_F(LayerAccessTest, TransformValuesAreReadAtTheLayersCurrentTimeWithoutInfluences) {
    auto n = Add(root, "L");
    n->TimeLine->Pos = 4;
    n->TimeLine->Start = 1;
    auto t = T(n);
    t->Get<PVector2>("_position")->Set(glm::vec2(0.25f, 0.75f), false);
    t->Get<PVector2>("_scale")->Set(glm::vec2(0.5f, 0.5f), false);
    t->Get<PFloat>("_opacity")->Set(0.5f, false);
    auto rot = t->Get<PFloat>("_rotation");
    // Keys at the two ends of the layer, rising from 0 to 100, so the rotation tells at which time
    // it was read.
    for (auto [x, y] : {std::pair{0.0f, 0.0f}, std::pair{1.0f, 100.0f}}) {
        auto k = std::make_shared<PKeyFrame>(x, rot.get());
        k->y_ = y;
        k->Handle = PKeyFrame::EHandle::Linear;
        rot->KeyFrames.push_back(k);
    }
    rot->SortOwnKeys();
    rot->WiggleEnabled = true; // ignored by the layer map
    ParamServices::Get().OctavePerlin = [](float, float, float, float, int, float) { return 0.25f; };
    n->CCurTime = 5; // half of the 10 s layer

    auto opacity = t->Get<PFloat>("_opacity");
    // Run at time 2 while the layer stands at 5. The rotation checked below is 50 and not the 20
    // that time 2 would give, so the map follows the layer's own time.
    MiniScript::Value m = Val(*opacity, "_val = thisLayer", 2.0f);
    ASSERT_TRUE(m.IsMap());
    // Pos 4 plus Start 1.
    EXPECT_EQ(m.MapGet(Value("startTime")).ToRepr(), "5");
    EXPECT_EQ(m.MapGet(Value("is3D")).ToRepr(), "0");
    ExpectNumbers(m.MapGet(Value("position")), {0.25, 0.75});
    ExpectNumbers(m.MapGet(Value("scale")), {0.5, 0.5});
    ExpectNumbers(m.MapGet(Value("pivot")), {0.5, 0.5});
    ExpectNumbers(m.MapGet(Value("rotation")), {50});
    ExpectNumbers(m.MapGet(Value("opacity")), {0.5});
    std::vector<std::string> keys;
    for (const auto& k : m.Map().Keys()) keys.push_back(k.ToString());
    EXPECT_EQ(keys, (std::vector<std::string>{"name", "index", "startTime", "is3D", "position", "scale", "pivot",
                                              "rotation", "opacity", "parent"}));

    // The layer's clocks: trimmed time for "time", position time for the time codes.
    EXPECT_EQ(Val(*opacity, "_val = [time, timeToFrames(null, 10)]", 3.0f).ToRepr(), "[2, 70]");
}

TEST_F(LayerAccessTest, ThreeDLayersReportThreeComponentsAndAMissingPivotAsZero) {
    auto n = Add(root, "L3");
    auto t = T(n);
    t->Enable3D = true;
    t->Get<PVector3>("_3d_position")->Set(glm::vec3(0.1f, 0.2f, 0.3f));
    t->Get<PFloat>("_3d_more/_material/_3d_opacity")->Set(0.25f, false); // the material's opacity counts
    // Without the parameter the pivot must still come out as three zeros, so a script can index it
    // as usual.
    t->Params.erase("_3d_pivot");
    MiniScript::Value m = On(n, "_val = thisLayer");
    ASSERT_TRUE(m.IsMap());
    EXPECT_EQ(m.MapGet(Value("is3D")).ToRepr(), "1");
    ExpectNumbers(m.MapGet(Value("position")), {0.1, 0.2, 0.3});
    ExpectNumbers(m.MapGet(Value("scale")), {1, 1, 1});
    ExpectNumbers(m.MapGet(Value("pivot")), {0, 0, 0});
    ExpectNumbers(m.MapGet(Value("rotation")), {0, 0, 0});
    ExpectNumbers(m.MapGet(Value("opacity")), {0.25});
}

TEST_F(LayerAccessTest, AParameterOfTheRootSeesNoSiblings) {
    auto p = root->Transform()->Get<PFloat>("_rotation");
    // The root has no siblings to count, so both numbers are 0, and its map is down to a single
    // entry.
    EXPECT_EQ(Val(*p, "_val = [index, numLayers, len(thisLayer), thisLayer.parent == null]").ToRepr(), "[0, 0, 1, 1]");
    EXPECT_EQ(Val(*p, "_val = layer(0)").ToRepr(), "\"\"");
}

TEST_F(LayerAccessTest, CostlyGlobalsAreBuiltForEveryScriptThatCanReachThem) {
    // Each script is paired with the costly globals that have to be built for it. A direct name
    // asks for just that one; globals, outer and locals can reach names the text does not show, so
    // they ask for all.
    const std::pair<const char*, unsigned> cases[] = {
        {"_val = time", 0},
        {"_val = thisLayer.position[0]", QVIntrinsics::kThisLayer},
        {"_val = speed + velocity", QVIntrinsics::kSpeed | QVIntrinsics::kVelocity},
        {"g = globals\n_val = g.len", QVIntrinsics::kAllCostly},
        {"f = function\n return outer.len\nend function", QVIntrinsics::kAllCostly},
        {"_val = locals", QVIntrinsics::kAllCostly},
    };
    for (auto [text, want] : cases) EXPECT_EQ(QVIntrinsics::CostlyGlobalsUsedBy(text), want) << text;

    auto n = Add(root, "Seen");
    // Here speed and velocity are named only inside strings, and must still exist in the map that
    // globals returns.
    EXPECT_EQ(On(n, "g = globals\n_val = [g.thisLayer.name, g.hasIndex(\"speed\"), g.hasIndex(\"velocity\")]").ToRepr(),
              "[\"Seen\", 1, 1]");
}
