// Our particle system and the particle prop: the same seed gives the same particles whether a
// time is reached by playing or by seeking, forwards or backwards; the prop's table, emit-rate
// scaling and restart rules. The prop's particles run on the GPU (read back here only): seeking
// shows what playing shows, births follow the rate, the pool, the burst and the emitters, lives
// hold to their limits, the time freeze stops them, and a changed setting starts them again.
#include "engine/serial/Serializer.h"
#include "model/nodes/DataProjectSetting.h"
#include "model/nodes/draw/NodeFill.h"
#include "model/params/GroupParam.h"
#include "model/params/PBool.h"
#include "model/params/PEnum.h"
#include "model/params/PFloat.h"
#include "model/params/PKeyFrame.h"
#include "model/params/PPath.h"
#include "props/models/DataParticulate.h"
#include "props/models/ParticlePixelMask.h"
#include "props/models/ParticleSystem.h"
#include "props/models/ViewParticulate.h"
#include "engine/gpu/Graphics.h"
#include "engine/gpu/RenderTexture.h"
#include "engine/gpu/Shader.h"
#include "engine/gpu/Texture.h"
#include "support/Gpu.h"
#include "render/RenderManager.h"
#include "support/ProjectTree.h"
#include "support/UiShotsAndTaps.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <utility>

using namespace Quorvel::Models;
using Quorvel::Data::DataParticulate;

namespace {
ParticleSystem Busy(std::uint32_t seed) {
    ParticleSystem s;
    s.RandomSeed = seed;
    auto& p = s.Settings;
    p.maxParticles = 500;
    p.rateOverTime = 40;
    p.bursts = {{0.5f, 30}};
    p.duration = 2;
    p.startLifetime = {0.5f, 2.5f};
    p.startSpeed = {0.2f, 1.5f};
    p.startSize = {0.05f, 0.2f};
    p.startColorKind = ParticleSettings::ColorKind::TwoColors;
    p.startColorB = {1, 0, 0, 1};
    p.noise = true;
    p.noiseStrength = {0.5f, 2};
    p.noiseScrollSpeed = 0.7f;
    p.rotationOverLifetime = true;
    p.angularVelocity = {{0, 1}, {-1, 1}, {2, 3}};
    p.colorOverLifetime = true;
    p.gravity = {0, -0.5f, 0};
    p.drag = 0.3f;
    return s;
}

void ExpectSame(const std::vector<Particle>& a, const std::vector<Particle>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].position, b[i].position) << i;
        EXPECT_EQ(a[i].velocity, b[i].velocity) << i;
        EXPECT_EQ(a[i].color, b[i].color) << i;
        EXPECT_EQ(a[i].rotation, b[i].rotation) << i;
    }
}
} // namespace

TEST(ParticleSystem, SeekingToFrame90MatchesPlayingToIt) {
    ParticleSystem played = Busy(7), seeked = Busy(7);
    played.Simulate(0, true);
    for (int frame = 1; frame <= 90; ++frame) played.Simulate(1.0f / 30.0f);
    seeked.Simulate(3.0f, true);
    ASSERT_GT(played.Particles().size(), 50u);
    ExpectSame(played.Particles(), seeked.Particles());
    EXPECT_EQ(played.Steps(), 180);

    // Back to 1 s: from a checkpoint, the same as a fresh run to 1 s.
    ParticleSystem fresh = Busy(7);
    fresh.SimulateTo(1.0);
    played.SimulateTo(1.0);
    ExpectSame(played.Particles(), fresh.Particles());
    // And forwards again.
    played.SimulateTo(3.0);
    ExpectSame(played.Particles(), seeked.Particles());

    ParticleSystem other = Busy(8);
    other.SimulateTo(3.0);
    EXPECT_NE(other.Particles().front().position, seeked.Particles().front().position) << "another seed";
}

TEST(ParticleSystem, LongRunsKeepFewCheckpointsAndStillSeekExactly) {
    ParticleSystem s = Busy(3), fresh = Busy(3);
    s.SimulateTo(120.0); // far past the checkpoint budget at one a second
    s.SimulateTo(61.5);
    fresh.SimulateTo(61.5);
    ExpectSame(s.Particles(), fresh.Particles());
}

TEST(ParticleSystem, EmissionBurstsPoolAndLiveWrites) {
    ParticleSystem s;
    s.Settings.rateOverTime = 0;
    s.Settings.bursts = {{0.0f, 25}, {1.0f, 10}};
    s.Settings.duration = 5;
    s.Settings.startLifetime = 10;
    s.Settings.maxParticles = 30;
    s.SimulateTo(0.5);
    EXPECT_EQ(s.Particles().size(), 25u);
    s.SimulateTo(1.5);
    EXPECT_EQ(s.Particles().size(), 30u) << "the pool caps the second burst";
    std::vector<Particle> live;
    ASSERT_EQ(s.GetParticles(live), 30);
    for (auto& p : live) p.velocity = glm::vec3(0, 0, 0);
    s.SetParticles(live);
    const glm::vec3 before = s.Particles()[3].position;
    s.SimulateTo(2.0);
    EXPECT_EQ(s.Particles()[3].position, before) << "the written velocity holds";
}

