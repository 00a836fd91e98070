/*
 * Runs the editor's real operations on a small project tree and compares the tree's saved text
 * before, after, undone and redone. The fixture builds the layers, points the shared project
 * context at them and steps the manager together with the file manager until the work is done. A
 * parameterised table puts many operations through the same do, undo, redo, undo round. The
 * separate tests cover what that round cannot show: when layers are destroyed, refusals and their
 * errors, interrupted and failing work, placement taken from the context, and the calls made to
 * the panels. Context, hooks, preferences and the media registry are shared state, so the tests
 * set what they depend on before they queue an operation.
 */
#include "OpsFixture.h"

#include "core/Context.h"
#include "core/TempDir.h"
#include "engine/log/Log.h"
#include "engine/prefs/Prefs.h"
#include "model/OpenProject.h"
#include "model/nodes/DataProjectSetting.h"
#include "model/nodes/DataMoveAlongPath.h"
#include "model/nodes/DataRepeTile.h"
#include "model/nodes/DataTimeLine.h"
#include "model/nodes/DataTransform.h"
#include "model/params/AnimParam.h"
#include "model/params/PFloat.h"
#include "model/params/PKeyFrame.h"
#include "ops/LayerTree.h"
#include "ops/OPAddBuiltInPreset.h"
#include "ops/OPChangeHierarchy.h"
#include "ops/OPCopyProp.h"
#include "ops/OPCopyPropAll.h"
#include "ops/OPDeleteNode.h"
#include "ops/OPDeleteProp.h"
#include "ops/OPDuplicateNode.h"
#include "ops/OPLayerManager.h"
#include "ops/OPLoadPreset.h"
#include "ops/OPMoveProp.h"
#include "ops/OPMoveTimeLine.h"
#include "ops/OPNewMedia.h"
#include "ops/OPNewNode.h"
#include "ops/OPNewProp.h"
#include "ops/OPNodeConvert.h"
#include "ops/OPReplaceMedia.h"
#include "ops/OPSceneSplit.h"
#include "ops/OPSelectNode.h"
#include "ops/OPSplitNode.h"
#include "ops/OPTrimNode.h"
#include "project/FileManager.h"
#include "project/MediaRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

using namespace QvTest;
using namespace Quorvel::Ops;
using Quorvel::Project::FileManager;
using Quorvel::Project::MediaRegistry;

