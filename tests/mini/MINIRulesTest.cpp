// What a template exposes in MINI mode and how the exposed parameters become controls: the
// compatibility test, the marker file, the grouping and order of the controls, and the numbers
// that follow a leader.
#include "MINIFixture.h"

#include "mini/MINIGrouping.h"
#include "mini/MINIParamFloat.h"
#include "mini/MINIUtils.h"
#include "model/nodes/media/DataTimeRemap.h"
#include "model/params/PBool.h"
#include "model/params/PKeyFrame.h"

#include <filesystem>
#include <fstream>

using namespace QvTest;
using namespace Quorvel::MINI;
using Quorvel::Data::PColor;

namespace {

// Keeps the order of the results, so one comparison checks both which controls there are and how
// they are sorted.
std::vector<std::string> Names(const std::vector<ParamResult>& results) {
    std::vector<std::string> out;
    for (const auto& r : results) out.push_back(r.Name);
    return out;
}

// CheckCompatibility is asked about one parameter at a time, then ExposedParams walks the whole
// tree and has to leave out the ones it refused.
TEST_F(MINITest, KeyedParametersAreNeverExposedAndTimeRemapIsNotSupported) {
    auto prop = NewProp();
    auto plain = Float(prop, "_plain", 1);
    auto keyed = Float(prop, "_keyed", 1);
    // A single key is enough to rule a parameter out.
    keyed->KeyFrames.push_back(std::make_shared<Quorvel::Data::PKeyFrame>(0.5f, keyed.get()));
    auto vec = Add(prop, std::make_shared<PVector2>("_pos", 0, 0, -1, -1, 1, 1, prop.get()), EMINIFlags::Param);
    EXPECT_EQ(MINIUtils::CheckCompatibility(*vec), EMINICHECK::Supported);
    // The vector's own list is not what counts: its components' keys are.
    vec->KeyFrames.push_back(std::make_shared<Quorvel::Data::PKeyFrame>(0.5f, vec.get()));
    EXPECT_EQ(MINIUtils::CheckCompatibility(*vec), EMINICHECK::Supported);
    // A key on Y alone, with X still free of keys, turns the whole vector down.
    vec->Params[1]->KeyFrames.push_back(std::make_shared<Quorvel::Data::PKeyFrame>(0.2f, vec->Params[1].get()));
    EXPECT_EQ(MINIUtils::CheckCompatibility(*vec), EMINICHECK::HasKeyFrame);

    // NewProp hands back only the prop; its layer is the one added last under the root.
    auto layer = std::dynamic_pointer_cast<Node>(root->Children().back());
    auto remap = std::make_shared<Quorvel::Data::DataTimeRemap>(layer.get(), false);
    // The prop has to be in the layer's list for the walk from the root to meet its parameters
    // further down.
    layer->Props->push_back(remap);
    auto remapped = Float(remap, "_remap_plain", 1);
    auto remapKeyed = Float(remap, "_remap_keyed", 1);
    remapKeyed->KeyFrames.push_back(std::make_shared<Quorvel::Data::PKeyFrame>(0.5f, remapKeyed.get()));

    // The last row has both reasons against it, a key and a time remap prop. The key is the one
    // reported, so the order of the two checks shows in the result.
    struct Case {
        std::shared_ptr<BaseParam> p;
        EMINICHECK want;
    } cases[] = {{plain, EMINICHECK::Supported},
                 {keyed, EMINICHECK::HasKeyFrame},
                 {remapped, EMINICHECK::NotSupported},
                 {remapKeyed, EMINICHECK::HasKeyFrame}};
    for (const auto& c : cases) EXPECT_EQ(MINIUtils::CheckCompatibility(*c.p), c.want) << c.p->Name;

    // All the numbers and the vector carry the Param flag, so what is missing here was dropped by
    // the compatibility test: two for their keys, the vector for its component's key, and two for
    // their time remap prop.
    const auto exposed = MINIUtils::ExposedParams(*root);
    ASSERT_EQ(exposed.size(), 1u) << "only the plain number is exposed";
    EXPECT_EQ(exposed[0], plain);
}

TEST_F(MINITest, FlagsNamesAndGroupsReadAsTheControlsShowThem) {
    auto prop = NewProp();
    auto stretchOnly = Float(prop, "_speed", 1, EMINIFlags::Stretch);
    auto unflagged = Float(prop, "_other", 1, EMINIFlags::None);
    auto hidden = Float(prop, "_hidden", 1);
    // Shown only while a switch of its prop is on; the switch is off.
    Add(prop, std::make_shared<Quorvel::Data::PBool>("_show", false, nullptr, prop.get()), EMINIFlags::None);
    // The rule names the switch by its key in the same prop's Params, so the switch has to be
    // added to this prop and not to another.
    hidden->VisibilityDependBoolName = "_show";
    EXPECT_FALSE(MINIUtils::IsExposed(*hidden)) << "hidden by its visibility rule: not exposed, flags or not";
    EXPECT_TRUE(MINIUtils::IsExposed(*stretchOnly)) << "a Stretch bit alone exposes the parameter";
    EXPECT_FALSE(MINIUtils::IsExposed(*unflagged));
    EXPECT_EQ(unflagged->GetMINIGroup(), "None");
    // Float leaves the group untouched when given an empty name, so the check above read the
    // default. Here the group is really emptied, and both must read as "None".
    unflagged->_MINIGroup = "";
    EXPECT_EQ(unflagged->GetMINIGroup(), "None");
    EXPECT_EQ(unflagged->GetMININame(), unflagged->GetUIName()) << "no MINI name: the parameter's own";
    unflagged->SetMININame("Size");
    EXPECT_EQ(unflagged->GetMININame(), "Size");
}

// SyncMarkerFile is run on the same folder in both directions, first removing the file and then
// writing it, with only the layer's MainMINI changed in between.
TEST_F(MINITest, TheMarkerFileFollowsTheMainLayer) {
    const auto folder = ScratchFile("marker/project");
    std::filesystem::create_directories(folder);
    const auto marker = folder / "mini";
    NewProp();
    auto layer = std::dynamic_pointer_cast<Node>(root->Children().back());
    // A stale marker in a project without a main layer goes.
    { std::ofstream(marker) << "temp"; }
    // Removing the marker counts as success too; the result tells whether the folder could be
    // handled, not whether a marker is there now.
    EXPECT_TRUE(MINIUtils::SyncMarkerFile(*root, folder.string()));
    EXPECT_FALSE(std::filesystem::exists(marker));
    layer->MainMINI = true;
    EXPECT_TRUE(MINIUtils::SyncMarkerFile(*root, folder.string()));
    // The file was just seen to be gone, so the text read here can only come from the second call
    // and not from the stale marker.
    std::ifstream in(marker);
    std::string text;
    in >> text;
    EXPECT_EQ(text, "temp");
    EXPECT_FALSE(MINIUtils::SyncMarkerFile(*root, "")) << "no project folder: nothing written";
}

// Traces one list through both levels: TopLevel sorts the ungrouped controls and folds each group
// into one entry, and GroupLevel opens such an entry again.
TEST_F(MINITest, UngroupedControlsComeFirstByOrderThenOneButtonPerGroup) {
    auto prop = NewProp();
    // Groups in list order: A, None, B, A; the ungrouped ones with orders 5, 1, 1.
    Float(prop, "_a1", 1, EMINIFlags::Param, "a1", "A");
    Float(prop, "_n5", 1, EMINIFlags::Param, "n5", "", 5);
    Float(prop, "_b1", 1, EMINIFlags::Param, "b1", "B");
    // A comes up a second time after B, yet gets no second button and keeps the place of its first
    // member, ahead of B.
    Float(prop, "_a2", 1, EMINIFlags::Param, "a2", "A", 1);
    Float(prop, "_n1", 1, EMINIFlags::Param, "n1", "", 1);
    // The same order number as n1; the tie is settled by list order, so n1 stays in front.
    Float(prop, "_n1b", 1, EMINIFlags::Param, "n1b", "", 1);
    const auto top = MINIGrouping::TopLevel(MINIUtils::ExposedParams(*root));
    EXPECT_EQ(Names(top), (std::vector<std::string>{"n1", "n1b", "n5", "A", "B"}));
    // Index 3 is the first entry after the three ungrouped controls, the button of group A.
    EXPECT_EQ(MINIGrouping::Choose(top[3]), EControl::Group);
    // Inside a group the order numbers are not applied.
    const auto inA = MINIGrouping::GroupLevel(*top[3].Group);
    EXPECT_EQ(Names(inA), (std::vector<std::string>{"a1", "a2"}));
}

// Five parameters with two shown names become three controls, because parameters are joined only
// when both the name and the class agree.
TEST_F(MINITest, ASharedNameDrivesOneControlPerClass) {
    auto p1 = NewProp("One");
    auto p2 = NewProp("Two");
    Float(p1, "_size", 1, EMINIFlags::Param, "Size");
    Float(p2, "_size", 5, EMINIFlags::Param, "Size");
    // Shares the name "Size" with the two numbers but is a color, so it gets a control of its own
    // under the same name.
    Add(p2, std::make_shared<PColor>("_tint", 1, 0, 0, 1, nullptr, p2.get()), EMINIFlags::Param, "Size");
    Add(p1, std::make_shared<PColor>("_c1", 1, 0, 0, 1, nullptr, p1.get()), EMINIFlags::Param, "Paint");
    Add(p2, std::make_shared<PColor>("_c2", 0, 1, 0, 1, nullptr, p2.get()), EMINIFlags::Param, "Paint");
    const auto top = MINIGrouping::TopLevel(MINIUtils::ExposedParams(*root));
    ASSERT_EQ(top.size(), 3u);
    EXPECT_EQ(Names(top), (std::vector<std::string>{"Size", "Size", "Paint"}));
    EXPECT_EQ(MINIGrouping::Choose(top[0]), EControl::Float);
    EXPECT_EQ(top[0].Params.size(), 2u) << "the two numbers share one control";
    EXPECT_EQ(MINIGrouping::Choose(top[1]), EControl::Color);
    EXPECT_EQ(MINIGrouping::Choose(top[2]), EControl::Color);
    // The two colors are joined although their own names, _c1 and _c2, differ: the MINI name is
    // what links them.
    EXPECT_EQ(top[2].Params.size(), 2u);
}

// The two values keep their distance of 4 whichever side is changed: 1 and 5 become 3 and 7, then
// 0 and 4.
TEST_F(MINITest, TwoLinkedNumbersMoveByTheSameAmountFromTheirOwnStarts) {
    auto p1 = NewProp("One");
    auto p2 = NewProp("Two");
    auto leader = Float(p1, "_size", 1, EMINIFlags::Param, "Size");
    auto follower = Float(p2, "_size", 5, EMINIFlags::Param, "Size");
    const auto top = MINIGrouping::TopLevel(MINIUtils::ExposedParams(*root));
    ASSERT_EQ(top.size(), 1u);
    auto control = MINIParamFloat::FromResult(top[0]);
    // Two linked numbers make one entry in FloatParams; the follower does not get a wheel of its
    // own.
    ASSERT_EQ(control->FloatParams.size(), 1u);
    // Called while the values are still 1 and 5, the starts from which both are moved.
    control->Init();
    control->Update(3.0f, 0);
    EXPECT_FLOAT_EQ(leader->Value, 3.0f);
    // The leader went from 1 to 3, so the follower gets the same 2 added to its 5 and is not set
    // to 3.
    EXPECT_FLOAT_EQ(follower->Value, 7.0f);
    // A follower set from elsewhere (its canvas tool) brings the leader along.
    follower->Value = 4.0f;
    // The new value is written first and the control told afterwards. The follower is now 1 below
    // its start of 5, so the leader goes to 1 below its start of 1.
    control->OnSetParam(*follower);
    EXPECT_FLOAT_EQ(leader->Value, 0.0f);
}

TEST_F(MINITest, AVectorShowsOneWheelPerFlaggedComponent) {
    auto prop = NewProp();
    // Add flags the vector alone; its components stay without the bit until the loop below.
    auto vec = Add(prop, std::make_shared<PVector2>("_pos", 0, 0, -1, -1, 1, 1, prop.get()), EMINIFlags::Param);
    auto none = MINIGrouping::TopLevel(MINIUtils::ExposedParams(*root));
    ASSERT_EQ(none.size(), 1u);
    // The vector itself is exposed and still takes up an entry, but wheels come from the
    // components, so there is nothing to show in it.
    EXPECT_EQ(MINIGrouping::Choose(none[0]), EControl::Empty) << "no component carries the bit";
    for (auto& c : vec->Params) c->SetMINI(EMINIFlags::Param);
    // The list is collected again after the flags changed, so that the result is built from the
    // components as they are now.
    auto both = MINIGrouping::TopLevel(MINIUtils::ExposedParams(*root));
    EXPECT_EQ(MINIGrouping::Choose(both[0]), EControl::Float);
    // Two components of one vector give two wheels, unlike two numbers linked by a name, which
    // share one.
    EXPECT_EQ(MINIParamFloat::FromResult(both[0])->FloatParams.size(), 2u);
}

} // namespace
