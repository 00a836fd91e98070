#include "core/Util.h"

#include "core/Extension.h"
#include "core/NumberFormat.h"
#include "engine/base/Numbers.h"
#include "engine/base/Text.h"
#include "engine/log/Log.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

namespace Quorvel {
namespace {

// The integer frame rate the time codes count in; at least 1 so no code divides by zero.
int frameRate(float fps) { return std::max(1, Engine::RoundToInt(fps)); }

int frameCount(float time, float fps) { return Engine::RoundToInt(std::max(time, 0.0f) * fps); }

bool parseNumber(const std::string& s, float& out) {
    if (s.empty()) return false;
    const char* b = s.data();
    const char* e = b + s.size();
    if (*b == '+') ++b;
    auto res = std::from_chars(b, e, out);
    return res.ec == std::errc() && res.ptr == e;
}

// Improved Perlin noise (Perlin 2002), 2D.
const int* permutation() {
    static const int base[256] = {
        151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103, 30,  69,  142,
        8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,  197, 62,  94,  252, 219, 203,
        117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174, 20,  125, 136, 171, 168, 68,  175, 74,  165,
        71,  134, 139, 48,  27,  166, 77,  146, 158, 231, 83,  111, 229, 122, 60,  211, 133, 230, 220, 105, 92,  41,
        55,  46,  245, 40,  244, 102, 143, 54,  65,  25,  63,  161, 1,   216, 80,  73,  209, 76,  132, 187, 208, 89,
        18,  169, 200, 196, 135, 130, 116, 188, 159, 86,  164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250,
        124, 123, 5,   202, 38,  147, 118, 126, 255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,  182, 189,
        28,  42,  223, 183, 170, 213, 119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101, 155, 167, 43,  172, 9,
        129, 22,  39,  253, 19,  98,  108, 110, 79,  113, 224, 232, 178, 185, 112, 104, 218, 246, 97,  228, 251, 34,
        242, 193, 238, 210, 144, 12,  191, 179, 162, 241, 81,  51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,
        181, 199, 106, 157, 184, 84,  204, 176, 115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,  222, 114,
        67,  29,  24,  72,  243, 141, 128, 195, 78,  66,  215, 61,  156, 180};
    static int p[512];
    static bool init = [] {
        for (int i = 0; i < 512; ++i) p[i] = base[i & 255];
        return true;
    }();
    (void)init;
    return p;
}

float fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }
float lerp(float a, float b, float t) { return a + t * (b - a); }
float grad(int hash, float x, float y) {
    switch (hash & 7) {
    case 0: return x + y;
    case 1: return -x + y;
    case 2: return x - y;
    case 3: return -x - y;
    case 4: return x;
    case 5: return -x;
    case 6: return y;
    default: return -y;
    }
}

} // namespace

namespace {
std::function<float()>& FrameRateSource() {
    static std::function<float()> source;
    return source;
}
// The open project's frame rate, 30 while no source is set.
float projectFPS() {
    const auto& source = FrameRateSource();
    return source ? source() : 30.0f;
}
} // namespace

void Util::SetFrameRateSource(std::function<float()> source) { FrameRateSource() = std::move(source); }

std::string Util::Time2Str(float time, bool includeFPS) { return Time2Str(time, includeFPS, projectFPS()); }
std::string Util::Time2Strf(float time, bool includeFPS) { return Time2Strf(time, includeFPS, projectFPS()); }
float Util::Str2Time(const std::string& str) { return Str2Time(str, projectFPS()); }

std::string Util::Time2Str(float time, bool includeFPS, float fps) {
    const int R = frameRate(fps);
    const int frames = frameCount(time, fps);
    const int secs = frames / R;
    int h = 0, m = 0, s = secs;
    if (secs > 60) {
        m = secs / 60;
        s = secs % 60;
        if (m > 60) {
            h = m / 60;
            m = m % 60;
        }
    }
    if (includeFPS)
        return std::to_string(h) + ":" + FormatPadded(m, 2) + ":" + FormatPadded(s, 2) + ":" +
               FormatPadded(frames - secs * R, 2);
    if (h != 0) return std::to_string(h) + ":" + FormatPadded(m, 2) + ":" + FormatPadded(s, 2);
    if (m != 0)
        return std::to_string(m) + Extension::LocString("_minute") + std::to_string(s) +
               Extension::LocString("_second");
    return std::to_string(s) + Extension::LocString("_second");
}

