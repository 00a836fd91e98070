// qv_of: dense optical flow between two frames (DIS patch search over an image pyramid with a
// variational refinement on every level) and the in-between frame it allows.
#include <algorithm>
#include <cmath>

#include <opencv2/imgproc.hpp>
#include <opencv2/video/tracking.hpp>

#include "media/native/QVVision.h"

namespace {

cv::Mat GreyAt(const uint8_t* rgb, int w, int h, int fw, int fh) {
    cv::Mat src(h, w, CV_8UC3, const_cast<uint8_t*>(rgb));
    cv::Mat grey;
    cv::cvtColor(src, grey, cv::COLOR_RGB2GRAY);
    if (fw != w || fh != h) cv::resize(grey, grey, cv::Size(fw, fh), 0, 0, cv::INTER_AREA);
    return grey;
}

// The flow field (fw x fh, flow pixels) brought to w x h frame pixels.
cv::Mat ToFrameSize(const float* flow, int fw, int fh, int w, int h) {
    cv::Mat f(fh, fw, CV_32FC2, const_cast<float*>(flow));
    if (fw == w && fh == h) return f.clone();
    cv::Mat up;
    cv::resize(f, up, cv::Size(w, h), 0, 0, cv::INTER_LINEAR);
    const float sx = float(w) / float(fw), sy = float(h) / float(fh);
    for (int y = 0; y < h; ++y) {
        auto* row = up.ptr<cv::Vec2f>(y);
        for (int x = 0; x < w; ++x) row[x] = cv::Vec2f(row[x][0] * sx, row[x][1] * sy);
    }
    return up;
}

} // namespace

extern "C" int qv_of_compute(const qv_of_params* p, const uint8_t* a, const uint8_t* b, int src_w, int src_h,
                             float* flow) {
    if (!p || !a || !b || !flow || src_w <= 0 || src_h <= 0) return 0;
    const int fw = p->w > 0 ? p->w : src_w, fh = p->h > 0 ? p->h : src_h;
    const cv::Mat ga = GreyAt(a, src_w, src_h, fw, fh), gb = GreyAt(b, src_w, src_h, fw, fh);
    auto dis = cv::DISOpticalFlow::create(cv::DISOpticalFlow::PRESET_MEDIUM);
    dis->setFinestScale(0);
    // The refinement's smoothness weight follows alpha (0.01 is OpenCV's 20), its gradient
    // constancy the smoothness setting; passes and solver iterations multiply.
    dis->setVariationalRefinementAlpha(std::max(0.1f, p->alpha * 2000.0f));
    dis->setVariationalRefinementGamma(std::max(0.0f, p->smoothness * 100.0f));
    dis->setVariationalRefinementIterations(std::max(1, p->outer_iterations * std::max(1, p->inner_iterations)) *
                                            std::max(1, p->cg_iterations / 5));
    dis->setUseSpatialPropagation(true);
    cv::Mat out(fh, fw, CV_32FC2, flow);
    cv::Mat computed;
    dis->calc(ga, gb, computed);
    if (p->gaussian > 0) {
        const int k = 2 * p->gaussian + 1;
        cv::GaussianBlur(computed, computed, cv::Size(k, k), 0);
    }
    computed.copyTo(out);
    return 1;
}

extern "C" int qv_of_interpolate(const uint8_t* a, const uint8_t* b, int w, int h, const float* flow_ab,
                                 const float* flow_ba, int fw, int fh, float t, uint8_t* out) {
    if (!a || !b || !flow_ab || !flow_ba || !out || w <= 0 || h <= 0 || fw <= 0 || fh <= 0) return 0;
    t = std::clamp(t, 0.0f, 1.0f);
    const cv::Mat ab = ToFrameSize(flow_ab, fw, fh, w, h), ba = ToFrameSize(flow_ba, fw, fh, w, h);
    // A point at x in the in-between frame came from x + t * F(b->a)(x) in a and goes to
    // x + (1 - t) * F(a->b)(x) in b: both frames are pulled there and mixed by t.
    cv::Mat mapA(h, w, CV_32FC2), mapB(h, w, CV_32FC2);
    for (int y = 0; y < h; ++y) {
        const auto* rab = ab.ptr<cv::Vec2f>(y);
        const auto* rba = ba.ptr<cv::Vec2f>(y);
        auto* ma = mapA.ptr<cv::Vec2f>(y);
        auto* mb = mapB.ptr<cv::Vec2f>(y);
        for (int x = 0; x < w; ++x) {
            ma[x] = cv::Vec2f(float(x) + t * rba[x][0], float(y) + t * rba[x][1]);
            mb[x] = cv::Vec2f(float(x) + (1.0f - t) * rab[x][0], float(y) + (1.0f - t) * rab[x][1]);
        }
    }
    const cv::Mat ma(h, w, CV_8UC3, const_cast<uint8_t*>(a)), mb(h, w, CV_8UC3, const_cast<uint8_t*>(b));
    cv::Mat wa, wb;
    cv::remap(ma, wa, mapA, cv::noArray(), cv::INTER_LINEAR, cv::BORDER_REPLICATE);
    cv::remap(mb, wb, mapB, cv::noArray(), cv::INTER_LINEAR, cv::BORDER_REPLICATE);
    cv::Mat dst(h, w, CV_8UC3, out);
    cv::addWeighted(wa, 1.0 - t, wb, t, 0.0, dst);
    return 1;
}
