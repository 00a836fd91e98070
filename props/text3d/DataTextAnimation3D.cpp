/*
 * Turns each enabled animation entry into changes to the per-glyph matrices and colours of one
 * frame. UpdateAnimations takes the entries in list order; PlayOrder gives the glyphs their own
 * progress, and UpdateCharacters applies the entry's settings to one glyph. Transforms and tints
 * multiply onto what the entry before left, so list order changes the look. Random values come
 * from one shared generator, so the order of seeding and drawing matters too.
 */
#include "props/text3d/DataTextAnimation3D.h"

#include "core/Easing.h"
#include "core/Extension.h"
#include "core/Util.h"
#include "engine/base/Numbers.h"
#include "model/nodes/draw/NodeViewKinds.h"
#include "model/params/ParamTable.h"
#include "props/text/TextChangeRows.h"
#include "ops/DataUpdater.h"
#include "props/text3d/SharedRandom.h"
#include "props/text3d/SubtractiveRandom.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace Quorvel::Data {

QV_SERIAL_REGISTER(DataTextAnimation3D, "Quorvel.Data.DataTextAnimation3D", NData) {
    b.Field("AddedDynamic", &DataTextAnimation3D::AddedDynamic);
}

using Text3D::SharedRandom;

namespace {
constexpr float kTurn = 6.2831853f; // 360 degrees in radians

int Trunc(float v) { return Engine::SaturateToInt<int>(std::trunc(v)); }

float FloatOf(const PList& l, const char* key, float fallback) {
    auto p = l.Get<AnimParam>(key);
    return p ? p->Eval() : fallback;
}
glm::vec4 ColorOf(const PList& l, const char* key, const glm::vec4& fallback) {
    auto p = l.Get<PColor>(key);
    if (!p) return fallback;
    const Color c = p->EvalColor();
    return {c.r, c.g, c.b, c.a};
}

// A fully bright colour of hue h (0..1) and saturation s.
glm::vec4 Hue(float h, float s) {
    // Hue 0 gives (2, 0, 0) before the clamp, so red; 0.5 gives cyan. Saturation 0 mixes all the
    // way to white.
    const glm::vec3 k = glm::clamp(glm::abs(glm::mod(h * 6.0f + glm::vec3(0.0f, 4.0f, 2.0f), 6.0f) - 3.0f) - 1.0f, 0.0f,
                                   1.0f);
    return {glm::mix(glm::vec3(1.0f), k, s), 1.0f};
}

} // namespace

DataTextAnimation3D::DataTextAnimation3D() = default;

DataTextAnimation3D::DataTextAnimation3D(Logic::NodeBase* node) : NData(node) {
    node_ = dynamic_cast<Logic::NodeViewText2*>(node);
    ParamTable t(*this);
    t.Choice("_direction", 0, {"_forward", "_backward", "_outward", "_inward", "_random"});
    t.Float("_seed", 0.0f, 0.0f, 10.0f).SnapToInt().ShownWhen("_direction", {4});
    t.Switch("_use_typewriter");
    auto list = t.List("_animation_list");
    list.Self().DynamicOwner().Expanded();
    list.Float("_evolution", 0.3f, 0.0f, 2.0f).AboveZero();
    list.Float("_spacing", -0.5f, -1.0f, 1.0f).Clamp();
}

void DataTextAnimation3D::OnFixRef(Logic::NodeBase* node) {
    NData::OnFixRef(node);
    node_ = dynamic_cast<Logic::NodeViewText2*>(node);
}