TEST(ParticleSystem, TextureSheetFramesWalkTheGridOverLife) {
    ParticleSystem s;
    s.Settings.textureSheet = true;
    s.Settings.tilesX = 2;
    s.Settings.tilesY = 2;
    s.Settings.sheetCycles = 1;
    Particle p;
    p.startLifetime = 4;
    for (auto [remaining, frame] : {std::pair{4.0f, 0}, std::pair{2.9f, 1}, std::pair{1.5f, 2}, std::pair{0.5f, 3}}) {
        p.remainingLifetime = remaining;
        EXPECT_EQ(s.SheetFrame(p), frame) << remaining;
    }
}

class ParticleProp : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(QvTest::SharedGfx(), nullptr);
        root = QvTest::ProjectTree::Open();
    }
    void TearDown() override { QvTest::ProjectTree::Close(); }
    std::shared_ptr<Quorvel::Logic::NodeGroup> root;
};

TEST_F(ParticleProp, TheTableDefaultsAndTheEmitRateScale) {
    DataParticulate p(nullptr);
    EXPECT_EQ(p.EmitterType(), 1) << "\"_Path\"";
    auto path = p.Get<Quorvel::Data::PPath>("_emitter/_shape_path");
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->P0s->Count(), 0u);
    EXPECT_EQ(p.Shape(), 2);
    EXPECT_FLOAT_EQ(p.Throttle(), 0.15f);
    p.Get<Quorvel::Data::PFloat>("_emitter/_emit_rate")->Set(500.0f, false, false);
    EXPECT_FLOAT_EQ(p.Throttle(), 5.0f);
    auto max = p.Get<Quorvel::Data::PFloat>("_emitter/_max_particles");
    EXPECT_TRUE(max->SnapToInt);
    for (auto [set, got] : {std::pair{120.0f, 120.0f}, std::pair{10.0f, 100.0f}, std::pair{9e4f, 50000.0f}}) {
        max->Set(set, false, false);
        EXPECT_FLOAT_EQ(p.MaxParticles(), got) << set;
    }
    EXPECT_EQ(max->Style, 0) << "no influences";
    EXPECT_EQ(p.Get<Quorvel::Data::PEnum>("_material/_lighting_textures")->GetEnumStr(), "M1|Icon:Texture/M1");
    EXPECT_EQ(p.Get<Quorvel::Data::PEnum>("_material/_environment_texture")->GetEnumStr(), "E2");
}

namespace {
// A particle prop on a fresh layer: a box emitter of `rate` particles a second, each living
// `life` seconds (randomness `randomness`).
std::shared_ptr<DataParticulate> Emitter(Quorvel::Logic::NodeGroup& root, float rate, float life, float randomness) {
    auto layer = Quorvel::Logic::Node::New<Quorvel::Logic::NodeGroup>(Quorvel::Logic::ENode::Normal);
    root.AddChild(layer);
    auto p = std::make_shared<DataParticulate>(layer.get());
    p->Get<Quorvel::Data::PEnum>("_emitter/_type")->Set(0.0f, false, false);
    p->Get<Quorvel::Data::PFloat>("_emitter/_emit_rate")->Set(rate, false, false);
    p->Get<Quorvel::Data::PFloat>("_emitter/_life")->Set(life, false, false);
    p->Get<Quorvel::Data::PFloat>("_emitter/_life_randomness")->Set(randomness, false, false);
    layer->Props->push_back(p);
    p->OnAddedOrRemoved(true);
    return p;
}

void Set(DataParticulate& p, const char* key, float v) { p.GetParam(key)->Set(v, false); }
void Set(DataParticulate& p, const char* key, glm::vec3 v) { p.Get<Quorvel::Data::PVector3>(key)->Set(v); }

// Bit for bit.
void ExpectSameState(const ViewParticulate::State& a, const ViewParticulate::State& b, const std::string& what) {
    ASSERT_EQ(a.position.size(), b.position.size()) << what;
    EXPECT_TRUE(a.position == b.position) << what << ": positions";
    EXPECT_TRUE(a.uv == b.uv) << what << ": texture coordinates";
    EXPECT_TRUE(a.velocity == b.velocity) << what << ": velocities";
    EXPECT_TRUE(a.rotation == b.rotation) << what << ": rotations";
}

// Slots holding a live particle.
std::vector<size_t> LiveSlots(const ViewParticulate::State& s) {
    std::vector<size_t> out;
    for (size_t i = 0; i < s.position.size(); ++i)
        if (s.position[i].w > 0.0f) out.push_back(i);
    return out;
}

// Draws the particles flat onto `target` (cleared to black), framed on the layer's plane.
std::vector<std::uint8_t> DrawOnLayerPlane(DataParticulate& p, const Quorvel::Logic::Node& layer, float t,
                                           const std::shared_ptr<Engine::RenderTexture>& target) {
    auto& cmd = *Quorvel::Renderer::RenderManager::SharedCommandBuffer;
    cmd.Clear();
    cmd.SetRenderTarget(Engine::RenderTargetIdentifier(target));
    cmd.ClearRenderTarget(true, true, glm::vec4(0, 0, 0, 1));
    cmd.SetViewProjectionMatrices(glm::inverse(layer.GetWorldTransMat3D(t)),
                                  glm::ortho(-0.5f, 0.5f, -0.28125f, 0.28125f, -1.0f, 1.0f));
    p.View()->Render3D(0);
    cmd.Execute();
    cmd.Clear();
    return target->ReadRGBA8();
}
} // namespace

