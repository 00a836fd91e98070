// qv_tracker: a masked region followed from frame to frame. Sparse features inside the region
// give a first shift (robust to larger steps); intensity-based ECC fits of the whole region refine
// it and decide, by their correlation, whether the region is still there.
#include <algorithm>
#include <cmath>
#include <vector>

#include <opencv2/imgproc.hpp>
#include <opencv2/video/tracking.hpp>

#include "media/native/NativeCommon.h"
#include "media/native/QVNative.h"
#include "media/native/QVVision.h"

struct qv_tracker {
    int w = 0, h = 0;
    int maxIterations = 100;
    double minCorrelation = 0.5;
    cv::Mat reference; // grey, 8 bit
};

namespace {

cv::Mat Grey(const uint8_t* rgb, int w, int h) {
    cv::Mat src(h, w, CV_8UC3, const_cast<uint8_t*>(rgb));
    cv::Mat grey;
    cv::cvtColor(src, grey, cv::COLOR_RGB2GRAY);
    return grey;
}

// The region: opaque white pixels of the RGBA mask (the whole frame without a mask).
cv::Mat RegionMask(const uint8_t* rgba, int w, int h) {
    if (!rgba) return cv::Mat(h, w, CV_8U, cv::Scalar(255));
    cv::Mat m(h, w, CV_8U);
    for (int i = 0; i < w * h; ++i) {
        const uint8_t* p = rgba + size_t(i) * 4;
        m.data[i] = (p[3] > 127 && p[0] > 127 && p[1] > 127 && p[2] > 127) ? 255 : 0;
    }
    return m;
}

// Median displacement of the region's features from the reference to the current frame, (0, 0)
// when too few are found.
cv::Vec2d FeatureEstimate(const cv::Mat& ref, const cv::Mat& cur, const cv::Mat& mask) {
    std::vector<cv::Point2f> from, to;
    cv::goodFeaturesToTrack(ref, from, 200, 0.01, 3, mask, 5);
    if (from.size() < 3) return {0, 0};
    std::vector<uchar> status;
    std::vector<float> err;
    cv::calcOpticalFlowPyrLK(ref, cur, from, to, status, err, cv::Size(21, 21), 3);
    std::vector<double> dx, dy;
    for (size_t i = 0; i < from.size(); ++i)
        if (status[i]) {
            dx.push_back(to[i].x - from[i].x);
            dy.push_back(to[i].y - from[i].y);
        }
    if (dx.size() < 3) return {0, 0};
    std::nth_element(dx.begin(), dx.begin() + long(dx.size() / 2), dx.end());
    std::nth_element(dy.begin(), dy.begin() + long(dy.size() / 2), dy.end());
    return {dx[dx.size() / 2], dy[dy.size() / 2]};
}

} // namespace

extern "C" qv_tracker* qv_tracker_create(int w, int h, int max_iterations, float min_correlation) {
    if (w <= 0 || h <= 0) return nullptr;
    auto* t = new qv_tracker;
    t->w = w;
    t->h = h;
    t->maxIterations = max_iterations > 0 ? max_iterations : 100;
    t->minCorrelation = std::clamp(double(min_correlation), 0.0, 1.0);
    return t;
}

extern "C" int qv_tracker_begin(qv_tracker* t, const uint8_t* rgb) {
    if (!t || !rgb) return 0;
    t->reference = Grey(rgb, t->w, t->h);
    return 1;
}