namespace {

// A tree with a group G holding A and B, and a layer C at the root; A carries a keyed opacity
// and a repeat-tile prop.
class OperationsTest : public OpsTest {
protected:
    // The base SetUp has to run first, as it provides the root the layers are added to. G's
    // children end up as A at index 0 and B at index 1, which the move, hierarchy and duplicate
    // tests count on.
    void SetUp() override {
        OpsTest::SetUp();
        g = Group(root);
        a = Layer(g, 1.0f, 8.0f);
        b = Layer(g, 2.0f, 6.0f);
        c = Layer(root, 0.0f, 10.0f);
        // The cast is needed because GetParam hands back the base parameter type, while
        // ForceAddKeyFrame is called on PFloat.
        auto opacity = static_cast<Quorvel::Data::PFloat*>(a->Transform()->GetParam("_opacity").get());
        opacity->ForceAddKeyFrame(0.25f)->y_ = 0.5f;
        opacity->ForceAddKeyFrame(0.75f)->y_ = 1.0f;
        // Appended last, so Props->back() on A is this tile. The delete, copy and preset cases
        // pick it up that way.
        a->Props->push_back(std::make_shared<Quorvel::Data::DataRepeTile>(a.get()));
        // Operations read the selected layer and the group for new layers from the context, so
        // both are set before a test builds one.
        Quorvel::OpenProject::Current().Context->Node = a;
        Quorvel::OpenProject::Current().Context->AddForGroup = root;
        MediaRegistry::Clear();
        // Makes the temporary folder the place where built-in presets are looked up; the
        // BuiltInPreset case writes its file there.
        FileManager::SetReadOnlyDataDir(presets.Str());
    }
    // The registry and the data folder are static, so they are put back here or the next test
    // would inherit this one's factories and folder.
    void TearDown() override {
        MediaRegistry::Clear();
        FileManager::SetReadOnlyDataDir("");
        OpsTest::TearDown();
    }
    // Steps the operations and the file manager until both are idle.
    void RunAll() {
        // A new media layer's file is copied into the project on a worker first.
        for (int i = 0; i < 3000 && !(manager->Idle() && !FileManager::Main().IsLoading()); ++i) {
            // The file manager goes first, so a copy that has just finished is seen by the
            // operation in the same pass. The sleep gives the worker time; 3000 passes bound the
            // wait, so a stuck operation fails the test instead of hanging it.
            FileManager::Main().Update();
            manager->Update();
            if (!manager->Idle()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // A failed ASSERT in a helper returns from the helper alone: the calling test is marked
        // failed but carries on with its next line.
        ASSERT_TRUE(manager->Idle());
    }

    std::shared_ptr<NodeGroup> g;
    std::shared_ptr<Node> a, b, c;
    TempDir presets;
};

// A group made in the layer manager and undone away still lists the layer put into it; once the
// operation leaves the history (a new edit clears redo), only the group goes, not that layer.
TEST_F(OperationsTest, ALayerManagerGroupUndoneAwayTakesNoLiveLayerWithItWhenReleased) {
    // The operation takes two whole trees, the one to return to and the one to install, so the
    // edit is made on a copy and "ori" stays as read.
    LayerTree ori = LayerTree::Of(root);
    auto made = Node::New<NodeGroup>(Quorvel::Logic::ENode::Normal);
    made->Name = "Made";
    LayerTree edited = ori;
    // The new group needs its own entry listing C, and C's place among the root's children has to
    // go to the group; otherwise C would be listed under two parents.
    edited.nodes[made] = LayerTree::Entry{{c}, false, "Made"};
    auto& top = edited.nodes[root].children;
    // Both values are converted to NodePtr because std::replace deduces one type for the old and
    // the new value, and a Node pointer and a NodeGroup pointer would not agree.
    std::replace(top.begin(), top.end(), LayerTree::NodePtr(c), LayerTree::NodePtr(made));
    manager->Enqueue(std::make_shared<OPLayerManager>(c, ori, edited));
    RunAll();
    ASSERT_EQ(c->Parent, made.get());
    manager->Undo();
    RunAll();
    ASSERT_EQ(c->Parent, root.get());
    ASSERT_FALSE(root->ContainsChild(made.get()));
    // The undone operation sits on the redo stack, so clearing that stack is what releases it. Its
    // group still lists C at this point, yet C hangs under the root again and must survive.
    manager->ClearRedoStack();
    EXPECT_TRUE(made->Destroyed) << "the group out of the project goes";
    EXPECT_FALSE(c->Destroyed) << "the layer back in the project stays";
    EXPECT_FALSE(a->Destroyed);
}

// A named recipe for an operation. The operation is built inside the test body, because table
// entries are created before a fixture and its layers exist.
struct OpCase {
    const char* name;
    std::function<std::shared_ptr<OP>(OperationsTest&)> make;
};

} // namespace

// Opens the fixture's protected layers to the table's lambdas, which are not members. OpCase is
// declared earlier and so takes an OperationsTest&; the downcast in the lambdas is valid because
// the table is run by this fixture.
class OperationTable : public OperationsTest, public ::testing::WithParamInterface<OpCase> {
public:
    std::shared_ptr<Node> A() { return a; }
    std::shared_ptr<Node> B() { return b; }
    std::shared_ptr<Node> C() { return c; }
    std::shared_ptr<NodeGroup> G() { return g; }
    const TempDir& Presets() { return presets; }
};

TEST_P(OperationTable, DoUndoRedoRestoreTheSavedTreeExactly) {
    // Built before the first Text(), since some recipes prepare the tree themselves: Hierarchy
    // sets C's UIIndex and NewMedia sets the project's GUID. Taken the other way round, undo would
    // be blamed for not removing that preparation.
    auto op = GetParam().make(*this);
    const std::string before = Text();
    manager->Enqueue(op);
    RunAll();
    // A refused operation leaves no entry, so this stops the test before an unchanged tree is
    // compared with itself.
    ASSERT_EQ(manager->UndoCount(), 1u) << "the operation did not run";
    const std::string after = Text();
    EXPECT_NE(after, before);
    EXPECT_TRUE(log.Contains("[OP]" + op->TypeName()));

    // Undo and redo go through the manager and are stepped like the operation itself, so each
    // needs a run before the text is read.
    manager->Undo();
    RunAll();
    EXPECT_TRUE(SameText(Text(), before));
    manager->Redo();
    RunAll();
    EXPECT_TRUE(SameText(Text(), after));
    // And once more around, so a second undo works from the redone state.
    manager->Undo();
    RunAll();
    EXPECT_TRUE(SameText(Text(), before));
}

// Each entry becomes a test of its own, named after its first field, with fresh layers from SetUp.
INSTANTIATE_TEST_SUITE_P(
    Ops, OperationTable,
    ::testing::Values(
        OpCase{"NewGroup", [](OperationsTest&) { return std::make_shared<OPNewNode>("_NewNode/_Group"); }},
        OpCase{"NewNode3D",
               [](OperationsTest&) {
                   return std::make_shared<OPNewNode>("_NewNode/_Group", glm::vec3(0.1f, 0.2f, 0.3f));
               }},
        OpCase{"Delete",
               [](OperationsTest& t) { return std::make_shared<OPDeleteNode>(static_cast<OperationTable&>(t).A()); }},
        OpCase{"DeleteGroup",
               [](OperationsTest& t) { return std::make_shared<OPDeleteNode>(static_cast<OperationTable&>(t).G()); }},
        OpCase{"Duplicate",
               [](OperationsTest& t) {
                   return std::make_shared<OPDuplicateNode>(static_cast<OperationTable&>(t).A());
               }},
        OpCase{"Split",
               [](OperationsTest& t) {
                   return std::make_shared<OPSplitNode>(static_cast<OperationTable&>(t).A(), 0.4f);
               }},
        OpCase{"SceneSplit",
               [](OperationsTest& t) {
                   // The cut times lie inside C's 0 to 10 span but are not in ascending order, so
                   // the round trip covers an unsorted list too.
                   return std::make_shared<OPSceneSplit>(static_cast<OperationTable&>(t).C(),
                                                         std::vector<float>{5.0f, 2.0f, 8.0f});
               }},
        OpCase{"Trim",
               [](OperationsTest& t) { return std::make_shared<OPTrimNode>(static_cast<OperationTable&>(t).A()); }},
        OpCase{"Move",
               [](OperationsTest& t) {
                   auto& s = static_cast<OperationTable&>(t);
                   // Moves A from index 0 to index 1 within G, swapping it with B.
                   return std::make_shared<OPMoveTimeLine>(s.A(), s.G(), 0, 1);
               }},
        OpCase{"Hierarchy",
               [](OperationsTest& t) {
                   auto& s = static_cast<OperationTable&>(t);
                   // A value other than the default, set ahead of the operation so that it belongs
                   // to the state undo has to reproduce.
                   s.C()->UIIndex = 5;
                   return std::make_shared<OPChangeHierarchy>(s.C(), Quorvel::OpenProject::Current().Root, s.G());
               }},
        OpCase{"LayerManager",
               [](OperationsTest& t) {
                   auto& s = static_cast<OperationTable&>(t);
                   auto ori = LayerTree::Of(Quorvel::OpenProject::Current().Root);
                   auto edited = ori;
                   // Four changes go into one operation: B leaves G and joins the root, A is
                   // hidden and C is renamed. B has to be removed from one list and added to the
                   // other, or it would have two parents or none.
                   edited.nodes[s.G()].children = {s.A()};
                   edited.nodes[Quorvel::OpenProject::Current().Root].children.push_back(s.B());
                   edited.nodes[s.A()].hided = true;
                   edited.nodes[s.C()].name = "Renamed";
                   return std::make_shared<OPLayerManager>(s.A(), ori, edited);
               }},
        OpCase{"NewPropRepeTile",
               [](OperationsTest& t) {
                   return std::make_shared<OPNewProp>(static_cast<OperationTable&>(t).C(),
                                                      "_NewProp/_AssetStore/_Stylize/_RepeTile");
               }},
        OpCase{"NewPropMoveAlongPath",
               [](OperationsTest& t) {
                   return std::make_shared<OPNewProp>(static_cast<OperationTable&>(t).A(), "_NewProp/_MoveAlongPath");
               }},
        OpCase{"DeleteProp",
               [](OperationsTest& t) {
                   auto& s = static_cast<OperationTable&>(t);
                   return std::make_shared<OPDeleteProp>(s.A(), s.A()->Props->back());
               }},
        OpCase{"MoveProp",
               [](OperationsTest& t) {
                   return std::make_shared<OPMoveProp>(static_cast<OperationTable&>(t).A(), 1, 0);
               }},
        OpCase{"CopyTransform",
               [](OperationsTest& t) {
                   auto& s = static_cast<OperationTable&>(t);
                   // The target comes first and the source second: C's transform receives A's,
                   // keys included.
                   return std::make_shared<OPCopyProp>(s.C()->Transform(), s.A()->Transform());
               }},
        OpCase{"CopyPropAppends",
               [](OperationsTest& t) {
                   auto& s = static_cast<OperationTable&>(t);
                   // The source is a repeat tile while the target is a transform, so the two props
                   // are of different kinds, unlike in the case above.
                   return std::make_shared<OPCopyProp>(s.C()->Transform(), s.A()->Props->back());
               }},
        OpCase{"CopyPropAll",
               [](OperationsTest& t) {
                   auto& s = static_cast<OperationTable&>(t);
                   return std::make_shared<OPCopyPropAll>(s.C(), s.A());
               }},
        OpCase{"LoadPreset",
               [](OperationsTest& t) {
                   auto& s = static_cast<OperationTable&>(t);
                   auto old = s.A()->Props->back();
                   auto preset = std::make_shared<Quorvel::Data::DataRepeTile>(s.A().get());
                   // Shifts one value so the preset differs from the default-built tile it
                   // replaces; the test requires the text after the operation to differ from the
                   // text before.
                   preset->Params.begin()->second->Value += 0.5f;
                   return std::make_shared<OPLoadPreset>(s.A(), static_cast<int>(s.A()->Props->size()) - 1, old,
                                                         preset);
               }},
        OpCase{"BuiltInPreset",
               [](OperationsTest& t) {
                   auto& s = static_cast<OperationTable&>(t);
                   Quorvel::Data::DataRepeTile tile(s.B().get());
                   // The file has to be in place before the operation runs, as the operation is
                   // given just a type name and a file name to find it by.
                   s.Presets().Write("BuiltInPresets/tile.json", Engine::Serial::Serialize(tile));
                   return std::make_shared<OPAddBuiltInPreset>(s.B(), "Quorvel.Data.DataRepeTile", "tile.json");
               }},
        OpCase{"Convert",
               [](OperationsTest& t) {
                   // The converter returns two layers for one, so undo has to take both out and
                   // put B back.
                   OPNodeConvert::RegisterConverter(EConvertType::Path, [](Node&) {
                       return std::vector<std::shared_ptr<Node>>{Node::New<Node>(ENode::Normal),
                                                                 Node::New<Node>(ENode::Normal)};
                   });
                   return std::make_shared<OPNodeConvert>(static_cast<OperationTable&>(t).B(), EConvertType::Path);
               }},
        OpCase{"NewMedia",
               [](OperationsTest& t) {
                   // Stands in for real picture loading: the factory returns a plain layer
                   // whatever the path, while the file copy still takes place.
                   MediaRegistry::SetFactory(Quorvel::Logic::EMedia::Image,
                                             [](const std::string&) { return Node::New<Node>(ENode::Normal); });
                   auto op = std::make_shared<OPNewMedia>(Quorvel::Logic::EMedia::Image);
                   // A saved project's: the copy of the picture goes into its folder.
                   if (auto setting =
                           Quorvel::OpenProject::Current().Root->GetProp<Quorvel::Data::DataProjectSetting>())
                       setting->ProjectGUID = "6f1c2d3e-0000-4000-8000-00000000a1b2";
                   const auto& files = static_cast<OperationTable&>(t).Presets();
                   // A few bytes of text are enough here, because the file is copied and not
                   // decoded.
                   files.Write("pictures/shot.png", "a picture");
                   op->CapturedPath = files.File("pictures/shot.png");
                   op->SetTimePos = 4.0f;
                   return op;
               }}),
    [](const ::testing::TestParamInfo<OpCase>& info) { return std::string(info.param.name); });

TEST_F(OperationsTest, LayersLeavingTheHistoryAreDestroyedOnlyWhenOutsideTheProject) {
    auto made = std::make_shared<OPNewNode>("_NewNode/_Group");
    manager->Enqueue(made);
    RunAll();
    Undo();
    ASSERT_TRUE(made->Created());
    // Clearing redo releases the undone creation. Its group is in no tree by then, so it is
    // destroyed.
    manager->ClearRedoStack();
    EXPECT_TRUE(made->Created()->Destroyed); // undone and released: gone for good

    manager->Enqueue(std::make_shared<OPDeleteNode>(b));
    RunAll();
    manager->Enqueue(std::make_shared<OPDuplicateNode>(a));
    RunAll();
    // Releases the deletion and the duplication together. B was taken out of the tree by the
    // first, while A is merely the source of the second, so B alone of these layers is destroyed.
    manager->ClearUndoStack();
    EXPECT_TRUE(b->Destroyed);  // deleted layer released from the undo side
    EXPECT_FALSE(a->Destroyed); // still in the project
    EXPECT_FALSE(c->Destroyed);
}

TEST_F(OperationsTest, ConsistentEndsAndRefusals) {
    // Equal indexes, a move into the layer's own child and an unknown kind change nothing.
    manager->Enqueue(std::make_shared<OPMoveTimeLine>(a, g, 0, 0));
    manager->Enqueue(std::make_shared<OPChangeHierarchy>(g, root, g));
    manager->Enqueue(std::make_shared<OPNewNode>("_NewNode/_NoSuchKind"));
    manager->Enqueue(std::make_shared<OPMoveProp>(a, 0, 0));
    // Conversions without a converter (no menu offers them) leave the tree as it was.
    manager->Enqueue(std::make_shared<OPNodeConvert>(b, EConvertType::ThreeD));
    manager->Enqueue(std::make_shared<OPNodeConvert>(b, EConvertType::AudioSpectrum));
    // Six operations are queued at this point but none has begun, because queued work waits for a
    // frame; the text is still the starting state.
    const std::string before = Text();
    RunAll();
    EXPECT_EQ(manager->UndoCount(), 0u);
    EXPECT_EQ(Text(), before);

    // A refused deletion is cancelled by the node strip.
    EditorHooks::Get().ConfirmDeleteNode = [](const EditorHooks::NodePtr&) { return false; };
    // The hook set above answers no, so the deletion has to give up without a history entry and
    // leave A under G.
    manager->Enqueue(std::make_shared<OPDeleteNode>(a));
    RunAll();
    EXPECT_EQ(manager->UndoCount(), 0u);
    EXPECT_TRUE(g->HasChild(a.get()));
}

// A kind that nothing can make (from an old menu tree or another version's file) is refused with
// an error that names it, never passed over as unfinished work.
TEST_F(OperationsTest, UnknownKindsAreRefusedWithAnErrorNamingThem) {
    // Each case pairs an operation with text its error has to contain. The operation is made by a
    // function so that it is created after the listener is in place, and an error raised in its
    // constructor would be caught too.
    const struct {
        const char* name;
        std::function<OPManager::OPPtr()> make;
        const char* named;
    } cases[] = {
        {"layer", [] { return std::make_shared<OPNewNode>("_NewNode/_NoSuchKind"); }, "_NewNode/_NoSuchKind"},
        {"prop", [this] { return std::make_shared<OPNewProp>(a, "_NewProp/_NoSuchProp"); }, "_NewProp/_NoSuchProp"},
        {"conversion", [this] { return std::make_shared<OPNodeConvert>(b, EConvertType::ThreeD); }, "converter"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> errors, pending;
        // Errors are collected by level, but messages starting with "pending" at whatever level,
        // as a refusal must not be reported as unfinished work.
        const int id = Engine::Log::AddListener([&](Engine::LogType type, std::string_view m, std::string_view) {
            if (type == Engine::LogType::Error) errors.emplace_back(m);
            if (m.starts_with("pending")) pending.emplace_back(m);
        });
        const std::string before = Text();
        manager->Enqueue(c.make());
        RunAll();
        // The listener holds references to this pass's vectors, so it has to be removed before
        // they go out of scope.
        Engine::Log::RemoveListener(id);
        EXPECT_EQ(Text(), before);
        EXPECT_EQ(manager->UndoCount(), 0u);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(c.named), std::string::npos) << errors[0];
        EXPECT_TRUE(pending.empty());
    }
}

TEST_F(OperationsTest, SceneSplitCutsOncePerStepAndEndsWholeWhenAnotherOperationArrives) {
    const std::string before = Text();
    // Six cuts need six frames, which leaves room to interrupt the operation after two.
    auto split = std::make_shared<OPSceneSplit>(c, std::vector<float>{1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f});
    manager->Enqueue(split);
    manager->Update();
    EXPECT_EQ(split->Pieces().size(), 2u); // first frame: one cut
    EXPECT_FALSE(split->Finished());
    manager->Update();
    EXPECT_EQ(split->Pieces().size(), 3u);
    // Progress is cuts made over cuts asked for: two of six here.
    EXPECT_NEAR(split->Progress(), 2.0f / 6.0f, 1e-6);

    // Queueing the trim ends the split inside the Enqueue call, before another frame. The four
    // cuts not yet made are dropped.
    manager->Enqueue(std::make_shared<OPTrimNode>(a));
    EXPECT_TRUE(split->Finished());
    EXPECT_EQ(split->Pieces().size(), 3u); // ended after the cut in hand; every piece whole
    RunAll();
    // The shortened split still counts as a full step, next to the trim.
    ASSERT_EQ(manager->UndoCount(), 2u);
    // Each piece ends where the next begins.
    const auto& pieces = split->Pieces();
    // C started as 0 to 10 and was cut at 1 and 2, which gives pieces from 0 to 1, from 1 to 2,
    // and from 2 on.
    EXPECT_FLOAT_EQ(pieces[0]->TimeLine->Duration, 1.0f);
    EXPECT_FLOAT_EQ(pieces[1]->TimeLine->Pos, 1.0f);
    EXPECT_FLOAT_EQ(pieces[1]->TimeLine->Duration, 1.0f);
    EXPECT_FLOAT_EQ(pieces[2]->TimeLine->Pos, 2.0f);
    EXPECT_NE(pieces[1]->Color.r + pieces[1]->Color.g + pieces[1]->Color.b,
              pieces[0]->Color.r + pieces[0]->Color.g + pieces[0]->Color.b);
    EXPECT_NE(pieces[1]->UID, pieces[0]->UID);
    // The newest step goes first: the trim, then the split, whose undo has to join the three
    // pieces into C again.
    Undo();
    Undo();
    EXPECT_TRUE(SameText(Text(), before));
}

TEST_F(OperationsTest, NewPropPathsAndRecentList) {
    struct Case {
        const char* menu;
        const char* effect;
    } cases[] = {
        {"_NewProp/_Effect/_AssetStore/_Blur/_GaussianBlur", "_Effect/_AssetStore/_Blur/_GaussianBlur"},
        {"_NewProp/_AssetStore/_Shine/_Glow", "_Effect/_AssetStore/_Shine/_Glow"},
        {"_NewProp/_Fill/_Pattern/_Grid", "_Fill/_Pattern/_Grid"},
        {"_NewProp/_ColorCorrection/_Other/_Lut", "_Effect/_Lut"},
        {"_NewProp/_Mask/_LayerMask", "_Effect/_LayerMask"},
        {"_NewProp/_AssetStore/_Stylize/_RepeTile", ""}, // a prop of its own kind
        {"_NewProp/_Time/_TimeRemap", ""},
    };
    // Menu paths lose "_NewProp". Asset store entries gain "_Effect" in front, effects and fills
    // keep their path, and the colour correction and mask entries keep just their last part under
    // "_Effect". Props with a kind of their own give an empty path.
    for (const auto& cs : cases) EXPECT_EQ(OPNewProp::EffectPathOfMenu(cs.menu), cs.effect) << cs.menu;

    // Alternates two kinds over seven additions, ending on the repeat tile at i = 6. The recent
    // list has to move a repeated entry to the front instead of listing it again, so slot 2 stays
    // empty.
    for (int i = 0; i < 7; ++i) {
        manager->Enqueue(std::make_shared<OPNewProp>(c, i % 2 ? "_NewProp/_MoveAlongPath"
                                                              : "_NewProp/_AssetStore/_Stylize/_RepeTile"));
        RunAll();
    }
    EXPECT_EQ(Engine::Prefs::GetString("RecentlyUsed_0"), "_NewProp/_AssetStore/_Stylize/_RepeTile");
    EXPECT_EQ(Engine::Prefs::GetString("RecentlyUsed_1"), "_NewProp/_MoveAlongPath");
    EXPECT_EQ(Engine::Prefs::GetString("RecentlyUsed_2"), "");
    // The newest prop is added at the end and becomes the selected one.
    EXPECT_EQ(c->SelectedPropId, static_cast<int>(c->Props->size()) - 1);
}

TEST_F(OperationsTest, ReplaceMediaUndoReinstallsTheOriginalPlacementAndRedoTheNewOne) {
    const std::string ori = Text();
    // The placement and the keys are cloned before they are changed below. Plain pointers would
    // follow the change and leave the operation with no original to put back.
    auto oriTime = a->TimeLine->Clone();
    std::vector<std::shared_ptr<Quorvel::Data::PKeyFrame>> oriKeys;
    for (const auto& k : a->GetAllKeyFrames(false, true)) oriKeys.push_back(k->Clone());
    // The caller installs the new file's placement, then records the operation.
    a->TimeLine->Duration = 3.0f;
    a->TimeLine->End = 3.0f;
    a->GetAllKeyFrames(false, true).front()->x_ = 0.1f;
    // The tree already holds the new placement when this is queued, so the operation is handed the
    // old one; the text read after the run is the state redo has to return to.
    manager->Enqueue(std::make_shared<OPReplaceMedia>(a, oriKeys, oriTime, "/a.mp4", "/b.mp4", false));
    RunAll();
    const std::string replaced = Text();
    ASSERT_NE(replaced, ori);
    manager->Undo();
    RunAll();
    EXPECT_TRUE(SameText(Text(), ori));
    manager->Redo();
    RunAll();
    EXPECT_TRUE(SameText(Text(), replaced));
}

TEST_F(OperationsTest, NewLayersAreAddedWhereTheContextSays) {
    // Into AddForGroup, at that group's position; with the clip editor open a group copies the clip's placement.
    Quorvel::OpenProject::Current().Context->AddForGroup = g;
    auto inGroup = std::make_shared<OPNewNode>("_NewNode/_Group");
    manager->Enqueue(inGroup);
    RunAll();
    ASSERT_TRUE(inGroup->Created());
    EXPECT_EQ(inGroup->Created()->Parent, g.get());
    EXPECT_EQ(Quorvel::OpenProject::Current().Context->Node, inGroup->Created()); // selected

    Quorvel::OpenProject::Current().Context->AddForGroup = root;
    Quorvel::OpenProject::Current().Context->Node = c;
    c->TimeLine->Pos = 3.0f;
    c->TimeLine->Duration = 4.0f;
    // The flag is on just while the operation is constructed and off again before it is queued, so
    // the placement has to be read from the context in the constructor, not when the operation
    // runs.
    Quorvel::OpenProject::Current().Context->TimeEditorOpened = true;
    auto clipGroup = std::make_shared<OPNewNode>("_NewNode/_Group");
    Quorvel::OpenProject::Current().Context->TimeEditorOpened = false;
    manager->Enqueue(clipGroup);
    RunAll();
    ASSERT_TRUE(clipGroup->Created());
    // Compares the whole timeline, so the group has to match the clip in more than position and
    // length.
    EXPECT_TRUE(*clipGroup->Created()->TimeLine == *c->TimeLine);

    // A text made while the clip editor shows a clip spans the clip's visible range.
    OPNewNode::RegisterKind("_NewNode/_Text2", [](const std::string&) { return Node::New<Node>(ENode::Normal); });
    c->TimeLine->Start = 1.0f;
    c->TimeLine->End = 3.5f;
    // Selects C again, because making the group above moved the selection to the new layer.
    Quorvel::OpenProject::Current().Context->Node = c;
    Quorvel::OpenProject::Current().Context->TimeEditorOpened = true;
    auto text = std::make_shared<OPNewNode>("_NewNode/_Text2");
    Quorvel::OpenProject::Current().Context->TimeEditorOpened = false;
    manager->Enqueue(text);
    RunAll();
    ASSERT_TRUE(text->Created());
    // The clip sits at 3 and shows its own time from 1 to 3.5, so the text starts at 3 + 1 = 4 and
    // lasts 3.5 - 1 = 2.5.
    EXPECT_FLOAT_EQ(text->Created()->TimeLine->Pos, 4.0f);
    EXPECT_FLOAT_EQ(text->Created()->TimeLine->Duration, 2.5f);
}

TEST_F(OperationsTest, PanelsAreToldWhatChanged) {
    auto& hooks = EditorHooks::Get();
    std::vector<std::string> calls;
    // Each hook adds a line to one shared list, so the checks cover which panels are called, in
    // what order, and that no other recorded hook fires.
    hooks.SetBoxSiblingIndex = [&](const EditorHooks::NodePtr& n, int i) {
        calls.push_back("sibling " + n->Name + " " + std::to_string(i));
    };
    hooks.RebuildNodeStrip = [&] { calls.push_back("strip"); };
    hooks.RefreshSubIcon = [&](const EditorHooks::NodePtr& n) { calls.push_back("dots " + n->Name); };
    hooks.ActivateBoundViewer = [&](const EditorHooks::NodePtr& n) { calls.push_back("bounds " + n->Name); };
    hooks.ReorderBoxes = [&](const EditorHooks::NodePtr& n) { calls.push_back("boxes " + n->Name); };
    hooks.HighlightParams = [&](const auto& params) { calls.push_back("highlight " + std::to_string(params.size())); };
    int resets = 0;
    hooks.ResetUI = [&](const std::shared_ptr<Quorvel::Context>&, bool) { ++resets; };
    // The recorded lines quote layer names, so the layers get short, distinct ones first.
    a->Name = "A";
    g->Name = "G";
    c->Name = "C";
    root->Name = "R";

    manager->Enqueue(std::make_shared<OPMoveTimeLine>(a, g, 0, 1));
    RunAll();
    EXPECT_EQ(calls, (std::vector<std::string>{"sibling A 1"})); // two children: box index 2 - 1
    calls.clear();
    manager->Undo();
    RunAll();
    // Undoing the move rebuilds the strip instead of shifting a single box.
    EXPECT_EQ(calls, (std::vector<std::string>{"strip"}));
    calls.clear();

    manager->Enqueue(std::make_shared<OPChangeHierarchy>(c, root, g));
    RunAll();
    EXPECT_EQ(calls, (std::vector<std::string>{"dots R", "dots G", "bounds G"}));
    calls.clear();
    manager->Undo();
    RunAll();
    EXPECT_EQ(calls, (std::vector<std::string>{"boxes R", "boxes G"}));
    EXPECT_EQ(Quorvel::OpenProject::Current().Context->Node, c); // undo selects the moved layer
    calls.clear();

    updater->UpdateParamImmediately(a->Transform()->GetParam("_rotation"),
                                    [&] { a->Transform()->GetParam("_rotation")->Value = 9.0f; });
    RunAll();
    manager->Undo();
    RunAll();
    EXPECT_EQ(calls, (std::vector<std::string>{"highlight 1"}));
    // Three edits and three undos make six; nothing is redone in this test.
    EXPECT_EQ(resets, 6); // after every operation, undo and redo
}

// The panels re-show the state an edit left (an editor it opened stays open) and, after an undo,
// the state it was made in; an undo's or redo's flash comes after that refresh rebuilt the rows.
TEST_F(OperationsTest, RefreshesShowTheStateAfterARunAndRedoAndTheStateBeforeAnUndo) {
    auto& hooks = EditorHooks::Get();
    std::vector<std::string> calls;
    hooks.ResetUI = [&](const std::shared_ptr<Quorvel::Context>& ctx, bool) {
        calls.push_back("reset " + std::to_string(static_cast<int>(ctx->UIState())) + (ctx->Param ? " param" : ""));
    };
    hooks.HighlightParams = [&](const auto&) { calls.push_back("highlight"); };
    auto& live = *Quorvel::OpenProject::Current().Context;
    // WiggleEnabled and the context's Param are used through AnimParam, while GetParam returns the
    // base type.
    auto rotation = std::dynamic_pointer_cast<Quorvel::Data::AnimParam>(a->Transform()->GetParam("_rotation"));
    live.SetUIState(Quorvel::EUIState::Prop);
    const std::string band = std::to_string(static_cast<int>(Quorvel::EUIState::Band));
    const std::string prop = std::to_string(static_cast<int>(Quorvel::EUIState::Prop));
    updater->UpdateParamImmediately(rotation, [&] {
        rotation->WiggleEnabled = true; // the edit opens the wiggle editor
        live.SetUIState(Quorvel::EUIState::Band);
        live.Param = rotation;
    });
    // Changed after the edit but before the manager runs a frame. The expected "reset" still shows
    // Band, so the state has to be captured as the edit closes.
    live.SetUIState(Quorvel::EUIState::Wiggle); // what the live state does later is not the edit's
    RunAll();
    EXPECT_EQ(calls, (std::vector<std::string>{"reset " + band + " param"}));
    calls.clear();
    manager->Undo();
    RunAll();
    // The Prop state comes back without " param", because no parameter was open before the edit.
    EXPECT_EQ(calls, (std::vector<std::string>{"reset " + prop, "highlight"}));
    calls.clear();
    manager->Redo();
    RunAll();
    EXPECT_EQ(calls, (std::vector<std::string>{"reset " + band + " param", "highlight"}));
}

TEST_F(OperationsTest, SelectionFollowsTimeAndPlaceholders) {
    a->TimeLine->Pos = 1.0f;
    b->TimeLine->Pos = 2.0f;
    a->LocalTime = 3.0f; // world time 4
    Quorvel::OpenProject::Current().Context->Node = a;
    // Calls Update directly on a temporary, bypassing the manager, so these first selections leave
    // no history.
    OPSelectNode(b).Update();
    EXPECT_EQ(Quorvel::OpenProject::Current().Context->Node, b);
    // The playhead stays put in world time: 1 + 3 = 4 on A, which is 4 - 2 = 2 on B.
    EXPECT_FLOAT_EQ(b->LocalTime, 2.0f);

    // The placeholder after a group's children stands for the group.
    auto dummy = Node::New<Node>(ENode::Dummy);
    g->AddChild(dummy);
    OPSelectNode(dummy).Update();
    EXPECT_EQ(Quorvel::OpenProject::Current().Context->Node, g);

    // No box in the node strip: the selection stays.
    EditorHooks::Get().SelectInPanels = [](const EditorHooks::NodePtr&, bool) { return false; };
    OPSelectNode(c).Update();
    EXPECT_EQ(Quorvel::OpenProject::Current().Context->Node, g);

    // Queued, the selection is undone to the previous layer.
    EditorHooks::Reset();
    // Goes through the manager this time, so there is a step to undo. G is still selected from the
    // placeholder check and is what undo returns to.
    manager->Enqueue(std::make_shared<OPSelectNode>(c));
    RunAll();
    EXPECT_EQ(Quorvel::OpenProject::Current().Context->Node, c);
    manager->Undo();
    RunAll();
    EXPECT_EQ(Quorvel::OpenProject::Current().Context->Node, g);
}

TEST_F(OperationsTest, PastedKeysKeepTheirWorldTimes) {
    // A spans world 1..9; its opacity keys sit at 0.25 and 0.75 of that (world 3 and 7).
    manager->Enqueue(std::make_shared<OPCopyProp>(c->Transform(), a->Transform()));
    RunAll();
    auto keys = c->Transform()->GetKeyFrames(true);
    ASSERT_EQ(keys.size(), 2u);
    // World times 3 and 7 over C's length of 10 give 0.3 and 0.7; copying the fractions unchanged
    // would have moved the keys to world 2.5 and 7.5.
    EXPECT_FLOAT_EQ(keys[0]->X(), 0.3f); // C spans world 0..10
    EXPECT_FLOAT_EQ(keys[1]->X(), 0.7f);
    EXPECT_FLOAT_EQ(keys[0]->Y(), 0.5f);
    // The pasted transform is an object of its own and points back at C, so editing one layer
    // cannot reach the other.
    EXPECT_NE(c->Transform(), a->Transform());
    EXPECT_EQ(c->Transform()->Node, c.get());
    // The source keeps its own keys.
    EXPECT_FLOAT_EQ(a->Transform()->GetKeyFrames(true)[0]->X(), 0.25f);
}

namespace {
// Adds a layer, then fails half way.
class FailingOp : public StructuralOP {
public:
    explicit FailingOp(std::shared_ptr<Node> parent) : parent_(std::move(parent)) {}
    std::string TypeName() const override { return "FailingOp"; }
    // The before state is taken ahead of AddChild. Taken afterwards, it would already contain the
    // new layer, and the rollback would have nothing to remove. Own marks the layer as this
    // operation's, and the test expects it to be destroyed on failure.
    void Begin() override {
        WatchParent(parent_);
        TakeBefore();
        made_ = Node::New<Node>(ENode::Normal);
        Own(made_);
        parent_->AddChild(made_);
    }
    // Throws after Begin has changed the tree, which is what makes a rollback necessary.
    bool Update() override { throw std::runtime_error("disk full"); }
    std::shared_ptr<Node> parent_, made_;
};
} // namespace

TEST_F(OperationsTest, AFailingOperationIsRolledBackAndLeavesNoEntry) {
    const std::string before = Text();
    // Kept in a variable so that the layer it made can still be inspected after the manager has
    // dropped the operation.
    auto op = std::make_shared<FailingOp>(root);
    manager->Enqueue(op);
    RunAll();
    EXPECT_TRUE(log.Contains("op failed:FailingOp disk full"));
    EXPECT_TRUE(SameText(Text(), before));
    EXPECT_EQ(manager->UndoCount(), 0u);
    EXPECT_TRUE(op->made_->Destroyed);
    // The queue goes on.
    manager->Enqueue(std::make_shared<OPTrimNode>(a));
    RunAll();
    EXPECT_EQ(manager->UndoCount(), 1u);
}

namespace {

// A copy lies right above its layer (drawn over it, next to it in the strip), where undo takes it
// from and redo puts it back.
TEST_F(OperationsTest, ADuplicateLiesRightAboveItsLayer) {
    // A has to start below B for this to prove anything: the copy belongs at index 1, while a copy
    // appended to the group would land at 2.
    ASSERT_EQ(a->Index(), 0);
    manager->Enqueue(std::make_shared<OPDuplicateNode>(a));
    RunAll();
    ASSERT_EQ(g->Children().size(), 3u);
    EXPECT_EQ(g->Children()[0].get(), a.get());
    EXPECT_NE(g->Children()[1].get(), a.get());
    EXPECT_EQ(g->Children()[1]->Name, a->Name);
    EXPECT_EQ(g->Children()[2].get(), b.get());
    // Held across undo and redo to check that redo puts back this same object and does not make
    // another copy.
    const auto copy = g->Children()[1];
    Undo();
    EXPECT_EQ(g->Children().size(), 2u);
    manager->Redo();
    RunAll();
    ASSERT_EQ(g->Children().size(), 3u);
    EXPECT_EQ(g->Children()[1].get(), copy.get());
}

} // namespace
