#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "media/native/QVVision.h"
#include "support/SyntheticVideo.h"

namespace {

constexpr int kW = 320, kH = 240, kSide = 64;

// Top-left corner of the square at frame i: a loop around the frame's middle, up to ~7 px a frame.
cv::Point2d SquareAt(int i) {
    const double a = 2.0 * std::numbers::pi * i / 60.0;
    return {kW / 2.0 - kSide / 2.0 + 70.0 * std::sin(a), kH / 2.0 - kSide / 2.0 + 45.0 * std::sin(2 * a)};
}

std::vector<std::uint8_t> SquareMask(cv::Point2d at) {
    std::vector<std::uint8_t> m(size_t(kW) * kH * 4, 0);
    for (int y = int(std::ceil(at.y)); y < int(at.y) + kSide; ++y)
        for (int x = int(std::ceil(at.x)); x < int(at.x) + kSide; ++x)
            if (x >= 0 && y >= 0 && x < kW && y < kH)
                for (int k = 0; k < 4; ++k) m[(size_t(y) * kW + size_t(x)) * 4 + size_t(k)] = 255;
    return m;
}

} // namespace

// The tracker is fed the region at its tracked (not its true) position, as the tracking driver
// does, so errors would accumulate; the tracked centre must stay within 2 px over 60 frames.
TEST(RegionTracker, FollowsATexturedSquareOnAKnownPath) {
    const cv::Mat background = QvTest::Texture(kW, kH, 7, 60);
    const cv::Mat patch = QvTest::Texture(kSide, kSide, 11, 120);
    for (int type : {QV_MOTION_TRANSLATION, QV_MOTION_SIMILARITY}) {
        SCOPED_TRACE(type);
        qv_tracker* t = qv_tracker_create(kW, kH, 100, 0.5f);
        ASSERT_NE(t, nullptr);
        auto frame = QvTest::Bytes(QvTest::SquareFrame(background, patch, SquareAt(0).x, SquareAt(0).y));
        ASSERT_EQ(qv_tracker_begin(t, frame.data()), 1);
        cv::Point2d tracked = SquareAt(0);
        double worst = 0;
        for (int i = 1; i <= 60; ++i) {
            auto next = QvTest::Bytes(QvTest::SquareFrame(background, patch, SquareAt(i).x, SquareAt(i).y));
            const auto mask = SquareMask(tracked);
            float p[4] = {9, 9, 9, 9};
            ASSERT_EQ(qv_tracker_track(t, next.data(), mask.data(), type, p), 1) << "frame " << i;
            // The motion is about the frame centre: move the square's centre with it.
            const double cx = tracked.x + kSide / 2.0 - kW / 2.0, cy = tracked.y + kSide / 2.0 - kH / 2.0;
            const double nx = type == QV_MOTION_TRANSLATION ? cx + p[0] : (1 + p[2]) * cx - p[3] * cy + p[0];
            const double ny = type == QV_MOTION_TRANSLATION ? cy + p[1] : p[3] * cx + (1 + p[2]) * cy + p[1];
            tracked = {nx + kW / 2.0 - kSide / 2.0, ny + kH / 2.0 - kSide / 2.0};
            worst = std::max(worst, cv::norm(tracked - SquareAt(i)));
            ASSERT_EQ(qv_tracker_begin(t, next.data()), 1);
        }
        EXPECT_LT(worst, 2.0);
        std::printf("tracker type %d: largest drift over 60 frames %.3f px\n", type, worst);
        qv_tracker_free(t);
    }
}

TEST(RegionTracker, ReportsLossAndMissingReference) {
    const cv::Mat background = QvTest::Texture(kW, kH, 7, 60);
    const cv::Mat patch = QvTest::Texture(kSide, kSide, 11, 120);
    auto a = QvTest::Bytes(QvTest::SquareFrame(background, patch, 100, 80));
    const auto mask = SquareMask({100, 80});
    float p[4];
    qv_tracker* t = qv_tracker_create(kW, kH, 100, 0.9f);
    EXPECT_EQ(qv_tracker_track(t, a.data(), mask.data(), QV_MOTION_TRANSLATION, p), 0) << "no reference yet";
    ASSERT_EQ(qv_tracker_begin(t, a.data()), 1);
    // The next frame shows something else altogether: the fit cannot reach the correlation.
    auto other = QvTest::Bytes(QvTest::Texture(kW, kH, 99, 400));
    EXPECT_EQ(qv_tracker_track(t, other.data(), mask.data(), QV_MOTION_TRANSLATION, p), 0);
    EXPECT_EQ(qv_tracker_track(t, a.data(), mask.data(), 7, p), 0) << "unknown motion model";
    EXPECT_EQ(qv_tracker_track(nullptr, a.data(), mask.data(), 0, p), 0);
    qv_tracker_free(t);
    EXPECT_EQ(qv_tracker_create(0, 10, 100, 0.5f), nullptr);
}

