/*
 * Traces the solid areas of an image into closed curves with potrace, and turns such curves into
 * evenly spaced points or an editable path. Pixels are packed into a one-bit bitmap, traced, and
 * the result is copied into Curve objects that hold nothing of the tracer's memory. Curves stay in
 * pixel coordinates; only ToPPath rescales them. Each segment stores its control and end points
 * but not its start, so code that walks the segments carries the previous end along, beginning
 * with the curve's start.
 */
#include "props/mesh/QVBpath.h"

#include "engine/gpu/Texture.h"
#include "engine/log/Log.h"
#include "model/params/PBool.h"
#include "model/params/PPath.h"

#include <potracelib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Quorvel::Native {

namespace {
constexpr int kWordBits = static_cast<int>(sizeof(potrace_word) * 8);

glm::dvec2 ToVec(const potrace_dpoint_t& p) { return {p.x, p.y}; }

glm::dvec2 Bezier(const glm::dvec2& a, const glm::dvec2& b, const glm::dvec2& c, const glm::dvec2& d, double t) {
    const double u = 1.0 - t;
    return u * u * u * a + 3.0 * u * u * t * b + 3.0 * u * t * t * c + t * t * t * d;
}
} // namespace

std::vector<glm::vec2> QVBpath::Curve::SamplePoints(float unit) const {
    std::vector<glm::vec2> out;
    if (segments.empty()) return out;
    // A fine polyline of the outline, walked at arc-length steps of `unit`.
    std::vector<glm::dvec2> line{start};
    // The current segment's starting point, needed as the first Bezier control point.
    glm::dvec2 p = start;
    for (const auto& s : segments) {
        if (s.Corner) {
            line.push_back(s.C[1]);
            line.push_back(s.C[2]);
        } else {
            constexpr int kSteps = 16;
            for (int i = 1; i <= kSteps; ++i) line.push_back(Bezier(p, s.C[0], s.C[1], s.C[2], double(i) / kSteps));
        }
        p = s.C[2];
    }
    // A unit that is zero, negative or not a number falls back to one pixel, as the walk below
    // would never end with a step of zero.
    const double step = unit > 0.0f ? unit : 1.0;
    // Both are distances from the start: next is where the coming sample falls, walked the length
    // before the current piece. They carry over between pieces: with lengths 3 and 5 and step 2,
    // the first piece yields 0 and 2, the second 4, 6 and 8, with 4 lying a fifth of the way along
    // it.
    double next = 0.0, walked = 0.0;
    for (size_t i = 0; i + 1 < line.size(); ++i) {
        const glm::dvec2 a = line[i], b = line[i + 1];
        const double len = glm::length(b - a);
        // Pieces without length are passed over, which avoids dividing by zero. The small
        // tolerance keeps a sample that rounding puts just past the piece's end, and the clamp
        // holds it on the piece.
        while (len > 0.0 && next <= walked + len + 1e-12) {
            const double f = std::clamp((next - walked) / len, 0.0, 1.0);
            const glm::dvec2 q = a + (b - a) * f;
            out.emplace_back(static_cast<float>(q.x), static_cast<float>(q.y));
            next += step;
        }
        walked += len;
    }
    // The last sample may coincide with the start when the length is a multiple of the step.
    if (out.size() > 1 && glm::length(glm::dvec2(out.back()) - start) < 1e-6) out.pop_back();
    return out;
}

