// The per-character step of DataTextAnimation: the typewriter's hiding, the base colours, the
// eased progress and the seven kinds of change on one group's quads.
#include "core/Easing.h"
#include "core/Util.h"
#include "engine/base/Numbers.h"
#include "model/params/BaseParam.h"
#include "model/params/expr/SeededRandom.h"
#include "props/text/DataTextAnimation.h"

#include <algorithm>
#include <cmath>

namespace Quorvel::Data {

namespace {
// Degrees to radians.
constexpr float kDeg = 0.017453292f;

// The values are the positions of the "_type" choices in BuildEntry, so the two must keep the same
// order.
enum Kind { kPosition = 0, kScale = 1, kRotation = 2, kSkew = 3, kGradient = 4, kRandomColor = 5, kRandomText = 6 };

// Adds in 64 bits because signed overflow in int is undefined; the sum then wraps, so 2147483647 +
// 1 gives -2147483648.
int AddWrapped(int a, int b) { return static_cast<int>(static_cast<int64_t>(a) + static_cast<int64_t>(b)); }

// A whole number in 0 .. n - 1 from the shared generator.
int DrawIndex(SeededRandom& rng, int n) {
    // A count of 0 returns 0 without a division by zero and without advancing the generator.
    return n > 0 ? static_cast<int>(rng.NextUInt() % static_cast<uint32_t>(n)) : 0;
}

glm::u8vec4 To8Bit(glm::vec4 c) {
    glm::u8vec4 r;
    // Clamped before scaling, so a value of 1.3 becomes 255 instead of wrapping around in 8 bits.
    for (int k = 0; k < 4; ++k) r[k] = static_cast<uint8_t>(Engine::RoundToInt(std::clamp(c[k], 0.0f, 1.0f) * 255.0f));
    return r;
}

// The generator's state as found, restored when the scope ends.
struct SavedRandom {
    // The generator is shared, and the unseeded draws for flicker depend on it moving on. Seeding
    // it without putting the state back would make them repeat. The reference must be declared
    // before the state, which is read through it.
    SeededRandom& rng = SeededRandom::Shared();
    SeededRandom::State state = rng.GetState();
    ~SavedRandom() { rng.SetState(state); }
};

glm::vec3 GetPivot(int pivot, const glm::vec3* q) { // q: BL, TL, TR, BR
    // 0 is the centre, then the index walks round the quad from the bottom-left corner by way of
    // the left edge, the top and the right edge; 8 and unknown values give the middle of the
    // bottom edge.
    switch (pivot) {
    case 0: return (q[0] + q[2]) * 0.5f;
    case 1: return q[0];
    case 2: return (q[0] + q[1]) * 0.5f;
    case 3: return q[1];
    case 4: return (q[1] + q[2]) * 0.5f;
    case 5: return q[2];
    case 6: return (q[2] + q[3]) * 0.5f;
    case 7: return q[3];
    default: return (q[0] + q[3]) * 0.5f;
    }
}

// The animated value of the four vertex kinds, with its random start and wiggle.
float VertexValue(int kind, int id, const DataTextAnimation::StepSettings& s, float t, float t2) {
    SavedRandom saved;
    const int s0 = AddWrapped(TruncToInt(s.seed), id);
    // Seeded by entry seed plus group index, so a group draws the same offset on every frame while
    // neighbouring groups differ.
    saved.rng.Seed(s0);
    const float r = kind == kRotation ? saved.rng.Range(-180.0f, 180.0f) : saved.rng.Range(-1.0f, 1.0f);
    // The random offset applies to the start alone and fades out as t nears 1, so groups still
    // meet at the same end value. Skew is halved: an end of 1 becomes 0.5, which GetSkewMat turns
    // into 180 degrees, where the tangent is back at 0.
    const float b = (kind == kSkew ? s.start * 0.5f : s.start) + r * s.randomize;
    const float end = kind == kSkew ? s.end * 0.5f : s.end;
    const float value = b + (end - b) * t;
    float w = 0.0f;
    const float fid = static_cast<float>(id);
    switch (s.wiggleType) {
    case 1:
        w = Util::OctavePerlin(s.seed + t2 + s.phase, fid + s.seed,
                               kind == kPosition ? s.frequency : s.frequency - 0.2f, s.amplitude, 2, 1.0f);
        break;
    case 2: w = std::sin(t2 * s.frequency + (fid + s.seed + s.phase)) * s.amplitude; break;
    // The seed does not depend on progress, so the offset holds still until the whole part of
    // frequency * phase changes: 3 * 0.5 adds 1 to the seed. With "_randomize" at 0 the range is
    // empty and nothing moves.
    case 3: {
        SavedRandom inner;
        inner.rng.Seed(AddWrapped(s0, TruncToInt(s.frequency * s.phase)));
        w = inner.rng.Range(-s.randomize, s.randomize) * s.amplitude;
        break;
    }
    default: break;
    }
    // Without looping the wiggle dies away with the raw progress: 0.75 of it is left at 0.25 and
    // none from 1 on. Before the start it has full strength.
    const float fade = s.loop || t2 < 0.0f ? 1.0f : 1.0f - std::min(t2, 1.0f);
    // Rotation values are degrees, so an amplitude of 0.08 swings by up to 28.8 degrees with the
    // sine wiggle.
    return value + fade * w * (kind == kRotation ? 360.0f : 1.0f);
}

glm::vec3 Hsv(float h, float sat) { // value 1
    // The hue wraps, so 1.25 equals 0.25; that gives hh = 1.5 and, at full saturation, the colour
    // (0.5, 1, 0). A saturation of 0 gives white.
    const float hh = (h - std::floor(h)) * 6.0f;
    const glm::vec3 k(std::fabs(hh - 3.0f) - 1.0f, 2.0f - std::fabs(hh - 2.0f), 2.0f - std::fabs(hh - 4.0f));
    const glm::vec3 rgb = glm::clamp(k, 0.0f, 1.0f);
    return glm::mix(glm::vec3(1.0f), rgb, sat);
}

void UpdateGradient(int id, const DataTextAnimation::StepSettings& s, glm::u8vec4* colors, float t, float t2) {
    glm::vec4 target = s.endColor;
    if (s.randomize > 0.0f) {
        const float x = -t2 * s.frequency;
        // A remainder that stays positive for negative x, folded into a hue that runs from 0 to 1
        // and back. For x = -0.5, m is 1.5 and the hue 0.5.
        const float m = x - 2.0f * std::floor(x / 2.0f);
        const float h = 1.0f - std::fabs(std::min(m, 2.0f) - 1.0f);
        const float sat = (s.loop ? 1.0f : 1.0f - t2) * s.randomize;
        target = glm::vec4(Hsv(h, sat), 1.0f);
    }
    float w = 0.0f;
    const float fid = static_cast<float>(id);
    auto& rng = SeededRandom::Shared();
    switch (s.wiggleType) {
    case 1:
        w = Util::OctavePerlin(s.seed + t2 + s.phase, fid + s.seed, s.frequency + 0.2f, s.amplitude * 4.0f, 2, 1.0f);
        break;
    case 2: w = std::sin(t2 * s.frequency + (fid + s.seed + s.phase)) * s.amplitude * 4.0f; break;
    case 3: {
        SavedRandom saved;
        rng.Seed(AddWrapped(AddWrapped(TruncToInt(s.seed), id), TruncToInt(s.frequency * s.phase)));
        w = rng.Range(-s.randomize, s.randomize) * s.amplitude;
        break;
    }
    default:
        if (s.randomize > 0.0f) {
            w = rng.Range(-s.randomize, s.randomize); // unseeded: a flicker
            // Without a wiggle the hue computed above is dropped and the flicker only moves the
            // mix between the entry's two colours.
            target = s.endColor;
        }
        break;
    }
    const float l = s.loop ? 1.0f : 1.0f - t;
    // Clamped because the wiggle and overshooting curves can leave 0 to 1, which would push the
    // colour past its two ends.
    const float mix = std::clamp(l * w + t, 0.0f, 1.0f);
    const glm::vec4 c = s.startColor + (target - s.startColor) * mix;
    // Multiplies into the colour already on the quad, so entries combine, and a start colour with
    // alpha 0 hides the glyph at mix 0.
    for (int k = 0; k < 4; ++k) colors[k] = To8Bit(c * (glm::vec4(colors[k]) / 255.0f));
}

void UpdateColor(int id, const DataTextAnimation::StepSettings& s, glm::u8vec4* colors, float t2) {
    SavedRandom saved;
    saved.rng.Seed(AddWrapped(id, TruncToInt(s.seed)));
    const int k0 = DrawIndex(saved.rng, 4);
    // Steps through the four colours as the raw progress grows: from k0 = 2 with progress 1 and
    // "_randomize" 1, n is 5 and the index 7 % 4 = 3. At "_randomize" 0 the group keeps its first
    // colour.
    const int n = Engine::SaturateToInt<int>(static_cast<double>(t2) * static_cast<double>(s.randomize) * 5.0);
    int k = AddWrapped(k0, n) % 4;
    // Progress is negative before a group starts, and the remainder can then be negative too.
    if (k < 0) k = 0;
    for (int v = 0; v < 4; ++v)
        colors[v] = To8Bit(s.randomColors[static_cast<size_t>(k)] * (glm::vec4(colors[v]) / 255.0f));
}

void UpdateUV(Engine::TextInfo& info, int character, Engine::TextMeshInfo& mesh, int v0, float t, float duration,
              float speed) {
    const char32_t ch = info.characterInfo[static_cast<size_t>(character)].character;
    // Commas and full stops, ASCII and full-width, keep their own glyph.
    if (ch == U',' || ch == U'.' || ch == U'\uFF0C' || ch == U'\u3002') return;
    const std::vector<glm::vec2> oriUvs = mesh.uvs0;
    std::vector<glm::vec2> uv = oriUvs;
    // Left unseeded on purpose of effect: each update draws a new glyph, while the draws made
    // under SavedRandom do not disturb the sequence.
    auto& rng = SeededRandom::Shared();
    // Only quads the sub-mesh holds: a glyph from another atlas page would show garbage.
    const int a = DrawIndex(rng, static_cast<int>(oriUvs.size() / 4));
    const float f = rng.Value01();
    if (f < speed && !oriUvs.empty())
        for (int k = 0; k < 4; ++k) uv[static_cast<size_t>(v0 + k)] = oriUvs[static_cast<size_t>(4 * a + k)];
    // From this progress on the quad gets back the coordinates it had on entry, whatever was drawn
    // above.
    if (t >= duration)
        for (int k = 0; k < 4; ++k) uv[static_cast<size_t>(v0 + k)] = oriUvs[static_cast<size_t>(v0 + k)];
    mesh.uvs0 = std::move(uv);
}
} // namespace

float DataTextAnimation::expImpulse(float x, float k) {
    const float h = x * k;
    return h * std::exp(1.0f - h);
}

// An amount of 0.125 is 45 degrees with a tangent of 1, so x moves by the full height above the
// pivot.
glm::mat4 DataTextAnimation::GetSkewMat(glm::vec2 amount) {
    glm::mat4 m(1.0f);
    m[1][0] = std::tan(amount.x * 360.0f * kDeg); // glm is column-major: [column][row]
    m[0][1] = std::tan(amount.y * 360.0f * kDeg);
    return m;
}

glm::vec3 DataTextAnimation::RotateAroundX(glm::vec3 v, glm::vec3 c, float rot) {
    const float a = rot * kDeg, ca = std::cos(a), sa = std::sin(a);
    return {v.x, c.y + ca * (v.y - c.y) - sa * (v.z - c.z), c.z + sa * (v.y - c.y) + ca * (v.z - c.z)};
}
// A positive angle turns +x towards +z; around X it turns +y towards +z, and around Z +x towards
// +y.
glm::vec3 DataTextAnimation::RotateAroundY(glm::vec3 v, glm::vec3 c, float rot) {
    const float a = rot * kDeg, ca = std::cos(a), sa = std::sin(a);
    return {c.x + ca * (v.x - c.x) - sa * (v.z - c.z), v.y, c.z + sa * (v.x - c.x) + ca * (v.z - c.z)};
}
glm::vec3 DataTextAnimation::RotateAroundZ(glm::vec3 v, glm::vec3 c, float rot) {
    const float a = rot * kDeg, ca = std::cos(a), sa = std::sin(a);
    return {c.x + ca * (v.x - c.x) - sa * (v.y - c.y), c.y + sa * (v.x - c.x) + ca * (v.y - c.y), v.z};
}

void DataTextAnimation::UpdateCharacters(const StepSettings& s, Engine::TextInfo& textInfo,
                                         const std::vector<int>& idxs, int groupId, float t, Text::TextPipe& pipe) {
    // The clamped value holds waiting groups at their start and finished ones at their end, while
    // the raw t still drives the wiggles, so a looping wiggle goes on after the run.
    const float c = std::clamp(t, 0.0f, 1.0f);
    // At strength 1 the peak comes at progress 0.2, and about 0.09 is left at 1.
    const float pulse = expImpulse(c, 5.0f * s.strength);
    const bool hidden = s.typewriter && t < 0.0f;
    // Returns before any colour is written, so the quads blanked by UpdateAnimations stay blank
    // and the characters are not listed as visible.
    if (hidden) return;
    for (int i : idxs) {
        int v0 = 0;
        Engine::TextMeshInfo* mesh = textInfo.Quad(i, v0); // null: invisible or no quad in its sub-mesh
        if (!mesh) continue;
        // Both pointers stay valid through the step, as UpdateUV replaces only the texture
        // coordinates of the mesh.
        glm::u8vec4* colors = &mesh->colors32[static_cast<size_t>(v0)];
        glm::vec3* q = &mesh->vertices[static_cast<size_t>(v0)];
        // Only the first entry lays down the base colours; a later one doing so would wipe out
        // earlier recolouring and reveal characters the typewriter still hides.
        if (s.first)
            for (int k = 0; k < 4; ++k) colors[k] = To8Bit(s.cols[static_cast<size_t>(k)]);
        if (std::find(pipe.VisibleChars.begin(), pipe.VisibleChars.end(), i) == pipe.VisibleChars.end())
            pipe.VisibleChars.push_back(i);

        float e = c;
        if (s.interp == 11) e = pulse;
        else if (s.interp <= 10) {
            e = Easing::Get(0.0f, 1.0f, c, static_cast<EInterpolation>(s.interp), static_cast<EEasing>(s.ease), 0.25f,
                            0.0f);
            if (s.interp >= 8) e = std::pow(e, s.strength);
        }

        switch (s.type) {
        case kPosition: {
            const float v = VertexValue(kPosition, groupId, s, e, t);
            const int axis = s.axis == 0 || s.axis == 1 ? s.axis : 2;
            for (int k = 0; k < 4; ++k) q[k][axis] += v;
            break;
        }
        case kScale: {
            // Taken once before the loop: the corners are overwritten one by one, and a pivot read
            // in between would drift. Rotation and skew do the same.
            const glm::vec3 p = GetPivot(s.pivot, q);
            const float v = VertexValue(kScale, groupId, s, e, t);
            for (int k = 0; k < 4; ++k) {
                if (s.axis == 0) q[k].x = p.x + v * (q[k].x - p.x);
                else if (s.axis == 1) q[k].y = p.y + v * (q[k].y - p.y);
                else q[k] = p + v * (q[k] - p);
            }
            break;
        }
        case kRotation: {
            const glm::vec3 p = GetPivot(s.pivot, q);
            const float v = VertexValue(kRotation, groupId, s, e, t);
            for (int k = 0; k < 4; ++k)
                q[k] = s.axis == 0   ? RotateAroundX(q[k], p, v)
                       : s.axis == 1 ? RotateAroundY(q[k], p, v)
                                     : RotateAroundZ(q[k], p, v);
            break;
        }
        case kSkew: {
            const glm::vec3 p = GetPivot(s.pivot, q);
            const float v = VertexValue(kSkew, groupId, s, e, t);
            const glm::vec2 amount = s.axis == 0   ? glm::vec2(v, 0.0f)
                                     : s.axis == 1 ? glm::vec2(0.0f, v)
                                                   : glm::vec2(v, v);
            const glm::mat4 m = GetSkewMat(amount);
            // The corner is taken relative to the pivot, sheared and moved back, so the pivot
            // itself stays in place.
            for (int k = 0; k < 4; ++k) q[k] = p + glm::vec3(m * glm::vec4(q[k] - p, 0.0f));
            break;
        }
        // The gradient mixes by eased progress, while the colour steps and the glyph flicker below
        // follow the raw progress and ignore the curve.
        case kGradient: UpdateGradient(groupId, s, colors, e, t); break;
        case kRandomColor: UpdateColor(groupId, s, colors, t); break;
        case kRandomText: UpdateUV(textInfo, i, *mesh, v0, t, s.duration, s.speed); break;
        default: break;
        }
    }
}

} // namespace Quorvel::Data
