// What a project file cannot make the editor do at open: trust the ranges it stores for a prop's
// values, last longer than the longest project, or leave the output without a size.
#include "ReopenFixture.h"

#include "model/ProjectConfig.h"
#include "model/nodes/TimeMath.h"
#include "model/params/ConstParams.h"
#include "model/params/PFloat.h"
#include "props/mesh/DataFracture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>
#include <limits>

using namespace QvTest;
using Quorvel::OpenProject;
using Quorvel::Data::DataFracture;

namespace {

// Each test builds a project in memory, passes it through the fixture's Reopen, and then checks
// the values that come back along with the log and the held notice. The file name test instead
// saves directly and inspects the folder. Pointers taken before Reopen describe the old state, so
// tests fetch the root, layers and params again afterwards.
class LoadHoldTest : public ReopenTest {
protected:
    // Gives null unless the root has exactly one child, so a lost or duplicated layer fails the
    // caller's ASSERT rather than being read as the wrong one.
    std::shared_ptr<Node> OnlyLayer() {
        const auto& children = OpenProject::Current().Root->Children();
        return children.size() == 1 ? children[0] : nullptr;
    }
};

TEST_F(LoadHoldTest, APropsValuesAreHeldToItsClassRangesNotTheStoredOnes) {
    auto layer = Layer(OpenProject::Current().Root);
    auto fracture = std::make_shared<DataFracture>(layer.get());
    layer->Props->push_back(fracture);
    struct Case {
        const char* key;
        float stored, storedMax, heldTo;
    } cases[] = {
        {"_physics/_detail", 500.0f, 1e9f, 40.0f}, // each unit of detail is ten more cells to build
        {"_opacity", 7.0f, 7.0f, 1.0f},
        {"_evolution", -3.0f, 9.0f, 0.0f}, // the stored Min is lowered too
    };
    for (const auto& c : cases) {
        auto p = fracture->Get<Quorvel::Data::PFloat>(c.key);
        ASSERT_TRUE(p) << c.key;
        // Widening the stored range puts each stored value inside it: 500 lies within -1e9 to 1e9.
        // A load that clamped only to the file's own Min and Max would leave 500 in place and
        // fail.
        p->Min = -1e9f;
        p->Max = c.storedMax;
        p->Value = c.stored;
    }
    Reopen();
    auto read = OnlyLayer();
    ASSERT_TRUE(read);
    auto held = read->GetProp<DataFracture>();
    ASSERT_TRUE(held);
    for (const auto& c : cases) {
        auto p = held->Get<Quorvel::Data::PFloat>(c.key);
        ASSERT_TRUE(p) << c.key;
        EXPECT_FLOAT_EQ(p->Value, c.heldTo) << c.key;
        // For detail, 1e9f + 1.0f rounds back to 1e9f in float, so the Max read back must be
        // strictly lower than the stored one. For the small ranges the check only rules out
        // growth.
        EXPECT_LT(p->Max, c.storedMax + 1.0f) << c.key;
    }
    EXPECT_TRUE(log.Contains("held to their ranges"));
    EXPECT_NE(HeldNotice().find("nearest allowed value"), std::string::npos) << "the person opening it is told";
}

TEST_F(LoadHoldTest, AHeldProjectSavedOnceOpensWithoutANoticeAfterwards) {
    auto layer = Layer(OpenProject::Current().Root);
    auto fracture = std::make_shared<DataFracture>(layer.get());
    layer->Props->push_back(fracture);
    auto p = fracture->Get<Quorvel::Data::PFloat>("_physics/_detail");
    ASSERT_TRUE(p);
    p->Max = 1e9f;
    p->Value = 500.0f;
    Reopen();
    // Without a notice on the first opening, the empty one after the second would prove nothing.
    ASSERT_NE(HeldNotice(), "");
    Reopen();
    EXPECT_EQ(HeldNotice(), "") << "the held values were saved within their ranges";
}

// The counterpart of the held cases: a prop left at its defaults must not be reported as changed.
TEST_F(LoadHoldTest, AProjectWithinTheLimitsOpensWithoutANotice) {
    auto layer = Layer(OpenProject::Current().Root);
    layer->Props->push_back(std::make_shared<DataFracture>(layer.get()));
    Reopen();
    EXPECT_EQ(HeldNotice(), "");
    EXPECT_FALSE(log.Contains("held to their ranges"));
}

TEST_F(LoadHoldTest, TheProjectStaysWithinTheLongestLength) {
    const float max = Quorvel::Logic::TimeMath::MAX_TIME;
    auto root = OpenProject::Current().Root;
    root->DurationType = Quorvel::Logic::EDurationType::Fixed;
    root->FixedDuration = 1e9f;
    auto layer = Layer(root, 0.0f, max);
    layer->TimeLine->Stretch = 1000.0f; // a stretched layer plays its times a thousand times slower
    // Starting at max and lasting max, this layer would end at twice the limit, so its position
    // matters as well as its length.
    auto late = Layer(root, max, max);  // starts at the end of the longest project
    Reopen();
    root = OpenProject::Current().Root;
    EXPECT_LE(root->GetTimeLineDuration(), max);
    ASSERT_EQ(root->Children().size(), 2u);
    for (const auto& child : root->Children()) {
        const auto& t = *child->TimeLine;
        // A negative stretch counts by its size, and one below 1 earns no extra length. With a
        // stretch of 1000, Duration may be at most max / 1000.
        const float k = std::max(std::fabs(t.Stretch), 1.0f);
        EXPECT_LE(t.Duration * k, max * 1.0001f);
        EXPECT_LE(t.Pos + t.End * k, max * 1.0001f);
        // Cutting a layer to nothing would satisfy both limits above, so some length must remain.
        EXPECT_GT(t.Duration, 0.0f);
    }
    // Dropping the fixed length, the length from the layers stays within the cap too.
    root->DurationType = Quorvel::Logic::EDurationType::Freedom;
    EXPECT_LE(root->GetTimeLineDuration(), max * 1.0001f);
    EXPECT_TRUE(log.Contains("layer times cut to fit"));
    EXPECT_NE(HeldNotice().find("longest project"), std::string::npos) << "the person opening it is told";
}

TEST_F(LoadHoldTest, AResolutionPresetOutsideTheTableOrANaNSizeFallsBackToAValidSize) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float preset, width, height;
    } cases[] = {
        {4.0f, 1280.0f, 720.0f},                                             // one past the table
        {1e9f, 1280.0f, 720.0f}, {-2.0f, 1280.0f, 720.0f}, {3.0f, nan, nan}, // custom, with no size
        {3.0f, nan, 480.0f},
    };
    // Every case sets the preset and both sides, so nothing left by the previous case affects the
    // next.
    for (const auto& c : cases) {
        auto preset = Setting().GetParam("_resolution_preset");
        auto size = std::dynamic_pointer_cast<Quorvel::Data::PResConst>(Setting().GetParam("_resolution"));
        ASSERT_TRUE(preset && size);
        preset->Value = c.preset;
        size->SetWidth(c.width);
        size->SetHeight(c.height);
        Reopen();
        int w = 0, h = 0;
        Quorvel::ProjectConfig::Instance().GetRes(w, h, true);
        EXPECT_GE(w, 64) << c.preset << " " << c.width;
        EXPECT_GE(h, 64) << c.preset << " " << c.width;
        const auto read = Setting().GetParam("_resolution_preset");
        // NaN fails both comparisons, so a preset read back as NaN is rejected too.
        EXPECT_TRUE(read->Value >= 0.0f && read->Value < 4.0f) << c.preset;
    }
}

