/*
 * Exercises how a solved camera takes over the global 3D camera and how it lets go again. A solve
 * pairs camera records, keyed by frame, with a table from frame to seconds, and ApplyCameraTrans
 * turns a time in seconds into a pose written to GlobalCamera::Camera. The solve comes from the 3D
 * settings or from the ShownSolve callback, which takes precedence. With neither, the pose the
 * camera had before the takeover returns. The camera and the callback are global, so tests have to
 * undo what they change. The last test goes through Draw instead and checks the picture and the
 * lens as well.
 */
#include <gtest/gtest.h>

#include "model/nodes/Data3DSettings.h"
#include "model/nodes/DataTransform.h"
#include "model/nodes/draw/NodeFill.h"
#include "model/nodes/NodeGroup.h"
#include "model/nodes/draw/CameraTrans.h"
#include "model/params/GroupParam.h"
#include "model/params/PEnum.h"
#include "render/GlobalCamera.h"
#include "draw/DrawFixture.h"
#include "support/ProjectTree.h"
#include "SolvedCameraRecord.h"
#include "vision/tracking/SfmData.h"
#include "vision/tracking/TrackerServices.h"

using namespace Quorvel;
using Renderer::GlobalCamera;

namespace {

using QvTest::SolvedCameraRecord;

class SolvedCamera3D : public ::testing::Test {
protected:
    void SetUp() override {
        root = QvTest::ProjectTree::Open();
        settings = root->GetProp<Data::Data3DSettings>();
        ASSERT_TRUE(settings);
        // This is the pose that releasing the solve has to bring back, so it is set before the
        // first ApplyCameraTrans call.
        GlobalCamera::Camera.position = {0, 0, -10};
        GlobalCamera::Camera.rotation = glm::quat(1, 0, 0, 0);
        // Two samples one second apart: the camera moves to (2, 4, 6) and turns a quarter round.
        turned = glm::angleAxis(1.5707964f, glm::vec3(0, 1, 0));
        // Times are looked up in seconds, not frames: frame 10 sits at 1.0 s, so 0.5 s is halfway
        // between the records and gives position (1, 2, 3). The last three numbers are the lens:
        // focal length, then sensor width and height.
        solve = std::make_shared<Data::SfmData>(
            std::vector<std::shared_ptr<Data::QVSfMPoint3D>>{},
            std::vector<std::shared_ptr<Data::QVSfMCamera>>{SolvedCameraRecord(0, {0, 0, 0}, glm::quat(1, 0, 0, 0)),
                                                            SolvedCameraRecord(10, {2, 4, 6}, turned)},
            "", std::map<int, double>{{0, 0.0}, {10, 1.0}}, 0.2, 1.0, 35.0f, 36.0f, 20.25f);
    }
    void TearDown() override {
        Logic::ApplyCameraTrans(0.0f, nullptr); // the camera's own pose back
        // A test may install a callback that captures its own locals by reference. Replacing it
        // here keeps a later ApplyCameraTrans from calling into a finished test.
        Data::TrackerServices::Get().ShownSolve = [] { return std::shared_ptr<Data::SfmData>(); };
        QvTest::ProjectTree::Close();
    }
    std::shared_ptr<Logic::NodeGroup> root;
    std::shared_ptr<Data::Data3DSettings> settings;
    std::shared_ptr<Data::SfmData> solve;
    glm::quat turned;
};

// Compares with the global camera. A quaternion and its negative are the same rotation, so the
// absolute dot product is held against 1. The dot is the cosine of half the angle between the two,
// so a tolerance of 1e-4 lets through about 1.6 degrees.
void ExpectPose(glm::vec3 pos, glm::quat rot) {
    EXPECT_NEAR(glm::distance(GlobalCamera::Camera.position, pos), 0.0f, 1e-4f);
    EXPECT_NEAR(std::abs(glm::dot(GlobalCamera::Camera.rotation, rot)), 1.0f, 1e-4f);
}

} // namespace