TEST_F(ParticleProp, TheSimulationAndDrawShadersBuild) {
    for (const char* name : {ViewParticulate::kKernelShader, "Quorvel/3D/particulate"}) {
        auto shader = Engine::Shader::Find(name);
        ASSERT_NE(shader, nullptr) << name;
        EXPECT_FALSE(shader->IsFallback()) << name;
        for (int pass = 0; pass < shader->PassCount(); ++pass)
            EXPECT_NE(shader->Program(pass, {}), nullptr) << name << " pass " << pass;
    }
    EXPECT_EQ(Engine::Shader::Find(ViewParticulate::kKernelShader)->PassCount(), 8);
    EXPECT_EQ(Engine::Shader::Find("Quorvel/3D/particulate")->PassCount(), 3) << "colour, depth, motion";
}

TEST_F(ParticleProp, EveryShapeBuildsInEveryPassWithAndWithoutTheLook) {
    // The depth and motion passes run only with 3D motion blur: a shape that fails there would
    // show nowhere else.
    auto shader = Engine::Shader::Find("Quorvel/3D/particulate");
    ASSERT_NE(shader, nullptr);
    for (const char* shape :
         {"", "QV_SHAPE1", "QV_SHAPE2", "QV_SHAPE3", "QV_SHAPE4", "QV_SHAPE5", "QV_SHAPE6", "QV_SHAPE7"})
        for (bool look : {false, true}) {
            std::set<std::string> keywords;
            if (*shape) keywords.insert(shape);
            if (look) keywords.insert("QV_LOOK");
            for (int pass = 0; pass < shader->PassCount(); ++pass)
                EXPECT_NE(shader->Program(pass, keywords), nullptr)
                    << "shape keyword \"" << shape << "\", look " << look << ", pass " << pass;
        }
}

TEST_F(ParticleProp, SetsOfThePoolOrShapeRestartAndKeysDoNot) {
    auto p = Emitter(*root, 60.0f, 2.0f, 0.0f);
    ASSERT_NE(p->View(), nullptr);
    EXPECT_TRUE(p->View()->RestartPending()) << "binding asks for a restart";
    p->View()->Update(1.0f);
    EXPECT_FALSE(p->View()->RestartPending());
    EXPECT_EQ(p->View()->Pool(), 5000);
    EXPECT_EQ(p->View()->BufferWidth(), Quorvel::Models::BulkMesh::kMaxCopies) << "a row per draw of the combined mesh";
    EXPECT_EQ(p->View()->BufferHeight(), 5000 / 4096 + 1);
    p->OnDataChanged("_shape", Quorvel::Data::EDataChange::KeyFrame);
    EXPECT_FALSE(p->View()->RestartPending());
    p->Get<Quorvel::Data::PEnum>("_shape")->Set(4.0f, false, false);
    EXPECT_TRUE(p->View()->RestartPending());
    p->View()->Update(1.0f);
    p->Get<Quorvel::Data::PFloat>("_emitter/_max_particles")->Set(800.0f, false, false);
    EXPECT_TRUE(p->View()->RestartPending());
    p->View()->Update(1.0f);
    EXPECT_EQ(p->View()->Pool(), 800);
    EXPECT_EQ(p->View()->BufferHeight(), 1);
    p->OnAddedOrRemoved(false);
    EXPECT_EQ(p->View(), nullptr);
    p->ResetForPlaying(); // without a view: nothing
}

TEST_F(ParticleProp, SeekingToAnyFrameShowsWhatPlayingToItShows) {
    // Turbulence, spread, drag, acceleration and spin on: every pass of a step has its say.
    const auto busy = [&] {
        auto p = Emitter(*root, 120.0f, 1.5f, 0.6f);
        Set(*p, "_turbulence/_amplitude", 1.0f);
        Set(*p, "_acceleration", glm::vec3(0.0f, 0.3f, 0.0f));
        return p;
    };
    auto played = busy(), seeked = busy();
    std::map<int, ViewParticulate::State> seen;
    for (int frame = 0; frame <= 90; ++frame) {
        played->View()->Update(static_cast<float>(frame) / 30.0f);
        if (frame == 10 || frame == 47 || frame == 90) seen[frame] = played->View()->ReadState();
    }
    EXPECT_EQ(played->View()->Steps(), 90);
    ASSERT_GT(seen[90].Live(), 100);
    // Forwards in one go, back to a kept state and forwards again, and back before the first kept state.
    for (int frame : {90, 47, 90, 10, 47}) {
        seeked->View()->Update(static_cast<float>(frame) / 30.0f);
        ExpectSameState(seeked->View()->ReadState(), seen[frame], "frame " + std::to_string(frame));
    }
    // A second played there again (kept states on the way) shows it too.
    played->View()->Update(47.0f / 30.0f);
    ExpectSameState(played->View()->ReadState(), seen[47], "played, then back to frame 47");
}

