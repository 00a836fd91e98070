/*
 * Turns a string into a position and rotation for each visible glyph. Both Layout forms hand run a
 * callback; run splits the text, measures the lines to get the extent of the block, then walks a
 * pen along every line and offsets the result by curves or around a circle. The callback gets a
 * running index and a name, stores the placement, and ends the walk by returning false. Measuring
 * comes first because alignment, justification and curve positions depend on the widest or tallest
 * line.
 */
#include "props/text/extrudo/ExtrudoLayouter.h"

#include "engine/log/Log.h"
#include "engine/scene/SceneObject.h"
#include "props/text/extrudo/Utf16.h"

#include <algorithm>
#include <cmath>

namespace Halvane::Extrudo {

namespace {

constexpr float kRad2Deg = 57.29578f;
constexpr float kDeg2Rad = 0.017453292f;

// Counts the gaps for justified lines. Visibility is a separate test in run (c > 32), so a
// no-break space counts here and still gets a glyph.
bool IsWhiteSpace(char16_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Rotation by `degrees` about the unit axis (ax, ay, az).
glm::quat AxisRotation(float degrees, float ax, float ay, float az) {
    // A unit quaternion holds the cosine of half the angle and the axis times its sine; glm takes
    // w first. 90 degrees gives w of about 0.707.
    const float half = degrees * kDeg2Rad * 0.5f;
    const float s = std::sin(half);
    return glm::quat(std::cos(half), ax * s, ay * s, az * s);
}

// Line and index count from 0, and the index includes spaces: the third character of the first
// line, an A, becomes "A_0_2".
std::u16string GlyphName(char16_t c, size_t line, size_t index) {
    std::u16string name(1, c);
    for (const size_t v : {line, index}) {
        name += u'_';
        for (char ch : std::to_string(v)) name += static_cast<char16_t>(ch);
    }
    return name;
}

} // namespace

// The layout is dereferenced without a test, so it must not be null. It is shared and read anew on
// every call, so later changes to it show in the next layout.
ExtrudoLayouter::ExtrudoLayouter(Engine::SceneObject* root, std::shared_ptr<const ExtrudoLayoutParameter> layout,
                                 float depth)
    : root_(root), layout_(std::move(layout)), depth_(depth) {}

std::vector<std::u16string> ExtrudoLayouter::SplitLines(const std::u16string& text) {
    std::vector<std::u16string> lines;
    std::u16string current;
    size_t i = 0;
    bool pending = false; // characters seen since the last break
    for (; i < text.size() && text[i] > 0; ++i) {
        const char16_t c = text[i];
        if (c == u'\n' || c == u'\r') {
            // Swallows the line feed of a pair, which would otherwise end a second, empty line.
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
            lines.push_back(std::move(current));
            // A moved-from string has an unspecified value, so it is cleared before reuse.
            current.clear();
            pending = false;
            continue;
        }
        current += c;
        pending = true;
    }
    // Keeps an unterminated last line. "a\n\nb" gives "a", "" and "b", while "a\n" gives just "a".
    if (pending) lines.push_back(std::move(current));
    return lines;
}

glm::vec2 ExtrudoLayouter::CalculateLineSize(const std::u16string& line, const IExtrudoFont& font) const {
    const auto& p = *layout_;
    const float a = font.Ascender(), d = font.Descender();
    const size_t n = line.size();
    float w = 0, h = 0;
    if (p.IsHorizontal()) {
        for (char16_t c : line) w += font.GetAdvance(c);
        // The negated test turns NaN as well as a negative sum into 0.
        if (!(w > 0)) w = 0;
        h = n > 0 ? a - d : 0;
    } else {
        w = a;
        h = static_cast<float>(n) * (a - d);
    }
    // Converts font units to layout units. Glyph spacing is added after the scaling and so is not
    // scaled: horizontal advances summing to 1500 at Size 2 and scale 0.001 give 3, and three
    // glyphs with spacing 0.1 make 3.2.
    const float k = p.Size() * font.ScaleToPixelOffset();
    w *= k;
    h *= k;
    if (n >= 2) w += p.GlyphSpacing() * static_cast<float>(n - 1);
    return {w, h};
}

void ExtrudoLayouter::run(const std::u16string& text, const IExtrudoFont& font, const Place& place) const {
    if (text.empty()) return;
    const auto& p = *layout_;
    const bool horizontal = p.IsHorizontal();
    const float s = font.ScaleToPixelOffset(), S = p.Size(), L = p.Spacing(), G = p.GlyphSpacing();
    const float A = font.Ascender(), D = font.Descender();
    const float ascPx = s * A;

    const auto lines = SplitLines(text);
    std::vector<glm::vec2> sizes;
    float W = 0, H = 0, maxH = 0;
    for (const auto& line : lines) {
        const glm::vec2 size = CalculateLineSize(line, font);
        sizes.push_back(size);
        if (horizontal) {
            W = std::max(W, size.x);
            H += size.y;
        } else {
            W += size.x;
            H = std::max(H, size.y);
        }
        if (!line.empty()) maxH = std::max(maxH, size.y);
    }
    // The pitch comes from the tallest non-empty line, so in horizontal text an empty line, whose
    // own height is 0, still takes a full step. With height 2 and Spacing 1.5 the third line sits
    // 6 below the first.
    const float P = maxH * L;
    const float Q = ascPx * L;

    size_t k = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const auto& line = lines[i];
        const float wi = sizes[i].x, hi = sizes[i].y;
        float penX = 0, penY = 0, r = 0;
        if (horizontal) {
            if (p.Major() == Align::Center) {
                penX = -wi / 2;
                r = -W / 2;
            } else if (p.Major() == Align::End) {
                penX = -wi;
                r = -W;
            }
            switch (p.Minor()) {
            case Align::Start:
            case Align::Justified: penY = -S * ascPx; break;
            case Align::Center: penY = H / 2 - ascPx; break;
            case Align::End: penY = H - ascPx; break;
            default: break;
            }
            penY -= P * static_cast<float>(i);
        } else {
            if (p.Major() == Align::Center) penY = hi / 2;
            else if (p.Major() == Align::End) penY = hi - ascPx;
            if (p.Minor() == Align::Center) penX = -W / 2;
            else if (p.Minor() == Align::End) penX = -W;
            penX += Q * static_cast<float>(i);
        }

        int whitespace = 0;
        for (char16_t c : line) whitespace += IsWhiteSpace(c) ? 1 : 0;

        bool hasPrev = false;
        char16_t prev = 0;
        float kern = 0;
        for (size_t j = 0; j < line.size(); ++j) {
            const char16_t c = line[j];
            // Control characters leave prev and the pen untouched, so the characters around one
            // are still kerned as a pair.
            if (c < 32) continue;
            const float adv = font.GetAdvance(c);
            // Vertical text shifts each glyph left by half its advance, which centres it on the
            // column's pen position.
            const float l = horizontal ? 0.0f : -0.5f * adv * S * s;
            if (horizontal && hasPrev) kern = S * static_cast<float>(font.GetKernDistance(prev, c)) * s;
            prev = c;
            hasPrev = true;

            // A space places nothing but still reaches the pen step below. From then on k, which
            // counts placed glyphs, lags behind j, which counts characters.
            if (c > 32) {
                float x = penX + l + kern;
                float y = penY;
                const float t = W > 0 ? (x - r) / W : 0.0f;
                // Both curves are evaluated for every visible glyph, even with the orientation
                // options off, so neither may be null.
                y += p.CurveXY()->Evaluate(t);
                float z = p.CurveXZ()->Evaluate(t);
                // Turns are multiplied on the right in the order XY, XZ, circular; rotations do
                // not commute, so another order changes the result when several are on.
                glm::quat q(1, 0, 0, 0);
                if (W > 0) {
                    if (p.OrientationXY()) {
                        // Takes the slope from a forward step of 0.01 in t, which spans 0.01 * W
                        // in x; hence the rise is divided by W. With W = 10 and a rise of 0.1 the
                        // two arguments are equal and the angle is 45 degrees.
                        const float a = std::atan2((p.CurveXY()->Evaluate(t + 0.01f) - p.CurveXY()->Evaluate(t)) / W,
                                                   0.01f) *
                                        kRad2Deg;
                        q = q * AxisRotation(a, 0, 0, 1);
                    }
                    if (p.OrientationXZ()) {
                        const float b = std::atan2((p.CurveXZ()->Evaluate(t + 0.01f) - p.CurveXZ()->Evaluate(t)) / W,
                                                   0.01f) *
                                        kRad2Deg;
                        q = q * AxisRotation(b, 0, -1, 0);
                    }
                    if (p.OrientationCircular()) {
                        // u is the position of the glyph's centre across the block, where t marks
                        // its origin. StartRadius and EndRadius act as angles in degrees: from 0
                        // to 180, u = 0.25 gives phi = 45. The circle replaces x, while z keeps
                        // its curve offset and y is untouched.
                        const float u = (W * t + 0.5f * adv * s * S) / W;
                        const float phi = p.StartRadius() +
                                          (p.EndRadius() - p.StartRadius()) * std::clamp(u, 0.0f, 1.0f);
                        float rho = p.CircleRadius() + depth_ * S;
                        if (p.AnimateRadius()) rho *= p.CurveRadius()->Evaluate(u);
                        x = rho * std::sin(phi * kDeg2Rad);
                        z -= rho * std::cos(phi * kDeg2Rad);
                        q = q * AxisRotation(phi, 0, -1, 0);
                    }
                }
                if (!place(k, GlyphName(c, i, j), glm::vec3(x, y, z), q)) return;
                ++k;
            }

            float e = 0;
            // Shares the missing length among the gaps: W = 10, a line of 7 and three spaces widen
            // each space by 1. The widest line has nothing to share, and a line without whitespace
            // keeps its length.
            if (p.Major() == Align::Justified && c == u' ' && whitespace > 0) {
                if (horizontal && wi < W) e = (W - wi) / static_cast<float>(whitespace);
                if (!horizontal && hi < H) e = (H - hi) / static_cast<float>(whitespace);
            }
            if (horizontal) penX += e + adv * s * S + G;
            else penY -= e + (A - D) * s * S + G;
        }
    }
}

void ExtrudoLayouter::Layout(const std::u16string& text, std::vector<TransForQV>& glyphs, const IExtrudoFont& font,
                             bool layoutOnly) const {
    run(text, font, [&](size_t k, const std::u16string& name, const glm::vec3& pos, const glm::quat& rot) {
        if (!layoutOnly) {
            glyphs.emplace_back(name);
        } else if (k >= glyphs.size()) {
            Engine::Log::Warning("ExtrudoLayouter: fewer glyph records than visible glyphs");
            return false;
        }
        // k starts at 0 on every run, so when appending this is the new record only if the list
        // was empty on entry.
        glyphs[k].Position = pos;
        glyphs[k].Rotation = rot;
        return true;
    });
}

void ExtrudoLayouter::Layout(const std::u16string& text, std::vector<Engine::SceneObject*>& glyphs,
                             const IExtrudoFont& font, bool layoutOnly) const {
    run(text, font, [&](size_t k, const std::u16string& name, const glm::vec3& pos, const glm::quat& rot) {
        // Scene objects are never saved with a scene here, so glyph objects are transient as made.
        if (!layoutOnly) {
            glyphs.push_back(Engine::SceneObject::Create(Utf16ToUtf8(name), root_));
        } else if (k >= glyphs.size() || !glyphs[k]) {
            // A null entry ends the layout just like a short list; objects placed before it keep
            // their new positions.
            Engine::Log::Warning("ExtrudoLayouter: fewer glyph objects than visible glyphs");
            return false;
        }
        glyphs[k]->SetLocalPosition(pos);
        glyphs[k]->SetLocalRotation(rot);
        return true;
    });
}

} // namespace Halvane::Extrudo
