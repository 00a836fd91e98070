/*
 * Checks the record a camera solve leaves behind and the updater that makes it. The plain tests
 * build small records by hand to fix pose lookup, point filtering, storage and the project size
 * chosen for a clip. The driver tests solve a clip whose true camera path is known: Begin starts a
 * run, Update has to be called again and again until IsTracking is false, and only then is the
 * tracker's record read. The updater is one shared instance, so the fixture stops it after each
 * test.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>
#include <unistd.h>

#include "engine/render3d/Camera.h"
#include "engine/serial/Serializer.h"
#include "media/QVAssetAudio.h"
#include "media/QVAssetVideo.h"
#include "media/native/QVNative.h"
#include "model/nodes/Data3DSettings.h"
#include "model/nodes/DataProjectSetting.h"
#include "model/params/ConstParams.h"
#include "model/nodes/NodeGroup.h"
#include "model/nodes/media/NodeMediaVideo.h"
#include "model/params/PFloat.h"
#include "draw/DrawFixture.h"
#include "model/params/PBool.h"
#include "model/params/PPath.h"
#include "support/ProjectTree.h"
#include "SolvedCameraRecord.h"
#include "support/SyntheticVideo.h"
#include "RoomClip.h"
#include "vision/tracking/DataCameraTracker.h"
#include "vision/tracking/SFMUpdater.h"

namespace fs = std::filesystem;
using namespace Quorvel;
using Data::SfmData;

namespace {

using QvTest::SolvedCameraRecord;

} // namespace

TEST(CameraSolveData, PosesInterpolateAndHoldOutsideTheSamples) {
    const glm::quat turned = glm::angleAxis(0.5f, glm::vec3(0, 1, 0));
    // The cameras are passed with frame 2 before frame 0 to show that the record sorts them. The
    // map gives each frame its time: frame 0 at 1 s, frame 2 at 2 s.
    SfmData d({}, {SolvedCameraRecord(2, {2, 0, 0}, turned), SolvedCameraRecord(0, {0, 0, 0}, glm::quat(1, 0, 0, 0))},
              "", {{0, 1.0}, {2, 2.0}}, 0.3, 1.0, 500, 800, 450);
    ASSERT_EQ(d.Cameras[0]->frame, 0) << "sorted by frame";
    glm::vec3 pos;
    glm::quat rot;
    struct Case {
        float time;
        glm::vec3 pos;
    };
    // Halfway in time, 1.5 s, is halfway along the path, x = 1. Before the first sample (0.2 s)
    // and after the last (9 s) the nearest camera's pose holds.
    for (const Case& c : {Case{1.0f, {0, 0, 0}}, Case{1.5f, {1, 0, 0}}, Case{2.0f, {2, 0, 0}}, Case{0.2f, {0, 0, 0}},
                          Case{9.0f, {2, 0, 0}}}) {
        d.GetCameraPose(c.time, pos, rot);
        EXPECT_NEAR(glm::distance(pos, c.pos), 0.0f, 1e-5f) << c.time;
    }
    d.GetCameraPose(2.0f, pos, rot);
    // The absolute value is taken because a quaternion and its negative are the same rotation.
    EXPECT_NEAR(std::abs(glm::dot(rot, turned)), 1.0f, 1e-5f) << "Q is the inverse of the stored rotation";
    // A damaged record without a camera's time holds a camera instead of failing.
    d.TimeMap.erase(2);
    // Frame 2 now has no time to interpolate towards. Which pose comes back is left open; it only
    // has to be a finite one.
    d.GetCameraPose(1.5f, pos, rot);
    EXPECT_TRUE(std::isfinite(pos.x));
    // The only camera is at (5, 5, 5), so the expected origin cannot come from its own position.
    SfmData one({}, {SolvedCameraRecord(0, {5, 5, 5}, turned)}, "", {{0, 0.0}}, 0, 1, 1, 1, 1);
    one.GetCameraPose(0.0f, pos, rot);
    EXPECT_EQ(pos, glm::vec3(0.0f)) << "one camera gives the origin";
}

TEST(CameraSolveData, FilteredPointsAndTheStoredForm) {
    std::vector<std::shared_ptr<Data::QVSfMPoint3D>> points;
    // Errors 0 to 99, one point each, so the number of points kept tells where the cut falls.
    for (int i = 0; i < 100; ++i) {
        auto p = std::make_shared<Data::QVSfMPoint3D>();
        p->RMSE = float(i);
        points.push_back(p);
    }
    SfmData d(points, {SolvedCameraRecord(0, {0, 0, 0}, glm::quat(1, 0, 0, 0))}, "uid", {{0, 0.0}, {3, 0.1}}, 0.25, 0.5,
              480, 800, 450);
    // The argument is not a plain share of the points: 0.5 keeps 25 of 100 and not 50, which
    // agrees with its square.
    EXPECT_EQ(d.GetFilteredPoints(0.5f).size(), 25u);
    EXPECT_TRUE(d.GetFilteredPoints(0.0f).empty());
    // The map's whole-number frames are written as quoted keys, as JSON demands. The search starts
    // at the map so that a match elsewhere in the text does not count.
    const std::string json = Engine::Serial::Serialize(d);
    const size_t map = json.find("\"TimeMap\":{");
    ASSERT_NE(map, std::string::npos);
    EXPECT_NE(json.find("\"3\":0.1", map), std::string::npos) << json.substr(map, 80);
    auto back = Engine::Serial::Deserialize<SfmData>(json);
    ASSERT_TRUE(back);
    // Exact equality on purpose: a time must come back as the same double.
    EXPECT_EQ(back->TimeMap.at(3), 0.1);
    EXPECT_EQ(back->Points3D.size(), 100u);
    EXPECT_EQ(back->NodeID, "uid");
}

// The prop and the root's 3D settings share one record, which a saved project keeps shared.
TEST(CameraSolveData, TheRecordStaysSharedThroughAProjectFile) {
    auto root = QvTest::ProjectTree::Open();
    auto layer = Logic::Node::New<Logic::NodeGroup>(Logic::ENode::Normal);
    root->AddChild(layer);
    auto prop = std::make_shared<Data::DataCameraTracker>(layer.get());
    layer->Props->push_back(prop);
    prop->SfmData = std::make_shared<SfmData>(
        std::vector<std::shared_ptr<Data::QVSfMPoint3D>>{},
        std::vector<std::shared_ptr<Data::QVSfMCamera>>{SolvedCameraRecord(0, {0, 0, 0}, glm::quat(1, 0, 0, 0)),
                                                        SolvedCameraRecord(1, {1, 0, 0}, glm::quat(1, 0, 0, 0))},
        layer->UID, std::map<int, double>{{0, 0.0}, {1, 0.5}}, 0.2, 1.0, 400, 800, 450);
    auto settings = root->GetProp<Data::Data3DSettings>();
    ASSERT_TRUE(settings);
    // The same pointer and not a copy, so the saved text has to express one object with two
    // owners.
    settings->SfmData = prop->SfmData;
    std::string error;
    // The whole tree goes through in one call; saved separately, the two owners could not refer to
    // one record.
    auto back = Engine::Serial::Deserialize<Logic::NodeGroup>(Engine::Serial::Serialize(*root), &error);
    ASSERT_TRUE(back) << error;
    auto backSettings = back->GetProp<Data::Data3DSettings>();
    ASSERT_TRUE(backSettings && backSettings->SfmData);
    std::shared_ptr<Data::DataCameraTracker> backProp;
    // The prop is found by its type, because reading creates new nodes and the pointers from
    // before do not lead to them.
    for (const auto& child : back->Children())
        for (const auto& p : *child->Props)
            if (auto t = std::dynamic_pointer_cast<Data::DataCameraTracker>(p)) backProp = t;
    ASSERT_TRUE(backProp);
    // Compares pointers: two equal records would fail here.
    EXPECT_EQ(backSettings->SfmData, backProp->SfmData);
    EXPECT_EQ(backProp->SfmData->Cameras.size(), 2u);
    QvTest::ProjectTree::Close();
}

TEST(CameraSolveData, ProjectSizeFollowsTheClip) {
    struct Case {
        int w, h, rotation;
        const char* preset;
        int rw, rh;
    };
    // A rotation of 90 swaps the sides before the preset is chosen, so 1920 x 1080 becomes 9:16. A
    // size that fits no preset is custom and is limited to 1920 wide with its shape kept: 2560 x
    // 1080 gives 1080 x 1920 / 2560 = 810 high. 1000 x 700 is within the limit and stays.
    for (const Case& c : {Case{1920, 1080, 0, "16:9", 1920, 1080}, Case{1920, 1080, 90, "9:16", 1080, 1920},
                          Case{720, 720, 0, "1:1", 720, 720}, Case{2560, 1080, 0, "_Custom", 1920, 810},
                          Case{1000, 700, 0, "_Custom", 1000, 700}}) {
        const auto s = Logic::SFMUpdater::SettingsForClip(c.w, c.h, c.rotation);
        EXPECT_EQ(s.preset, c.preset) << c.w << "x" << c.h;
        // Width and height are compared for custom sizes only; for the others the preset's name is
        // the whole check.
        if (s.preset == "_Custom") {
            EXPECT_EQ(s.width, c.rw);
            EXPECT_EQ(s.height, c.rh);
        }
    }
    EXPECT_EQ(Logic::SFMUpdater::TargetShortSide(7), 520);
    EXPECT_EQ(Logic::SFMUpdater::FrameStep(0), 3);
    EXPECT_EQ(Logic::SFMUpdater::FrameStep(2), 1);
}

namespace {

// The clip's size, which is not that of the draw fixture's targets, although QvTest uses the same
// two names for those.
constexpr int kW = QvTest::kRoomW, kH = QvTest::kRoomH, kFrames = QvTest::kRoomFrames;
using QvTest::RoomClip;

// Sets up a video layer on the room clip and a tracker for it. The tracker is held by the fixture
// and not added to the layer's props, so the tests pass both to Begin themselves.
class CameraSolveDriver : public QvTest::DrawTest {
protected:
    void SetUp() override {
        QvTest::DrawTest::SetUp(); // masked runs draw their masks
        auto video = std::make_shared<Native::QVAssetVideo>();
        ASSERT_TRUE(video->Init(RoomClip().string()));
        layer = Logic::Node::New<Logic::NodeMediaVideo>(video, std::make_shared<Native::QVAssetAudio>());
        layer->ResetTimeLineData();
        root->AddChild(layer);
        // The tracker is given a plain pointer to the layer, so the layer must live as long as it
        // does.
        tracker = std::make_shared<Data::DataCameraTracker>(layer.get());
        // The clip's focal length is 300 px on a 240 px short side.
        tracker->Get<Data::PFloat>("_focal_length")->Set(1.2f, false);
        tracker->Get<Data::PFloat>("_advance_settings/_match_dist")->Set(0.7f, false);
    }
    void TearDown() override {
        // Stopped before the base class takes its part down, so that no run is still at work on
        // the layer or the tracker when they go.
        Logic::SFMUpdater::Main().Stop();
        QvTest::DrawTest::TearDown();
    }
    // Drives a run to its end from the test's thread. It gives up after 60000 rounds of at least 2
    // ms, about two minutes, and may then return with the run still going, so callers that depend
    // on the end check IsTracking.
    void Wait(Logic::SFMUpdater& u) {
        for (int i = 0; i < 60000 && u.IsTracking(); ++i) {
            u.Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    std::shared_ptr<Logic::NodeMediaVideo> layer;
    std::shared_ptr<Data::DataCameraTracker> tracker;
};

} // namespace

TEST_F(CameraSolveDriver, SolvesTheClipOffTheMainThreadAndStoresTheResult) {
    auto& u = Logic::SFMUpdater::Main();
    // Set to a rate the clip does not have, so that the 30 found at the end must have been written
    // by the run.
    root->GetProp<Data::DataProjectSetting>()->Get<Data::PFloatConst>("_fps")->Set(24.0f, false);
    ASSERT_TRUE(u.Begin(*tracker, *layer, {0, 2}));
    EXPECT_TRUE(u.IsTracking());
    EXPECT_NE(u.State(), "_None");
    Wait(u);
    ASSERT_FALSE(u.IsTracking());
    ASSERT_TRUE(tracker->SfmData) << "error " << u.LastError();
    const auto& d = *tracker->SfmData;
    EXPECT_GT(d.Cameras.size(), 3u);
    EXPECT_EQ(d.NodeID, layer->UID);
    EXPECT_GT(d.Completeness, 0.7);
    // The record's sensor is twice the clip's width, 800 for 400 px, while the focal length below
    // stays in the clip's own pixels.
    EXPECT_EQ(d.SensorWidth, 2.0f * kW);
    EXPECT_NEAR(d.FocalLen, 300.0f, 15.0f);
    EXPECT_EQ(root->GetProp<Data::Data3DSettings>()->SfmData, tracker->SfmData) << "one record, two owners";
    std::vector<cv::Vec3d> found, truth;
    // Solved cameras are matched with the true ones by frame number, since not every frame need
    // have a camera.
    for (const auto& c : d.Cameras) {
        found.emplace_back(c->x, -c->y, c->z); // engine axes: y up, z forward
        truth.push_back(QvTest::RoomCamera(c->frame, kFrames).centre);
    }
    // Pictures alone do not fix a scene's scale, origin or direction, so the two paths are aligned
    // first and only the difference in shape is measured.
    const double pathError = QvTest::AlignedPathError(found, truth);
    std::printf("camera solve of the clip: %zu cameras, error %.3f px, path error %.2f%%, completeness %.2f\n",
                d.Cameras.size(), d.Error, pathError * 100, d.Completeness);
    EXPECT_LT(pathError, 0.05);
    // A finished run keeps its context, unlike a stopped one; solving again below builds on it.
    EXPECT_TRUE(u.HasContext());
    // The project follows the clip: 400 x 240 is none of the presets.
    auto setting = root->GetProp<Data::DataProjectSetting>();
    ASSERT_TRUE(setting);
    EXPECT_EQ(setting->Get<Data::PEnumConst>("_resolution_preset")->GetEnumStr(), "_Custom");
    EXPECT_EQ(setting->Get<Data::PResConst>("_resolution")->Width(), float(kW));
    EXPECT_EQ(setting->Get<Data::PFloatConst>("_fps")->Value, 30.0f);

    // Points removed between runs stay removed when solving again on the same views.
    u.RemovePoints({0, 1, 2}, 15.0f);
    // Like Begin, this only starts the work: the state changes at once and the updates in Wait
    // bring the result.
    u.ReSolve();
    EXPECT_EQ(u.State(), "_WaitSolving");
    Wait(u);
    ASSERT_TRUE(tracker->SfmData);
}

// A solve of real footage must put its points in front of the 3D camera it poses: the engine
// camera looks along +z, and its first pose must see the scene the first frame shows.
TEST_F(CameraSolveDriver, TheSolvedPointsLieInFrontOfTheFirstCameraAndInsideThePicture) {
    auto& u = Logic::SFMUpdater::Main();
    ASSERT_TRUE(u.Begin(*tracker, *layer, {0, 2}));
    Wait(u);
    ASSERT_TRUE(tracker->SfmData) << "error " << u.LastError();
    auto& d = *tracker->SfmData;
    ASSERT_FALSE(d.Points3D.empty());
    Engine::Camera camera;
    d.GetCameraPose(0.0f, camera.position, camera.rotation);
    // Exact, because time 0 falls on or before the first sample, where the pose is held and not
    // interpolated.
    EXPECT_EQ(camera.position, d.Cameras.front()->Pos());
    camera.aspect = float(kW) / float(kH);
    // The solved intrinsics on the clip's own sensor: the picture fills the viewport.
    camera.usePhysicalProperties = true;
    // Sensor and focal length must be in the same unit. The focal length is in clip pixels, so the
    // clip's size is used; the record's doubled sensor width would widen the view.
    camera.sensorSize = {float(kW), float(kH)};
    camera.focalLength = d.FocalLen;
    camera.nearClip = 0.001f;
    int front = 0, inside = 0, top = 0, left = 0;
    const auto points = d.GetFilteredPoints(1.0f);
    for (const auto& p : points) {
        const glm::vec3 v = camera.WorldToViewportPoint(p->Pos());
        // Points behind the camera are dropped before x and y are looked at, since the perspective
        // division can mirror them into the picture.
        if (v.z <= 0.0f) continue;
        ++front;
        if (v.x < 0.0f || v.x > 1.0f || v.y < 0.0f || v.y > 1.0f) continue;
        ++inside;
        top += v.y > 0.5f;
        left += v.x < 0.5f;
    }
    const int n = int(points.size());
    std::printf("first camera: %d of %d points in front, %d inside the picture\n", front, n, inside);
    // The limits are whole-number divisions: with 95 points, 95 * 9 / 10 is 85, so at least 86
    // have to be in front.
    EXPECT_GT(front, n * 9 / 10) << "the points face the camera";
    EXPECT_GT(inside, n / 2) << "the first frame sees them";
    // Spread over the picture, not folded into one half.
    EXPECT_GT(top, inside / 10);
    // Limited from above as well as from below: points crowded into the upper half would pass the
    // first check alone.
    EXPECT_LT(top, inside * 9 / 10);
    EXPECT_GT(left, inside / 10);
    EXPECT_LT(left, inside * 9 / 10);

    // The turn from the first camera to the last matches the clip's, in engine axes (y turned
    // over from the renderer's): a mirrored rotation would turn the other way.
    const auto& first = *d.Cameras.front();
    const auto& last = *d.Cameras.back();
    // The turn is taken relative to the first camera, which cancels the arbitrary direction the
    // solve gives its world. It maps the last camera's axes to the first one's.
    const glm::mat3 turn = glm::mat3_cast(glm::inverse(first.Q()) * last.Q());
    // Turns y over. It is applied on both sides of the true rotation because the axes change for
    // what goes in as well as for what comes out.
    const cv::Matx33d flip(1, 0, 0, 0, -1, 0, 0, 0, 1);
    const cv::Matx33d truth = flip * QvTest::RoomCamera(first.frame, kFrames).r *
                              QvTest::RoomCamera(last.frame, kFrames).r.t() * flip;
    // glm indexes by column first and OpenCV by row first, hence the swapped indices. The
    // tolerance of 0.03 is about 1.7 degrees for a small turn.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) EXPECT_NEAR(turn[col][row], truth(row, col), 0.03) << row << "," << col;
}

TEST_F(CameraSolveDriver, AStopDuringARunWritesNothing) {
    auto& u = Logic::SFMUpdater::Main();
    ASSERT_TRUE(u.Begin(*tracker, *layer, {0, 2}));
    // Gives the run a moment to get going, so that the stop comes in the middle of it.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    u.Stop();
    EXPECT_FALSE(u.IsTracking());
    EXPECT_FALSE(u.HasContext());
    // Update is what carries a run forward, so it is called some more to show that nothing of the
    // stopped run still arrives.
    for (int i = 0; i < 20; ++i) u.Update();
    EXPECT_FALSE(tracker->SfmData);
    // A new run right after works on its own context.
    ASSERT_TRUE(u.Begin(*tracker, *layer, {0, 0}));
    // Only the end of the second run is checked here, not what it finds.
    Wait(u);
    EXPECT_FALSE(u.IsTracking());
}

TEST_F(CameraSolveDriver, AMaskedRunLeavesTheMaskedFootageOut) {
    // A tiny closed square, inverted: all the footage but that square is left out of the solve.
    tracker->Get<Data::PBool>("_masking/_enable")->SetBoolean(true);
    tracker->Get<Data::PBool>("_masking/_invert")->SetBoolean(true);
    auto path = tracker->Get<Data::PPath>("_masking/_shape_path");
    for (glm::vec2 p :
         {glm::vec2(-0.01f, 0.01f), glm::vec2(0.01f, 0.01f), glm::vec2(0.01f, -0.01f), glm::vec2(-0.01f, -0.01f)})
        path->AddPoint(p, {0, 0}, {0, 0}, 0);
    path->Closed->Set(1, false);
    // Asserted first, because without a shape to draw the empty result below would prove nothing
    // about the mask.
    ASSERT_TRUE(tracker->GetVectorGraphics()) << "the masking shape has its view";
    auto& u = Logic::SFMUpdater::Main();
    ASSERT_TRUE(u.Begin(*tracker, *layer, {0, 2}));
    Wait(u);
    ASSERT_FALSE(u.IsTracking());
    // The run has to come to an end without a record, not hang or store an empty one.
    EXPECT_FALSE(tracker->SfmData) << "nothing left to solve from";
    // The same run with the mask off solves (the unmasked test above shows how well).
    tracker->Get<Data::PBool>("_masking/_enable")->SetBoolean(false);
    // The counter-check: same clip, tracker and range, so the mask alone explains the missing
    // record above.
    ASSERT_TRUE(u.Begin(*tracker, *layer, {0, 2}));
    Wait(u);
    EXPECT_TRUE(tracker->SfmData) << "error " << u.LastError();
}