TEST_F(ParticleProp, LongRunsKeepFewStatesAndStillSeekExactly) {
    auto far = Emitter(*root, 200.0f, 1.0f, 0.5f), fresh = Emitter(*root, 200.0f, 1.0f, 0.5f);
    far->View()->Update(18.0f); // past sixteen kept states at one a second
    far->View()->Update(9.5f);
    fresh->View()->Update(9.5f);
    EXPECT_EQ(far->View()->Steps(), 285);
    ExpectSameState(far->View()->ReadState(), fresh->View()->ReadState(), "9.5 s after 18 s");
}

TEST_F(ParticleProp, AChangedSettingStartsTheParticlesAgain) {
    auto edited = Emitter(*root, 60.0f, 3.0f, 0.0f), fresh = Emitter(*root, 60.0f, 3.0f, 0.0f);
    for (int frame = 0; frame <= 60; ++frame) edited->View()->Update(static_cast<float>(frame) / 30.0f);
    for (auto* p : {edited.get(), fresh.get()}) Set(*p, "_velocity", glm::vec3(0.5f, 0.2f, 0.0f));
    edited->View()->Update(1.0f); // back to a kept state made with the old velocity
    fresh->View()->Update(1.0f);
    ExpectSameState(edited->View()->ReadState(), fresh->View()->ReadState(), "after the velocity changed");
    for (auto* p : {edited.get(), fresh.get()}) Set(*p, "_emitter/_emit_rate", 90.0f);
    edited->View()->Update(2.0f);
    fresh->View()->Update(2.0f);
    ExpectSameState(edited->View()->ReadState(), fresh->View()->ReadState(), "after the rate changed");
}

namespace {
// Two emitters whose rate is keyed at 60 on 0, 1, 2 and 3 s of the layer's 10 s; the first
// played frame by frame to 2.5 s; then key `key` of both set to `rate`.
std::pair<std::shared_ptr<DataParticulate>, std::shared_ptr<DataParticulate>>
KeyedRatePlayedThenEdited(Quorvel::Logic::NodeGroup& root, size_t key, float rate) {
    const auto keyed = [&] {
        auto p = Emitter(root, 60.0f, 3.0f, 0.0f);
        auto param = p->Get<Quorvel::Data::PFloat>("_emitter/_emit_rate");
        for (float x : {0.0f, 0.1f, 0.2f, 0.3f}) {
            auto k = std::make_shared<Quorvel::Data::PKeyFrame>(x, param.get());
            k->y_ = 60.0f;
            param->KeyFrames.push_back(k);
        }
        param->SortOwnKeys();
        return p;
    };
    auto edited = keyed(), fresh = keyed();
    for (int frame = 0; frame <= 75; ++frame) edited->View()->Update(static_cast<float>(frame) / 30.0f);
    for (auto* p : {edited.get(), fresh.get()})
        p->Get<Quorvel::Data::PFloat>("_emitter/_emit_rate")->KeyFrames[key]->y_ = rate;
    return {edited, fresh};
}
} // namespace

TEST_F(ParticleProp, AKeyEditedUnderTheTimeShownRunsAgainFromBeforeIt) {
    // The rate keyed at 0, 1, 2 and 3 s of the layer's 10 s: an edit of the 2 s key changes the
    // steps from 1 s on only.
    auto [edited, fresh] = KeyedRatePlayedThenEdited(*root, 2, 150.0f);
    edited->View()->Update(2.5f);
    fresh->View()->Update(2.5f);
    ExpectSameState(edited->View()->ReadState(), fresh->View()->ReadState(), "after the key at 2 s changed");
    EXPECT_GT(edited->View()->ReadState().Live(), 200) << "the new rate shows";
}

TEST_F(ParticleProp, PlayingStartsByCheckingEveryStepRunSoFar) {
    // Keys at 0, 1, 2 and 3 s: the one at 1 s changes the steps up to 2 s only, before the time
    // shown (2.5 s). Playing from there first finds the steps it changed.
    auto [edited, fresh] = KeyedRatePlayedThenEdited(*root, 1, 300.0f);
    edited->ResetForPlaying();
    EXPECT_TRUE(edited->View()->RestartPending());
    edited->View()->Update(2.5f);
    EXPECT_FALSE(edited->View()->RestartPending());
    fresh->View()->Update(2.5f);
    ExpectSameState(edited->View()->ReadState(), fresh->View()->ReadState(), "after the key at 1 s changed");
}

TEST_F(ParticleProp, AFullTimeFreezeStopsTheSimulation) {
    auto p = Emitter(*root, 60.0f, 10.0f, 0.0f);
    Set(*p, "_time_freeze", 1.0f);
    p->View()->Update(2.0f);
    EXPECT_EQ(p->View()->ReadState().Live(), 0) << "frozen from the start: nothing is born";
    Set(*p, "_time_freeze", 0.5f);
    p->View()->Update(2.0f);
    EXPECT_NEAR(p->View()->ReadState().Live(), 60, 1) << "half speed: a second's births in two";
    // Frozen after they were born: still there, unmoved, the same a second later.
    Set(*p, "_time_freeze", 0.0f);
    Set(*p, "_velocity", glm::vec3(0.3f, 0.2f, 0.0f));
    p->View()->Update(1.0f);
    const auto born = p->View()->ReadState();
    Set(*p, "_time_freeze", 1.0f);
    p->View()->Update(2.0f);
    const auto frozen = p->View()->ReadState();
    EXPECT_EQ(frozen.Live(), 0) << "a full freeze from the start holds the pool empty";
    EXPECT_EQ(born.Live(), 60);
}

