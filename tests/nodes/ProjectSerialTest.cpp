/*
 * Saves project trees to text, reads them back and checks that nothing is lost. Load also runs the
 * reference fix-up, which has to come after reading, before the tree is inspected. The round trips
 * save a second time and compare normalised text, then save a third time and demand identical
 * bytes. Other tests feed in members and classes the reader does not know, and pin down the member
 * order and the leaving out of defaults for a single record.
 */
#include "TreeFixture.h"

#include "engine/serial/Serializer.h"
#include "model/nodes/Data3DSettings.h"
#include "model/nodes/DataProjectSetting.h"
#include "model/nodes/DataTimeLine.h"
#include "model/nodes/DataTransform.h"
#include "model/params/PEnum.h"
#include "model/params/PFloat.h"
#include "model/params/PList.h"
#include "model/params/GroupParam.h"
#include "support/Text.h"

#include <gtest/gtest.h>

using namespace QvTest;
using namespace Quorvel::Data;

namespace {

std::string Save(const NodeGroup& root) { return Engine::Serial::Serialize(root); }

using QvTest::Normalised;

// Returns null when reading fails, after reporting the reader's message, so callers assert on the
// result before using it. The fix-up is skipped in that case because there is no tree to run it
// on.
std::shared_ptr<NodeGroup> Load(const std::string& text) {
    std::string error;
    auto root = Engine::Serial::Deserialize<NodeGroup>(text, &error);
    EXPECT_TRUE(root) << error;
    if (root) {
        EXPECT_TRUE(root->OnFixRef());
    }
    return root;
}

void KeyPosition(Node& layer, const std::vector<std::pair<float, float>>& keys) {
    auto t = layer.Transform();
    auto* x = t->Pos()->X();
    for (auto [time, value] : keys) {
        auto key = x->ForceAddKeyFrame(time);
        key->y_ = value;
    }
}

} // namespace

class ProjectSerial : public TreeTest {};

TEST_F(ProjectSerial, NewRootIsOneLineWithReferencesAndTypesAndRoundTripsByteForByte) {
    const std::string text = Save(*root);
    EXPECT_EQ(text.find('\n'), std::string::npos);
    // A search from the back limited to position 0 is a starts-with test, so the root must hold
    // the first id.
    EXPECT_EQ(text.rfind("{\"$id\":\"1\"", 0), 0u);
    EXPECT_NE(text.find("\"$ref\":\"1\""), std::string::npos); // the props' back reference to the root
    EXPECT_NE(text.find("\"$type\":\"Quorvel.Data.DataProjectSetting, Assembly-CSharp\""), std::string::npos);
    EXPECT_NE(text.find("\"$type\":\"Quorvel.Data.Data3DSettings, Assembly-CSharp\""), std::string::npos);
    EXPECT_NE(text.find("\"DataVersion\":\"2.1.0\""), std::string::npos);
    EXPECT_EQ(text.find("OpenTime"), std::string::npos);
    EXPECT_EQ(text.find("null"), std::string::npos);

    auto copy = Load(text);
    ASSERT_TRUE(copy);
    // The first comparison goes through normalised text; the one after it is exact, so a file that
    // has been read and saved once must not change when that is repeated.
    const std::string again = Save(*copy);
    EXPECT_EQ(Normalised(again), Normalised(text));
    EXPECT_EQ(Save(*Load(again)), again);
    EXPECT_EQ(copy->Type, ENode::Root);
    auto setting = copy->GetProp<DataProjectSetting>();
    ASSERT_TRUE(setting);
    // The back pointer must lead to the new root, not to the one that was saved.
    EXPECT_EQ(setting->Node, copy.get());
    EXPECT_TRUE(copy->GetProp<Data3DSettings>());
}

