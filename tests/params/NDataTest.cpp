/*
 * Checks how a property looks up, lists, copies, resets and describes its parameters, and how its
 * place on a node changes its answers. Most tests work on one nested set of parameters: top-level
 * entries, a "_parameters" list, a "_more" list inside that, and "_deepest" below it. How far an
 * operation reaches into these levels differs between lookup, flattening and cloning, and the
 * expectations pin that depth for each. Answers that depend on render commands, manual pages or
 * localized text come from hooks in ParamServices, which the tests replace with lambdas.
 */
#include "ParamFixtures.h"

#include "model/nodes/DataTransform.h"
#include "model/nodes/Node.h"

using namespace QvTest;

namespace {
using NDataTest = ParamTest;

// Sets only the transform's own pointer to the node. It is not entered in the node's Props, so a
// test that depends on the order of properties must place it there itself.
std::shared_ptr<DataTransform> TransformOn(Quorvel::Logic::NodeBase* node) {
    auto t = std::make_shared<DataTransform>();
    t->Node = node;
    return t;
}
} // namespace

TEST_F(NDataTest, GetWalksKeyPathsAndAnswersNullForWhatIsMissing) {
    struct Case {
        const char* key;
        const char* expectedName; // null: no parameter
    };
    const Case cases[] = {
        {"_amount", "_amount"},
        {"_parameters/_direction", "_direction"},
        {"_parameters/_more/_seed", "_seed"},
        {"_parameters/_nothing", nullptr},
        {"_nothing/_direction", nullptr},
        {"_amount/_direction", nullptr},                      // the first part is no list
        {"_parameters/_more/_deepest/_hidden_deep", nullptr}, // four parts: looked up whole
        {"", nullptr},
    };
    for (const Case& c : cases) {
        auto p = prop->Get<BaseParam>(c.key);
        if (c.expectedName) {
            // The assertion guards the dereference below; a failure ends the whole test, so later
            // rows are not run.
            ASSERT_TRUE(p) << c.key;
            EXPECT_EQ(p->Name, c.expectedName);
        } else {
            EXPECT_FALSE(p) << c.key;
        }
    }
    EXPECT_TRUE(prop->Get<PFloat>("_parameters/_more/_seed"));
}

TEST_F(NDataTest, GetOfAnotherTypeGivesNullAndLogs) {
    ErrorLog log;
    EXPECT_EQ(prop->Get<PBool>("_amount"), nullptr);
    EXPECT_TRUE(log.Has("_amount"));
    auto list = prop->Get<PList>("_parameters");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->Get<PBool>("_direction"), nullptr);
    // "_seed" lies one list further down, in "_more", and a list answers a bare key only from its
    // own children.
    EXPECT_EQ(list->Get<PFloat>("_seed"), nullptr);
    EXPECT_FALSE(list->ContainsKey("_seed"));
    // One line for each of the two requests with the wrong type; the absent "_seed" gives null
    // without logging.
    EXPECT_EQ(log.lines.size(), 2u);
}

TEST_F(NDataTest, GetAllParamsFlattensOneLevelOfSubLists) {
    std::vector<std::string> names;
    for (auto& p : prop->GetAllParams()) names.push_back(p->Name);
    // "_more"'s children come in place of "_more"; its own sub-list stays one entry.
    EXPECT_EQ(names, (std::vector<std::string>{"_amount", "_on", "_mode", "_direction", "_seed", "_deepest"}));
}