extern "C" int qv_tracker_track(qv_tracker* t, const uint8_t* rgb, const uint8_t* mask_rgba, int type,
                                float params[4]) {
    if (!t || !rgb || !params || t->reference.empty()) return 0;
    if (type < QV_MOTION_TRANSLATION || type > QV_MOTION_SIMILARITY_NOROT) return 0;
    const cv::Mat cur = Grey(rgb, t->w, t->h);
    const cv::Mat mask = RegionMask(mask_rgba, t->w, t->h);
    if (cv::countNonZero(mask) < 16) return 0;

    // The feature estimate maps reference -> current; ECC below fits current -> reference with the
    // mask on the reference (its input image), so it starts from the inverse. The translation is
    // fitted first; a richer model starts from it and is kept only when it fits at least as well.
    const cv::Vec2d forward = FeatureEstimate(t->reference, cur, mask);
    // Only the neighbourhood of the region's expected place in the current frame is fitted: the
    // crop at offset o makes the map x_ref = W(x_crop + o).
    cv::Rect box = cv::boundingRect(mask);
    const int margin = 8 + std::max(box.width, box.height) / 8;
    box.x += int(std::lround(forward[0])) - margin;
    box.y += int(std::lround(forward[1])) - margin;
    box.width += 2 * margin;
    box.height += 2 * margin;
    box &= cv::Rect(0, 0, t->w, t->h);
    if (box.width < 8 || box.height < 8) return 0;
    const cv::Mat crop = cur(box);
    cv::Mat warp = (cv::Mat_<float>(2, 3) << 1, 0, float(box.x - forward[0]), 0, 1, float(box.y - forward[1]));
    const cv::TermCriteria criteria(cv::TermCriteria::COUNT | cv::TermCriteria::EPS, t->maxIterations, 1e-5);
    auto fit = [&](int model, cv::Mat& w) {
        try {
            return cv::findTransformECC(crop, t->reference, w, model, criteria, mask, 5);
        } catch (const cv::Exception& e) {
            Quorvel::Native::LogLine(QV_LOG_VERBOSE, "tracker: fit did not converge: %s", e.what());
            return -1.0;
        }
    };
    double correlation = fit(cv::MOTION_TRANSLATION, warp);
    if (type != QV_MOTION_TRANSLATION && correlation >= 0.0) {
        cv::Mat richer = warp.clone();
        const double c = fit(type == QV_MOTION_EUCLIDEAN ? cv::MOTION_EUCLIDEAN : cv::MOTION_AFFINE, richer);
        if (c >= correlation - 1e-3) {
            warp = richer;
            correlation = c;
        }
    }
    if (!(correlation >= t->minCorrelation)) return 0;
    cv::Mat m;
    warp.convertTo(m, CV_64F);
    m.at<double>(0, 2) -= m.at<double>(0, 0) * box.x + m.at<double>(0, 1) * box.y;
    m.at<double>(1, 2) -= m.at<double>(1, 0) * box.x + m.at<double>(1, 1) * box.y;
    cv::invertAffineTransform(m, m);

    // The nearest similarity of an affine fit, made to move the region's centroid g where the fit
    // moves it (so the projection does not shift the region); then from the top-left origin to the
    // frame centre c: t_c = A c + t - c.
    double a00 = m.at<double>(0, 0), a01 = m.at<double>(0, 1), a10 = m.at<double>(1, 0), a11 = m.at<double>(1, 1);
    double t0 = m.at<double>(0, 2), t1 = m.at<double>(1, 2);
    if (type == QV_MOTION_SIMILARITY || type == QV_MOTION_SIMILARITY_NOROT) {
        const cv::Moments mo = cv::moments(mask, true);
        const double gx = mo.m10 / mo.m00, gy = mo.m01 / mo.m00;
        const double mx = a00 * gx + a01 * gy + t0, my = a10 * gx + a11 * gy + t1;
        double a = 0.5 * (a00 + a11), b = 0.5 * (a10 - a01);
        if (type == QV_MOTION_SIMILARITY_NOROT) {
            a = std::hypot(a, b);
            b = 0.0;
        }
        a00 = a11 = a;
        a10 = b;
        a01 = -b;
        t0 = mx - (a00 * gx + a01 * gy);
        t1 = my - (a10 * gx + a11 * gy);
    }
    const double cx = t->w * 0.5, cy = t->h * 0.5;
    const double tx = a00 * cx + a01 * cy + t0 - cx;
    const double ty = a10 * cx + a11 * cy + t1 - cy;
    params[0] = float(tx);
    params[1] = float(ty);
    params[2] = params[3] = 0.0f;
    if (type == QV_MOTION_EUCLIDEAN) params[2] = float(std::atan2(a10, a00));
    if (type == QV_MOTION_SIMILARITY || type == QV_MOTION_SIMILARITY_NOROT) {
        params[2] = float(a00 - 1.0);
        params[3] = float(a10);
    }
    return 1;
}

extern "C" void qv_tracker_free(qv_tracker* t) { delete t; }
