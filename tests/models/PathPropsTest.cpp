// The saber stroke and the path mirror: parameter tables, presets, the Bezier segment upload
// and the globals their passes read.
#include "engine/gpu/Globals.h"
#include "engine/gpu/Texture.h"
#include "model/params/PBool.h"
#include "model/params/PColor.h"
#include "model/params/PEnum.h"
#include "model/params/PFloat.h"
#include "model/params/PPath.h"
#include "props/models/DataPathMirror.h"
#include "props/models/DataSaber.h"
#include "props/models/PathUpload.h"

#include <gtest/gtest.h>

using namespace Quorvel::Data;
using Quorvel::Models::PathUpload;

namespace {
// Globals are shared between tests, so they are reset before the upload; otherwise a value left by
// an earlier prop would defeat the checks that a global is absent. SetShader only records into the
// buffer, and Execute has to run before anything can be read. The returned reference is to the
// shared block itself, so a later call overwrites what an earlier reference shows.
Engine::PropertyBlock& Record(Quorvel::Renderer::IRenderProperty& prop) {
    Engine::Globals::Reset();
    Engine::CommandBuffer cmd("props");
    static auto source = Engine::Texture2D::Create(4, 4);
    prop.SetShader(Engine::RenderTargetIdentifier(source), cmd);
    cmd.Execute();
    return Engine::Globals::Properties();
}

// Replaces the path's points with anchors 0.01 apart in x at y 0.5, all with the same two
// controls. The controls are offsets from their anchor, not positions, which is why the segment
// check below adds them on.
void FillPath(PPath& path, int points, bool closed) {
    path.Reset();
    for (int i = 0; i < points; ++i) path.AddPoint({0.01f * i, 0.5f}, {0.001f, 0.002f}, {-0.003f, -0.004f}, 0);
    path.Closed->Set(closed ? 1.0f : 0.0f, false);
}
} // namespace

TEST(PathUpload, SegmentCountsFollowTheClosedSwitchAndTheCeiling) {
    DataSaber saber(nullptr);
    auto path = saber.Get<PPath>("_shape_path");
    // An open path has one segment fewer than it has points, a closed one has as many. The empty
    // open path therefore gives -1 rather than 0, and 150 open points, which would give 149, stop
    // at 99.
    const struct {
        int points;
        bool closed;
        int segments;
    } cases[] = {{0, false, -1}, {0, true, 0}, {1, false, 0}, {3, false, 2}, {3, true, 3}, {150, false, 99}};
    for (const auto& c : cases) {
        FillPath(*path, c.points, c.closed);
        const auto s = PathUpload::Segments(*path, 0.0f);
        EXPECT_EQ(s.count, c.segments) << c.points << (c.closed ? " closed" : " open");
        // The array keeps its 100 entries whatever the count. Even at the ceiling the segments
        // fill only slots 0 to 98, so slot 99 stays zero in each case.
        EXPECT_EQ(s.p0s.size(), 100u);
        EXPECT_EQ(s.p0s[99], glm::vec4(0.0f));
    }
    FillPath(*path, 3, true);
    const auto s = PathUpload::Segments(*path, 0.0f);
    // Segment 2 runs from point 2 back to point 0: start, start + first control, end, end + second.
    EXPECT_EQ(s.p0s[2], glm::vec4(0.02f, 0.5f, 0.021f, 0.502f));
    // The end is anchor 0 at (0, 0.5), and its second control (-0.003, -0.004) brings the last
    // pair to (-0.003, 0.496).
    EXPECT_EQ(s.p1s[2], glm::vec4(0.0f, 0.5f, -0.003f, 0.496f));
}

TEST(DataSaber, ANewSaberHasTheTableDefaultsAndUploadsAnEmptyOpenPath) {
    DataSaber saber(nullptr);
    std::vector<std::string> keys;
    // The keys are compared in iteration order, so moving a row of the table fails here just as
    // adding or removing one does.
    for (auto& [k, v] : saber.Params) keys.push_back(k);
    EXPECT_EQ(keys,
              (std::vector<std::string>{"_shape_path", "_preset", "_color", "_intensity", "_flash", "_animation",
                                        "_wind", "_core", "_distortion_layer1", "_distortion_layer2", "_new_version"}));
    auto& g = Record(saber);
    EXPECT_EQ(g.GetInt("_path_seg_count"), -1);
    EXPECT_FLOAT_EQ(g.GetFloat("_new_version"), 1.0f) << "the parameter's own float follows the switch int";
    EXPECT_TRUE(g.Has("_SourceTex"));
    EXPECT_FLOAT_EQ(g.GetFloat("_noise_scale2"), 5.0f);
    EXPECT_FLOAT_EQ(g.GetFloat("_size2"), 0.15f);
    EXPECT_EQ(g.GetInt("_distortion_type2"), 1);
    EXPECT_EQ(g.GetInt("_do_motion_warp"), 0);
    EXPECT_EQ(g.GetVector("_color"), glm::vec4(0.2627451f, 0.5058824f, 0.9411765f, 1.0f));
    EXPECT_FLOAT_EQ(saber.Get<PFloat>("_distortion_layer1/_noise_complexity1")->Max, 5.0f);
}