TEST_F(SolvedCamera3D, TheSolvedCameraMovesThe3DCameraAndLetsGoWithoutASolve) {
    Logic::ApplyCameraTrans(0.5f, settings.get());
    ExpectPose({0, 0, -10}, glm::quat(1, 0, 0, 0)); // no solve yet: the camera's own pose
    settings->SfmData = solve;
    Logic::ApplyCameraTrans(0.5f, settings.get());
    // Half of (1, 0, 0, 0) plus half of (0.7071, 0, 0.7071, 0) normalises to (0.9239, 0, 0.3827,
    // 0), which is 45 degrees about y. At the midpoint this equals the spherical interpolation
    // too.
    ExpectPose({1, 2, 3}, glm::normalize(glm::quat(1, 0, 0, 0) * 0.5f + turned * 0.5f));
    Logic::ApplyCameraTrans(1.0f, settings.get());
    ExpectPose({2, 4, 6}, turned);
    Logic::ApplyCameraTrans(7.0f, settings.get());
    ExpectPose({2, 4, 6}, turned); // past the last sample it holds
    // The solve goes (a failed re-solve): the camera is where it was before.
    settings->SfmData.reset();
    Logic::ApplyCameraTrans(1.0f, settings.get());
    ExpectPose({0, 0, -10}, glm::quat(1, 0, 0, 0));
}

TEST_F(SolvedCamera3D, TheShownToolsSolveWinsAndALinkedLayerCarriesTheScene) {
    // Both samples hold the same pose, so 0.5 s gives (5, 0, 0), while the settings' solve would
    // give (1, 2, 3) there. The position alone tells which of the two was used.
    auto other = std::make_shared<Data::SfmData>(
        std::vector<std::shared_ptr<Data::QVSfMPoint3D>>{},
        std::vector<std::shared_ptr<Data::QVSfMCamera>>{SolvedCameraRecord(0, {5, 0, 0}, glm::quat(1, 0, 0, 0)),
                                                        SolvedCameraRecord(1, {5, 0, 0}, glm::quat(1, 0, 0, 0))},
        "", std::map<int, double>{{0, 0.0}, {1, 1.0}}, 0.2, 1.0, 35.0f, 36.0f, 20.25f);
    settings->SfmData = solve;
    // The lambda refers to the local solve, so it must be replaced before this test body ends.
    Data::TrackerServices::Get().ShownSolve = [&] { return other; };
    Logic::ApplyCameraTrans(0.5f, settings.get());
    ExpectPose({5, 0, 0}, glm::quat(1, 0, 0, 0));
    Data::TrackerServices::Get().ShownSolve = [] { return std::shared_ptr<Data::SfmData>(); }; // the tool hides

    // Linked to a layer moved by (10, 0, 0) and turned a quarter round about y.
    auto layer = Logic::Node::New<Logic::NodeFill>(Logic::NodeFill::kSolidColor, Data::Color{1, 1, 1, 1});
    root->AddChild(layer);
    layer->Transform()->Pos3D()->Set(glm::vec3(10, 0, 0));
    layer->Transform()->Rot3D()->Set(glm::vec3(0, 90, 0));
    // The link is stored as the layer's UID, so the layer needs no reference to the settings.
    settings->Get<Data::PEnum>("_global_camera/_link_with")->PickedID = layer->UID;
    Logic::ApplyCameraTrans(1.0f, settings.get());
    // The matrix is evaluated in the layer's own time, hence the conversion from the 1.0 s passed
    // to ApplyCameraTrans.
    const glm::mat4 m = layer->GetWorldTransMat3D(layer->ToLocalTime(1.0f));
    const glm::vec3 want = glm::vec3(m * glm::vec4(2, 4, 6, 1));
    EXPECT_NEAR(glm::distance(GlobalCamera::Camera.position, want), 0.0f, 1e-3f);
    // Guards the check above: were the layer's matrix the identity, an ignored link would give the
    // same position and pass.
    EXPECT_GT(glm::distance(want, glm::vec3(2, 4, 6)), 1.0f) << "the link moved it";
    const glm::vec3 forward = GlobalCamera::Camera.rotation * glm::vec3(0, 0, 1);
    const glm::vec3 solvedForward = turned * glm::vec3(0, 0, 1);
    // The solved forward is (1, 0, 0), since a quarter turn about y takes z to x. A w of 0 keeps
    // the layer's translation out of a direction, and normalising removes its scale.
    const glm::vec3 wantForward = glm::normalize(glm::vec3(m * glm::vec4(solvedForward, 0)));
    EXPECT_NEAR(glm::dot(forward, wantForward), 1.0f, 1e-3f);
}