// A pattern sliding 6 px to the right and 3 px down between two frames: the frame half way made
// along the flow is much closer to the true middle frame than the plain blend.
TEST(OpticalFlow, InBetweenFrameBeatsTheBlend) {
    constexpr int w = 192, h = 128;
    const cv::Mat big = QvTest::Texture(w + 40, h + 40, 5, 500);
    auto at = [&](double dx, double dy) {
        cv::Mat out;
        cv::Mat m = (cv::Mat_<double>(2, 3) << 1, 0, -20 + dx, 0, 1, -20 + dy);
        cv::warpAffine(big, out, m, cv::Size(w, h), cv::INTER_LINEAR);
        return QvTest::Bytes(out);
    };
    const auto a = at(0, 0), b = at(6, 3), mid = at(3, 1.5);
    qv_of_params p{0.01f, 6, 20, 0.5f, 0.15f, 32, 1, 0, w, h};
    std::vector<float> ab(size_t(w) * h * 2), ba(ab.size());
    ASSERT_EQ(qv_of_compute(&p, a.data(), b.data(), w, h, ab.data()), 1);
    ASSERT_EQ(qv_of_compute(&p, b.data(), a.data(), w, h, ba.data()), 1);
    std::vector<std::uint8_t> made(a.size()), blend(a.size());
    ASSERT_EQ(qv_of_interpolate(a.data(), b.data(), w, h, ab.data(), ba.data(), w, h, 0.5f, made.data()), 1);
    for (size_t i = 0; i < a.size(); ++i) blend[i] = std::uint8_t((int(a[i]) + int(b[i]) + 1) / 2);
    // Compared away from the borders, where content enters the frame.
    auto error = [&](const std::vector<std::uint8_t>& img) {
        double e = 0;
        int n = 0;
        for (int y = 12; y < h - 12; ++y)
            for (int x = 12; x < w - 12; ++x)
                for (int k = 0; k < 3; ++k, ++n)
                    e += std::abs(int(img[(size_t(y) * w + x) * 3 + k]) - int(mid[(size_t(y) * w + x) * 3 + k]));
        return e / n;
    };
    const double flowError = error(made), blendError = error(blend);
    std::printf("in-between frame: flow %.2f, blend %.2f (mean abs difference)\n", flowError, blendError);
    EXPECT_LT(flowError, blendError * 0.5);
    // The field itself: the middle of the frame moved by (6, 3).
    const float* f = &ab[(size_t(h / 2) * w + w / 2) * 2];
    EXPECT_NEAR(f[0], 6.0f, 0.5f);
    EXPECT_NEAR(f[1], 3.0f, 0.5f);

    // At a reduced flow size the field is scaled up to the frame.
    qv_of_params half = p;
    half.w = w / 2;
    half.h = h / 2;
    std::vector<float> abh(size_t(half.w) * half.h * 2), bah(abh.size());
    ASSERT_EQ(qv_of_compute(&half, a.data(), b.data(), w, h, abh.data()), 1);
    ASSERT_EQ(qv_of_compute(&half, b.data(), a.data(), w, h, bah.data()), 1);
    ASSERT_EQ(qv_of_interpolate(a.data(), b.data(), w, h, abh.data(), bah.data(), half.w, half.h, 0.5f, made.data()),
              1);
    EXPECT_LT(error(made), blendError * 0.6);
    EXPECT_EQ(qv_of_compute(nullptr, a.data(), b.data(), w, h, ab.data()), 0);
}