TEST_F(NDataTest, CloneCopiesValuesAndKeysIntoIndependentParameters) {
    auto amount = prop->Get<PFloat>("_amount");
    Key(*amount, 0, 0.1f);
    Key(*amount, 1, 0.9f);
    prop->UseMask = true;
    prop->ShowMask = true;
    prop->Get<PFloat>("_parameters/_direction")->Value = 45;

    auto copy = std::static_pointer_cast<DataProbe>(prop->Clone());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->Node, node.get());
    EXPECT_TRUE(copy->UseMask);
    EXPECT_TRUE(copy->ShowMask);
    auto camount = copy->Get<PFloat>("_amount");
    ASSERT_NE(camount, amount);
    ASSERT_EQ(camount->KeyFrames.size(), 2u);
    EXPECT_NE(camount->KeyFrames[0], amount->KeyFrames[0]);
    // A copied key has to point back at the copied parameter, otherwise work on the key would
    // reach the original.
    EXPECT_EQ(camount->KeyFrames[0]->Param, camount.get());
    // Five seconds is halfway through the ten-second layer, so the copied keys give 0.1 + (0.9 -
    // 0.1) * 0.5 = 0.5.
    EXPECT_FLOAT_EQ(camount->Eval(5.0f), 0.5f);
    auto cdir = copy->Get<PFloat>("_parameters/_direction");
    EXPECT_EQ(cdir->Value, 45);
    EXPECT_NE(cdir, prop->Get<PFloat>("_parameters/_direction"));
    // A section is copied child by child; a sub-section's children stay shared.
    EXPECT_EQ(copy->Get<PFloat>("_parameters/_more/_seed"), prop->Get<PFloat>("_parameters/_more/_seed"));
    // "_direction" is a separate object in the copy, so the original keeps 45. The shared "_seed"
    // differs: a write through either property shows in both.
    cdir->Value = 10;
    EXPECT_EQ(prop->Get<PFloat>("_parameters/_direction")->Value, 45);
}

TEST_F(NDataTest, AssignToCopiesOnlyCommonKeys) {
    auto target = std::make_shared<DataProbe>(node.get());
    // The two probes start with the same keys. Adding "_newer" here and erasing "_mode" next gives
    // each side one key that the other lacks, so both directions of a mismatch are covered.
    target->AddParam(std::make_shared<PFloat>("_newer", 7, 0, 10, nullptr, target.get()));
    target->Params.erase("_mode");
    prop->Get<PFloat>("_amount")->Value = 0.25f;
    prop->Get<PEnum>("_mode")->Value = 2;
    prop->UseMask = true;
    prop->AssignTo(*target);
    EXPECT_EQ(target->Get<PFloat>("_amount")->Value, 0.25f);
    EXPECT_EQ(target->Get<PFloat>("_newer")->Value, 7);
    EXPECT_FALSE(target->Params.contains("_mode"));
    // The mask flag is carried over as well, although it is not an entry in Params.
    EXPECT_TRUE(target->UseMask);
}

TEST_F(NDataTest, ResetParametersRestoresDefaultsAndDropsKeys) {
    // The same pointer is read again after the reset, so the reset must change the parameter in
    // place; swapping in a new object would leave 0.9 here.
    auto amount = prop->Get<PFloat>("_amount");
    amount->Value = 0.9f;
    amount->WiggleEnabled = true;
    Key(*amount, 0.5f, 1);
    // Two lists down, so the default of 3 comes back only if the reset descends through nested
    // lists.
    prop->Get<PFloat>("_parameters/_more/_seed")->Value = 50;
    prop->ResetParameters();
    EXPECT_EQ(amount->Value, 0.5f);
    EXPECT_TRUE(amount->KeyFrames.empty());
    EXPECT_FALSE(amount->WiggleEnabled);
    EXPECT_EQ(prop->Get<PFloat>("_parameters/_more/_seed")->Value, 3);
}

TEST_F(NDataTest, KeyFramesAreCollectedInMapOrder) {
    auto amount = prop->Get<PFloat>("_amount");
    auto k1 = Key(*amount, 0.2f, 0);
    auto dir = prop->Get<PFloat>("_parameters/_direction");
    auto k2 = Key(*dir, 0.4f, 0);
    // This key sits on the wiggle frequency of "_amount", not on "_seed". Only the deep collection
    // includes it, between k1 and k2.
    auto seedKey = Key(*amount->WiggleFreq(), 0.1f, 3);
    auto shallow = prop->GetKeyFrames(false);
    ASSERT_EQ(shallow.size(), 2u);
    EXPECT_EQ(shallow[0], k1);
    EXPECT_EQ(shallow[1], k2);
    auto deep = prop->GetKeyFrames(true);
    ASSERT_EQ(deep.size(), 3u);
    EXPECT_EQ(deep[1], seedKey); // a parameter's own keys, then its settings' keys
}