TEST_F(LoadHoldTest, AProjectNameBecomesAPlainVisibleFileNameInItsFolder) {
    namespace fs = std::filesystem;
    struct Case {
        const char* name;
        const char* file;
    } cases[] = {
        {"../x", "_x.qv"},  {"..", "_.qv"},        {".hidden", "hidden.qv"},  {" . ", "_.qv"},
        {"a\nb", "a_b.qv"}, {"Trip. ", "Trip.qv"}, {"Holiday", "Holiday.qv"},
    };
    for (const auto& c : cases) {
        fs::create_directories(Folder());
        // Project files from the previous case are removed first, otherwise the count of one below
        // would fail from the second name onwards.
        for (const auto& e : fs::directory_iterator(Folder()))
            if (e.path().extension() == ".qv") fs::remove(e.path());
        Setting().ProjectName = c.name;
        ASSERT_TRUE(files.SaveProject(false, false)) << c.name;
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(Folder()))
            if (e.path().extension() == ".qv") names.push_back(e.path().filename().string());
        // The listing does not enter subfolders, so a name whose slash was taken as a path would
        // leave no file here.
        ASSERT_EQ(names.size(), 1u) << c.name;
        EXPECT_EQ(names[0], c.file) << c.name;
        EXPECT_EQ(Setting().ProjectName, c.name); // the name itself is kept
    }
    // Used unchanged, "../x" would have put x.qv beside the project folder.
    EXPECT_FALSE(fs::exists(Folder().parent_path() / "x.qv"));
}

} // namespace