std::string Util::Time2Strf(float time, bool includeFPS, float fps) {
    const int R = frameRate(fps);
    const int frames = frameCount(time, fps);
    const float f = static_cast<float>(frames) / static_cast<float>(R);
    float h = 0.0f, m = 0.0f, s = f;
    if (f > 60.0f) {
        m = f / 60.0f;
        s = std::fmod(f, 60.0f);
        if (m > 60.0f) {
            h = m / 60.0f;
            m = std::fmod(m, 60.0f);
        }
    }
    const int hi = Engine::FloorToInt(h);
    const int mi = Engine::FloorToInt(m);
    if (includeFPS)
        return std::to_string(hi) + ":" + FormatPadded(mi, 2) + ":" + FormatPadded(Engine::FloorToInt(s), 2) + ":" +
               FormatPadded(frames % R, 2);
    if (hi > 0) return std::to_string(hi) + ":" + std::to_string(mi) + ":" + FormatFixed(s, 1);
    if (mi > 0)
        return std::to_string(mi) + Extension::LocString("_minute") + FormatFixed(s, 1) +
               Extension::LocString("_second");
    return FormatFixed(s, 1) + Extension::LocString("_second");
}

float Util::Str2Time(const std::string& str, float fps) {
    const std::vector<std::string> parts = Engine::SplitText(str, ':');
    if (parts.size() != 4) return -1.0f;
    float v[4];
    for (size_t i = 0; i < 4; ++i) {
        if (parts[i].size() > 2 || !parseNumber(parts[i], v[i])) return -1.0f;
    }
    return v[0] * 3600.0f + v[1] * 60.0f + v[2] + v[3] / static_cast<float>(frameRate(fps));
}

std::string Util::Duration2Str(float duration) {
    if (duration < 60.0f) return FormatFixed(duration, 1) + "s";
    return FormatFixed(duration / 60.0f, 1) + "min";
}

glm::vec2 Util::Coord2Polar(glm::vec2 c) { return {std::sqrt(c.x * c.x + c.y * c.y), std::atan2(c.y, c.x)}; }
glm::vec2 Util::Polar2Coord(glm::vec2 p) { return {p.x * std::cos(p.y), p.x * std::sin(p.y)}; }

glm::vec2 Util::Rotate(glm::vec2 v, float rad) {
    const float c = std::cos(rad), s = std::sin(rad);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

glm::vec2 Util::Scale(glm::vec2 v, glm::vec2 size) { return {v.x * size.x, v.y * size.y}; }

namespace {
std::function<glm::vec2()>& ViewportSizeSource() {
    static std::function<glm::vec2()> source;
    return source;
}
// The viewport's size, or none (zero) while no source is set or it reports nothing.
glm::vec2 ViewportPixels() {
    const auto& source = ViewportSizeSource();
    const glm::vec2 size = source ? source() : glm::vec2(0.0f);
    return size.x > 0.0f && size.y > 0.0f ? size : glm::vec2(0.0f);
}
} // namespace

void Util::SetViewportSizeSource(std::function<glm::vec2()> source) { ViewportSizeSource() = std::move(source); }

glm::vec2 Util::NormScreen(glm::vec2 vec) {
    const glm::vec2 size = ViewportPixels();
    return size.x > 0.0f ? vec / size : vec;
}

glm::vec2 Util::DeNormScreen(glm::vec2 vec) {
    const glm::vec2 size = ViewportPixels();
    return size.x > 0.0f ? vec * size : vec;
}

glm::vec2 Util::GetBezierPoint(glm::vec2 a1, glm::vec2 c1, glm::vec2 a2, glm::vec2 c2, float t) {
    glm::vec2 r;
    GetBezierPoint(a1, c1, a2, c2, t, r);
    return r;
}

void Util::GetBezierPoint(glm::vec2 p0, glm::vec2 p1, glm::vec2 p3, glm::vec2 p2, float t, glm::vec2& result) {
    for (int i = 0; i < 2; ++i) {
        const float c = 3.0f * (p1[i] - p0[i]);
        const float b = 3.0f * (p2[i] - p1[i]) - c;
        const float a = p3[i] - p0[i] - c - b;
        const float t2 = t * t;
        result[i] = p0[i] + c * t + b * t2 + a * (t2 * t);
    }
}

float Util::PerlinNoise(float x, float y) {
    const int* p = permutation();
    const float fx = std::floor(x), fy = std::floor(y);
    const int X = Engine::SaturateToInt(fx) & 255, Y = Engine::SaturateToInt(fy) & 255;
    x -= fx;
    y -= fy;
    const float u = fade(x), v = fade(y);
    const int A = p[X] + Y, B = p[X + 1] + Y;
    const float n = lerp(lerp(grad(p[A], x, y), grad(p[B], x - 1.0f, y), u),
                         lerp(grad(p[A + 1], x, y - 1.0f), grad(p[B + 1], x - 1.0f, y - 1.0f), u), v);
    // n lies in about [-1, 1]; map to [0, 1].
    return std::clamp((n + 1.0f) * 0.5f, 0.0f, 1.0f);
}

float Util::OctavePerlin(float x, float y, float freq, float amp, int octaves, float amp_mult) {
    float sum = 0.0f, total = 0.0f;
    for (int i = 0; i < octaves; ++i) {
        sum += amp * PerlinNoise(freq * x, freq * y);
        total += amp;
        freq *= 2.0f;
        amp *= amp_mult;
    }
    const float d = std::fabs(total) < 0.00001f ? 0.00001f : total;
    return amp * (sum / d - 0.5f);
}

} // namespace Quorvel
