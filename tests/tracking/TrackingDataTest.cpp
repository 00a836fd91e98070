/*
 * Checks the record of tracked motion, from single motions up to the values a shader receives. A
 * canvas point runs from 0 to 1 with y up. To apply the motions it is turned into tracking pixels
 * with y down, measured from the frame's centre, moved by the motions in list order and turned
 * back. GetCurWarp gives the opposite direction, an inverse map that stays in centred pixels. The
 * rest covers trimming and smoothing the list, parameters without an inverse, reading older files
 * and the tracker's region values. The shader values are global, so they are reset before they are
 * read.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/gpu/CommandBuffer.h"
#include "engine/gpu/Globals.h"
#include "engine/serial/Serializer.h"
#include "model/params/GroupParam.h"
#include "model/params/PEnum.h"
#include "vision/tracking/DataMotionTracker.h"
#include "model/tracking/DataMotion.h"
#include "model/tracking/DataTracking.h"

using namespace Quorvel::Data;

namespace {

// A norm size of 1 x 1 makes the canvas span the whole frame. At the default size the centre is
// pixel (320, 180), the offset that the hand calculations below subtract and add.
DataTracking Record(glm::vec2 size = {640, 360}, int rotation = 0) {
    DataTracking r;
    r.AssetSize = size;
    r.NormSize = {1, 1};
    r.AssetRotation = rotation;
    return r;
}

void ExpectNear(glm::vec2 a, glm::vec2 b, float eps = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
}

} // namespace

TEST(TrackingData, AnEmptyRecordIsTheIdentity) {
    DataTracking r = Record();
    ExpectNear(r.ApplyTo(glm::vec2(0.3f, 0.7f)), {0.3f, 0.7f});
    ExpectNear(r.GetCenter(nullptr), {0.5f, 0.5f});
    // The six numbers are the upper two rows of a 3x3 matrix, row by row, so indices 2 and 5 hold
    // the translation.
    const auto w = r.GetCurWarp(true);
    EXPECT_EQ(w, (std::array<float, 6>{1, 0, 0, 0, 1, 0}));
}

TEST(TrackingData, SpacesRoundTripForEveryRotation) {
    for (int rotation : {0, 90, 180, 270}) {
        SCOPED_TRACE(rotation);
        DataTracking r = Record({640, 360}, rotation);
        r.NormSize = {0.8f, 0.6f};
        for (glm::vec2 p : {glm::vec2(0.5f, 0.5f), glm::vec2(0.1f, 0.9f), glm::vec2(0.73f, 0.21f)})
            ExpectNear(r.ToUVSpace(r.ToTexSpace(p)), p);
    }
    // Row 0 of the tracking frame is the top of the canvas.
    DataTracking r = Record();
    // A round trip would also accept a flip made in both directions. These two corners settle it:
    // canvas y points up while pixel rows count down.
    ExpectNear(r.ToTexSpace({0.0f, 1.0f}), {0.0f, 0.0f});
    ExpectNear(r.ToTexSpace({1.0f, 0.0f}), {640.0f, 360.0f});
}

TEST(TrackingData, MotionsApplyFromTheirTimeOnAndTheWarpInvertsThem) {
    DataTracking r = Record();
    // Out of order on purpose: the list is never assumed sorted.
    r.Add(std::make_shared<DataMotion>(EMotionType::Translation, 0.0f, WarpParams4{64, 0, 0, 0}));
    r.Add(std::make_shared<DataMotion>(EMotionType::Translation, 5.0f, WarpParams4{0, 36, 0, 0}));
    r.Add(std::make_shared<DataMotion>(EMotionType::Similarity, 0.0f, WarpParams4{0, 0, 0.1f, 0.05f}));
    const glm::vec2 start(0.4f, 0.6f);
    // Traced through: (0.4, 0.6) is pixel (256, 144), or (-64, -36) from the centre. The
    // translation makes it (0, -36), the similarity (1.8, -39.6), and back on the canvas that is
    // about (0.5028, 0.61).
    const glm::vec2 moved = r.ApplyTo(start); // time 0: the motion stamped 5 s is left out
    // By hand in centred pixels: translate 64 right, then the similarity.
    glm::vec2 p = r.ToTexSpace(start) - glm::vec2(320, 180) + glm::vec2(64, 0);
    // The similarity's last two parameters are offsets from the identity: 0.1 and 0.05 give the
    // rows (1.1, -0.05) and (0.05, 1.1), so all zeros means no change.
    p = glm::vec2(1.1f * p.x - 0.05f * p.y, 0.05f * p.x + 1.1f * p.y);
    ExpectNear(moved, r.ToUVSpace(p + glm::vec2(320, 180)));
    // ApplyTo by index counts every motion whatever its time.
    EXPECT_NE(r.ApplyTo(start, 2), moved);
    // Index -1 lies before the first motion, so nothing is applied.
    ExpectNear(r.ApplyTo(start, -1), start);
    // The warp carries the moved point back to where it started (both in centred pixels).
    const auto w = r.GetCurWarp(false);
    // In centred pixels q is (1.8, -39.6), and the warp has to return it to (-64, -36). That works
    // out only if the warp leaves out the motion at 5 s, as ApplyTo did.
    const glm::vec2 q = r.ToTexSpace(moved) - glm::vec2(320, 180);
    const glm::vec2 back(w[0] * q.x + w[1] * q.y + w[2], w[3] * q.x + w[4] * q.y + w[5]);
    ExpectNear(r.ToUVSpace(back + glm::vec2(320, 180)), start, 1e-4f);
}

TEST(TrackingData, RemoveAfterKeepsOrDropsTheMotionAtTheTime) {
    struct Case {
        bool keep;
        size_t left;
    };
    // The motion at 1.00005 s counts as being at 1.0 s, so the time comparison has a tolerance.
    // Keeping it leaves 0, 0.5 and 1.00005; dropping it leaves two. The motion at 2.0 s goes in
    // both cases.
    for (const Case& c : {Case{true, 3}, Case{false, 2}}) {
        DataTracking r = Record();
        for (float t : {0.0f, 0.5f, 1.00005f, 2.0f})
            r.Add(std::make_shared<DataMotion>(EMotionType::Translation, t, WarpParams4{}));
        r.RemoveAfter(1.0f, c.keep);
        EXPECT_EQ(r.Motion.size(), c.left) << c.keep;
    }
}

TEST(TrackingData, SmoothingUsesTheTwoNeighbours) {
    // The first and last motions have one neighbour and stay as they are. The means use the
    // recorded neighbours, not smoothed ones: the third is (100 + 50) / 2 = 75, where a running
    // pass would give (20 + 50) / 2 = 35.
    DataTracking r = Record();
    for (float tx : {10.0f, 100.0f, 30.0f, 50.0f})
        r.Add(std::make_shared<DataMotion>(EMotionType::Translation, 0.0f, WarpParams4{tx, 0, 0, 0}));
    // Smoothed: 10, (10 + 30) / 2, (100 + 50) / 2, 50 -> the inverse translation of the sum.
    EXPECT_NEAR(r.GetCurWarp(true)[2], -(10.0f + 20.0f + 75.0f + 50.0f), 1e-3f);
    EXPECT_NEAR(r.GetCurWarp(false)[2], -190.0f, 1e-3f);
    // Similarity means go through the canonical form: two rotations of +-0.2 average to none.
    const WarpParams4 a = DataMotion::CanonicalToParameters({0, 0, 0.2f, 1.5f});
    const WarpParams4 b = DataMotion::CanonicalToParameters({0, 0, -0.2f, 0.5f});
    // Canonical values hold the angle at index 2 and the scale at index 3, so the means are 0 and
    // (1.5 + 0.5) / 2 = 1. Averaging the raw parameters instead would leave an angle of about 0.1
    // and a scale of about 0.985.
    const WarpParams4 m = DataMotion::ParametersToCanonical(DataMotion::SmoothParams(EMotionType::Similarity, a, b));
    EXPECT_NEAR(m[2], 0.0f, 1e-6f);
    EXPECT_NEAR(m[3], 1.0f, 1e-6f);
}

TEST(TrackingData, InversesMatricesAndDamagedMotions) {
    DataMotion e(EMotionType::Euclidean, 0.0f, WarpParams4{3, 4, float(std::numbers::pi * 0.75), 0});
    // The inverse angle comes back through asin, folded into -90..90 degrees.
    const WarpParams4 inv = e.InvWarpParams();
    EXPECT_NEAR(inv[2], -float(std::numbers::pi * 0.25), 1e-5f);
    // A translation uses two parameters. The stray nines must not reach the inverse, which has
    // zeros in their place.
    DataMotion t(EMotionType::Translation, 0.0f, WarpParams4{3, 4, 9, 9});
    EXPECT_EQ(t.InvWarpParams(), (WarpParams4{-3, -4, 0, 0}));
    // An unknown type yields a zero matrix, which has no inverse, so callers can detect it.
    EXPECT_TRUE(DataMotion::CreateMat(EMotionType(7), {1, 2, 3, 4}).Equals(QVLab::Mathematics::Matrix::Zeros(3)));
    DataMotion s(EMotionType::Similarity, 0.0f, WarpParams4{5, -2, 0.2f, 0.1f});
    // The matrix has rows (1.2, -0.1, 5) and (0.1, 1.2, -2) and determinant 1.45. Its inverse as
    // parameters is about (-4, 2, -0.172, -0.069), and the product below must be the identity.
    const WarpParams4 si = s.InvWarpParams();
    const auto product = s.GetMat() * DataMotion::CreateMat(EMotionType::Similarity, si);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(product(i, j), i == j ? 1.0 : 0.0, 1e-6);

    // A file may hold an unknown model or a scale of -1 (no inverse): the warp leaves them out.
    DataTracking r = Record();
    r.Add(std::make_shared<DataMotion>(EMotionType(9), 0.0f, WarpParams4{1, 1, 1, 1}));
    // A parameter of -1 makes the diagonal 1 - 1 = 0 and the determinant 0. Inverting it would
    // divide by zero and spoil the whole product, not just this motion.
    r.Add(std::make_shared<DataMotion>(EMotionType::Similarity, 0.0f, WarpParams4{0, 0, -1, 0}));
    r.Add(std::make_shared<DataMotion>(EMotionType::Translation, 0.0f, WarpParams4{8, 0, 0, 0}));
    EXPECT_NEAR(r.GetCurWarp(false)[2], -8.0f, 1e-5f);
}

TEST(TrackingData, RecordsOfTheEarlierFormatOpen) {
    // A record written before motions had models: 2x3 canvas maps, no frame size.
    const std::string json = R"({"$type":"Quorvel.Data.DataTracking","Motion":[
        {"$type":"Quorvel.Data.DataMotion","Time":0,"Matrix":[1,0,0.1,0,1,-0.2]}]})";
    std::string error;
    auto r = Engine::Serial::Deserialize<DataTracking>(json, &error);
    ASSERT_TRUE(r) << error;
    ASSERT_EQ(r->Motion.size(), 1u);
    // The checks on the older record come after Attach, whereas the record read back from the
    // current form is used without it.
    r->Attach(nullptr);
    EXPECT_EQ(r->Motion[0]->Type, EMotionType::Translation);
    // The old matrix is in canvas units with y up: 0.5 + 0.1 = 0.6 and 0.5 - 0.2 = 0.3.
    ExpectNear(r->ApplyTo(glm::vec2(0.5f, 0.5f)), {0.6f, 0.3f});
    // Written again in the current form, without the old field.
    const std::string again = Engine::Serial::Serialize(*r);
    EXPECT_EQ(again.find("Matrix"), std::string::npos);
    auto back = Engine::Serial::Deserialize<DataTracking>(again, &error);
    ASSERT_TRUE(back) << error;
    ExpectNear(back->ApplyTo(glm::vec2(0.5f, 0.5f)), {0.6f, 0.3f});

    auto copy = r->Clone();
    // Had the clone shared its motion objects, this write would also zero the original's
    // translation.
    copy->Motion[0]->WarpParams[0] = 0;
    EXPECT_NE(r->Motion[0]->WarpParams[0], 0.0f) << "a clone owns its motions";
}

TEST(TrackingData, TheTrackerPropDrawsItsRegionForTheShapePassAndTheTracker) {
    DataMotionTracker prop(nullptr, DataMotionTracker::EType::MotionTracker);
    EXPECT_EQ(prop.Get<PVector2>("_shape_size")->EvalVec2(0.0f), glm::vec2(0.1f)) << "a new region is 0.1 x 0.1";
    prop.Get<PVector2>("_shape_center")->Set(glm::vec2(0.7f, 0.4f), false);
    struct Case {
        float type;
        int code;
    };
    // The stored choice and the shader's code differ for the last shape: the pen tool is option 2
    // but code 4.
    for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{2, 4}}) {
        prop.Get<PEnum>("_shape_type")->Set(c.type, false);
        // Without the reset, the width set by an earlier case would still be there for the pen
        // tool, which sets none, and the -1 fallback could not show that.
        Engine::Globals::Reset();
        Engine::CommandBuffer cmd;
        prop.SetTrackShader(cmd);
        cmd.Execute();
        const auto& g = Engine::Globals::Properties();
        EXPECT_EQ(g.GetInt("_shape_type", -1), c.code);
        EXPECT_EQ(g.GetInt("_do_motion_warp", -1), 0);
        // The shader takes the centre relative to the middle of the canvas: 0.7 - 0.5 = 0.2 and
        // 0.4 - 0.5 = -0.1.
        EXPECT_NEAR(g.GetVector("_shape_center").x, 0.2f, 1e-6f);
        EXPECT_NEAR(g.GetVector("_shape_center").y, -0.1f, 1e-6f);
        EXPECT_EQ(g.GetFloat("_shape_width", -1.0f), c.code == 4 ? -1.0f : 0.1f);
    }
}