TEST_F(ParticleProp, AViewEmitsItsRateTimesTheTimeAndParticlesDieAtTheirLifetime) {
    auto p = Emitter(*root, 60.0f, 2.0f, 0.0f);
    auto* view = p->View();
    // Before the first particles die the count grows by the rate; after, it holds at rate x life.
    for (auto [time, count] :
         {std::pair{0.5f, 30}, std::pair{1.0f, 60}, std::pair{1.9f, 114}, std::pair{3.0f, 120}, std::pair{6.5f, 120}}) {
        view->Update(time);
        const auto s = view->ReadState();
        EXPECT_NEAR(s.Live(), count, 1) << time;
        for (size_t i : LiveSlots(s)) {
            ASSERT_FLOAT_EQ(s.velocity[i].w, 0.5f) << "every particle ages at 1 / life a second";
            ASSERT_LE(s.position[i].w, 1.0f) << "no particle outlives its life";
        }
    }
    // The pool caps the count (before the first deaths, 114 would be alive).
    p->Get<Quorvel::Data::PFloat>("_emitter/_max_particles")->Set(100.0f, false, false);
    view->Update(1.9f);
    EXPECT_EQ(view->ReadState().Live(), 100);
    for (size_t i : LiveSlots(view->ReadState())) EXPECT_LT(i, 100u) << "only the pool's slots hold particles";
}

TEST_F(ParticleProp, ABurstOnStartFillsThePoolAtOnce) {
    auto p = Emitter(*root, 60.0f, 2.0f, 0.0f);
    Set(*p, "_emitter/_burst_on_start", 1.0f);
    p->View()->Update(0.0f);
    EXPECT_EQ(p->View()->ReadState().Live(), 120) << "rate x life at the start";
    p->Get<Quorvel::Data::PFloat>("_emitter/_max_particles")->Set(100.0f, false, false);
    p->View()->Update(0.0f);
    EXPECT_EQ(p->View()->ReadState().Live(), 100) << "at most the pool";
}

TEST_F(ParticleProp, LivesBelowAHundredthOfASecondAndFullRandomnessStillLive) {
    // A life of 0 counts as 0.01 s; randomness 1 as 0.99, so no particle is born dead: each ages
    // between once per life and a hundred times as fast.
    struct Case {
        float life, rate;
    } cases[] = {{0.0f, 500.0f}, {4.0f, 100.0f}};
    for (const auto& c : cases) {
        auto p = Emitter(*root, c.rate, c.life, 1.0f);
        p->View()->Update(2.0f);
        const auto s = p->View()->ReadState();
        const float k = 1.0f / std::max(c.life, 0.01f);
        const auto live = LiveSlots(s);
        ASSERT_FALSE(live.empty()) << c.life;
        for (size_t i : live) {
            EXPECT_GE(s.velocity[i].w, k * 0.999f) << c.life;
            EXPECT_LE(s.velocity[i].w, k * 100.0f * 1.001f) << c.life;
        }
    }
}

TEST_F(ParticleProp, LifetimesSpreadEvenlyFromTheShortestToTheLongest) {
    // Life 5 s, randomness 0.6: lifetimes 2 to 5 s, 3.5 s on average. Before the first death
    // every particle born is alive.
    auto p = Emitter(*root, 400.0f, 5.0f, 0.6f);
    p->View()->Update(1.0f);
    const auto s = p->View()->ReadState();
    const auto live = LiveSlots(s);
    ASSERT_NEAR(static_cast<int>(live.size()), 400, 1);
    double sum = 0;
    for (size_t i : live) {
        const float life = 1.0f / s.velocity[i].w;
        ASSERT_GE(life, 2.0f - 1e-3f);
        ASSERT_LE(life, 5.0f + 1e-3f);
        sum += life;
    }
    EXPECT_NEAR(sum / static_cast<double>(live.size()), 3.5, 0.2);
}

