// qv_sfm: the camera-solve context. Views are reduced to SIFT features as they are added; a solve
// rebuilds the reconstruction from those features (so it can run again after points were
// removed) and publishes cameras and points in the engine's axes (left-handed, y up, cameras
// looking along +z), so the 3D camera and the tools take the stored poses as they are.
#include <algorithm>
#include <cmath>

#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

#include "media/native/NativeCommon.h"
#include "media/native/QVNative.h"
#include "media/native/SfmContext.h"

using namespace Quorvel::Native::Sfm;

namespace {

constexpr int kFeaturesPerView = 2000;

// World and camera axes of OpenCV (right-handed, y down, z forward) to the engine's (left-handed,
// y up, z forward): only y turns over.
const cv::Matx33d kFlip(1, 0, 0, 0, -1, 0, 0, 0, 1);

// The roll of a display rotation (clockwise degrees) about the optical axis.
cv::Matx33d Roll(int rotation) {
    // The stored angle is split into quarter turns, so 270 gives three and a negative angle wraps
    // round: -90 / 90 = -1, (-1 + 4) % 4 = 3. An angle between quarters is cut down, as 135 counts
    // as one. With y down, the matrix takes (1, 0) to (0, 1), right to down, which is clockwise.
    cv::Matx33d r = cv::Matx33d::eye();
    const cv::Matx33d quarter(0, -1, 0, 1, 0, 0, 0, 0, 1);
    for (int k = 0; k < ((rotation / 90) % 4 + 4) % 4; ++k) r = quarter * r;
    return r;
}

// Needs a proper rotation (determinant +1); a matrix with one reflection left in it would give a
// meaningless result.
void ToQuaternion(const cv::Matx33d& m, float q[4]) {
    // Shepperd's method: (w, x, y, z).
    const double tr = m(0, 0) + m(1, 1) + m(2, 2);
    double w, x, y, z;
    // In each branch s is four times the component that the branch takes from the diagonal. The
    // tests pick a component of at least one half, so s is 2 or more and the divisions stay
    // stable. The identity has trace 3, so s = 4 and w = 1; a half turn about x has trace -1, goes
    // to the second branch and gives x = 1, w = 0.
    if (tr > 0) {
        const double s = std::sqrt(tr + 1.0) * 2;
        w = 0.25 * s;
        x = (m(2, 1) - m(1, 2)) / s;
        y = (m(0, 2) - m(2, 0)) / s;
        z = (m(1, 0) - m(0, 1)) / s;
    } else if (m(0, 0) > m(1, 1) && m(0, 0) > m(2, 2)) {
        const double s = std::sqrt(1.0 + m(0, 0) - m(1, 1) - m(2, 2)) * 2;
        w = (m(2, 1) - m(1, 2)) / s;
        x = 0.25 * s;
        y = (m(0, 1) + m(1, 0)) / s;
        z = (m(0, 2) + m(2, 0)) / s;
    } else if (m(1, 1) > m(2, 2)) {
        const double s = std::sqrt(1.0 + m(1, 1) - m(0, 0) - m(2, 2)) * 2;
        w = (m(0, 2) - m(2, 0)) / s;
        x = (m(0, 1) + m(1, 0)) / s;
        y = 0.25 * s;
        z = (m(1, 2) + m(2, 1)) / s;
    } else {
        const double s = std::sqrt(1.0 + m(2, 2) - m(0, 0) - m(1, 1)) * 2;
        w = (m(1, 0) - m(0, 1)) / s;
        x = (m(0, 2) + m(2, 0)) / s;
        y = (m(1, 2) + m(2, 1)) / s;
        z = 0.25 * s;
    }
    q[0] = float(w);
    q[1] = float(x);
    q[2] = float(y);
    q[3] = float(z);
}

// Cameras, views and the first member of each Feature share one index, so p must come from the
// current s->views. Everything is built in local lists first and handed over under the lock at the
// end, which keeps readers from seeing half a solve.
void Publish(qv_sfm* s, const Problem& p) {
    std::vector<qv_sfm_camera> cameras;
    const cv::Matx33d roll = Roll(s->rotation);
    for (size_t i = 0; i < p.cameras.size(); ++i) {
        const Camera& c = p.cameras[i];
        if (!c.registered) continue;
        cv::Matx33d r;
        cv::Rodrigues(c.rvec, r);
        // The stored pose maps world to camera as r * X + t; the centre is the X that this sends
        // to zero. The roll turns the camera about its own centre, so it has no part here.
        const cv::Vec3d centre = -(r.t() * c.tvec);
        // World -> camera in engine axes: flip the world into OpenCV axes, rotate, roll into the
        // displayed frame, flip the camera back. The two reflections keep it a rotation.
        const cv::Matx33d toCamera = kFlip * roll * r * kFlip;
        qv_sfm_camera out{};
        out.frame = s->views[i].frame;
        float q[4];
        ToQuaternion(toCamera, q);
        out.rx = q[0];
        out.ry = q[1];
        out.rz = q[2];
        out.rw = q[3];
        const cv::Vec3d pos = kFlip * centre;
        out.x = float(pos[0]);
        out.y = float(pos[1]);
        out.z = float(pos[2]);
        cameras.push_back(out);
    }
    std::vector<std::pair<qv_sfm_point, std::vector<Feature>>> points;
    // A point is published with its RMS error over registered views alone; with none there is
    // nothing to measure and the track is skipped. Errors of 1 and 3 pixels give sqrt((1 + 9) / 2)
    // = 2.24.
    for (const Track& t : p.tracks) {
        if (!t.triangulated) continue;
        double sum = 0;
        int count = 0, first = -1;
        for (const Feature& f : t.features)
            if (p.cameras[size_t(f.first)].registered) {
                const double e = ReprojectionError(p, t, f);
                sum += e * e;
                ++count;
                if (first < 0) first = s->views[size_t(f.first)].frame;
            }
        if (!count) continue;
        const cv::Vec3d pos = kFlip * t.point;
        // All features of the track go along, those in unregistered views too, so that removing
        // the point later excludes the whole track.
        points.push_back(
            {qv_sfm_point{first, float(pos[0]), float(pos[1]), float(pos[2]), float(std::sqrt(sum / count))},
             t.features});
    }
    // Each point is sorted together with its features, so one index serves both lists afterwards.
    // Lowest error comes first, which means a caller with a short buffer gets the best points;
    // equal errors keep track order.
    std::stable_sort(points.begin(), points.end(),
                     [](const auto& a, const auto& b) { return a.first.rmse < b.first.rmse; });
    std::lock_guard lock(s->resultLock);
    s->cameras = std::move(cameras);
    s->points.clear();
    s->pointFeatures.clear();
    for (auto& [pt, features] : points) {
        s->points.push_back(pt);
        s->pointFeatures.push_back(std::move(features));
    }
    s->solvedFocal = float(p.focal);
}

// Leaves s->removed alone, so points the user removed stay excluded from the next solve.
void ClearResults(qv_sfm* s) {
    std::lock_guard lock(s->resultLock);
    s->cameras.clear();
    s->points.clear();
    s->pointFeatures.clear();
}

} // namespace

