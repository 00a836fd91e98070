/*
 * Animates laid-out text by rewriting the quads' vertices and colours in place. For each visible
 * character Animate settles whether it is revealed, places it on a path if one is given, applies
 * one motion and then sets rainbow and fade. Scale, position and rotation follow the eased value
 * of Progress and end at the laid-out state; the other motions repeat with time. Changes build on
 * the current vertices, so a second run without a new layout would add up.
 */
#include "props/text/TextAnimator.h"

#include "core/Easing.h"
#include "engine/base/Numbers.h"
#include "model/params/expr/ColorConversion.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace Quorvel::Text {

namespace {
// Positive angles turn the first axis toward the second: 1, 0 about the origin by 90 degrees
// becomes 0, 1.
glm::vec2 Turn(glm::vec2 p, glm::vec2 c, float degrees) {
    const float a = glm::radians(degrees), cs = std::cos(a), sn = std::sin(a);
    const glm::vec2 d = p - c;
    return {c.x + cs * d.x - sn * d.y, c.y + sn * d.x + cs * d.y};
}
} // namespace

float TextAnimator::EaseInOut(float t) { return EaseIn(t) + std::clamp(t, 0.0f, 1.0f) * (EaseOut(t) - EaseIn(t)); }

// Four parabolas that meet at the value 1; their low points rise from 0 through 0.75 and 0.9375 to
// 0.984375, so the bounces get smaller.
float TextAnimator::BounceOut(float t) {
    const float k = 7.5625f;
    if (t < 0.36363637f) return k * t * t;
    if (t < 0.72727275f) return k * (t - 0.54545456f) * (t - 0.54545456f) + 0.75f;
    if (t < 0.90909094f) return k * (t - 0.8181818f) * (t - 0.8181818f) + 0.9375f;
    return k * (t - 0.95454544f) * (t - 0.95454544f) + 0.984375f;
}

// One cycle rises to 1 until 0.2, falls and bounces until 0.8, then rests at 0. The pieces meet at
// 1 and at 0, so there is no jump.
float TextAnimator::BounceTween(float t) {
    if (t <= 0.2f) return EaseInOut(t / 0.2f);
    const float u = t - 0.2f;
    return u <= 0.6f ? 1.0f - BounceOut(u / 0.6f) : 0.0f;
}

glm::vec3 TextAnimator::RotateAroundXY(glm::vec3 p, glm::vec3 c, float degrees) {
    const glm::vec2 r = Turn({p.x, p.y}, {c.x, c.y}, degrees);
    return {r.x, r.y, p.z};
}
glm::vec3 TextAnimator::RotateAroundXZ(glm::vec3 p, glm::vec3 c, float degrees) {
    const glm::vec2 r = Turn({p.x, p.z}, {c.x, c.z}, degrees);
    return {r.x, p.y, r.y};
}
glm::vec3 TextAnimator::RotateAroundYZ(glm::vec3 p, glm::vec3 c, float degrees) {
    const glm::vec2 r = Turn({p.y, p.z}, {c.y, c.z}, degrees);
    return {p.x, r.x, r.y};
}

float TextAnimator::Progress(float time, int k, const TextAnimatorParam& p) {
    const float anim = p.AnimTime();
    // Characters start one after the other: at 10 characters per second and AnimationSpeed 2, k =
    // 3 starts at 0.3 s and is half done at 0.55 s.
    const float start = static_cast<float>(k) * p.PerCharTime();
    if (!(anim > 0.0f)) return time >= start ? 1.0f : 0.0f;
    const float t = (time - start) / anim;
    return std::isfinite(t) ? std::clamp(t, 0.0f, 1.0f) : 0.0f;
}

void TextAnimator::Update(float time, Engine::TextMesh& text, const TextAnimatorParam* param) {
    if (param && text.font) Animate(time, text.Info(), *param);
}

