/*
 * Turns a layer's bookmarks into animation keys on a target layer, which may be the same one.
 * Write() checks the request, has prepare() find or make the prop and clear the parameter about to
 * be keyed, then passes the beats one by one to beat(). Velocity sync on a target with more than
 * two marks of its own goes through alignMarks() instead. A time travels from the source's local
 * time to world time, then to the target's local time, and is stored as a fraction of the target's
 * duration. The helpers param(), add() and clear() work on prop_, so prepare() has to run before
 * keys are added.
 */
#include "ui/tools/BeatEffectWriter.h"

#include "core/Easing.h"
#include "engine/log/Log.h"
#include "model/nodes/DataTransform.h"
#include "model/nodes/Node.h"
#include "model/nodes/media/DataTimeRemap.h"
#include "model/nodes/media/NodeMediaAudio.h"
#include "model/params/GroupParam.h"
#include "model/params/NData.h"
#include "model/params/PBool.h"
#include "model/params/PFloat.h"
#include "model/params/PKeyFrame.h"
#include "props/effects/AssetEffect.h"
#include "props/effects/DataEffect.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Quorvel::UI {

using Data::PKeyFrame;
using EHandle = PKeyFrame::EHandle;

namespace {

// The effect prop each key writes into: an asset effect by its name and path, else a core prop.
struct EffectProp {
    const char* key;
    // prepare() only tests this for null, to tell a core prop from an asset effect; the lookup
    // itself goes by path.
    const char* assetName; // null for the transform and the time remap
    const char* assetPath;
};
// The keys have to match BeatToolEditor::EffectKeys() and the string comparisons in prepare() and
// beat(). A key that is absent here makes Write() return false before anything is touched.
constexpr EffectProp kProps[] = {
    {"_scale", nullptr, nullptr},
    {"_jump", nullptr, nullptr},
    {"_random_pos", nullptr, nullptr},
    {"_flash", "_BasicCorrection", "_Effect/_BasicCorrection"},
    {"_glow", "_Glow", "_Effect/_AssetStore/_Shine/_Glow"},
    {"_rgb_shift", "_ChromaticAberration", "_Effect/_AssetStore/_RGB/_ChromaticAberration"},
    {"_glitch", "_Glitch3", "_Effect/_AssetStore/_Glitch/_GlitchBlock"},
    {"_ghost", "_RayBlur", "_Effect/_AssetStore/_Blur/_RayBlur"},
    {"_velocity_sync", nullptr, nullptr},
};

// Returns a pointer into the static table, so it stays valid; null means an unknown effect.
const EffectProp* Find(const std::string& key) {
    for (const auto& p : kProps)
        if (key == p.key) return &p;
    return nullptr;
}

// The layer's effect prop of the asset at `path`. Matched by path rather than by the asset's name:
// the glitch's asset is named after another effect of the store ("_Glitch3"), which a name lookup
// would miss (adding a second glitch at every run) or confuse with that other effect.
std::shared_ptr<Data::NData> EffectAt(Logic::Node& layer, const std::string& path) {
    for (const auto& p : layer.GetPropList())
        if (auto* e = dynamic_cast<Data::DataEffect*>(p.get()); e && e->DataPath == path) return p;
    return nullptr;
}

// Appended at the end of the layer's props, as a new prop of the editor is.
void Append(Logic::Node& layer, const std::shared_ptr<Data::NData>& prop) {
    // Props is optional and may still be empty on a layer, so the list is made on first use. The
    // prop is in the list before its two notifications run.
    if (!layer.Props) layer.Props.emplace();
    layer.Props->push_back(prop);
    prop->OnFixRef(&layer);
    prop->OnAddedOrRemoved(true);
}

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

} // namespace

// One key: time (a fraction of the target's duration), value, segment kind, interpolation, easing.
struct BeatEffectWriter::Key {
    float x, y;
    // The defaults make Key{x, y} a plain linear key, which beat() uses to end most of its
    // windows.
    EHandle handle = EHandle::Linear;
    EInterpolation interpolation = EInterpolation::Sine;
    EEasing ease = EEasing::Out;
    bool clampValue = false; // written through the key's clamped setter
};

namespace {
using KeyKind = std::tuple<EHandle, EInterpolation>;
constexpr KeyKind kCubic{EHandle::Interpolation, EInterpolation::Cubic};
constexpr KeyKind kQuad{EHandle::Interpolation, EInterpolation::Quadratic};
} // namespace

// Duration and amount are stored as given. HalfWidth() clamps the duration and some branches of
// beat() clamp the amount, while the others use the raw values.
BeatEffectWriter::BeatEffectWriter(Logic::Node& source, Logic::Node& target, std::string effect, float duration,
                                   float amount)
    : source_(source), target_(target), effect_(std::move(effect)), d_(duration), a_(amount) {}