extern "C" qv_sfm* qv_sfm_init(int w, int h, int rotation, float focal) {
    // Written as a negated comparison so that a NaN focal length is refused as well.
    if (w <= 0 || h <= 0 || !(focal > 0.0f)) return nullptr;
    auto* s = new qv_sfm;
    s->w = w;
    s->h = h;
    s->rotation = ((rotation % 360) + 360) % 360;
    s->focal = focal;
    return s;
}

// The order of calls fixes the view indices. A solve works on s->views through a pointer and takes
// no lock for it, so views must not be added while one runs.
extern "C" int qv_sfm_addview(qv_sfm* s, const uint8_t* rgb, const uint8_t* mask_rgba, int has_mask, int frame, int w,
                              int h) {
    if (!s || !rgb || w != s->w || h != s->h) return 0;
    cv::Mat grey;
    // The Mat only wraps the caller's tightly packed rows; the conversion reads them and writes to
    // grey, so the const_cast changes nothing.
    cv::cvtColor(cv::Mat(h, w, CV_8UC3, const_cast<uint8_t*>(rgb)), grey, cv::COLOR_RGB2GRAY);
    // An empty mask makes OpenCV search the whole picture; otherwise features are sought where the
    // mask is not zero.
    cv::Mat keep;
    if (has_mask && mask_rgba) {
        // Opaque white is left out.
        keep = cv::Mat(h, w, CV_8U);
        for (int i = 0; i < w * h; ++i) {
            const uint8_t* p = mask_rgba + size_t(i) * 4;
            keep.data[i] = (p[3] > 127 && p[0] > 127 && p[1] > 127 && p[2] > 127) ? 0 : 255;
        }
    }
    View v;
    v.frame = frame;
    auto sift = cv::SIFT::create(kFeaturesPerView);
    sift->detectAndCompute(grey, keep, v.keypoints, v.descriptors);
    s->views.push_back(std::move(v));
    return 1;
}