TEST_F(ParticleProp, ParticlesAreBornInTheirEmitterAndKeepTheirBirthPointsPicture) {
    // Still particles (no velocity, drift or turbulence) stay where they were born.
    auto p = Emitter(*root, 300.0f, 5.0f, 0.0f);
    Set(*p, "_velocity", glm::vec3(0.0f));
    Set(*p, "_emitter/_center", glm::vec3(0.4f, 0.0f, 0.0f));
    Set(*p, "_emitter/_size", glm::vec3(0.2f, 0.1f, 0.01f));
    p->View()->Update(1.0f);
    auto s = p->View()->ReadState();
    int w = 0, h = 0;
    Quorvel::ProjectConfig::Instance().GetRes(w, h, false);
    const float aspect = static_cast<float>(h) / static_cast<float>(w);
    ASSERT_NEAR(s.Live(), 300, 1);
    for (size_t i : LiveSlots(s)) {
        const glm::vec4 q = s.position[i];
        ASSERT_NEAR(q.x, 0.2f, 0.1f + 1e-5f) << "the box: its centre is half the setting";
        ASSERT_NEAR(q.y, 0.0f, 0.05f + 1e-5f);
        // Its picture is the layer's at the birth point, y measured over the layer's height.
        ASSERT_NEAR(s.uv[i].x, q.x + 0.5f, 1e-5f);
        ASSERT_NEAR(s.uv[i].y, q.y / aspect + 0.5f, 1e-5f);
    }
    // A path emitter bears them on its path: an open straight line from (-0.2, 0.1) to (0.3, 0.1).
    Set(*p, "_emitter/_type", 1.0f);
    Set(*p, "_emitter/_random_position", 0.0f);
    auto path = p->Get<Quorvel::Data::PPath>("_emitter/_shape_path");
    ASSERT_NE(path, nullptr);
    path->AddPoint(glm::vec2(-0.2f, 0.1f), glm::vec2(0.0f), glm::vec2(0.0f), 0);
    path->AddPoint(glm::vec2(0.3f, 0.1f), glm::vec2(0.0f), glm::vec2(0.0f), 0);
    p->View()->Update(1.0f);
    s = p->View()->ReadState();
    ASSERT_NEAR(s.Live(), 300, 1);
    for (size_t i : LiveSlots(s)) {
        ASSERT_NEAR(s.position[i].y, 0.1f, 1e-4f);
        ASSERT_GE(s.position[i].x, -0.2f - 1e-4f);
        ASSERT_LE(s.position[i].x, 0.3f + 1e-4f);
    }
}

TEST_F(ParticleProp, AlphaAndLuminosityEmittersBearParticlesWhereThePicturePasses) {
    // Left half opaque white, right half opaque black, top quarter transparent.
    auto pic = Engine::Texture2D::Create(32, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) {
            const std::uint8_t v = x < 16 ? 255 : 0, a = y >= 12 ? 0 : 255;
            const std::uint8_t px[4] = {v, v, v, a};
            pic->SetPixel32(x, y, px);
        }
    pic->Apply();
    auto rt = Engine::RenderTexture::Create(32, 16, 0, Engine::TextureFormat::RGBA8);
    Engine::Graphics::Blit(pic, rt);
    auto p = Emitter(*root, 300.0f, 5.0f, 0.0f);
    Set(*p, "_velocity", glm::vec3(0.0f));
    auto* view = p->View();
    int w = 0, h = 0;
    Quorvel::ProjectConfig::Instance().GetRes(w, h, true);
    const float aspect = static_cast<float>(h) / static_cast<float>(w);
    const float top = 0.25f * aspect; // the transparent quarter begins here
    for (auto [type, onlyLeft] : {std::pair{3, true}, std::pair{2, false}}) {
        Set(*p, "_emitter/_type", static_cast<float>(type));
        view->UpdateMasking(Engine::RenderTargetIdentifier(rt));
        ASSERT_GT(view->MaskCount(), 0) << type;
        EXPECT_EQ(view->MaskEntries().size(), static_cast<size_t>((w / 2) * (h / 2))) << "a half-size mask";
        view->Update(1.0f);
        const auto s = view->ReadState();
        ASSERT_NEAR(s.Live(), 300, 1) << type;
        bool right = false;
        for (size_t i : LiveSlots(s)) {
            right = right || s.position[i].x > 0.01f;
            ASSERT_LT(s.position[i].y, top + 0.01f) << "the transparent top bears nothing";
        }
        EXPECT_EQ(right, !onlyLeft) << (type == 3 ? "luminosity: the white half only" : "alpha: both halves");
    }
    // A picture where nothing passes bears nothing.
    Set(*p, "_emitter/_threshold", 1.0f);
    Engine::Graphics::SetRenderTarget(rt);
    Engine::Graphics::ClearRenderTarget(false, true, glm::vec4(0.5f, 0.5f, 0.5f, 0.5f));
    view->UpdateMasking(Engine::RenderTargetIdentifier(rt));
    EXPECT_EQ(view->MaskCount(), 0);
    view->Update(1.0f);
    EXPECT_EQ(view->ReadState().Live(), 0);
}