// The wish is 0.1 s to 1 s, capped at just under half the gap to the nearer neighbour. Dividing by
// 2.01 instead of 2 keeps the windows of adjacent beats from touching. With duration 0.5, t = 2, p
// = 1 and n = 4, the wish is 0.55 but the cap is 1 / 2.01, about 0.498, so the cap wins.
float BeatEffectWriter::HalfWidth(float duration, float t, float p, float n) {
    return std::min(0.1f + 0.9f * Clamp01(duration), std::min(t - p, n - t) / 2.01f);
}

// A negative component asks for the parameter as a whole. A parameter that is not a group counts
// as its own component 0, and an index outside the group gives null.
std::shared_ptr<Data::AnimParam> BeatEffectWriter::param(const std::string& key, int component) const {
    auto p = prop_ ? prop_->Get<Data::AnimParam>(key) : nullptr;
    if (!p || component < 0) return p;
    auto* group = dynamic_cast<Data::GroupParam*>(p.get());
    if (!group) return component == 0 ? p : nullptr;
    return size_t(component) < group->Params.size() ? group->Params[size_t(component)] : nullptr;
}

// Empties the components of a group as well as the group itself, because add() may have put keys
// in either place.
void BeatEffectWriter::clear(const std::string& key) {
    auto p = prop_ ? prop_->Get<Data::AnimParam>(key) : nullptr;
    if (!p) return;
    if (auto* group = dynamic_cast<Data::GroupParam*>(p.get()))
        for (auto& c : group->Params)
            if (c) c->KeyFrames.clear();
    p->KeyFrames.clear();
    p->UpdateCurValue();
}

void BeatEffectWriter::add(const std::string& key, int component, const std::vector<Key>& keys) {
    auto p = param(key, component);
    if (!p) {
        Engine::Log::Warning("beat effect: the prop has no parameter " + key);
        return;
    }
    // Keys are appended in the order given and are not sorted here, so callers pass them in
    // ascending time.
    for (const Key& k : keys) {
        auto kf = std::make_shared<PKeyFrame>(k.x, p.get());
        kf->Handle = k.handle;
        kf->Interpolation = k.interpolation;
        kf->Ease = k.ease;
        if (k.clampValue) kf->SetY(k.y);
        else kf->y_ = k.y;
        p->KeyFrames.push_back(kf);
    }
    p->UpdateCurValue();
}

// Edits the target: settles prop_, clears the parameter that beat() will key, and sets the
// switches the effect depends on. It leaves prop_ null when the target has no transform, which
// Write() checks.
void BeatEffectWriter::prepare() {
    const EffectProp* e = Find(effect_);
    if (!e) return;
    // Both setters dereference prop_, so they may be called only once it is set; a parameter the
    // prop lacks is skipped.
    auto setBool = [this](const char* key, bool v) {
        if (auto b = prop_->Get<Data::PBool>(key)) b->SetBoolean(v);
    };
    auto setNumber = [this](const char* key, float v) {
        if (auto n = prop_->Get<Data::AnimParam>(key)) n->Set(v, true);
    };
    if (effect_ == "_velocity_sync") {
        prop_ = target_.GetProp<Data::DataTimeRemap>(true);
        if (!prop_) {
            prop_ = std::make_shared<Data::DataTimeRemap>(&target_, false);
            Append(target_, prop_);
        }
        clear("_time_remap");
        setBool("_keep_audio_pitch", false);
        return;
    }
    if (!e->assetName) {
        prop_ = target_.Transform();
        if (!prop_) return;
        if (effect_ == "_scale") {
            clear("_scale");
        } else {
            // Jump and random position share this parameter, so running one replaces the keys of
            // the other.
            clear("_position");
            setBool("_more/_motion_tile/_enable", true);
        }
        setBool("_more/_motion_blur/_enable", true);
        setNumber("_more/_motion_blur/_amount", 1.0f);
        return;
    }
    prop_ = EffectAt(target_, e->assetPath);
    if (!prop_) {
        prop_ = std::make_shared<Data::DataEffect>(e->assetPath, &target_);
        Append(target_, prop_);
    }
    // This has to be the parameter that beat() keys for the same effect. If the two differed, a
    // second run would add its keys to those of the first.
    const std::string cleared = effect_ == "_flash"       ? "_tone/_exposure"
                                : effect_ == "_glow"      ? "_BloomThreshold"
                                : effect_ == "_rgb_shift" ? "_separate"
                                : effect_ == "_glitch"    ? "_scale"
                                                          : "_amount";
    clear(cleared);
    if (effect_ == "_rgb_shift") setNumber("_black_white", 0.0f);
    if (effect_ == "_ghost") setNumber("_samples", 2.0f);
}

