/*
 * Paints direction strokes into an RGBA picture as chains of soft discs. Stroke samples points
 * along an offset and hands them to Disc, which blends the encoded direction into the texels
 * around each. Both take normalised coordinates; Disc turns them into pixels using the size set by
 * Resize. FillNeutral has to follow Resize, because zeroed texels are not neutral.
 */
#include "vision/face/FaceFlowMap.h"

#include "engine/base/Numbers.h"
#include "engine/jobs/Jobs.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace Quorvel::Data {

namespace {

// nearbyint takes ties to the even number in the default rounding mode, so 0.5 becomes 127.5 and
// then 128, the neutral value.
std::uint8_t Encode(float v) { return static_cast<std::uint8_t>(std::nearbyint(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

} // namespace

void FaceFlowMap::SizeFor(int mediaW, int mediaH, int& w, int& h) {
    // 1920 x 1080 gives k = 3.75 and a 512 x 288 picture; 0 x 0 stays 0 x 0 instead of dividing by
    // zero.
    const float k = static_cast<float>(std::max(mediaW, mediaH)) / 512.0f;
    w = k > 0.0f ? Engine::SaturateToInt(std::floor(static_cast<float>(mediaW) / k)) : 0;
    h = k > 0.0f ? Engine::SaturateToInt(std::floor(static_cast<float>(mediaH) / k)) : 0;
}

void FaceFlowMap::Resize(int w, int h) {
    w_ = std::max(0, w);
    h_ = std::max(0, h);
    texels_.assign(static_cast<size_t>(w_) * h_ * 4, 0);
}

void FaceFlowMap::FillNeutral() {
    const int count = w_ * h_;
    Engine::Jobs::ParallelFor(count, Engine::Jobs::ThreadCount(), [this](int i) {
        std::uint8_t* t = &texels_[static_cast<size_t>(i) * 4];
        t[0] = 128;
        t[1] = 128;
        t[2] = 0;
        t[3] = 255;
    });
}

void FaceFlowMap::Stroke(glm::vec2 p, glm::vec2 v, float r, float s, bool centred) {
    const float l = glm::length(v);
    const glm::vec2 start = centred ? p - v : p;
    const float length = centred ? 2.0f * l : l;
    const glm::vec2 dir = l > 0.00001f ? v / l : glm::vec2(0.0f);
    // The first sample paints nothing, so a forward stroke leaves four discs, starting at about
    // 0.55 s. A centred one leaves nine: 0.36 s at the first, the full s at the fifth.
    const float step = centred ? length / 10.0f : length / 5.0f;
    if (!(step > 0.0f)) return; // a zero offset paints nothing
    bool havePrevious = false;
    for (int i = 0;; ++i) {
        const float travelled = step * static_cast<float>(i);
        if (!(travelled < length)) break;
        const glm::vec2 point = start + dir * travelled;
        float fade;
        if (centred) {
            const float q = glm::length(point - p) / (length / 2.0f);
            fade = q * q;
        } else {
            fade = std::sqrt(travelled / length);
        }
        // Each disc sits at the later of two consecutive sample points, directed along the stroke.
        if (havePrevious) Disc(point, r, (1.0f - fade) * s, dir);
        havePrevious = true;
    }
}

void FaceFlowMap::Disc(glm::vec2 at, float r, float s, glm::vec2 d) {
    if (w_ <= 0 || h_ <= 0) return;
    const int cx = Engine::SaturateToInt(std::floor(std::clamp(at.x, 0.0f, 1.0f) * static_cast<float>(w_ - 1)));
    const int cy = Engine::SaturateToInt(std::floor(std::clamp(at.y, 0.0f, 1.0f) * static_cast<float>(h_ - 1)));
    const int n = Engine::SaturateToInt(std::floor(static_cast<float>(std::max(w_, h_)) * r));
    if (n <= 0) return;
    const int x0 = std::max(cx - n, 0), y0 = std::max(cy - n, 0);
    const int x1 = std::min(cx + n, w_ - 1), y1 = std::min(cy + n, h_ - 1);
    const int cols = x1 - x0 + 1, rows = y1 - y0 + 1;
    // Direction (1, 0) at strength 0.25 gives (191, 128, 0, 255); components beyond 0.5 either way
    // saturate.
    const std::uint8_t brush[4] = {Encode(d.x * s + 0.5f), Encode(d.y * s + 0.5f), 0, 255};
    constexpr float kSoftness = 1.0f;
    Engine::Jobs::ParallelFor(cols * rows, Engine::Jobs::ThreadCount(), [&](int i) {
        const int x = x0 + i % cols, y = y0 + i / cols;
        // The weight falls from 0.1 at the centre to 0 at the rim. With kSoftness at 1 the outer
        // branch is 0 too, so the square's corners keep their texels.
        const float t = std::hypot(static_cast<float>(x - cx), static_cast<float>(y - cy)) / static_cast<float>(n);
        const float weight = t <= 1.0f ? std::clamp(0.1f * (1.0f - kSoftness * t), 0.0f, 1.0f)
                                       : std::clamp(0.1f * (1.0f - kSoftness) *
                                                        (1.0f - std::clamp(10.0f * (t - 1.0f), 0.0f, 1.0f)),
                                                    0.0f, 1.0f);
        std::uint8_t* texel = &texels_[(static_cast<size_t>(y) * w_ + x) * 4];
        for (int c = 0; c < 4; ++c) {
            const float old = texel[c];
            // Truncation rounds down: 128 pulled towards 191 at weight 0.1 gives 134, while a rise
            // of less than one level is lost.
            texel[c] = static_cast<std::uint8_t>(std::trunc(old + weight * (static_cast<float>(brush[c]) - old)));
        }
    });
}

} // namespace Quorvel::Data
