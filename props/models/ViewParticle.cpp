/*
 * Runs a particle system as a layer that can be sought to any time. The system's settings first
 * fill a new prop's parameters in CreateData, and from then on the parameters flow back into the
 * settings before each simulation. Render3D drives this through UpdateParticle, which prepares the
 * random tables, applies the settings, steps the system and recolours the live particles; the
 * result is then built into quads and drawn. The last simulated time is the shared clock, and
 * setting it to kNone makes the next update start over.
 */
#include "props/models/ViewParticle.h"

#include "model/params/ParamRead.h"
#include "model/ProjectConfig.h"
#include "engine/base/Numbers.h"
#include "engine/gpu/Material.h"
#include "engine/mesh/Mesh.h"
#include "model/nodes/Node.h"
#include "model/params/GroupParam.h"
#include "model/params/PBool.h"
#include "model/params/PColor.h"
#include "model/params/PEnum.h"
#include "model/params/PFloat.h"
#include "model/params/PKeyFrame.h"
#include "model/params/ParamServices.h"
#include "props/models/DataViewModel.h"
#include "props/models/ModelParams.h"
#include "render/GlobalCamera.h"
#include "render/RenderManager.h"

#include <cmath>
#include <random>

namespace Quorvel::Models {

namespace {
constexpr float kRadToDeg = 57.29578f;
constexpr float kDegToRad = 0.017453292f;

void SetRange(Data::NData& d, const std::string& key, const Range& r) {
    if (auto v = d.Get<Data::PVector2>(key)) v->Set(glm::vec2(r.min, r.max), false);
}
Range RangeOf(const Data::NData& d, const std::string& key) {
    const glm::vec2 v = Data::Vec2Of(d, key);
    return {v.x, v.y};
}
} // namespace

// One template is excluded by name, so its rate drives the continuous emission even though it has
// bursts. CreateData makes the same choice when it fills in the rate, and the two tests must
// agree, or a burst count would be read back as a rate.
bool ViewParticle::Bursts() const {
    auto data = Data();
    return !System.Settings.bursts.empty() && !(data && data->Name == "view_particle1_embers2");
}

// Each parameter is looked up and skipped when absent, so templates with different sets of
// parameters share this code.
std::shared_ptr<Data::DataViewModel> ViewParticle::CreateData(const std::string& name, Logic::Node* node) {
    auto data = ViewModel::CreateData(name, node);
    auto& d = *data;
    const auto& s = System.Settings;
    if (auto p = d.Get<Data::PBool>("_emitter/_prewarm")) p->SetBoolean(s.prewarm);
    if (auto p = d.Get<Data::PFloat>("_emitter/_emit_rate"))
        p->Set(!s.bursts.empty() && name != "view_particle1_embers2" ? s.bursts.front().count : s.rateOverTime, false);
    SetRange(d, "_emitter/_start_speed", s.startSpeed);
    SetRange(d, "_emitter/_start_size", s.startSize);
    SetRange(d, "_emitter/_start_lifetime", s.startLifetime);
    if (d.GetParam("_emitter/_start_3d_rotation")) {
        if (auto p = d.Get<Data::PBool>("_emitter/_start_3d_rotation/_enable")) p->SetBoolean(s.start3DRotation);
        // The settings hold radians and the parameters degrees, so 1.5708 is stored as about 90.
        // ApplySettings converts back with the inverse factor.
        const auto& r = s.startRotation;
        if (auto p = d.Get<Data::PVector3>("_emitter/_start_3d_rotation/_rotation_min"))
            p->Set(glm::vec3(r.x.min, r.y.min, r.z.min) * kRadToDeg);
        if (auto p = d.Get<Data::PVector3>("_emitter/_start_3d_rotation/_rotation_max"))
            p->Set(glm::vec3(r.x.max, r.y.max, r.z.max) * kRadToDeg);
    }
    if (d.GetParam("_noise")) {
        if (auto p = d.Get<Data::PBool>("_noise/_enable")) p->SetBoolean(s.noise);
        SetRange(d, "_noise/_strength", s.noiseStrength);
        SetRange(d, "_noise/_position_amount", s.noisePositionAmount);
        SetRange(d, "_noise/_rotation_amount", s.noiseRotationAmount);
        SetRange(d, "_noise/_size_amount", s.noiseSizeAmount);
        if (auto p = d.Get<Data::PFloat>("_noise/_frequency")) p->Set(s.noiseFrequency, false);
    }
    if (d.GetParam("_particle/_rotation_over_lifetime")) {
        if (auto p = d.Get<Data::PBool>("_particle/_rotation_over_lifetime/_enable"))
            p->SetBoolean(s.rotationOverLifetime);
        const auto& a = s.angularVelocity;
        if (auto p = d.Get<Data::PVector3>("_particle/_rotation_over_lifetime/_angular_velocity_min"))
            p->Set(glm::vec3(a.x.min, a.y.min, a.z.min) * kRadToDeg);
        if (auto p = d.Get<Data::PVector3>("_particle/_rotation_over_lifetime/_angular_velocity_max"))
            p->Set(glm::vec3(a.x.max, a.y.max, a.z.max) * kRadToDeg);
    }
    if (auto p = d.Get<Data::PFloat>("_emitter/_random_position")) p->Set(s.randomizePosition, false);
    const auto colour = [&](const char* key, const glm::vec4& c) {
        if (auto p = d.Get<Data::PColor>(key)) p->Color = p->OriColor = Data::Color(c.r, c.g, c.b, c.a);
    };
    // Two author colours are spread over four slots, A in the first two and B in the last two.
    // Slots are drawn evenly from 0 to 3, so about half the particles get each colour. Color type
    // 1 is needed too, as type 0 makes UpdateParticle use the first slot alone.
    if (s.startColorKind == ParticleSettings::ColorKind::TwoColors) {
        if (auto p = d.Get<Data::PEnum>("_particle/_color_type")) p->Set(1.0f, false);
        colour("_particle/_color1", s.startColorA);
        colour("_particle/_color2", s.startColorA);
        colour("_particle/_color3", s.startColorB);
        colour("_particle/_color4", s.startColorB);
    } else if (s.startColorKind == ParticleSettings::ColorKind::Single) {
        colour("_particle/_color1", s.startColorA);
    }
    // kNone is the largest float, so the next layer time compares as not later and UpdateParticle
    // restarts the system.
    lastTime_ = kNone;
    return data;
}

void ViewParticle::SetData(Logic::Node* node, const std::shared_ptr<Data::DataViewModel>& data) {
    ViewModel::SetData(node, data);
    lastTime_ = kNone;
}

// Prewarm is read here and not in ApplySettings, so a change to it reaches the system when playing
// starts and not in the middle of a run.
void ViewParticle::ResetForPlaying() {
    lastTime_ = kNone;
    if (auto data = Data(); data && data->GetParam("_emitter/_prewarm"))
        System.Settings.prewarm = Data::BoolOf(*data, "_emitter/_prewarm");
}

// Builds the per-slot random tables and hands the seed to the system. The fraction of the seed is
// dropped, so 7.9 gives 7 and -3 gives 0; a prop without the parameter uses 5.
void ViewParticle::InitializeIfNeeded() {
    auto data = Data();
    const float seedValue = data && data->GetParam("_emitter/_seed") ? Data::FloatOf(*data, "_emitter/_seed") : 5.0f;
    // A negative or huge seed saturates instead of wrapping.
    const auto seed = static_cast<std::uint32_t>(
        std::clamp(std::trunc(static_cast<double>(seedValue)), 0.0, 4294967295.0));
    const auto pool = static_cast<size_t>(std::max(System.Settings.maxParticles, 0));
    // The tables are kept while the seed is the same and they are large enough; a smaller pool
    // goes on using the larger tables.
    if (initialized_ && colorIndexes_.size() >= pool && seeded_ == seed) return;
    // The slots' random bands and colours come from the seed, so a render repeats.
    std::mt19937 rng(seed ^ 0x9e3779b9u);
    bandIndexes_.resize(pool);
    colorIndexes_.resize(pool);
    for (size_t i = 0; i < pool; ++i) {
        // Both bounds are inclusive, giving bands 0 to 30. Each slot draws its band and then its
        // colour, so growing the pool repeats the same values for the earlier slots.
        bandIndexes_[i] = std::uniform_int_distribution<int>(0, 30)(rng);
        colorIndexes_[i] = std::uniform_int_distribution<int>(0, 3)(rng);
    }
    System.RandomSeed = seed;
    seeded_ = seed;
    initialized_ = true;
    // Particles already born used the old seed, so the run has to start over.
    lastTime_ = kNone;
}

// Gathers the audio levels that drive a parameter in this frame. Empty levels mean no audio, and
// callers then fall back to the plain value. The channel stays at -1 when the random channel
// switch is on, which sends Level to each slot's own band.
ViewParticle::Band ViewParticle::BandOf(Data::AnimParam& p, int frame) const {
    Band b;
    if (!p.BandEnabled || !Data::ParamServices::Get().GetSpectrumData) return b;
    const auto f = [](Data::PFloat* q) { return q ? q->Eval() : 0.0f; };
    auto spectrum = Data::ParamServices::Get().GetSpectrumData(p, frame, f(p.BandDecrease()), f(p.BandDecreaseAcc()),
                                                               f(p.BandRange()), "audioTool");
    if (!spectrum) return b;
    const bool smooth = p.BandSmoothEnabled() && p.BandSmoothEnabled()->Boolean();
    b.levels = smooth ? spectrum->bandBuffer : spectrum->bands;
    if (!(p.BandRandomChannel() && p.BandRandomChannel()->Boolean()))
        b.channel = Engine::SaturateToInt<int>(std::trunc(f(p.BandChannel())));
    return b;
}

// A fixed channel wins over the slot's own band, and a slot past the table uses band 0. A band
// beyond the spectrum counts as silence: with 8 levels, band 20 gives 0.
float ViewParticle::Level(const Band& b, size_t pid) const {
    const int c = b.channel >= 0 ? b.channel : (pid < bandIndexes_.size() ? bandIndexes_[pid] : 0);
    return c >= 0 && c < static_cast<int>(b.levels.size()) ? b.levels[static_cast<size_t>(c)] : 0.0f;
}

// The audio part is added to the base push: a push of 2, an amplitude of 3 and a level of 0.5 give
// 3.5.
float ViewParticle::PushOf(size_t slot) const {
    return pushBand_.levels.empty() ? push_ : push_ + Level(pushBand_, slot) * pushAmp_;
}

// Without audio this returns the slot's colour that UpdateParticle evaluated for the current time,
// so that has to run first. A colour without keys is returned as it is, whatever the level.
glm::vec4 ViewParticle::GetColor(size_t pid, int slot) const {
    auto data = Data();
    const Band& b = colorBands_[static_cast<size_t>(slot)];
    if (b.levels.empty() || !data) return colors_[static_cast<size_t>(slot)];
    auto p = data->Get<Data::PColor>("_particle/_color" + std::to_string(slot + 1));
    if (!p) return colors_[static_cast<size_t>(slot)];
    const auto keys = p->GetKeyFrames(false);
    if (keys.empty()) return {p->Color.r, p->Color.g, p->Color.b, p->Color.a};
    // The audio level, not the time, moves the colour between the keys around the time.
    auto* node = Layer();
    const float dur = node ? node->GetTimeLineDuration() : 0.0f;
    // Key positions are compared with the time as a fraction of the layer, so 3 seconds into a 10
    // second layer is 0.3. Without a layer or a duration the fraction is 0.
    const float u = node && dur > 0 ? node->CCurTime / dur : 0.0f;
    const float level = std::clamp(Level(b, pid), 0.0f, 1.0f);
    const auto colourOf = [](const std::shared_ptr<Data::PKeyFrame>& k) {
        const Data::Color* c = k->GetExtraColor();
        return c ? glm::vec4(c->r, c->g, c->b, c->a) : glm::vec4(1.0f);
    };
    if (u <= keys.front()->X()) return colourOf(keys.front());
    if (u >= keys.back()->X()) return colourOf(keys.back());
    // The search relies on keys sorted by position. With keys at 0.2 and 0.6, a time of 0.5 picks
    // that pair, and a level of 0.25 then gives a colour a quarter of the way along, not three
    // quarters.
    for (size_t i = 0; i + 1 < keys.size(); ++i)
        if (keys[i]->X() <= u && keys[i + 1]->X() >= u)
            return colourOf(keys[i]) + level * (colourOf(keys[i + 1]) - colourOf(keys[i]));
    return colourOf(keys.back());
}

// Expects data to be present, which UpdateParticle checks. Optional groups that the prop lacks
// keep the system's own settings, except the speed, which falls back to 1.
void ViewParticle::ApplySettings() {
    auto data = Data();
    auto& s = System.Settings;
    const auto& d = *data;
    const float r = Data::FloatOf(d, "_emitter/_emit_rate");
    // The one rate parameter is written to every burst.
    if (Bursts())
        for (auto& b : s.bursts) b.count = r;
    else s.rateOverTime = r;
    s.startSpeed = RangeOf(d, "_emitter/_start_speed");
    s.startSize = RangeOf(d, "_emitter/_start_size");
    s.startLifetime = RangeOf(d, "_emitter/_start_lifetime");
    if (d.GetParam("_emitter/_random_position")) s.randomizePosition = Data::FloatOf(d, "_emitter/_random_position");
    s.simulationSpeed = d.GetParam("_emitter/_speed") ? Data::FloatOf(d, "_emitter/_speed") : 1.0f;
    if (d.GetParam("_emitter/_start_3d_rotation")) {
        const glm::vec3 lo = Data::Vec3Of(d, "_emitter/_start_3d_rotation/_rotation_min") * kDegToRad;
        const glm::vec3 hi = Data::Vec3Of(d, "_emitter/_start_3d_rotation/_rotation_max") * kDegToRad;
        s.startRotation = {{lo.x, hi.x}, {lo.y, hi.y}, {lo.z, hi.z}};
        s.start3DRotation = Data::BoolOf(d, "_emitter/_start_3d_rotation/_enable");
        s.rotationOverLifetime = Data::BoolOf(d, "_particle/_rotation_over_lifetime/_enable");
        const glm::vec3 a = Data::Vec3Of(d, "_particle/_rotation_over_lifetime/_angular_velocity_min") * kDegToRad;
        const glm::vec3 b = Data::Vec3Of(d, "_particle/_rotation_over_lifetime/_angular_velocity_max") * kDegToRad;
        s.angularVelocity = {{a.x, b.x}, {a.y, b.y}, {a.z, b.z}};
    }
    if (d.GetParam("_noise")) {
        s.noise = Data::BoolOf(d, "_noise/_enable");
        s.noiseStrength = RangeOf(d, "_noise/_strength");
        s.noiseFrequency = Data::FloatOf(d, "_noise/_frequency") * 0.1f;
        s.noiseScrollSpeed = Data::FloatOf(d, "_noise/_speed");
        s.noisePositionAmount = RangeOf(d, "_noise/_position_amount");
        s.noiseRotationAmount = RangeOf(d, "_noise/_rotation_amount");
        s.noiseSizeAmount = RangeOf(d, "_noise/_size_amount");
    }
}

// The order matters: the tables come first because rebuilding them resets the clock, the settings
// and the step hook must be in place before the system simulates, and the colours come last
// because they are written onto the particles that are alive afterwards.
void ViewParticle::UpdateParticle() {
    auto data = Data();
    auto* node = Layer();
    if (!data || !node) return;
    InitializeIfNeeded();
    const float t = node->CCurTime;
    const float fps = std::max(ProjectConfig::Instance().FPS(), 1.0f);
    const int frame = static_cast<int>(std::nearbyint(t * fps)); // half to even under the default rounding
    ApplySettings();
    // The push of each step, a frame's worth per frame of simulated time, so seeking and
    // playing push alike.
    const auto accel = data->Get<Data::AnimParam>("_particle/_acceleration");
    push_ = accel ? accel->Eval() : 0.0f;
    pushAmp_ = 0;
    pushBand_ = accel ? BandOf(*accel, frame) : Band{};
    if (accel && !pushBand_.levels.empty()) {
        float lo = 0, hi = 0;
        accel->GetRange(lo, hi);
        const auto f = [](Data::PFloat* q) { return q ? q->Eval() : 0.0f; };
        // Scales the level to the parameter's own range: a range of 0 to 10 with multiplier 1 and
        // amplitude 0.5 adds up to 5 at full level.
        pushAmp_ = (hi - lo) * f(accel->BandAmpMult()) * f(accel->BandAmplitude());
    }
    // The number of frames one simulation step covers; a step of 0.02 seconds at 25 fps would be
    // 0.5, so the push per second does not depend on the step length.
    const float perStep = static_cast<float>(ParticleSystem::kStep) * fps;
    // Installed anew on each update because the frame factor is captured by value and the frame
    // rate can change.
    System.StepHook = [this, perStep](Particle& p, double) {
        const float len = glm::length(p.velocity);
        // The push follows the direction of travel, and a particle almost at rest has none;
        // dividing by its length would blow up. The slot comes from the particle's own seed, so it
        // does not depend on its place in the list.
        if (len > 0.00001f)
            p.velocity += PushOf(static_cast<size_t>(p.randomSeed % 4096u)) * perStep * p.velocity / len;
    };
    // An equal time also restarts. After a run to 2.0, a time of 2.5 simulates another 0.5, while
    // 1.0 starts over and simulates 1.0.
    if (t <= lastTime_) System.Simulate(t, true);
    else System.Simulate(t - lastTime_);
    lastTime_ = t;
    for (int slot = 0; slot < 4; ++slot) {
        auto c = data->Get<Data::PColor>("_particle/_color" + std::to_string(slot + 1));
        colorBands_[static_cast<size_t>(slot)] = c ? BandOf(*c, frame) : Band{};
        const Data::Color v = c ? c->EvalColor(t) : Data::Color::White();
        colors_[static_cast<size_t>(slot)] = {v.r, v.g, v.b, v.a};
    }
    // With a gradient the particles keep the colours the system gave them.
    if (System.Settings.startColorKind == ParticleSettings::ColorKind::Gradient) return;
    std::vector<Particle> live;
    System.GetParticles(live);
    const bool single = Data::IntOf(*data, "_particle/_color_type") == 0;
    for (size_t i = 0; i < live.size(); ++i) {
        // The remainder keeps the index inside the table when more particles are alive than it has
        // entries.
        const int slot = single ? 0 : colorIndexes_[i % colorIndexes_.size()];
        // Colours go through 8 bits, as a particle stores them.
        live[i].color = glm::round(glm::clamp(GetColor(i, slot), 0.0f, 1.0f) * 255.0f) / 255.0f;
    }
    System.SetParticles(live);
}

void ViewParticle::Render3D(int mode) {
    // Other passes return before the update, so they neither draw the particles nor move the
    // clock.
    if (mode != static_cast<int>(ERenderMode::Color)) return;
    UpdateParticle();
    auto cmd = Renderer::RenderManager::SharedCommandBuffer;
    auto* node = Layer();
    if (!cmd || !node || System.Particles().empty()) return;
    if (!mesh_) mesh_ = Engine::Mesh::Create();
    ParticleSystem::BuildQuads(System.Particles(), *mesh_);
    if (!material_) material_ = std::make_shared<Engine::Material>(*Renderer::GlobalCamera::CustomMat());
    cmd->DrawMesh(mesh_, node->GetWorldTransMat3D(node->CCurTime), *material_);
}

void ViewParticle::RenderTo(bool preview, const Engine::RenderTargetIdentifier& source,
                            const Engine::RenderTargetIdentifier& target, float w, float h) {
    if (preview) {
        // A system at its start may have nothing to show yet, so a thumbnail first runs it to five
        // seconds.
        System.Restart();
        System.SimulateTo(5.0);
    }
    ViewModel::RenderTo(preview, source, target, w, h);
}

} // namespace Quorvel::Models