// A target without length gives 0 instead of a division by zero.
float BeatEffectWriter::frac(float worldTime) const {
    const float l = target_.GetTimeLineDuration();
    return l > 0.0f ? target_.ToLocalTime(worldTime) / l : 0.0f;
}

// Writes the keys of beat i. The times must be sorted world times, since the neighbours on both
// sides limit the width of the window; the first beat measures its left gap from 0.
void BeatEffectWriter::beat(size_t i, const std::vector<float>& times) {
    const float t = times[i];
    const float p = i > 0 ? times[i - 1] : 0.0f;
    // After the last beat the window ends with the source layer (its end on the project's time).
    const float n = i + 1 < times.size() ? times[i + 1] : source_.ToWorldTime(source_.GetTimeLineDuration(), false);
    const float w = HalfWidth(d_, t, p, n);
    const float m = target_.ToLocalTime(t);
    // A beat outside the target's span is skipped. The test looks at the beat's centre, not at the
    // ends of its window.
    if (m < target_.GetTimeLineStart() || m > target_.GetTimeLineEnd()) return;
    const float a = frac(t - w), b = frac(t), c = frac(t + w), r = frac(n);
    const float ac = Clamp01(a_);
    auto key = [](float x, float y, KeyKind kind, EEasing ease) {
        return Key{x, y, std::get<0>(kind), std::get<1>(kind), ease};
    };
    auto plain = [](float x, float y) { return Key{x, y}; };
    using E = EEasing;
    if (effect_ == "_scale") {
        // Both axes go from 1 to the peak and back to 1: amount 0.5 peaks at 1 + 2 * 0.5 = 2,
        // amount 1 at 3.
        for (int axis : {0, 1})
            add("_scale", axis, {key(a, 1, kCubic, E::In), key(b, 1 + 2 * ac, kCubic, E::Out), plain(c, 1)});
    } else if (effect_ == "_jump") {
        add("_position", 0, {key(a, 0.5f, kCubic, E::In), key(b, 0.5f, kCubic, E::Out), plain(c, 0.5f)});
        // The rest position is 0.5. Amount 0 still reaches 0.55, and amount 0.5 reaches 0.775.
        add("_position", 1, {key(a, 0.5f, kCubic, E::In), key(b, 0.55f + 0.45f * ac, kCubic, E::Out), plain(c, 0.5f)});
    } else if (effect_ == "_glow") {
        // The pulse is a dip: amount 0.5 lowers the first component from 1 to 0.25, and from about
        // 0.67 up the clamp holds it at 0. The second component is keyed at a constant 1.
        add("_BloomThreshold", 0,
            {key(a, 1, kCubic, E::In), key(b, Clamp01(1 - 1.5f * a_), kCubic, E::Out), plain(c, 1)});
        add("_BloomThreshold", 1, {key(a, 1, kCubic, E::In), key(b, 1, kCubic, E::Out), plain(c, 1)});
    } else if (effect_ == "_random_pos") {
        glm::vec2 at(0.5f);
        // The first beat stays at the centre. Later ones land on a circle of radius 0.5 * amount
        // around it: a turn of 90 degrees with amount 0.4 gives (0.3, 0.5).
        if (i > 0) {
            // The up vector turned by a random angle about the view axis.
            const float deg = std::uniform_real_distribution<float>(0.0f, 360.0f)(random_);
            const float rad = deg * std::numbers::pi_v<float> / 180.0f;
            glm::vec2 dir(-std::sin(rad), std::cos(rad));
            const float len = std::sqrt(dir.x * dir.x + dir.y * dir.y);
            dir = len < 0.00001f ? glm::vec2(0.0f) : dir / len;
            at = glm::vec2(0.5f) + 0.5f * a_ * dir;
        }
        add("_position", 0, {key(b, at.x, kCubic, E::Out)});
        add("_position", 1, {key(b, at.y, kCubic, E::Out)});
    } else if (effect_ == "_flash") {
        add("_tone/_exposure", -1, {key(a, 0, kQuad, E::Out), key(b, 2 * a_, kQuad, E::In), plain(c, 0)});
    } else if (effect_ == "_rgb_shift") {
        add("_separate", -1, {key(a, 0, kQuad, E::In), key(b, a_, kQuad, E::Out), plain(c, 0)});
    } else if (effect_ == "_glitch") {
        add("_scale", -1, {key(a, 0, kQuad, E::In), key(b, 5 * a_, kQuad, E::Out), plain(c, 0)});
    } else if (effect_ == "_ghost") {
        // The zero key sits a fifth of the half-width before the beat: with a = 0.4, b = 0.5 and c
        // = 0.6 the keys are 0 at 0.48 and 1 at 0.6.
        add("_amount", -1, {key(b - (b - a) / 5, 0, kQuad, E::Out), Key{c, 1, EHandle::Hold}});
    } else if (effect_ == "_velocity_sync") {
        const float l = target_.GetTimeLineDuration();
        const float at = l > 0.0f ? m / l : 0.0f;
        std::vector<Key> keys{Key{at, at}};
        // The beat itself maps to its own time; this extra key bends the way to the next beat, so
        // the last beat has none. With at = 0.2, r = 0.4 and both sliders at 0.5 it lies at x =
        // 0.25, y = 0.35: a quarter of the gap has passed while three quarters of the media has
        // played.
        if (i + 1 < times.size()) keys.push_back(Key{at + 0.5f * d_ * (r - at), at + (1 - 0.5f * a_) * (r - at)});
        for (Key& k : keys) k.clampValue = true;
        add("_time_remap", -1, keys);
    }
}