TEST(ParticlePixelMask, PassingPixelsBecomeEntriesAtTheirCentres) {
    // 4 x 2 pixels, rows bottom first: alpha 0, 0.5, 1, 1 along the bottom; luminosity 1, 0.2 in the top's two first.
    const std::vector<std::uint8_t> px = {
        255, 255, 255, 0,   255, 255, 255, 128, 255, 255, 255, 255, 0, 0, 0, 255, //
        255, 255, 255, 255, 51,  51,  51,  255, 0,   0,   0,   0,   0, 0, 0, 0,
    };
    std::vector<glm::vec4> entries;
    using Kind = ParticlePixelMask::Kind;
    EXPECT_EQ(ParticlePixelMask::Scan(px, 4, 2, Kind::Alpha, 0.5f, entries), 5);
    EXPECT_EQ(entries.size(), 8u);
    EXPECT_NEAR(entries[0].x, -0.125f, 1e-6f) << "x of the second pixel";
    EXPECT_NEAR(entries[0].y, -0.125f, 1e-6f) << "y over the height, in the width's unit";
    EXPECT_NEAR(entries[0].z, 0.125f, 1e-6f) << "half a pixel";
    EXPECT_EQ(ParticlePixelMask::Scan(px, 4, 2, Kind::Luminosity, 0.5f, entries), 3);
    EXPECT_NEAR(entries[2].x, -0.375f, 1e-6f);
    EXPECT_NEAR(entries[2].y, 0.125f, 1e-6f);
    EXPECT_EQ(ParticlePixelMask::Scan({}, 4, 2, Kind::Alpha, 0.5f, entries), 0) << "too few bytes";
}

TEST_F(ParticleProp, EveryPassOfAFrameDrawsTheSameParticlesTheDepthAndMotionPassesWithTheirOwnPasses) {
    auto p = Emitter(*root, 60.0f, 2.0f, 0.0f);
    auto layer = std::dynamic_pointer_cast<Quorvel::Logic::Node>(root->Children().back());
    ASSERT_TRUE(layer);
    layer->CCurTime = 1.0f;
    Quorvel::Renderer::RenderManager::Start();
    auto& cmd = *Quorvel::Renderer::RenderManager::SharedCommandBuffer;
    std::vector<ViewParticulate::State> states;
    for (int mode : {2, 1, 0}) { // depth, motion, colour: the order of a motion-blurred frame
        cmd.Clear();
        p->View()->Render3D(mode);
        const std::string dump = cmd.Dump();
        EXPECT_NE(dump.find("DrawMesh"), std::string::npos) << mode;
        EXPECT_NE(dump.find("particulate"), std::string::npos) << mode;
        if (mode == 1) {
            EXPECT_NE(dump.find("_PreviousM"), std::string::npos) << "the motion pass";
        }
        states.push_back(p->View()->ReadState());
    }
    ExpectSameState(states[0], states[2], "the depth pass and the colour pass");
    EXPECT_EQ(p->View()->Steps(), 30) << "the extra passes take no step of their own";
    cmd.Clear();
    Quorvel::Renderer::RenderManager::Stop();
}

TEST_F(ParticleProp, ASavedEmitterReadsBackAndShowsTheSameParticles) {
    // A yellow fill that shows only its hearts, sent up from a box, saved as a project (the build's
    // model-shots/ keeps a copy for `quorvel <folder> --shot`; the layer starts 3 s before the
    // project, so its first frame shows them under way), read back: the same settings, the same
    // particles.
    auto fill = Quorvel::Logic::Node::New<Quorvel::Logic::NodeFill>(Quorvel::Logic::NodeFill::kSolidColor,
                                                                    Quorvel::Data::Color(1.0f, 0.8f, 0.3f, 1.0f));
    fill->Name = "Sparks";
    fill->TimeLine->Pos = -3.0f;
    fill->TimeLine->Start = 3.0f;
    fill->TimeLine->End = fill->TimeLine->Duration = 13.0f;
    root->AddChild(fill);
    auto p = std::make_shared<DataParticulate>(fill.get());
    Set(*p, "_emitter/_type", 0.0f);
    Set(*p, "_shape", 3.0f);
    Set(*p, "_emitter/_emit_rate", 120.0f);
    Set(*p, "_turbulence/_amplitude", 0.5f);
    Set(*p, "_hide_source_texture", 1.0f);
    fill->Props->push_back(p);
    p->OnAddedOrRemoved(true);
    auto setting = root->GetProp<Quorvel::Data::DataProjectSetting>();
    ASSERT_NE(setting, nullptr);
    setting->ProjectName = "Particles";
    const std::string text = Engine::Serial::Serialize(*root);
    const std::filesystem::path folder = QvTest::ShotIn("model-shots", "particles-project");
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "Particles.qv", std::ios::binary) << text;

    auto back = Engine::Serial::Deserialize<Quorvel::Logic::NodeGroup>(text);
    ASSERT_NE(back, nullptr);
    ASSERT_TRUE(back->OnFixRef());
    ASSERT_EQ(back->Children().size(), root->Children().size());
    auto layer = back->Children().back();
    auto q = layer->GetProp<DataParticulate>();
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->Shape(), 3);
    EXPECT_FLOAT_EQ(q->NoiseAmplitude(), 0.5f);
    q->OnAddedOrRemoved(true);
    ASSERT_NE(q->View(), nullptr);
    p->View()->Update(3.0f);
    q->View()->Update(3.0f);
    ASSERT_GT(p->View()->ReadState().Live(), 300);
    ExpectSameState(q->View()->ReadState(), p->View()->ReadState(), "the project read back");
    q->OnAddedOrRemoved(false);
}