void TextAnimator::Animate(float time, Engine::TextInfo& info, const TextAnimatorParam& p) {
    const float perChar = p.PerCharTime();
    // Copies are taken before any quad is changed. Entry 0 stays empty because the first sub-mesh
    // keeps its changes.
    std::vector<std::pair<std::vector<glm::vec3>, std::vector<glm::u8vec4>>> restPages(info.meshInfo.size());
    for (size_t m = 1; m < info.meshInfo.size(); ++m)
        restPages[m] = {info.meshInfo[m].vertices, info.meshInfo[m].colors32};
    // With 0.1 s per character, time 0.25 gives 2, which shows characters 0 to 2. No delay shows
    // them all.
    const int reveal = perChar > 0.0f ? Engine::FloorToInt(time / perChar) : info.characterCount;
    for (int i = 0; i < info.characterCount; ++i) {
        const auto& ci = info.characterInfo[static_cast<size_t>(i)];
        if (!ci.isVisible) continue;
        int v0 = 0;
        Engine::TextMeshInfo* mesh = info.Quad(i, v0);
        if (!mesh) continue;
        auto& verts = mesh->vertices;
        auto& cols = mesh->colors32;
        auto setColor = [&](glm::u8vec4 c) {
            for (int j = 0; j < 4; ++j) cols[static_cast<size_t>(v0 + j)] = c;
        };
        if (p.UseTypewriter && i > reveal) {
            setColor(glm::u8vec4(0));
            continue;
        }
        setColor(glm::u8vec4(255));
        // One character has no spread: it sits at the path's start.
        const float along = info.characterCount > 1 ? static_cast<float>(i) / (info.characterCount - 1) : 0.0f;
        // Placement comes before the centre is measured, so the motion below acts around the place
        // on the path.
        if (p.PlaceOnPath && !p.PlaceOnPath(info, i, along)) {
            setColor(glm::u8vec4(0));
            continue;
        }
        const int k = ci.index;
        const float t = Progress(time, k, p);
        const float e = Easing::Get(0.0f, 1.0f, t, static_cast<EInterpolation>(p.Interp), static_cast<EEasing>(p.Ease),
                                    0.25f, 0.0f);
        // Taken once before the corners move; measuring it inside the loop would let moved corners
        // shift the pivot.
        const glm::vec3 c = 0.5f * (verts[static_cast<size_t>(v0)] + verts[static_cast<size_t>(v0 + 2)]);
        const float phase = p.Phase * static_cast<float>(k);
        for (int j = 0; j < 4; ++j) {
            glm::vec3& v = verts[static_cast<size_t>(v0 + j)];
            switch (p.Type) {
            // The factor runs from StartScale to 1: a start of 3 at e = 0.5 gives 2.
            case 1: v = c + (p.StartScale - (p.StartScale - 1.0f) * e) * (v - c); break;
            case 2: (p.PosAxis == 0 ? v.y : v.x) += p.StartPos * (1.0f - e); break;
            case 3: {
                const float a = p.StartRot * (1.0f - e);
                v = p.RotAxis == 0   ? RotateAroundXZ(v, c, a)
                    : p.RotAxis == 1 ? RotateAroundXY(v, c, a)
                                     : RotateAroundYZ(v, c, a);
                break;
            }
            case 4: {
                // The size swings between Amplitude and 1: at 0.5, a cosine of 1 gives f = 0.5 and
                // half size, a cosine of -1 full size.
                const float f = (1.0f - p.Amplitude) * (std::cos(p.Frequency * time + phase) + 1.0f) / 2.0f;
                v += f * (c - v);
                break;
            }
            case 5: {
                // Subtracting the phase makes later characters lag for a positive Phase; the
                // fractional part restarts the bounce each cycle.
                float u = p.Frequency * time - phase;
                u = std::clamp(u - std::floor(u), 0.0f, 1.0f);
                v.y += p.Amplitude * BounceTween(u);
                break;
            }
            case 6: v = RotateAroundXY(v, c, p.Amplitude * std::cos(p.Frequency * time + phase)); break;
            case 7: v.y += p.Amplitude * std::sin(p.Frequency * time + phase); break;
            default: break;
            }
        }
        if (p.UseRainbow) {
            const float h = p.RainbowPhase * static_cast<float>(k) - p.HueShiftSpeed * time;
            // Wraps h into a period of 2, also for negative values, so the hue runs up and back
            // down without a jump: h = -0.25 gives w = 1.75 and hue 0.25.
            const float w = h - 2.0f * std::floor(h / 2.0f);
            const Data::Rgb rgb = Data::HsvToRgb({1.0f - std::abs(w - 1.0f), p.RainbowSaturation, 1.0f});
            auto ch = [](float x) {
                return static_cast<std::uint8_t>(std::nearbyint(std::clamp(x, 0.0f, 1.0f) * 255.0f));
            };
            setColor(glm::u8vec4(ch(rgb.r), ch(rgb.g), ch(rgb.b), 255));
        }
        // Fade comes last because the colour steps above set alpha to 255. It uses the plain
        // progress t, not the eased e.
        if (p.UseFadeIn)
            for (int j = 0; j < 4; ++j)
                cols[static_cast<size_t>(v0 + j)].a = static_cast<std::uint8_t>(Engine::SaturateToInt<int>(255.0f * t));
    }
    // Characters of other sub-meshes (another font asset) are computed but not written back.
    for (size_t m = 1; m < info.meshInfo.size() && m < restPages.size(); ++m) {
        info.meshInfo[m].vertices = std::move(restPages[m].first);
        info.meshInfo[m].colors32 = std::move(restPages[m].second);
    }
}

} // namespace Quorvel::Text
