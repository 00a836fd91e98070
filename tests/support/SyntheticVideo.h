#pragma once
// Synthetic frames with a known motion, made in the process (shared by the tracking tests and
// benchmarks): a textured square moving over a textured background, a sliding pattern, and a
// ray-cast room seen by a moving camera.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

namespace QvTest {

// RGB24 bytes of an 8-bit, 3-channel image.
inline std::vector<std::uint8_t> Bytes(const cv::Mat& rgb) {
    cv::Mat c = rgb.isContinuous() ? rgb : rgb.clone();
    return {c.data, c.data + c.total() * 3};
}

// Random coloured blocks of several sizes, blurred a little: corners and edges at every scale.
inline cv::Mat Texture(int w, int h, unsigned seed, int blocks = 400) {
    std::mt19937 rng(seed);
    cv::Mat t(h, w, CV_8UC3, cv::Scalar(128, 128, 128));
    std::uniform_int_distribution<int> px(0, w - 1), py(0, h - 1), colour(0, 255), size(2, std::max(3, w / 10));
    for (int i = 0; i < blocks; ++i) {
        const int x = px(rng), y = py(rng), s = size(rng);
        cv::rectangle(t, cv::Rect(x, y, s, s), cv::Scalar(colour(rng), colour(rng), colour(rng)), cv::FILLED);
    }
    cv::GaussianBlur(t, t, cv::Size(3, 3), 0.8);
    return t;
}

// A square of `patch` pasted (bilinear, sub-pixel) with its top-left corner at (x, y).
inline cv::Mat SquareFrame(const cv::Mat& background, const cv::Mat& patch, double x, double y) {
    cv::Mat frame = background.clone();
    cv::Mat m = (cv::Mat_<double>(2, 3) << 1, 0, x, 0, 1, y);
    cv::Mat warped, mask;
    cv::warpAffine(patch, warped, m, frame.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT);
    cv::warpAffine(cv::Mat(patch.size(), CV_32F, cv::Scalar(1.0f)), mask, m, frame.size(), cv::INTER_LINEAR,
                   cv::BORDER_CONSTANT);
    cv::Mat inverse = 1.0f - mask;
    cv::Mat out;
    cv::blendLinear(frame, warped, inverse, mask, out);
    return out;
}

// Smooth value noise (bilinear over a hashed lattice), 0..1.
inline double Noise(double x, double y, unsigned seed) {
    auto hash = [seed](long i, long j) {
        std::uint32_t h = std::uint32_t(i) * 374761393u + std::uint32_t(j) * 668265263u + seed * 2246822519u;
        h = (h ^ (h >> 13)) * 1274126177u;
        return double((h ^ (h >> 16)) & 0xffffff) / double(0xffffff);
    };
    const double fx = std::floor(x), fy = std::floor(y);
    const long i = long(fx), j = long(fy);
    double u = x - fx, v = y - fy;
    u = u * u * (3 - 2 * u);
    v = v * v * (3 - 2 * v);
    return (hash(i, j) * (1 - u) + hash(i + 1, j) * u) * (1 - v) +
           (hash(i, j + 1) * (1 - u) + hash(i + 1, j + 1) * u) * v;
}

struct Pose {
    cv::Matx33d r; // world -> camera (x right, y down, z forward)
    cv::Vec3d centre;
};

inline Pose LookAt(const cv::Vec3d& centre, const cv::Vec3d& target) {
    const cv::Vec3d z = cv::normalize(target - centre);
    const cv::Vec3d x = cv::normalize(cv::Vec3d(0, 1, 0).cross(z));
    const cv::Vec3d y = z.cross(x);
    return {cv::Matx33d(x[0], x[1], x[2], y[0], y[1], y[2], z[0], z[1], z[2]), centre};
}

// The inside of a box room (half size 6, y down) with noise-textured walls, seen by `pose`
// through a pinhole of focal `f` pixels.
inline cv::Mat RenderRoom(const Pose& pose, int w, int h, double f) {
    cv::Mat img(h, w, CV_8UC3);
    constexpr double L = 6.0;
    for (int v = 0; v < h; ++v)
        for (int u = 0; u < w; ++u) {
            const cv::Vec3d d = pose.r.t() * cv::Vec3d((u + 0.5 - w * 0.5) / f, (v + 0.5 - h * 0.5) / f, 1.0);
            double best = 1e30;
            int axis = 0;
            for (int a = 0; a < 3; ++a) {
                if (std::abs(d[a]) < 1e-12) continue;
                const double t = ((d[a] > 0 ? L : -L) - pose.centre[a]) / d[a];
                if (t > 0 && t < best) {
                    best = t;
                    axis = a;
                }
            }
            const cv::Vec3d p = pose.centre + best * d;
            const double s = p[(axis + 1) % 3], q = p[(axis + 2) % 3];
            const unsigned wall = unsigned(axis * 2 + (d[axis] > 0 ? 1 : 0));
            cv::Vec3b c;
            for (int k = 0; k < 3; ++k) {
                double n = 0, amp = 0.5;
                for (int o = 0; o < 4; ++o, amp *= 0.5)
                    n += amp * Noise(s * (2 << o) + 17 * k, q * (2 << o), wall * 7 + unsigned(k) * 101 + unsigned(o));
                c[k] = cv::saturate_cast<std::uint8_t>(n * 255.0 / 0.9375);
            }
            img.at<cv::Vec3b>(v, u) = c;
        }
    return img;
}

// The camera path of the room scene: an arc around the room's middle, looking past its centre.
inline Pose RoomCamera(int frame, int frames) {
    const double phi = -0.5 + 1.0 * frame / std::max(1, frames - 1);
    const cv::Vec3d c(2.5 * std::sin(phi), 0.3 * std::sin(3 * phi), 2.5 * std::cos(phi));
    return LookAt(c, cv::Vec3d(0.3 * std::sin(phi), 0, -3));
}

// Root-mean-square distance between `found` and `truth` after the best similarity (scale,
// rotation, translation) maps one onto the other, divided by the truth's extent (its largest
// distance from its mean).
inline double AlignedPathError(const std::vector<cv::Vec3d>& found, const std::vector<cv::Vec3d>& truth) {
    const size_t n = std::min(found.size(), truth.size());
    if (n < 3) return 1e9;
    cv::Vec3d mf(0, 0, 0), mt(0, 0, 0);
    for (size_t i = 0; i < n; ++i) {
        mf += found[i];
        mt += truth[i];
    }
    mf *= 1.0 / double(n);
    mt *= 1.0 / double(n);
    cv::Matx33d cov = cv::Matx33d::zeros();
    double varF = 0, extent = 0;
    for (size_t i = 0; i < n; ++i) {
        const cv::Vec3d a = found[i] - mf, b = truth[i] - mt;
        cov += cv::Matx33d(b[0] * a[0], b[0] * a[1], b[0] * a[2], b[1] * a[0], b[1] * a[1], b[1] * a[2], b[2] * a[0],
                           b[2] * a[1], b[2] * a[2]);
        varF += a.dot(a);
        extent = std::max(extent, cv::norm(b));
    }
    cv::Mat w, uu, vt;
    cv::SVD::compute(cv::Mat(cov), w, uu, vt);
    cv::Mat s = cv::Mat::eye(3, 3, CV_64F);
    if (cv::determinant(uu * vt) < 0) s.at<double>(2, 2) = -1;
    const cv::Mat rot = uu * s * vt;
    const double scale = cv::trace(cv::Mat(cv::Mat::diag(w) * s))[0] / varF;
    double err = 0;
    for (size_t i = 0; i < n; ++i) {
        cv::Mat a = cv::Mat(found[i] - mf);
        cv::Mat mapped = scale * rot * a;
        const cv::Vec3d m(mapped.at<double>(0), mapped.at<double>(1), mapped.at<double>(2));
        const cv::Vec3d d = m - (truth[i] - mt);
        err += d.dot(d);
    }
    return std::sqrt(err / double(n)) / std::max(extent, 1e-12);
}

} // namespace QvTest