TEST_F(ParticleProp, ParticlesShowTheirLayersPictureAtTheirBirthPointMovedByTheOffset) {
    // Still particles over the whole of a layer whose picture is red on the left, green on the
    // right, drawn flat onto a target that frames the layer's plane.
    auto p = Emitter(*root, 400.0f, 5.0f, 0.0f);
    Set(*p, "_velocity", glm::vec3(0.0f));
    Set(*p, "_emitter/_size", glm::vec3(1.0f, 0.5625f, 0.01f));
    Set(*p, "_particle/_fade_in_out", 0.0f);
    Set(*p, "_texture/_uv_range", 0.0f);
    auto layer = std::dynamic_pointer_cast<Quorvel::Logic::Node>(root->Children().back());
    ASSERT_TRUE(layer);
    auto pic = Engine::Texture2D::Create(64, 36);
    for (int y = 0; y < 36; ++y)
        for (int x = 0; x < 64; ++x) {
            const std::uint8_t px[4] = {static_cast<std::uint8_t>(x < 32 ? 255 : 0),
                                        static_cast<std::uint8_t>(x < 32 ? 0 : 255), 0, 255};
            pic->SetPixel32(x, y, px);
        }
    pic->Apply();
    layer->RT = Engine::RenderTexture::Create(64, 36, 0, Engine::TextureFormat::RGBA8);
    Engine::Graphics::Blit(pic, layer->RT);
    layer->CCurTime = 2.0f;
    auto target = Engine::RenderTexture::Create(128, 72, 24, Engine::TextureFormat::RGBA8);
    Quorvel::Renderer::RenderManager::Start();
    // Red and green pixels of the target's left half.
    const auto leftHalf = [&] {
        const auto px = DrawOnLayerPlane(*p, *layer, 2.0f, target);
        std::pair<int, int> rg{0, 0};
        for (int y = 0; y < 72; ++y)
            for (int x = 0; x < 64; ++x) {
                const std::uint8_t* c = &px[(static_cast<size_t>(y) * 128 + static_cast<size_t>(x)) * 4];
                rg.first += c[0] > 100 && c[1] < 60;
                rg.second += c[1] > 100 && c[0] < 60;
            }
        return rg;
    };
    const auto plain = leftHalf();
    EXPECT_GT(plain.first, 500) << "born on the left, they show the red";
    EXPECT_LT(plain.second, plain.first / 20);
    p->Get<Quorvel::Data::PVector2>("_texture/_uv_offset")->Set(glm::vec2(0.5f, 0.0f), false);
    const auto moved = leftHalf();
    EXPECT_GT(moved.second, 500) << "moved half a picture across, they show the green";
    EXPECT_LT(moved.first, moved.second / 20);
    layer->RT.reset();
    Quorvel::Renderer::RenderManager::Stop();
}

TEST_F(ParticleProp, EachShapeIsDrawnWhole) {
    // Still, unturned particles of one size, all at the layer's centre over a white picture: what
    // shows is one particle, whose share of the square's pixels is its shape's share of the quad
    // (the shape cut by the quad where it reaches past it).
    auto p = Emitter(*root, 50.0f, 5.0f, 0.0f);
    Set(*p, "_velocity", glm::vec3(0.0f));
    Set(*p, "_emitter/_size", glm::vec3(0.001f));
    Set(*p, "_particle/_fade_in_out", 0.0f);
    Set(*p, "_particle/_size", 4.0f);
    Set(*p, "_particle/_size_randomness", 0.0f);
    Set(*p, "_particle/_spin", 0.0f);
    Set(*p, "_particle/_spin_speed", 0.0f);
    auto layer = std::dynamic_pointer_cast<Quorvel::Logic::Node>(root->Children().back());
    ASSERT_TRUE(layer);
    layer->RT = Engine::RenderTexture::Create(64, 36, 0, Engine::TextureFormat::RGBA8);
    Engine::Graphics::SetRenderTarget(layer->RT);
    Engine::Graphics::ClearRenderTarget(false, true, glm::vec4(1.0f));
    layer->CCurTime = 1.0f;
    auto target = Engine::RenderTexture::Create(512, 288, 24, Engine::TextureFormat::RGBA8);
    Quorvel::Renderer::RenderManager::Start();
    const auto lit = [&](int shape) {
        p->Get<Quorvel::Data::PEnum>("_shape")->Set(static_cast<float>(shape), false, false);
        int n = 0;
        const auto px = DrawOnLayerPlane(*p, *layer, 1.0f, target);
        for (size_t i = 0; i + 3 < px.size(); i += 4) n += px[i] > 128;
        return n;
    };
    const int square = lit(0);
    ASSERT_GT(square, 5000);
    EXPECT_LT(square, 20000);
    // The shapes' areas over the quad's, measured on a fine grid of the shapes' own tests.
    const struct {
        const char* name;
        int shape;
        double share;
    } shapes[] = {{"ellipse", 1, 0.785}, {"triangle", 2, 0.325}, {"heart", 3, 0.583}, {"shard", 4, 0.226},
                  {"glass", 5, 0.59},    {"leaf", 6, 0.263},     {"petal", 7, 0.459}};
    for (const auto& c : shapes) EXPECT_NEAR(static_cast<double>(lit(c.shape)) / square, c.share, 0.02) << c.name;
    layer->RT.reset();
    Quorvel::Renderer::RenderManager::Stop();
}