// Returns the mean reprojection error in pixels, -1 on failure or -2 when cancelled. Earlier
// results are cleared before any check, so an unsuccessful solve leaves no old cameras behind.
extern "C" double qv_sfm_solve_camera(qv_sfm* s, float focal, int overlap_count, float match_dist, float filter_dist,
                                      int /*mode*/, int /*graph_simplification*/) {
    if (!s) return -1.0;
    // A cancel request made before this point is forgotten; only one that arrives during the solve
    // counts.
    s->cancel.store(false);
    s->progress.store(0.0f);
    ClearResults(s);
    if (s->views.size() < 2) return -1.0;
    Settings settings;
    settings.focal = focal > 0.0f ? focal : s->focal;
    settings.overlap = std::clamp(overlap_count, 1, 15);
    settings.ratio = std::clamp(double(match_dist), 0.1, 1.0);
    // A filter_dist of 1.5 allows 3 pixels, while 0.1 would give 0.2 and is raised to 0.5.
    settings.filterPixels = std::max(0.5, 2.0 * double(filter_dist));
    try {
        Problem p;
        p.views = &s->views;
        p.cancel = &s->cancel;
        p.progress = &s->progress;
        p.focal = settings.focal;
        p.cx = s->w * 0.5;
        p.cy = s->h * 0.5;
        p.tracks = BuildTracks(s->views, settings, s->removed, s->cancel, s->progress);
        if (s->cancel.load()) return -2.0;
        p.cameras.assign(s->views.size(), Camera{});
        if (!Reconstruct(p)) return s->cancel.load() ? -2.0 : -1.0;
        // This is a plain mean over all observations, unlike the RMS stored per point: errors of 1
        // and 3 give 2 here.
        double sum = 0;
        int count = 0;
        for (const Track& t : p.tracks)
            if (t.triangulated)
                for (const Feature& f : t.features)
                    if (p.cameras[size_t(f.first)].registered) {
                        sum += ReprojectionError(p, t, f);
                        ++count;
                    }
        if (!count) return -1.0;
        Publish(s, p);
        s->progress.store(1.0f);
        return sum / count;
    } catch (const std::exception& e) {
        Quorvel::Native::LogLine(QV_LOG_ERROR, "camera solve failed: %s", e.what());
        ClearResults(s);
        return -1.0;
    }
}

extern "C" void qv_sfm_cancel(qv_sfm* s) {
    if (s) s->cancel.store(true);
}

extern "C" float qv_sfm_progress(qv_sfm* s) { return s ? s->progress.load() : 0.0f; }

extern "C" int qv_sfm_camera_count(qv_sfm* s) {
    if (!s) return 0;
    std::lock_guard lock(s->resultLock);
    return int(s->cameras.size());
}

extern "C" int qv_sfm_point_count(qv_sfm* s) {
    if (!s) return 0;
    std::lock_guard lock(s->resultLock);
    return int(s->points.size());
}

// With a null out the function still reports focal length and frame size, but returns 0. The copy
// is limited to max because the number of cameras may have changed since the caller asked for it.
extern "C" int qv_sfm_retrieve_cameras(qv_sfm* s, qv_sfm_camera* out, int max, float* focal, int* w, int* h) {
    if (!s) return 0;
    std::lock_guard lock(s->resultLock);
    const int n = std::min(max, int(s->cameras.size()));
    for (int i = 0; out && i < n; ++i) out[i] = s->cameras[size_t(i)];
    if (focal) *focal = s->solvedFocal;
    if (w) *w = s->w;
    if (h) *h = s->h;
    return out ? n : 0;
}

extern "C" int qv_sfm_retrieve_points(qv_sfm* s, qv_sfm_point* out, int max) {
    if (!s || !out) return 0;
    std::lock_guard lock(s->resultLock);
    const int n = std::min(max, int(s->points.size()));
    for (int i = 0; i < n; ++i) out[i] = s->points[size_t(i)];
    return n;
}

// Only marks features for the next solve. The published lists stay as they are, so indices keep
// their meaning across several calls until a solve replaces the points.
extern "C" void qv_sfm_remove_points(qv_sfm* s, const int* indices, int count, float threshold) {
    if (!s) return;
    std::lock_guard lock(s->resultLock);
    const int n = int(s->points.size());
    auto drop = [s](int i) {
        for (const Feature& f : s->pointFeatures[size_t(i)]) s->removed.insert(f);
    };
    for (int k = 0; indices && k < count; ++k)
        if (indices[k] >= 0 && indices[k] < n) drop(indices[k]);
    // A threshold of zero or less switches this test off; a point whose error equals the threshold
    // stays.
    if (threshold > 0.0f)
        for (int i = 0; i < n; ++i)
            if (s->points[size_t(i)].rmse > threshold) drop(i);
}

extern "C" void qv_sfm_free(qv_sfm* s) { delete s; }