std::vector<QVBpath::Curve> QVBpath::GenerateOutline(const std::uint8_t* pixels, int width, int height, int channels,
                                                     int, int turnpolicy, double alphamax, int opticurve,
                                                     double opttolerance) {
    std::vector<Curve> curves;
    if (!pixels || width <= 0 || height <= 0 || (channels != 3 && channels != 4)) return curves;
    // Words per row, rounded up: with 64-bit words a width of 100 needs 2.
    const int dy = (width + kWordBits - 1) / kWordBits;
    std::vector<potrace_word> map(static_cast<size_t>(dy) * static_cast<size_t>(height), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* px = pixels + (static_cast<size_t>(y) * width + x) * channels;
            // Four channels use alpha alone; three use the plain average of the colours.
            const int v = channels == 4 ? px[3] : (px[0] + px[1] + px[2]) / 3;
            // The leftmost pixel takes the highest bit of its word, as potrace expects. With
            // 64-bit words, x = 70 lands in word 1 at bit 57.
            if (v >= 128)
                map[static_cast<size_t>(y) * dy + x / kWordBits] |= potrace_word(1) << (kWordBits - 1 - x % kWordBits);
        }
    // The bitmap only points into map, which must therefore outlive the trace.
    potrace_bitmap_t bm{width, height, dy, map.data()};
    potrace_param_t* param = potrace_param_default();
    if (!param) return curves;
    // Integer division: a 300 by 200 image gives 13, and one with a side under 15 gives 0.
    param->turdsize = std::min(width, height) / 15;
    param->turnpolicy = turnpolicy;
    param->alphamax = alphamax;
    param->opticurve = opticurve;
    param->opttolerance = opttolerance;
    potrace_state_t* st = potrace_trace(param, &bm);
    potrace_param_free(param);
    // A state can come back from a failed trace too, and it still has to be freed.
    if (!st || st->status != POTRACE_STATUS_OK) {
        Engine::Log::Error("outline tracing failed");
        if (st) potrace_state_free(st);
        return curves;
    }
    for (potrace_path_t* path = st->plist; path; path = path->next) {
        const potrace_curve_t& c = path->curve;
        if (c.n <= 0) continue;
        Curve out;
        out.count = c.n;
        out.area = path->area;
        out.sign = static_cast<char>(path->sign);
        out.width = width;
        out.height = height;
        // The curve is closed, so it starts where its last segment ends.
        out.start = ToVec(c.c[c.n - 1][2]);
        for (int i = 0; i < c.n; ++i) {
            Segment s;
            s.Corner = c.tag[i] == POTRACE_CORNER;
            for (int k = 0; k < 3; ++k) s.C[k] = ToVec(c.c[i][k]);
            out.segments.push_back(s);
        }
        curves.push_back(std::move(out));
    }
    // The path list belongs to the state, so it may be freed only after every curve has been
    // copied.
    potrace_state_free(st);
    return curves;
}

std::vector<QVBpath::Curve> QVBpath::GenerateOutline(const Engine::Texture2D& texture, int turdsize, int turnpolicy,
                                                     double alphamax, int opticurve, double opttolerance) {
    const auto& data = texture.RawData();
    const size_t n = static_cast<size_t>(texture.Width()) * static_cast<size_t>(texture.Height());
    // The channel count is inferred from the byte count: 10 by 10 pixels must hold 400 bytes for
    // RGBA or 300 for RGB.
    if (n == 0 || (data.size() != n * 4 && data.size() != n * 3)) {
        Engine::Log::Error("outline tracing needs an 8-bit RGBA or RGB image");
        return {};
    }
    return GenerateOutline(data.data(), texture.Width(), texture.Height(), data.size() == n * 4 ? 4 : 3, turdsize,
                           turnpolicy, alphamax, opticurve, opttolerance);
}

std::shared_ptr<Data::PPath> QVBpath::Curve::ToPPath(Data::NData* prop, int imageWidth, int imageHeight) const {
    auto path = std::make_shared<Data::PPath>("_shape_path", prop);
    path->Style = static_cast<int>(Data::EParamInfluencer::Curve);
    if (path->Closed) path->Closed->Set(1.0f, false);
    // Without a valid image size there is nothing to scale by, so the path is returned with no
    // points added.
    if (imageWidth <= 0 || imageHeight <= 0) return path;
    const double w = imageWidth, h = imageHeight;
    const auto at = [&](const glm::dvec2& q) {
        // Both axes end up divided by the width, which keeps proportions: in a 200 by 100 image
        // the corner (200, 100) becomes (0.5, 0.25).
        return glm::vec2(float(q.x / w - 0.5), float((q.y / h - 0.5) * h / w));
    };
    glm::dvec2 from = start;
    for (const auto& seg : segments) {
        if (seg.Corner) {
            // Only the start and the corner are added; the end is added as the next segment's
            // start, or is the curve's first point.
            path->AddPoint(at(from), glm::vec2(0.0f), glm::vec2(0.0f), 0);
            path->AddPoint(at(seg.C[1]), glm::vec2(0.0f), glm::vec2(0.0f), 0);
        } else {
            // Handles are offsets, the first from the segment's start and the second from its end.
            path->AddPoint(at(from), at(seg.C[0]) - at(from), at(seg.C[1]) - at(seg.C[2]), 1);
        }
        from = seg.C[2];
    }
    return path;
}

} // namespace Quorvel::Native