// Covers what a plain new project lacks: nested groups, keyed and constant values, a hidden layer,
// the 3D switch and a link between two layers.
TEST_F(ProjectSerial, TreeWithLayersAndKeysReadsBackEqual) {
    auto g = Group(root);
    g->Name = "group";
    auto a = Layer(g, 1.0f, 4.0f);
    a->Name = "a";
    auto b = Layer(root, 2.5f, 3.0f);
    b->Name = "b";
    b->Hided = true;
    KeyPosition(*a, {{0.0f, 0.25f}, {0.5f, 0.75f}, {1.0f, 0.1f}});
    KeyPosition(*b, {{0.2f, 0.3f}});
    b->Transform()->Rot()->Set(33.5f, false);
    b->Transform()->Enable3D = true;
    // b follows a: the link parameter is one object in "_more" and "_3d_more".
    auto* link = dynamic_cast<PEnum*>(b->Transform()->Get<PList>("_more")->Find("_link_with"));
    ASSERT_TRUE(link);
    // The link is stored as the target's UID, so it survives saving only if UIDs are kept, which
    // is checked on the copy below.
    link->PickedID = a->UID;

    const std::string text = Save(*root);
    auto copy = Load(text);
    ASSERT_TRUE(copy);
    const std::string again = Save(*copy);
    EXPECT_EQ(Normalised(again), Normalised(text));
    EXPECT_EQ(Save(*Load(again)), again);

    ASSERT_EQ(copy->ChildList->size(), 2u);
    auto cg = copy->ChildList->at(0);
    auto cb = copy->ChildList->at(1);
    // The child has to come back as a group, not as a plain node, although the list holds both
    // kinds.
    EXPECT_TRUE(std::dynamic_pointer_cast<NodeGroup>(cg));
    EXPECT_EQ(cg->Parent, copy.get());
    auto ca = cg->ChildList->at(0);
    EXPECT_EQ(ca->Name, "a");
    EXPECT_EQ(ca->Parent, cg.get());
    EXPECT_EQ(ca->UID, a->UID);
    // Compares the records behind the pointers; the copy has a time line of its own with equal
    // values.
    EXPECT_EQ(*ca->TimeLine, *a->TimeLine);
    EXPECT_TRUE(cb->Hided);
    auto ta = ca->Transform();
    ASSERT_TRUE(ta);
    EXPECT_EQ(ta->Node, ca.get());
    ASSERT_EQ(ta->Pos()->X()->KeyFrames.size(), 3u);
    EXPECT_EQ(ta->Pos()->X()->KeyFrames[1]->y_, 0.75f);
    EXPECT_EQ(cb->Transform()->Rot()->Value, 33.5f);
    EXPECT_TRUE(cb->Transform()->Enable3D);
    auto more = cb->Transform()->Get<PList>("_more");
    auto more3d = cb->Transform()->Get<PList>("_3d_more");
    ASSERT_TRUE(more && more3d);
    // Compares addresses, not values. If reading made two objects here, a link changed in the 2D
    // list would no longer show in the 3D one.
    EXPECT_EQ(more->Find("_link_with"), more3d->Find("_link_with"));
    EXPECT_EQ(dynamic_cast<PEnum*>(more->Find("_link_with"))->PickedID, a->UID);
    // Evaluation after reading: the key at 0.5 of a 4 s layer.
    EXPECT_FLOAT_EQ(ta->Pos()->X()->Eval(2.0f), 0.75f);
}

// Extra data must be skipped without harming its surroundings: the known props, the child and its
// name still have to arrive.
TEST_F(ProjectSerial, UnknownMembersAndClassesAreTolerated) {
    Layer(root)->Name = "kept";
    std::string text = Save(*root);
    // An unknown member on the root and a prop of a class this build does not know.
    text.insert(1, "\"FutureMember\":{\"x\":[1,2,3]},");
    const std::string props = "\"Props\":[";
    // Takes the first props list in the text. The new entry goes in front of the existing ones, so
    // the reader has to carry on with the list after meeting a class it cannot create.
    const size_t at = text.find(props);
    ASSERT_NE(at, std::string::npos);
    text.insert(at + props.size(),
                "{\"$id\":\"9999\",\"$type\":\"Quorvel.Data.DataFromTheFuture, Assembly-CSharp\",\"A\":1},");
    auto copy = Load(text);
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->GetProp<DataProjectSetting>());
    EXPECT_TRUE(copy->GetProp<Data3DSettings>());
    // The unknown prop must be dropped, not kept as a null entry that later loops over the props
    // would trip on.
    for (const auto& p : *copy->Props) EXPECT_TRUE(p);
    ASSERT_EQ(copy->ChildList->size(), 1u);
    EXPECT_EQ(copy->ChildList->at(0)->Name, "kept");
}

// The full form writes every member in a fixed order, and the project form just those that differ
// from a new record. Here Pos and Trimed were changed, so Start, End, Duration and Stretch
// disappear from the second text.
TEST_F(ProjectSerial, TimeLineRecordMembersInOrder) {
    DataTimeLine r;
    r.Pos = 1.5f;
    r.Trimed = true;
    EXPECT_EQ(Engine::Serial::SerializeFull(r),
              "{\"$id\":\"1\",\"Pos\":1.5,\"Start\":0,\"End\":10,\"Duration\":10,\"Stretch\":1,\"Trimed\":true}");
    // Project files leave out what the constructor gives.
    EXPECT_EQ(Engine::Serial::Serialize(r), "{\"$id\":\"1\",\"Pos\":1.5,\"Trimed\":true}");
}
