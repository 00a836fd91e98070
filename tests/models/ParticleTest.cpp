// Our particle system and the particle prop: the same seed gives the same particles whether a
// time is reached by playing or by seeking, forwards or backwards; the prop's table, emit-rate
// scaling and restart rules; the time freeze.
#include "model/params/GroupParam.h"
#include "model/params/PBool.h"
#include "model/params/PEnum.h"
#include "model/params/PFloat.h"
#include "model/params/PPath.h"
#include "props/models/DataParticulate.h"
#include "props/models/ParticleSystem.h"
#include "props/models/ViewParticulate.h"
#include "engine/gpu/Graphics.h"
#include "engine/gpu/RenderTexture.h"
#include "engine/gpu/Texture.h"
#include "support/Gpu.h"
#include "render/RenderManager.h"
#include "support/ProjectTree.h"

#include <gtest/gtest.h>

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
    void SetUp() override { root = QvTest::ProjectTree::Open(); }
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

TEST_F(ParticleProp, SetsOfThePoolOrShapeRestartAndKeysDoNot) {
    auto layer = Quorvel::Logic::Node::New<Quorvel::Logic::NodeGroup>(Quorvel::Logic::ENode::Normal);
    root->AddChild(layer);
    auto p = std::make_shared<DataParticulate>(layer.get());
    layer->Props->push_back(p);
    p->OnAddedOrRemoved(true);
    ASSERT_NE(p->View(), nullptr);
    EXPECT_TRUE(p->View()->RestartPending()) << "binding asks for a restart";
    p->View()->Update(1.0f);
    EXPECT_FALSE(p->View()->RestartPending());
    p->OnDataChanged("_shape", Quorvel::Data::EDataChange::KeyFrame);
    EXPECT_FALSE(p->View()->RestartPending());
    p->Get<Quorvel::Data::PEnum>("_shape")->Set(4.0f, false, false);
    EXPECT_TRUE(p->View()->RestartPending());
    p->View()->Update(1.0f);
    p->Get<Quorvel::Data::PFloat>("_emitter/_max_particles")->Set(800.0f, false, false);
    EXPECT_TRUE(p->View()->RestartPending());
    p->OnAddedOrRemoved(false);
    EXPECT_EQ(p->View(), nullptr);
    p->ResetForPlaying(); // without a view: nothing
}

TEST_F(ParticleProp, ALayerSeekedToFrame90ShowsTheParticlesItShowsWhenPlayedThere) {
    auto make = [&](const char* name) {
        auto layer = Quorvel::Logic::Node::New<Quorvel::Logic::NodeGroup>(Quorvel::Logic::ENode::Normal);
        layer->Name = name;
        root->AddChild(layer);
        auto p = std::make_shared<DataParticulate>(layer.get());
        p->Get<Quorvel::Data::PEnum>("_emitter/_type")->Set(0.0f, false, false);
        p->Get<Quorvel::Data::PFloat>("_emitter/_emit_rate")->Set(120.0f, false, false);
        p->Get<Quorvel::Data::PFloat>("_turbulence/_amplitude")->Set(1.0f, false, false);
        layer->Props->push_back(p);
        p->OnAddedOrRemoved(true);
        return p;
    };
    auto played = make("played"), seeked = make("seeked");
    for (int frame = 0; frame <= 90; ++frame) played->View()->Update(static_cast<float>(frame) / 30.0f);
    seeked->View()->Update(3.0f);
    ASSERT_GT(played->View()->System().Particles().size(), 100u);
    ExpectSame(played->View()->System().Particles(), seeked->View()->System().Particles());
}

TEST_F(ParticleProp, AFullTimeFreezeStopsTheSimulation) {
    DataParticulate p(nullptr);
    ViewParticulate view;
    view.data = &p;
    EXPECT_NEAR(view.SimulatedTime(2.0f), 2.0, 1e-9);
    p.Get<Quorvel::Data::PFloat>("_time_freeze")->Set(1.0f, false, false);
    EXPECT_DOUBLE_EQ(view.SimulatedTime(2.0f), 0.0);
    p.Get<Quorvel::Data::PFloat>("_time_freeze")->Set(0.5f, false, false);
    EXPECT_NEAR(view.SimulatedTime(2.0f), 1.0, 1e-9);
}

TEST_F(ParticleProp, AlphaAndLuminosityEmittersBearParticlesWhereThePicturePasses) {
    ASSERT_NE(QvTest::SharedGfx(), nullptr);
    // Left half opaque white, right half opaque black, top row transparent.
    auto pic = Engine::Texture2D::Create(32, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) {
            const std::uint8_t v = x < 16 ? 255 : 0, a = y == 15 ? 0 : 255;
            const std::uint8_t px[4] = {v, v, v, a};
            pic->SetPixel32(x, y, px);
        }
    pic->Apply();
    auto rt = Engine::RenderTexture::Create(32, 16, 0, Engine::TextureFormat::RGBA8);
    Engine::Graphics::Blit(pic, rt);
    auto layer = Quorvel::Logic::Node::New<Quorvel::Logic::NodeGroup>(Quorvel::Logic::ENode::Normal);
    root->AddChild(layer);
    auto p = std::make_shared<DataParticulate>(layer.get());
    layer->Props->push_back(p);
    p->OnAddedOrRemoved(true);
    auto* view = p->View();
    for (auto [type, onlyLeft] : {std::pair{3, true}, std::pair{2, false}}) {
        p->Get<Quorvel::Data::PEnum>("_emitter/_type")->Set(static_cast<float>(type), false, false);
        view->UpdateMasking(Engine::RenderTargetIdentifier(rt));
        ASSERT_FALSE(view->MaskPoints().empty()) << type;
        bool right = false;
        for (const auto& q : view->MaskPoints()) {
            right = right || q.x > 0.0f;
            EXPECT_LT(q.y, 0.25f - 1.0f / 32.0f) << "the transparent top row bears nothing";
        }
        EXPECT_EQ(right, !onlyLeft) << (type == 3 ? "luminosity: the white half only" : "alpha: both halves");
    }
    view->Update(1.0f);
    ASSERT_FALSE(view->System().Particles().empty());
}