// The room scene seen along a known arc: the solve recovers the camera path up to a similarity,
// with its reprojection error reported.
TEST(CameraSolve, RecoversTheCameraPathOfARenderedScene) {
    constexpr int w = 400, h = 240, frames = 36;
    constexpr double f = 300;
    qv_sfm* s = qv_sfm_init(w, h, 0, float(f * 0.9));
    ASSERT_NE(s, nullptr);
    std::vector<cv::Vec3d> truth;
    for (int i = 0; i < frames; ++i) {
        const QvTest::Pose pose = QvTest::RoomCamera(i, frames);
        truth.push_back(pose.centre);
        auto img = QvTest::Bytes(QvTest::RenderRoom(pose, w, h, f));
        ASSERT_EQ(qv_sfm_addview(s, img.data(), nullptr, 0, i, w, h), 1);
    }
    const double error = qv_sfm_solve_camera(s, float(f * 0.9), 5, 0.7f, 0.6f, 0, 5);
    ASSERT_GE(error, 0.0);
    const int n = qv_sfm_camera_count(s);
    std::vector<qv_sfm_camera> cams(static_cast<size_t>(n));
    float focal = 0;
    int rw = 0, rh = 0;
    ASSERT_EQ(qv_sfm_retrieve_cameras(s, cams.data(), n, &focal, &rw, &rh), n);
    EXPECT_EQ(rw, w);
    EXPECT_EQ(rh, h);
    EXPECT_GT(n, frames * 3 / 4);
    std::vector<cv::Vec3d> found, expected;
    for (size_t i = 0; i < cams.size(); ++i) {
        if (i) EXPECT_LT(cams[i - 1].frame, cams[i].frame) << "sorted by frame";
        // Back from the engine axes (y up) to the renderer's (y down); both look along +z.
        found.emplace_back(cams[i].x, -cams[i].y, cams[i].z);
        expected.push_back(truth[size_t(cams[i].frame)]);
        const double qn = std::sqrt(cams[i].rx * cams[i].rx + cams[i].ry * cams[i].ry + cams[i].rz * cams[i].rz +
                                    cams[i].rw * cams[i].rw);
        EXPECT_NEAR(qn, 1.0, 1e-3);
    }
    const double pathError = QvTest::AlignedPathError(found, expected);
    std::printf("camera solve: %d of %d cameras, reprojection %.3f px, focal %.1f (true %.0f), path error %.2f%% of "
                "its extent\n",
                n, frames, error, focal, f, pathError * 100);
    EXPECT_LT(error, 1.5);
    EXPECT_LT(pathError, 0.05);
    EXPECT_NEAR(focal, f, f * 0.05);

    // Points come best first; removing the worst ones and solving again works on the same views.
    const int np = qv_sfm_point_count(s);
    ASSERT_GT(np, 50);
    std::vector<qv_sfm_point> pts(static_cast<size_t>(np));
    ASSERT_EQ(qv_sfm_retrieve_points(s, pts.data(), np), np);
    for (int i = 1; i < np; ++i) ASSERT_LE(pts[size_t(i - 1)].rmse, pts[size_t(i)].rmse);
    const int worst[] = {np - 1, np - 2, 100000};
    qv_sfm_remove_points(s, worst, 3, 0.0f);
    EXPECT_GE(qv_sfm_solve_camera(s, float(f * 0.9), 5, 0.7f, 0.6f, 0, 5), 0.0);
    EXPECT_GT(qv_sfm_camera_count(s), frames * 3 / 4);
    qv_sfm_free(s);
}

TEST(CameraSolve, FailsWithoutEnoughViews) {
    qv_sfm* s = qv_sfm_init(64, 48, 0, 50);
    std::vector<std::uint8_t> flat(64 * 48 * 3, 90);
    EXPECT_LT(qv_sfm_solve_camera(s, 50, 5, 0.5f, 0.6f, 0, 5), 0.0) << "no views";
    EXPECT_EQ(qv_sfm_addview(s, flat.data(), nullptr, 0, 0, 32, 48), 0) << "wrong size";
    ASSERT_EQ(qv_sfm_addview(s, flat.data(), nullptr, 0, 0, 64, 48), 1);
    ASSERT_EQ(qv_sfm_addview(s, flat.data(), nullptr, 0, 1, 64, 48), 1);
    EXPECT_LT(qv_sfm_solve_camera(s, 50, 5, 0.5f, 0.6f, 0, 5), 0.0) << "featureless views";
    EXPECT_EQ(qv_sfm_camera_count(s), 0);
    qv_sfm_free(s);
    EXPECT_EQ(qv_sfm_init(0, 48, 0, 50), nullptr);
}