TEST_F(NDataTest, TransformSpaceFollowsThePositionOfTheLayersTransform) {
    auto transform = TransformOn(node.get());
    auto other = std::make_shared<DataProbe>(node.get());
    // Order in Props decides the space: prop comes before the transform and is Local, other comes
    // after it and is Canvas.
    node->Props = {prop, transform, other};
    EXPECT_EQ(prop->TransformSpace(), ETransformSpace::Local);
    EXPECT_EQ(other->TransformSpace(), ETransformSpace::Canvas);
    node->Props = {other, transform};
    EXPECT_EQ(other->TransformSpace(), ETransformSpace::Local);
    // A view or mesh render prop always works in its own space.
    node->Props = {transform, other};
    // Answers for one property by its address. With other again placed after the transform, the
    // mesh command alone turns its result from Canvas to Local.
    ParamServices::Get().RenderCommandOf = [&](const NData& d) -> std::optional<int> {
        if (&d == other.get()) return kRenderCommandMesh;
        return std::nullopt;
    };
    EXPECT_EQ(other->TransformSpace(), ETransformSpace::Local);
    DataProbe loose(nullptr);
    EXPECT_EQ(loose.TransformSpace(), ETransformSpace::Local);
}

// A parameter finds the layer its prop sits on; a prop of a node that is no layer (the stand-in)
// or of no node, and a parameter of no prop, find none.
TEST_F(NDataTest, AParameterFindsTheLayerItsPropSitsOn) {
    // A real layer, unlike the fixture's node. The property receives a raw pointer, so this owner
    // has to stay alive through the loop.
    auto layer = Quorvel::Logic::Node::New<Quorvel::Logic::Node>(Quorvel::Logic::ENode::Normal);
    auto onLayer = std::make_shared<DataProbe>(layer.get());
    DataProbe loose(nullptr);
    struct Case {
        const char* what;
        NData* prop;
        Quorvel::Logic::Node* layer;
    };
    const Case cases[] = {
        {"a layer's prop", onLayer.get(), layer.get()},
        {"a prop of a node that is no layer", prop.get(), nullptr},
        {"a prop of no node", &loose, nullptr},
        {"no prop", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const PFloat p("_n", 0, 0, 1, nullptr, c.prop);
        EXPECT_EQ(p.Layer(), c.layer);
    }
}

TEST_F(NDataTest, UnLinkedHidableAndNamesFollowTheClass) {
    EXPECT_FALSE(prop->UnLinked());
    // The stray probe points at the node but was never added to its Props, so a node pointer alone
    // does not make a property linked.
    auto stray = std::make_shared<DataProbe>(node.get());
    EXPECT_TRUE(stray->UnLinked());
    EXPECT_FALSE(prop->IsHidable()); // no render property
    // Every property now reports a render command, which makes prop hidable; the transform still
    // is not, even though the hook answers for it too.
    ParamServices::Get().RenderCommandOf = [](const NData&) -> std::optional<int> { return 2; };
    EXPECT_TRUE(prop->IsHidable());
    EXPECT_FALSE(TransformOn(node.get())->IsHidable());

    std::string urlKey;
    ParamServices::Get().ManualUrl = [&](const std::string& k) {
        urlKey = k;
        return "page:" + k;
    };
    ParamServices::Get().LocString = [](const std::string& k) { return "<" + k + ">"; };
    // One class name takes three forms: snake case for the manual key, a leading underscore for
    // the localization key, and unchanged for the preset folder.
    EXPECT_EQ(prop->GetManualUrl(), "page:data_probe");
    EXPECT_EQ(TransformOn(node.get())->GetManualUrl(), "page:data_transform");
    EXPECT_EQ(prop->GetName(), "<_DataProbe>");
    EXPECT_EQ(prop->GetPresetFolder(), "DataProbe");
    EXPECT_TRUE(NData::IsSourceRC(kRenderCommandViewRender));
    EXPECT_FALSE(NData::IsSourceRC(4));
}

TEST_F(NDataTest, ConstructorsSetVersionsAndBookMarksMapToWorldTime) {
    EXPECT_EQ(prop->Version, Engine::Serial::Version(2, 1, 0));
    EXPECT_EQ(prop->OriVersion, Engine::Serial::Version(2, 1, 0));
    EXPECT_TRUE(prop->AllowDuplicate);
    // Default construction leaves the version empty instead of filling in 2.1.0, so an object
    // without a version can be told from one that has it.
    NData reading;
    EXPECT_FALSE(reading.Version.has_value());
    EXPECT_TRUE(reading.AllowDuplicate);

    node->Pos = -2;
    // The mark's time is relative to the node's position: 1.5 + (-2) = -0.5.
    BookMark mark(1.5f, node.get());
    EXPECT_EQ(mark.WTime(), -0.5f); // not clamped at zero
}
