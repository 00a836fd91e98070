// The incremental reconstruction of a camera solve: features matched between nearby views and
// joined into tracks, a first pair posed from its essential matrix, then every further view
// posed from the points it sees (PnP) and new points triangulated, with bundle adjustments
// along the way.
#include <algorithm>
#include <cmath>
#include <numeric>

#include <opencv2/calib3d.hpp>

#include "media/native/SfmContext.h"

namespace Quorvel::Native::Sfm {

namespace {

constexpr int kMinPairMatches = 30;
constexpr int kMinPnP = 12;
constexpr double kMaxError = 4.0;

// Union-find over every feature of every view.
struct Joiner {
    std::vector<int> parent;
    int Find(int i) {
        while (parent[size_t(i)] != i) i = parent[size_t(i)] = parent[size_t(parent[size_t(i)])];
        return i;
    }
    void Join(int a, int b) {
        a = Find(a);
        b = Find(b);
        if (a != b) parent[size_t(std::max(a, b))] = std::min(a, b);
    }
};

std::vector<std::pair<int, int>> MatchPair(const View& a, const View& b, const Settings& s) {
    std::vector<std::pair<int, int>> out;
    if (a.descriptors.empty() || b.descriptors.empty()) return out;
    cv::BFMatcher matcher(cv::NORM_L2);
    std::vector<std::vector<cv::DMatch>> knn;
    matcher.knnMatch(a.descriptors, b.descriptors, knn, 2);
    std::vector<cv::Point2f> pa, pb;
    for (const auto& m : knn)
        if (m.size() == 2 && m[0].distance < s.ratio * m[1].distance) {
            out.emplace_back(m[0].queryIdx, m[0].trainIdx);
            pa.push_back(a.keypoints[size_t(m[0].queryIdx)].pt);
            pb.push_back(b.keypoints[size_t(m[0].trainIdx)].pt);
        }
    if (int(out.size()) < kMinPairMatches) return {};
    std::vector<uchar> inlier;
    cv::findFundamentalMat(pa, pb, cv::FM_RANSAC, s.filterPixels, 0.999, inlier);
    std::vector<std::pair<int, int>> kept;
    for (size_t i = 0; i < out.size(); ++i)
        if (i < inlier.size() && inlier[i]) kept.push_back(out[i]);
    if (int(kept.size()) < kMinPairMatches) return {};
    return kept;
}

cv::Matx34d Projection(const Camera& c) {
    cv::Matx33d r;
    cv::Rodrigues(c.rvec, r);
    return {r(0, 0), r(0, 1),   r(0, 2), c.tvec[0], r(1, 0), r(1, 1),
            r(1, 2), c.tvec[1], r(2, 0), r(2, 1),   r(2, 2), c.tvec[2]};
}

cv::Vec3d Centre(const Camera& c) {
    cv::Matx33d r;
    cv::Rodrigues(c.rvec, r);
    return -(r.t() * c.tvec);
}

cv::Point2d Normalised(const Problem& p, const Feature& f) {
    const cv::Point2d px = Pixel(p, f);
    return {(px.x - p.cx) / p.focal, (px.y - p.cy) / p.focal};
}

// Triangulates a track from its two registered views farthest apart; kept only when in front of
// both, seen at an angle of at least a degree and reprojected within the error bound.
bool Triangulate(Problem& p, Track& t) {
    std::vector<Feature> seen;
    for (const Feature& f : t.features)
        if (p.cameras[size_t(f.first)].registered) seen.push_back(f);
    if (seen.size() < 2) return false;
    const Feature a = seen.front(), b = seen.back();
    const cv::Point2d na = Normalised(p, a), nb = Normalised(p, b);
    cv::Mat pts4;
    cv::triangulatePoints(cv::Mat(Projection(p.cameras[size_t(a.first)])),
                          cv::Mat(Projection(p.cameras[size_t(b.first)])), cv::Mat(cv::Matx21d(na.x, na.y)),
                          cv::Mat(cv::Matx21d(nb.x, nb.y)), pts4);
    const double wq = pts4.at<double>(3, 0);
    if (std::abs(wq) < 1e-12) return false;
    t.point = cv::Vec3d(pts4.at<double>(0, 0) / wq, pts4.at<double>(1, 0) / wq, pts4.at<double>(2, 0) / wq);
    const cv::Vec3d ra = t.point - Centre(p.cameras[size_t(a.first)]),
                    rb = t.point - Centre(p.cameras[size_t(b.first)]);
    const double cosAngle = ra.dot(rb) / (cv::norm(ra) * cv::norm(rb) + 1e-12);
    if (cosAngle > std::cos(1.0 * CV_PI / 180.0)) return false;
    for (const Feature& f : seen)
        if (ReprojectionError(p, t, f) > kMaxError) return false;
    t.triangulated = true;
    return true;
}

void TriangulateAll(Problem& p) {
    for (Track& t : p.tracks)
        if (!t.triangulated) Triangulate(p, t);
}

// The features two views share, as (track, feature in a, feature in b).
struct Shared {
    std::vector<cv::Point2d> a, b;
};
Shared SharedFeatures(const Problem& p, int va, int vb) {
    Shared s;
    for (const Track& t : p.tracks) {
        const Feature* fa = nullptr;
        const Feature* fb = nullptr;
        for (const Feature& f : t.features) {
            if (f.first == va) fa = &f;
            if (f.first == vb) fb = &f;
        }
        if (fa && fb) {
            s.a.push_back(Pixel(p, *fa));
            s.b.push_back(Pixel(p, *fb));
        }
    }
    return s;
}

// Poses the first two views: among the early views, the pair farthest apart that still shares
// enough points and whose relative pose triangulates enough of them.
bool Initialise(Problem& p) {
    const int n = int(p.cameras.size());
    const cv::Matx33d k(p.focal, 0, p.cx, 0, p.focal, p.cy, 0, 0, 1);
    for (int a = 0; a < std::min(n - 1, 10); ++a)
        for (int b = std::min(n - 1, a + 30); b > a; --b) {
            Shared s = SharedFeatures(p, a, b);
            if (int(s.a.size()) < 50) continue;
            // Enough parallax: the median displacement is at least 2% of the frame.
            std::vector<double> d;
            for (size_t i = 0; i < s.a.size(); ++i) d.push_back(cv::norm(s.a[i] - s.b[i]));
            std::nth_element(d.begin(), d.begin() + d.size() / 2, d.end());
            if (d[d.size() / 2] < 0.02 * 2.0 * std::max(p.cx, p.cy)) continue;
            cv::Mat mask;
            cv::Mat e = cv::findEssentialMat(s.a, s.b, k, cv::RANSAC, 0.999, 1.0, mask);
            if (e.rows != 3) continue;
            cv::Mat r, t;
            if (cv::recoverPose(e, s.a, s.b, k, r, t, mask) < 40) continue;
            for (Camera& c : p.cameras) c = Camera{};
            p.cameras[size_t(a)].registered = true;
            Camera& cb = p.cameras[size_t(b)];
            cb.registered = true;
            cv::Mat rv;
            cv::Rodrigues(r, rv);
            cb.rvec = cv::Vec3d(rv.at<double>(0), rv.at<double>(1), rv.at<double>(2));
            cb.tvec = cv::Vec3d(t.at<double>(0), t.at<double>(1), t.at<double>(2));
            for (Track& tr : p.tracks) tr.triangulated = false;
            TriangulateAll(p);
            int made = 0;
            for (const Track& tr : p.tracks) made += tr.triangulated ? 1 : 0;
            if (made >= 30) return true;
        }
    return false;
}

// Poses one view from the triangulated points it sees; false when too few agree.
bool Register(Problem& p, int view) {
    std::vector<cv::Point3d> obj;
    std::vector<cv::Point2d> img;
    for (const Track& t : p.tracks) {
        if (!t.triangulated) continue;
        for (const Feature& f : t.features)
            if (f.first == view) {
                obj.emplace_back(t.point[0], t.point[1], t.point[2]);
                img.push_back(Pixel(p, f));
            }
    }
    if (int(obj.size()) < kMinPnP) return false;
    const cv::Matx33d k(p.focal, 0, p.cx, 0, p.focal, p.cy, 0, 0, 1);
    // Start from the nearest registered neighbour's pose.
    Camera guess;
    for (int d = 1; d < int(p.cameras.size()); ++d) {
        if (view - d >= 0 && p.cameras[size_t(view - d)].registered) {
            guess = p.cameras[size_t(view - d)];
            break;
        }
        if (view + d < int(p.cameras.size()) && p.cameras[size_t(view + d)].registered) {
            guess = p.cameras[size_t(view + d)];
            break;
        }
    }
    cv::Mat rv(guess.rvec), tv(guess.tvec), inliers;
    if (!cv::solvePnPRansac(obj, img, k, cv::noArray(), rv, tv, true, 300, float(kMaxError), 0.999, inliers,
                            cv::SOLVEPNP_ITERATIVE))
        return false;
    if (inliers.rows < kMinPnP) return false;
    Camera& c = p.cameras[size_t(view)];
    c.registered = true;
    c.rvec = cv::Vec3d(rv.at<double>(0), rv.at<double>(1), rv.at<double>(2));
    c.tvec = cv::Vec3d(tv.at<double>(0), tv.at<double>(1), tv.at<double>(2));
    return true;
}

int SeenPoints(const Problem& p, int view) {
    int n = 0;
    for (const Track& t : p.tracks)
        if (t.triangulated)
            for (const Feature& f : t.features) n += f.first == view ? 1 : 0;
    return n;
}

} // namespace

std::vector<Track> BuildTracks(const std::vector<View>& views, const Settings& s, const std::set<Feature>& removed,
                               const std::atomic<bool>& cancel, std::atomic<float>& progress) {
    std::vector<int> offset(views.size() + 1, 0);
    for (size_t i = 0; i < views.size(); ++i) offset[i + 1] = offset[i] + int(views[i].keypoints.size());
    Joiner join;
    join.parent.resize(size_t(offset.back()));
    std::iota(join.parent.begin(), join.parent.end(), 0);
    std::vector<char> used(size_t(offset.back()), 0);
    for (size_t i = 0; i < views.size(); ++i) {
        if (cancel.load()) return {};
        for (size_t j = i + 1; j < views.size() && j <= i + size_t(std::max(1, s.overlap)); ++j)
            for (const auto& [fa, fb] : MatchPair(views[i], views[j], s)) {
                const int ga = offset[i] + fa, gb = offset[j] + fb;
                join.Join(ga, gb);
                used[size_t(ga)] = used[size_t(gb)] = 1;
            }
        progress.store(0.4f * float(i + 1) / float(views.size()));
    }
    std::map<int, Track> byRoot;
    for (size_t v = 0; v < views.size(); ++v)
        for (int k = 0; k < int(views[v].keypoints.size()); ++k) {
            const int g = offset[v] + k;
            if (used[size_t(g)]) byRoot[join.Find(g)].features.emplace_back(int(v), k);
        }
    std::vector<Track> tracks;
    for (auto& [root, t] : byRoot) {
        bool ok = t.features.size() >= 2;
        for (size_t i = 1; ok && i < t.features.size(); ++i)
            if (t.features[i].first == t.features[i - 1].first) ok = false; // two features of one view
        for (size_t i = 0; ok && i < t.features.size(); ++i)
            if (removed.count(t.features[i])) ok = false;
        if (ok) tracks.push_back(std::move(t));
    }
    return tracks;
}

bool Reconstruct(Problem& p) {
    const int n = int(p.cameras.size());
    if (n < 2 || !Initialise(p)) return false;
    BundleAdjust(p, false);
    int added = 0;
    for (;;) {
        if (p.Cancelled()) return false;
        // The next view: the unregistered one that sees the most points.
        int best = -1, bestSeen = kMinPnP - 1;
        for (int v = 0; v < n; ++v)
            if (!p.cameras[size_t(v)].registered) {
                const int seen = SeenPoints(p, v);
                if (seen > bestSeen) {
                    best = v;
                    bestSeen = seen;
                }
            }
        if (best < 0) break;
        if (!Register(p, best)) {
            // Leave the view out for good: its features no longer count.
            for (Track& t : p.tracks)
                t.features.erase(std::remove_if(t.features.begin(), t.features.end(),
                                                [best](const Feature& f) { return f.first == best; }),
                                 t.features.end());
            continue;
        }
        TriangulateAll(p);
        if (++added % 5 == 0) {
            BundleAdjust(p, false);
            RejectOutliers(p, kMaxError);
        }
        int registered = 0;
        for (const Camera& c : p.cameras) registered += c.registered ? 1 : 0;
        if (p.progress) p.progress->store(0.4f + 0.5f * float(registered) / float(n));
    }
    if (p.Cancelled()) return false;
    BundleAdjust(p, true);
    RejectOutliers(p, kMaxError);
    TriangulateAll(p);
    BundleAdjust(p, true);
    RejectOutliers(p, kMaxError);
    return true;
}

} // namespace Quorvel::Native::Sfm