void DataTextAnimation3D::OnNewDynamicList() {
    auto list = Get<PList>("_animation_list");
    if (!list) return;
    // Not lowered on deletion, so names are not reused: after entries 1 to 3, with 2 deleted, the
    // next is still 4.
    ++AddedDynamic;
    const std::string name = Extension::LocString("_animation") + std::to_string(AddedDynamic);
    auto entry = std::make_shared<PList>(name, "", "", this);
    entry->DynamicChild = true;
    entry->DynamicChildEnabled = true;
    entry->Expanded = true;
    ParamTable t(*this, entry, "_animation_list/" + name);
    const Indices matrixKinds{0, 1, 2, 3, 4}, wiggles{1, 2, 3};

    // The position in each choice list is the number the per-frame code switches on or casts to an
    // enum, so reordering choices changes what stored values mean.
    t.Choice("_type", 1, {"_Position", "_Scale", "_Rotation", "_Skew", "_Gradient", "_RandomColor"});
    t.Float("_delay", 0.0f, 0.0f, 1.0f).AboveZero();
    t.Choice("_interpolation_type", 0,
             {"Linear|Icon:linear", "Sine|Icon:interp_1", "Quadratic|Icon:interp_2", "Cubic|Icon:interp_3",
              "Quartic|Icon:interp_4", "Quintic|Icon:interp_5", "Exponential|Icon:interp_6", "Circular|Icon:interp_7",
              "Back|Icon:interp_back", "Bounce|Icon:interp_bounce", "Elastic|Icon:interp_elastic"})
        .Brightness(1.0f)
        .ShownWhen("_type", matrixKinds);
    t.Choice("_ease_type", 1, {"_EaseIn", "_EaseOut", "_EaseInOut"})
        .Brightness(1.0f)
        .ShownWhen("_interpolation_type", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    AddCharacterChangeRows(t);
    t.Float("_seed", 0.0f, 0.0f, 10.0f);
    t.Float("_randomize", 0.0f, 0.0f, 1.0f).AboveZero().ShownWhen("_type", {0, 1, 2, 3, 4, 5});
    t.Choice("_wiggle", 0, {"_none", "_perlin_noise", "_sine", "_random"})
        .Brightness(1.2f)
        .ShownWhen("_type", matrixKinds);
    t.Float("_frequency", 1.0f, 0.0f, 5.0f).AboveZero().Brightness(1.2f).ShownWhen("_wiggle", wiggles);
    t.Float("_amplitude", 0.2f, 0.0f, 1.0f).AboveZero().Brightness(1.2f).ShownWhen("_wiggle", wiggles);
    t.Float("_phase", 1.0f, 0.0f, 1.0f).Brightness(1.2f).ShownWhen("_wiggle", wiggles);
    t.Switch("_loop", true).Brightness(1.2f).ShownWhen("_wiggle", wiggles);
    list->Add(entry);
}

void DataTextAnimation3D::OnDeleteDynamicList(PList& list) {
    auto owner = Get<PList>("_animation_list");
    if (!owner) return;
    PList* target = &list;
    Ops::DataUpdater::Main().UpdateParamImmediately(
        owner,
        [owner, target] {
            for (size_t i = 0; i < owner->Count(); ++i)
                if (owner->List[i].get() == target) {
                    owner->RemoveAt(i);
                    return;
                }
        },
        true);
}

// ---------------------------------------------------------------- per frame

void DataTextAnimation3D::UpdateAnimations(TextInfo& textInfo) const {
    auto list = Get<PList>("_animation_list");
    if (!list) return;
    const float e = FloatOf(*list, "_evolution", 0.3f), s = FloatOf(*list, "_spacing", -0.5f);
    auto typewriter = Get<PBool>("_use_typewriter");
    auto direction = Get<PEnum>("_direction");
    const bool tw = typewriter && typewriter->Boolean();
    const int dir = direction ? Trunc(direction->Eval()) : 0;
    for (const auto& child : list->Params()) {
        auto entry = std::dynamic_pointer_cast<PList>(child);
        if (!entry || !entry->DynamicChildEnabled) continue;
        // The delay comes off the shared evolution: 0.3 with a delay of 0.1 runs this entry at
        // 0.2.
        UpdateAnimation(*entry, dir, tw, e - FloatOf(*entry, "_delay", 0.0f), s, textInfo);
    }
}

// Pairs each glyph index with its progress: 0 is where the glyph starts and 1 where it finishes.
// Values outside that range are kept, because the typewriter, wiggles and colour steps use them.
// The early return for n below 1 also avoids a division by zero.
std::vector<std::pair<int, float>> DataTextAnimation3D::PlayOrder(int n, float ev, float spacing, int direction,
                                                                  int seed) {
    std::vector<std::pair<int, float>> order;
    if (n < 1) return order;
    // A glyph plays over a span of w, and d shifts each start against the one before. Going
    // forward with 4 glyphs and spacing -0.5, starts lie 0.25 - 0.125 = 0.125 apart, so evolution
    // 0.3 gives 1.2, 0.7, 0.2 and -0.3. Spacing -1 starts them all at once.
    const float nf = static_cast<float>(n), w = 1.0f / nf, d = w * std::clamp(spacing, -1.0f, 1.0f);
    for (int i = 0; i < n; ++i)
        order.emplace_back(i, (ev - (static_cast<float>(i) / nf + d * static_cast<float>(i))) / w);
    switch (direction) {
    case 1: {
        for (int i = 0; i < n / 2; ++i) std::swap(order[i].first, order[n - 1 - i].first);
        break;
    }
    case 2: {
        std::vector<std::pair<int, float>> out;
        // For n = 5 the order is 2, then 1 and 3, then 0 and 4. An even n has two middle glyphs,
        // so n = 4 starts with 2 and 1 together.
        const int h = n / 2, c = h + n % 2;
        out.emplace_back(h, ev * nf);
        if (n % 2 == 0) out.emplace_back(h - 1, ev * nf);
        if (n >= 2) {
            const int bound = n <= 3 ? 1 : h;
            for (int k = 1; k <= bound; ++k) {
                const float kf = static_cast<float>(k);
                const float q = (ev - (2.0f * d * kf + kf / static_cast<float>(c))) / w;
                const int left = n % 2 ? h - k : h - k - 1, right = h + k;
                if (left >= 0) out.emplace_back(left, q);
                if (right < n) out.emplace_back(right, q);
            }
        }
        order = std::move(out);
        break;
    }
    case 3: {
        std::vector<std::pair<int, float>> out;
        // Pairs move in from both ends: 5 glyphs give 0 and 4, 1 and 3, then 2 alone. The index
        // check below keeps that middle glyph from being applied twice.
        const int c = (n + 1) / 2;
        for (int k = 0; k < c; ++k) {
            const float kf = static_cast<float>(k);
            const float q = (ev - (kf / static_cast<float>(c) + 2.0f * d * kf)) / w;
            out.emplace_back(k, q);
            if (n - 1 - k != k) out.emplace_back(n - 1 - k, q);
        }
        order = std::move(out);
        break;
    }
    case 4: {
        // Built anew from the seed on each call, so the shuffle repeats from frame to frame
        // instead of making glyphs jump.
        Text3D::SubtractiveRandom rng(seed);
        for (int m = n; m >= 2; --m) std::swap(order[rng.Next(m)].first, order[m - 1].first);
        break;
    }
    default: break;
    }
    return order;
}

void DataTextAnimation3D::UpdateAnimation(const PList& anim, int direction, bool typewriter, float evolution,
                                          float spacing, TextInfo& textInfo) const {
    Settings s;
    s.type = Trunc(FloatOf(anim, "_type", 1.0f));
    // Position has no pivot, hence the null key. Gradient and random colour also take the default
    // branch, but their code does not use the values read there.
    const char* keys[4];
    switch (s.type) {
    case 0: keys[0] = "_axis_pos", keys[1] = nullptr, keys[2] = "_start_pos", keys[3] = "_end_pos"; break;
    case 1: keys[0] = "_axis_scale", keys[1] = "_pivot_scale", keys[2] = "_start_scale", keys[3] = "_end_scale"; break;
    case 2: keys[0] = "_axis_rot", keys[1] = "_pivot_rot", keys[2] = "_start_rot", keys[3] = "_end_rot"; break;
    default: keys[0] = "_axis_skew", keys[1] = "_pivot_skew", keys[2] = "_start_skew", keys[3] = "_end_skew"; break;
    }
    s.axis = Trunc(FloatOf(anim, keys[0], 0.0f));
    s.pivot = keys[1] ? Trunc(FloatOf(anim, keys[1], 0.0f)) : 0;
    s.start = FloatOf(anim, keys[2], 0.0f);
    s.end = FloatOf(anim, keys[3], 0.0f);
    if (s.type == 0) {
        // Glyphs travel twice the set distance.
        s.start *= 2.0f;
        s.end *= 2.0f;
    }
    s.startColor = ColorOf(anim, "_start_color", glm::vec4(0.0f));
    s.endColor = ColorOf(anim, "_end_color", glm::vec4(1.0f));
    if (anim.ContainsKey("_color1"))
        s.randomColors = {ColorOf(anim, "_color1", glm::vec4(1.0f)), ColorOf(anim, "_color2", glm::vec4(1.0f)),
                          ColorOf(anim, "_color3", glm::vec4(1.0f)), ColorOf(anim, "_color4", glm::vec4(1.0f))};
    s.randomize = FloatOf(anim, "_randomize", 0.0f);
    s.seed = FloatOf(anim, "_seed", 0.0f);
    s.interp = Trunc(FloatOf(anim, "_interpolation_type", 0.0f));
    s.ease = Trunc(FloatOf(anim, "_ease_type", 1.0f));
    s.wiggleType = Trunc(FloatOf(anim, "_wiggle", 0.0f));
    if (s.wiggleType != 0) {
        s.frequency = FloatOf(anim, "_frequency", 1.0f);
        s.amplitude = FloatOf(anim, "_amplitude", 0.2f) * 0.4f;
        s.phase = FloatOf(anim, "_phase", 1.0f);
        s.loop = FloatOf(anim, "_loop", 1.0f) > 0.0f;
    }

    const int n = static_cast<int>(textInfo.Characters.size());
    // This seed belongs to the whole prop and drives only the random play order; the entry's own
    // _seed feeds the per-glyph values.
    auto seed = Get<PFloat>("_seed");
    const auto order = PlayOrder(n, evolution, spacing, direction, seed ? Trunc(seed->Eval()) : 0);
    for (size_t k = 0; k < order.size(); ++k)
        UpdateCharacters(k == 0, textInfo, order[k].first, order[k].second, typewriter, s);
}

void DataTextAnimation3D::UpdateCharacters(bool first, TextInfo& info, int g, float p, bool typewriter,
                                           const Settings& s) {
    if (g < 0 || static_cast<size_t>(g) >= info.Mats.size() || static_cast<size_t>(g) >= info.Colors.size() ||
        static_cast<size_t>(g) >= info.Bounds.size())
        return;
    if (typewriter) {
        if (p < 0.0f) {
            info.Colors[g] = glm::vec4(0.0f);
            return;
        }
        if (first) info.Colors[g] = glm::vec4(1.0f);
    }
    // Easing gets 0 to 1, while p goes on unclamped so wiggles and colour steps run past the end.
    // An unknown interpolation index falls back to linear.
    const float c = std::clamp(p, 0.0f, 1.0f);
    const float e = s.interp >= 0 && s.interp <= 10
                        ? Easing::Get(0.0f, 1.0f, c, static_cast<EInterpolation>(s.interp),
                                      static_cast<EEasing>(std::clamp(s.ease, 0, 2)), 0.25f, 0.0f)
                        : c;
    glm::mat4& cur = info.Mats[g];
    const auto around = [&](const glm::mat4& m) {
        // The pivot goes through the current matrix, so it follows the glyph to where earlier
        // entries moved it. The two translations hold that point still: scaling by 2 about x = 3
        // sends 4 to 5.
        const glm::vec3 pv = GetPivot(s.pivot, cur, info.Bounds[g]);
        return glm::translate(glm::mat4(1.0f), pv) * m * glm::translate(glm::mat4(1.0f), -pv);
    };
    switch (s.type) {
    case 0: {
        const float v = MatrixValue(g, s, e, p);
        const glm::vec3 d = s.axis == 0 ? glm::vec3(v, 0, 0) : s.axis == 1 ? glm::vec3(0, v, 0) : glm::vec3(0, 0, v);
        cur = glm::translate(glm::mat4(1.0f), d) * cur;
        break;
    }
    case 1: {
        const float v = MatrixValue(g, s, e, p);
        const glm::vec3 k = s.axis == 0 ? glm::vec3(v, 1, 1) : s.axis == 1 ? glm::vec3(1, v, 1) : glm::vec3(v, v, 1);
        cur = around(glm::scale(glm::mat4(1.0f), k)) * cur;
        break;
    }
    case 2: {
        const float a = glm::radians(MatrixValue(g, s, e, p));
        const glm::vec3 axis = s.axis == 0 ? glm::vec3(1, 0, 0) : s.axis == 1 ? glm::vec3(0, 1, 0) : glm::vec3(0, 0, 1);
        cur = around(glm::rotate(glm::mat4(1.0f), a, axis)) * cur;
        break;
    }
    case 3: {
        const float v = MatrixValue(g, s, e, p);
        const glm::vec2 amount = s.axis == 0 ? glm::vec2(v, 0) : s.axis == 1 ? glm::vec2(0, v) : glm::vec2(v, v);
        cur = around(GetSkewMat(amount)) * cur;
        break;
    }
    case 4: UpdateGradient(info, g, s, e, p); break;
    case 5: UpdateColor(info, g, s, p); break;
    default: break;
    }
}

float DataTextAnimation3D::MatrixValue(int g, const Settings& s, float t, float t2) {
    const int s0 = g + Trunc(s.seed);
    // Seeded per glyph and left so: later draws continue from this glyph's seed.
    SharedRandom::InitState(s0);
    const float r = s.type == 2 ? SharedRandom::Range(-180.0f, 180.0f) : SharedRandom::Range(-1.0f, 1.0f);
    float b, end = s.end;
    if (s.type == 3) {
        b = s.start * 0.5f + r * s.randomize;
        end = s.end * 0.5f;
    } else if (s.type == 0) {
        b = s.start + 2.0f * r * s.randomize; // start and end arrive doubled
    } else {
        b = s.start + r * s.randomize;
    }
    const float value = b + (end - b) * t;
    const float id = static_cast<float>(g);
    float w = 0.0f;
    switch (s.wiggleType) {
    case 1: {
        const float f = s.type == 0 ? s.frequency : s.frequency - 0.2f;
        w = Util::OctavePerlin(s.seed + t2 + s.phase, id + s.seed, f, s.amplitude, 2, 1.0f);
        break;
    }
    case 2: w = std::sin(t2 * s.frequency + (id + s.seed + s.phase)) * s.amplitude; break;
    case 3: {
        // The old state is put back so this extra seeding does not disturb later draws. Time is
        // not part of the seed, so the offset holds still until a setting changes.
        const auto saved = SharedRandom::GetState();
        SharedRandom::InitState(s0 + Trunc(s.frequency * s.phase));
        w = SharedRandom::Range(-s.randomize, s.randomize);
        SharedRandom::SetState(saved);
        w *= s.amplitude;
        break;
    }
    default: break;
    }
    // Without looping the wiggle dies out as the glyph finishes: at t2 = 0.25 three quarters
    // remain, from 1 on nothing. Rotation is scaled to degrees, so 0.08 becomes 28.8.
    const float fade = s.loop || t2 < 0.0f ? 1.0f : 1.0f - std::min(t2, 1.0f);
    return value + fade * w * (s.type == 2 ? 360.0f : 1.0f);
}

void DataTextAnimation3D::UpdateGradient(TextInfo& info, int g, const Settings& s, float t, float t2) {
    glm::vec4 target = s.endColor;
    if (s.randomize > 0.0f) {
        // The hue swings back and forth rather than wrapping. With frequency 1 and t2 = 0.25, x is
        // -0.25, m is 1.75 and h is 0.25; h peaks at t2 = 1 and is back at 0 by 2.
        const float x = -t2 * s.frequency;
        const float m = x - 2.0f * std::floor(x / 2.0f);
        const float h = 1.0f - std::abs(std::min(m, 2.0f) - 1.0f);
        target = Hue(h, (s.loop ? 1.0f : 1.0f - t2) * s.randomize);
    }
    const float id = static_cast<float>(g);
    float w = 0.0f;
    switch (s.wiggleType) {
    case 1:
        w = Util::OctavePerlin(s.seed + t2 + s.phase, id + s.seed, s.frequency + 0.2f, s.amplitude * 4.0f, 2, 1.0f);
        break;
    case 2: w = std::sin(t2 * s.frequency + (id + s.seed + s.phase)) * s.amplitude * 4.0f; break;
    case 3: {
        const auto saved = SharedRandom::GetState();
        SharedRandom::InitState(Trunc(s.seed) + g + Trunc(s.frequency * s.phase));
        w = SharedRandom::Range(-s.randomize, s.randomize) * s.amplitude;
        SharedRandom::SetState(saved);
        break;
    }
    default:
        // With no wiggle the hue swing gives way to the plain end colour, and a random offset is
        // mixed in. Nothing seeds the generator here, so the draw depends on those made before it.
        if (s.randomize > 0.0f) {
            w = SharedRandom::Range(-s.randomize, s.randomize);
            target = s.endColor;
        }
        break;
    }
    // Without looping the offset fades out as t nears 1: t = 0.5 and w = 0.2 give 0.6, against 0.7
    // when looping.
    const float mix = (s.loop ? 1.0f : 1.0f - t) * w + t; // not clamped: a wiggle may overshoot
    info.Colors[g] = (s.startColor + (target - s.startColor) * mix) * info.Colors[g];
}

void DataTextAnimation3D::UpdateColor(TextInfo& info, int g, const Settings& s, float t2) {
    SharedRandom::InitState(g + Trunc(s.seed));
    // The draw picks the glyph's first colour and progress steps on from it: 3 with t2 = 1 and
    // randomize 0.5 adds 2 steps, and 5 % 4 gives colour 1. Randomize 0 keeps the first colour.
    const int k0 = SharedRandom::Range(0, 4);
    const double steps = std::trunc(static_cast<double>(t2) * static_cast<double>(s.randomize) * 5.0);
    const long long sum = static_cast<long long>(k0) + Engine::SaturateToInt<long long>(steps);
    long long k = sum % 4;
    // A negative sum leaves a negative remainder in C++ (-3 % 4 is -3), which must not be used as
    // an index.
    if (k < 0) k = 0;
    info.Colors[g] = info.Colors[g] * s.randomColors[static_cast<size_t>(k)];
}

glm::vec3 DataTextAnimation3D::GetPivot(int pivot, const glm::mat4& curMat, const Halvane::Extrudo::GlyphBox& b) {
    const glm::vec3 c = b.Center, e = b.Extents;
    glm::vec2 p;
    // Values 1 to 7 go round the box from its low x, low y corner, up the low x side first; 0 is
    // the centre and the rest mean the middle of the low y edge.
    switch (pivot) {
    case 0: p = {c.x, c.y}; break;
    case 1: p = {c.x - e.x, c.y - e.y}; break;
    case 2: p = {c.x - e.x, c.y}; break;
    case 3: p = {c.x - e.x, c.y + e.y}; break;
    case 4: p = {c.x, c.y + e.y}; break;
    case 5: p = {c.x + e.x, c.y + e.y}; break;
    case 6: p = {c.x + e.x, c.y}; break;
    case 7: p = {c.x + e.x, c.y - e.y}; break;
    default: p = {c.x, c.y - e.y}; break;
    }
    return glm::vec3(curMat * glm::vec4(p, c.z, 1.0f));
}

glm::mat4 DataTextAnimation3D::GetSkewMat(glm::vec2 amount) {
    // Amounts are fractions of a full turn: 0.125 gives tan 45 degrees = 1, moving x by the whole
    // of y, and near 0.25 the tangent grows without limit.
    glm::mat4 k(1.0f);
    k[1][0] = std::tan(amount.x * kTurn); // row 0, column 1
    k[0][1] = std::tan(amount.y * kTurn); // row 1, column 0
    return k;
}

} // namespace Quorvel::Data