namespace {
// A box emitter on a fresh layer: `rate` particles a second, each living `life` seconds.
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
} // namespace

TEST_F(ParticleProp, AViewEmitsItsRateTimesTheTimeAndParticlesDieAtTheirLifetime) {
    auto p = Emitter(*root, 60.0f, 2.0f, 0.0f);
    auto* view = p->View();
    // Before the first particles die the count grows by the rate; after, it holds at rate x life.
    for (auto [time, count] :
         {std::pair{0.5f, 30}, std::pair{1.0f, 60}, std::pair{1.9f, 114}, std::pair{3.0f, 120}, std::pair{6.5f, 120}}) {
        view->Update(time);
        EXPECT_NEAR(static_cast<int>(view->System().Particles().size()), count, 1) << time;
        for (const auto& q : view->System().Particles()) {
            ASSERT_FLOAT_EQ(q.startLifetime, 2.0f);
            ASSERT_LE(q.Age(), 2.0f + 1e-4f) << "no particle outlives its life";
        }
    }
    // The pool caps the count (before the first deaths, 114 would be alive).
    p->Get<Quorvel::Data::PFloat>("_emitter/_max_particles")->Set(100.0f, false, false);
    view->Update(1.9f);
    EXPECT_EQ(view->System().Particles().size(), 100u);
}

TEST_F(ParticleProp, LivesBelowAHundredthOfASecondAndFullRandomnessStillLive) {
    // A life of 0 counts as 0.01 s; randomness 1 as 0.99, so no particle is born dead.
    auto p = Emitter(*root, 500.0f, 0.0f, 1.0f);
    p->Get<Quorvel::Data::PFloat>("_emitter/_life")->Set(0.0f, false, false);
    p->View()->Update(1.0f);
    for (const auto& q : p->View()->System().Particles()) {
        EXPECT_LE(q.startLifetime, 0.01f + 1e-6f);
        EXPECT_GE(q.startLifetime, 0.01f * 0.01f - 1e-6f);
    }
    auto slow = Emitter(*root, 100.0f, 4.0f, 1.0f);
    slow->View()->Update(2.0f);
    ASSERT_FALSE(slow->View()->System().Particles().empty());
    for (const auto& q : slow->View()->System().Particles()) EXPECT_GE(q.startLifetime, 0.04f - 1e-5f);
}

TEST_F(ParticleProp, ParticlesTakeThePictureAtTheirBirthPointMovedByTheOffset) {
    auto p = Emitter(*root, 60.0f, 5.0f, 0.0f);
    p->Get<Quorvel::Data::PFloat>("_texture/_uv_randomness")->Set(0.0f, false, false);
    auto* view = p->View();
    Particle q;
    q.origin = {0.25f, -0.1f, 0.0f};
    const glm::vec2 uv = view->TextureCoordinate(q, 0.5f);
    EXPECT_NEAR(uv.x, 0.75f, 1e-6f);
    EXPECT_NEAR(uv.y, 0.3f, 1e-6f) << "y is measured over the layer's height";
    p->Get<Quorvel::Data::PVector2>("_texture/_uv_offset")->Set(glm::vec2(0.1f, -0.2f), false);
    EXPECT_NEAR(view->TextureCoordinate(q, 0.5f).x, 0.85f, 1e-6f);
    EXPECT_NEAR(view->TextureCoordinate(q, 0.5f).y, 0.1f, 1e-6f);
    // Randomness moves each particle by its own fixed step, no further than half the amount.
    p->Get<Quorvel::Data::PFloat>("_texture/_uv_randomness")->Set(0.2f, false, false);
    q.randomSeed = 0x12345678u;
    const glm::vec2 a = view->TextureCoordinate(q, 0.5f);
    EXPECT_EQ(a, view->TextureCoordinate(q, 0.5f));
    EXPECT_LE(std::abs(a.x - 0.85f), 0.1f + 1e-6f);
    EXPECT_GT(glm::length(a - glm::vec2(0.85f, 0.1f)), 1e-4f);
}

TEST_F(ParticleProp, EveryPassOfAFrameDrawsTheSameParticlesTheDepthAndMotionPassesWithTheirMaterials) {
    auto p = Emitter(*root, 60.0f, 2.0f, 0.0f);
    auto layer = std::dynamic_pointer_cast<Quorvel::Logic::Node>(root->Children().back());
    ASSERT_TRUE(layer);
    layer->CCurTime = 1.0f;
    Quorvel::Renderer::RenderManager::Start();
    auto& cmd = *Quorvel::Renderer::RenderManager::SharedCommandBuffer;
    std::vector<size_t> counts;
    for (int mode : {2, 1, 0}) { // depth, motion, colour: the order of a motion-blurred frame
        cmd.Clear();
        p->View()->Render3D(mode);
        const std::string dump = cmd.Dump();
        EXPECT_NE(dump.find("DrawMesh"), std::string::npos) << mode;
        if (mode == 1) EXPECT_NE(dump.find("_PreviousM"), std::string::npos) << "the motion pass";
        counts.push_back(p->View()->System().Particles().size());
    }
    EXPECT_EQ(counts[0], counts[2]) << "the depth pass sees the colour pass's particles";
    EXPECT_NEAR(p->View()->System().Time(), 1.0, 1e-9) << "the extra passes do not advance the time";
    cmd.Clear();
    Quorvel::Renderer::RenderManager::Stop();
}
