// Bundle adjustment of a camera solve on Ceres: every camera's pose, every triangulated point and
// optionally the shared focal length, against the pixel observations (principal point at the
// frame centre, no distortion). The first registered camera fixes the frame of reference.
#include <array>
#include <cmath>
#include <limits>

#include <opencv2/calib3d.hpp>

#include <ceres/ceres.h>
#include <ceres/rotation.h>

#include "media/native/SfmContext.h"

namespace Quorvel::Native::Sfm {

namespace {

struct Reprojection {
    double u, v, cx, cy;
    template <typename T>
    bool operator()(const T* rot, const T* trans, const T* focal, const T* point, T* res) const {
        T p[3];
        ceres::AngleAxisRotatePoint(rot, point, p);
        p[0] += trans[0];
        p[1] += trans[1];
        p[2] += trans[2];
        res[0] = focal[0] * p[0] / p[2] + T(cx) - T(u);
        res[1] = focal[0] * p[1] / p[2] + T(cy) - T(v);
        return true;
    }
};

} // namespace

double ReprojectionError(const Problem& p, const Track& t, const Feature& f) {
    const Camera& c = p.cameras[size_t(f.first)];
    cv::Matx33d r;
    cv::Rodrigues(c.rvec, r);
    const cv::Vec3d q = r * t.point + c.tvec;
    if (q[2] <= 1e-9) return std::numeric_limits<double>::infinity();
    const cv::Point2d px = Pixel(p, f);
    const double du = p.focal * q[0] / q[2] + p.cx - px.x, dv = p.focal * q[1] / q[2] + p.cy - px.y;
    return std::sqrt(du * du + dv * dv);
}

int RejectOutliers(Problem& p, double maxError) {
    int dropped = 0;
    for (Track& t : p.tracks) {
        if (!t.triangulated) continue;
        for (const Feature& f : t.features) {
            if (!p.cameras[size_t(f.first)].registered) continue;
            if (ReprojectionError(p, t, f) > maxError) {
                t.triangulated = false;
                ++dropped;
                break;
            }
        }
    }
    return dropped;
}

void BundleAdjust(Problem& p, bool refineFocal) {
    ceres::Problem problem;
    std::vector<std::array<double, 3>> rot(p.cameras.size()), trans(p.cameras.size());
    std::vector<std::array<double, 3>> pts(p.tracks.size());
    double focal = p.focal;
    for (size_t i = 0; i < p.cameras.size(); ++i)
        for (int k = 0; k < 3; ++k) {
            rot[i][size_t(k)] = p.cameras[i].rvec[k];
            trans[i][size_t(k)] = p.cameras[i].tvec[k];
        }
    int firstCamera = -1;
    bool any = false;
    for (size_t ti = 0; ti < p.tracks.size(); ++ti) {
        const Track& t = p.tracks[ti];
        if (!t.triangulated) continue;
        for (int k = 0; k < 3; ++k) pts[ti][size_t(k)] = t.point[k];
        for (const Feature& f : t.features) {
            if (!p.cameras[size_t(f.first)].registered) continue;
            const cv::Point2d px = Pixel(p, f);
            auto* cost = new ceres::AutoDiffCostFunction<Reprojection, 2, 3, 3, 1, 3>(
                new Reprojection{px.x, px.y, p.cx, p.cy});
            problem.AddResidualBlock(cost, new ceres::HuberLoss(2.0), rot[size_t(f.first)].data(),
                                     trans[size_t(f.first)].data(), &focal, pts[ti].data());
            if (firstCamera < 0 || f.first < firstCamera) firstCamera = f.first;
            any = true;
        }
    }
    if (!any) return;
    for (size_t i = 0; i < p.cameras.size(); ++i)
        if (p.cameras[i].registered && int(i) == firstCamera) {
            problem.SetParameterBlockConstant(rot[i].data());
            problem.SetParameterBlockConstant(trans[i].data());
        }
    if (!refineFocal) problem.SetParameterBlockConstant(&focal);
    else problem.SetParameterLowerBound(&focal, 0, 0.1 * p.focal);

    ceres::Solver::Options options;
    options.linear_solver_type = ceres::SPARSE_SCHUR;
    options.max_num_iterations = refineFocal ? 100 : 30;
    options.num_threads = 4;
    options.logging_type = ceres::SILENT;
    ceres::Solver::Summary summary;
    ceres::Solve(options, &problem, &summary);

    p.focal = focal;
    for (size_t i = 0; i < p.cameras.size(); ++i)
        for (int k = 0; k < 3; ++k) {
            p.cameras[i].rvec[k] = rot[i][size_t(k)];
            p.cameras[i].tvec[k] = trans[i][size_t(k)];
        }
    for (size_t ti = 0; ti < p.tracks.size(); ++ti)
        if (p.tracks[ti].triangulated) p.tracks[ti].point = cv::Vec3d(pts[ti][0], pts[ti][1], pts[ti][2]);
}

} // namespace Quorvel::Native::Sfm
