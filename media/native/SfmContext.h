#pragma once
// The state of a camera-solve context (qv_sfm) and the steps of the solve, shared by the entry
// points (CameraSolve.cpp), the reconstruction (SfmReconstruction.cpp) and the bundle adjustment
// (SfmBundle.cpp).
#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/features2d.hpp>

#include "media/native/QVVision.h"

namespace Quorvel::Native::Sfm {

struct View {
    int frame = 0;
    std::vector<cv::KeyPoint> keypoints;
    cv::Mat descriptors;
};

// A feature of one view: (view index, keypoint index).
using Feature = std::pair<int, int>;

struct Track {
    std::vector<Feature> features; // at most one per view
    cv::Vec3d point{0, 0, 0};
    bool triangulated = false;
};

struct Camera {
    bool registered = false;
    cv::Vec3d rvec{0, 0, 0}; // world -> camera, angle-axis
    cv::Vec3d tvec{0, 0, 0};
};

struct Settings {
    double focal = 0;
    int overlap = 5;
    double ratio = 0.5;
    double filterPixels = 1.2;
};

// Everything one solve works on; made fresh for each solve from the context's views.
struct Problem {
    const std::vector<View>* views = nullptr;
    std::vector<Track> tracks;
    std::vector<Camera> cameras; // one per view
    double focal = 0;
    double cx = 0, cy = 0;
    std::atomic<bool>* cancel = nullptr;
    std::atomic<float>* progress = nullptr;
    bool Cancelled() const { return cancel && cancel->load(); }
};

// Pixel position of a feature.
inline cv::Point2d Pixel(const Problem& p, const Feature& f) {
    const auto& k = (*p.views)[size_t(f.first)].keypoints[size_t(f.second)];
    return {k.pt.x, k.pt.y};
}

// Matches every view with its next `overlap` views and joins the matches into tracks, leaving
// out the tracks that hold a removed feature.
std::vector<Track> BuildTracks(const std::vector<View>& views, const Settings& s, const std::set<Feature>& removed,
                               const std::atomic<bool>& cancel, std::atomic<float>& progress);
// Incremental reconstruction from the best early pair; false when no pair starts it.
bool Reconstruct(Problem& p);
// Refines cameras, points and (with refineFocal) the focal length.
void BundleAdjust(Problem& p, bool refineFocal);
// Reprojection error of one observation in pixels (infinite behind the camera).
double ReprojectionError(const Problem& p, const Track& t, const Feature& f);
// Un-triangulates the tracks whose worst observation exceeds `maxError` pixels; returns how many.
int RejectOutliers(Problem& p, double maxError);

} // namespace Quorvel::Native::Sfm

struct qv_sfm {
    int w = 0, h = 0, rotation = 0;
    float focal = 0;
    std::vector<Quorvel::Native::Sfm::View> views;
    std::set<Quorvel::Native::Sfm::Feature> removed;
    std::atomic<bool> cancel{false};
    std::atomic<float> progress{0.0f};
    // Results of the last solve, and for each retrieved point the track's features.
    std::mutex resultLock;
    std::vector<qv_sfm_camera> cameras;
    std::vector<qv_sfm_point> points;
    std::vector<std::vector<Quorvel::Native::Sfm::Feature>> pointFeatures;
    float solvedFocal = 0;
};