TEST(DataSaber, ASaberAlongAnExistingPathStartsWithoutItsFirstDistortionAndVersion) {
    // The path is made without an owner and handed over. The saber must keep this very object, not
    // a copy, since the check compares pointers.
    auto path = std::make_shared<PPath>("outline", nullptr);
    DataSaber saber(nullptr, path);
    EXPECT_EQ(saber.Get<PPath>("_shape_path"), path);
    EXPECT_FALSE(saber.Get<PBool>("_distortion_layer1/_enable_distortion1")->Boolean());
    auto& g = Record(saber);
    EXPECT_EQ(g.GetInt("_new_version"), 0);
    EXPECT_FALSE(g.Has("_SourceTex"));
}

// Choosing a preset takes effect inside Set: the values are read straight afterwards, with no
// upload between. The intensity of 3 is set first to prove that it is overwritten, while the three
// path points must survive.
TEST(DataSaber, PresetsResetEverythingButThePath) {
    DataSaber saber(nullptr);
    FillPath(*saber.Get<PPath>("_shape_path"), 3, true);
    saber.Get<PFloat>("_intensity")->Set(3.0f, false, false);
    saber.Get<PEnum>("_preset")->Set(2.0f, false, false);
    EXPECT_FLOAT_EQ(saber.Get<PFloat>("_intensity")->Eval(), 1.0f);
    EXPECT_TRUE(saber.Get<PFloat>("_intensity")->WiggleEnabled);
    EXPECT_TRUE(saber.Get<PBool>("_distortion_layer2/_enable_distortion2")->Boolean());
    EXPECT_FLOAT_EQ(saber.Get<PFloat>("_distortion_layer1/_spread1")->Eval(), 3.0f);
    EXPECT_FLOAT_EQ(saber.Get<PColor>("_color")->Color.g, 0.5176471f);
    EXPECT_EQ(saber.Get<PPath>("_shape_path")->P0s->Count(), 3u);
    // Going back to preset 0 applies that preset's own values and does not restore the table
    // defaults, so the flash ends up on while the wiggle that preset 2 turned on is cleared.
    saber.Get<PEnum>("_preset")->Set(0.0f, false, false);
    EXPECT_TRUE(saber.Get<PBool>("_flash")->Boolean()) << "on although its default is off";
    EXPECT_FALSE(saber.Get<PFloat>("_intensity")->WiggleEnabled);
}

TEST(DataSaber, CopyingKeepsTheTargetsPathAndSkipsKeysAnOlderSaberLacks) {
    // The two-argument constructor with a null path still yields a path of its own, but leaves out
    // the version key, and so this saber stands for an older one.
    DataSaber from(nullptr), older(nullptr, nullptr);
    FillPath(*from.Get<PPath>("_shape_path"), 4, true);
    FillPath(*older.Get<PPath>("_shape_path"), 2, false);
    from.Get<PFloat>("_intensity")->Set(2.5f, false, false);
    // Values go from the left object into the argument. Intensity is copied, the target keeps its
    // 2 points instead of taking the source's 4, and the key it lacks is not added to it.
    from.AssignTo(older);
    EXPECT_FLOAT_EQ(older.Get<PFloat>("_intensity")->Eval(), 2.5f);
    EXPECT_EQ(older.Get<PPath>("_shape_path")->P0s->Count(), 2u);
    EXPECT_EQ(older.GetParam("_new_version"), nullptr);
    EXPECT_EQ(older.Params.begin()->first, "_shape_path");
}

TEST(DataPathMirror, ANewMirrorUploadsItsCircleAndHoldsItsRanges) {
    DataPathMirror mirror(nullptr);
    auto& g = Record(mirror);
    EXPECT_EQ(g.GetInt("_path_seg_count"), 4);
    EXPECT_FLOAT_EQ(g.GetFloat("_strength"), 1.0f);
    EXPECT_TRUE(g.Has("_OriTex"));
    // The circle is closed with four segments; opening it drops the one from the last point to the
    // first, leaving 3. The count is worked out during the upload, so the prop has to be recorded
    // again to see it.
    mirror.Get<PPath>("_shape_path")->Closed->Set(0.0f, false);
    EXPECT_EQ(Record(mirror).GetInt("_path_seg_count"), 3);
    mirror.Get<PFloat>("_quality")->Set(5.0f, false, false);
    mirror.Get<PFloat>("_strength")->Set(-1.0f, false, false);
    // Quality is held from above, 5 becoming 2, and strength from below, -1 becoming 0.
    EXPECT_FLOAT_EQ(mirror.Get<PFloat>("_quality")->Eval(), 2.0f);
    EXPECT_FLOAT_EQ(mirror.Get<PFloat>("_strength")->Eval(), 0.0f);
    mirror.Get<PFloat>("_strength")->Set(7.0f, false, false);
    EXPECT_FLOAT_EQ(mirror.Get<PFloat>("_strength")->Eval(), 7.0f) << "only held above zero";
    EXPECT_EQ(mirror.GetWarningInfo().second, 0);
}