// Retimes the target so that its own marks meet the source's beats, pairing them in time order. It
// needs target_.BookMarks to be set, which Write() checks before the call.
void BeatEffectWriter::alignMarks(const std::vector<float>& worldTimes) {
    auto remap = param("_time_remap");
    if (!remap) return;
    const float l = target_.GetTimeLineDuration();
    if (l <= 0.0f) return;
    std::vector<float> beats;
    for (float t : worldTimes)
        if (const float m = target_.ToLocalTime(t); m >= target_.GetTimeLineStart() && m <= target_.GetTimeLineEnd())
            beats.push_back(m);
    // Sorting a copy leaves the order of the layer's own marks alone.
    auto marks = *target_.BookMarks;
    std::sort(marks.begin(), marks.end(), [](const auto& x, const auto& y) { return x->LTime < y->LTime; });
    std::vector<Key> keys;
    for (const auto& mark : marks) keys.push_back(Key{mark->LTime / l, mark->LTime / l, EHandle::Linear});
    // Only x moves, so the media moment y of a mark plays near its beat. With length 10, a mark at
    // 3 s, a beat at 4 s and duration 0.4, the key (0.3, 0.3) becomes (0.38, 0.3). Marks left
    // without a beat keep their own time.
    for (size_t i = 0; i < std::min(keys.size(), beats.size()); ++i) keys[i].x = (beats[i] - 0.5f * d_) / l;
    // The loop below appends to keys while it walks the pairs; reading from a copy keeps its
    // references valid and leaves the new keys out of the pairing.
    const std::vector<Key> copy = keys;
    for (size_t i = 0; i + 1 < copy.size(); ++i) {
        const Key &k = copy[i], &next = copy[i + 1];
        keys.push_back(Key{k.x + (next.x - k.x) * 0.5f * d_, k.y + (next.y - k.y) * (1 - 0.5f * a_)});
    }
    std::sort(keys.begin(), keys.end(), [](const Key& x, const Key& y) { return x.x < y.x; });
    for (Key& k : keys) k.clampValue = true;
    add("_time_remap", -1, keys);
    // A key at 0 holding the media's start.
    const float value = remap->Value;
    // AddKeyFrame() is given just a time, so the value is set to 0 for the call and put back
    // afterwards.
    remap->Value = 0.0f;
    remap->AddKeyFrame(0.0f);
    remap->Value = value;
}

bool BeatEffectWriter::Write() {
    const auto& marks = source_.BookMarks;
    if (!marks || marks->size() < 3) return false;
    if (dynamic_cast<Logic::NodeMediaAudio*>(&source_) && &source_ == &target_) return false;
    // Checked before prepare(), which would already change the target.
    if (!Find(effect_)) return false;
    prepare();
    if (!prop_) return false;
    // A sorted copy, because beat() takes the entries next to a beat as its neighbours in time.
    auto sorted = *marks;
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& x, const auto& y) { return x->LTime < y->LTime; });
    std::vector<float> times;
    for (const auto& m : sorted) times.push_back(source_.ToWorldTime(m->LTime, false));
    if (effect_ == "_velocity_sync" && target_.BookMarks && target_.BookMarks->size() > 2) {
        alignMarks(times);
        return true;
    }
    for (size_t i = 0; i < times.size(); ++i) beat(i, times);
    if (effect_ == "_velocity_sync")
        if (auto remap = param("_time_remap")) {
            remap->SortOwnKeys();
            remap->UpdateCurValue();
        }
    return true;
}

} // namespace Quorvel::UI