namespace {
class SolvedCameraDraw : public QvTest::DrawTest {};
} // namespace

TEST_F(SolvedCameraDraw, ASolvedCameraMovesWhatThe3DLayersShow) {
    auto a = Fill(root, {1, 0, 0, 1}, "A");
    a->Transform()->Enable3D = true;
    Prepare();
    auto& cam3d = GlobalCamera::Camera;
    // The camera outlives this test, so its field of view is kept here and put back after the
    // second draw.
    const float fov = cam3d.fieldOfView;
    cam3d.fieldOfView = 4.0f; // the quad, ten units away, fills most of the picture's height
    cam3d.position = {0, 0, -10};
    cam3d.rotation = glm::quat(1, 0, 0, 0);
    root->Draw(1.0f, false);
    QvTest::ExpectPixelNear(QvTest::PixelAt(Output(), QvTest::kW, QvTest::kW / 2, QvTest::kH / 2), {255, 0, 0, 255}, 2);
    // Read back after the draw, so later checks compare with the pose the pass left behind and not
    // with the one assigned above.
    const glm::vec3 own = cam3d.position; // where the 3D pass framed the layer plane
    // A solve that stands the camera one unit to the side: the quad leaves the centre.
    auto settings = root->GetProp<Data::Data3DSettings>();
    settings->SfmData = std::make_shared<Data::SfmData>(
        std::vector<std::shared_ptr<Data::QVSfMPoint3D>>{},
        std::vector<std::shared_ptr<Data::QVSfMCamera>>{SolvedCameraRecord(0, {1, 0, -10}, glm::quat(1, 0, 0, 0)),
                                                        SolvedCameraRecord(1, {1, 0, -10}, glm::quat(1, 0, 0, 0))},
        "", std::map<int, double>{{0, 0.0}, {1, 1.0}}, 0.2, 1.0, 35.0f, 36.0f, 20.25f);
    // Nothing here calls ApplyCameraTrans first: Draw itself has to pick the solve up from the
    // settings.
    root->Draw(1.0f, false);
    const auto moved = Output();
    cam3d.fieldOfView = fov;
    EXPECT_EQ(cam3d.position, glm::vec3(1, 0, -10));
    EXPECT_TRUE(cam3d.usePhysicalProperties) << "the solved lens draws the 3D layers";
    EXPECT_EQ(cam3d.focalLength, 35.0f);
    EXPECT_EQ(cam3d.sensorSize, glm::vec2(36.0f, 20.25f));
    QvTest::ExpectPixelNear(QvTest::PixelAt(moved, QvTest::kW, QvTest::kW / 2, QvTest::kH / 2), {0, 0, 0, 255}, 2);
    // Null settings release the camera even though the solve is still stored in the project's
    // settings.
    Logic::ApplyCameraTrans(0.0f, nullptr);
    EXPECT_EQ(cam3d.position, own) << "the camera's own pose is back";
    // Without the solve the next pass draws with the settings' own view again, not the lens.
    settings->SfmData.reset();
    root->Draw(1.0f, false);
    EXPECT_FALSE(cam3d.usePhysicalProperties);
    EXPECT_EQ(cam3d.position, own);
    QvTest::ExpectPixelNear(QvTest::PixelAt(Output(), QvTest::kW, QvTest::kW / 2, QvTest::kH / 2), {255, 0, 0, 255}, 2);
}
