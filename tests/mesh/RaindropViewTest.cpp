// The raindrop view: a time drawn twice gives the same drops, playing forward advances and going
// back restarts, played and restarted times agree, and the size key, distortion and projection
// follow the effect's settings.
#include "draw/DrawFixture.h"

#include "engine/mesh/Mesh.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Templates.h"
#include "model/params/GroupParam.h"
#include "model/params/PFloat.h"
#include "model/params/PList.h"
#include "props/effects/AERaindrop.h"
#include "props/effects/DataEffect.h"
#include "props/mesh/ViewRaindrop.h"

using Quorvel::Mesh::RaindropSystem;
using Quorvel::Mesh::ViewRaindrop;
using namespace QvTest;

namespace {
// A prop holding the raindrop settings the view reads.
struct RainProp : Quorvel::Data::NData {
    explicit RainProp(float strength, bool intensity) {
        auto trail = std::make_shared<Quorvel::Data::PList>("_trail", "", "", this);
        // The settings hang in a group named _trail, so their paths have the form _trail/_amount.
        // _strength is added to the prop itself, outside the group.
        auto add = [&](const char* key, float v) {
            trail->Add(std::make_shared<Quorvel::Data::PFloat>(key, v, -100.0f, 100.0f, nullptr, this));
        };
        add("_amount", 30.0f);
        add("_noise", 0.5f);
        add("_direction", 0.3f);
        add("_spread", 0.5f);
        add("_scale", 1.0f);
        add("_seed", 4.0f);
        // Left out altogether when the flag is false, rather than set to zero, so that a prop
        // lacking the setting can be tried as well.
        if (intensity) add("_intensity", 0.6f);
        AddParam(trail);
        AddParam(std::make_shared<Quorvel::Data::PFloat>("_strength", strength, 0.0f, 4.0f, nullptr, this));
    }
};

// Registers the template before instantiating it, since Instantiate finds it by its path. The
// result is null if there is no object or it lacks the component. The caller has to destroy the
// view's Owner when done, as the pointer itself owns nothing.
ViewRaindrop* MakeView() {
    ViewRaindrop::RegisterTemplate();
    auto* obj = Engine::Templates::Instantiate(ViewRaindrop::kTemplatePath);
    return obj ? obj->GetComponent<ViewRaindrop>() : nullptr;
}

// Takes the drops in the order the system holds them, so comparing two results checks their number
// and order as well as their places.
std::vector<glm::vec3> Positions(const ViewRaindrop& v) {
    std::vector<glm::vec3> out;
    for (const auto& d : v.System.Drops()) out.push_back(v.System.ShownPosition(d));
    return out;
}
} // namespace

TEST(ViewRaindrop, TheSameTimeGivesTheSameDropsAndGoingBackRestarts) {
    auto* v = MakeView();
    ASSERT_NE(v, nullptr);
    RainProp prop(1.0f, true);
    v->UpdateParticle(1.5f, prop);
    const auto once = Positions(*v);
    // Makes sure there is something to compare: two empty lists would be equal too.
    ASSERT_GT(once.size(), 10u);
    // Kept as a baseline, because the first update may already have counted a restart.
    const int restarts = v->System.Restarts();
    v->UpdateParticle(1.5f, prop); // the same time again re-simulates from the start
    EXPECT_EQ(v->System.Restarts(), restarts + 1);
    EXPECT_EQ(Positions(*v), once);
    // 1.0 then 1.5 advances by 0.5 s without restarting and lands on the same drops.
    v->UpdateParticle(1.0f, prop);
    // Read after the step back to 1.0, which restarts by itself; the forward step that follows
    // must add nothing to it.
    const int before = v->System.Restarts();
    v->UpdateParticle(1.5f, prop);
    EXPECT_EQ(v->System.Restarts(), before);
    EXPECT_NEAR(v->System.Time(), 1.5, 1e-6);
    // Exact equality means that 1.0 followed by 0.5 gives the same drops as one run of 1.5. The
    // simulation must not let its result depend on how the time is divided between calls.
    EXPECT_EQ(Positions(*v), once);
    v->UpdateParticle(1.0f, prop);
    EXPECT_EQ(v->System.Restarts(), before + 1);
    EXPECT_NEAR(v->System.Time(), 1.0, 1e-6);
    // The view is a component, so the scene object that holds it is what gets destroyed.
    Engine::SceneObject::Destroy(v->Owner());
}

TEST(ViewRaindrop, SettingsMapAsTheEffectAsks) {
    // The key runs from 0.1 to 0.4 as spread goes from 0 to 1: 0.5 gives 0.1 + 0.3 * 0.5 = 0.25.
    // Spreads of -1 and 3 are held at the two ends.
    for (auto [spread, key] : {std::pair{-1.0f, 0.1f}, std::pair{0.5f, 0.25f}, std::pair{3.0f, 0.4f}})
        EXPECT_FLOAT_EQ(ViewRaindrop::SizeKeyFor(spread), key) << spread;
    // Without _intensity the expected 0.4 is 0.5 * 0.8, so 0.8 takes the missing setting's place.
    // With it, 2.0 * 0.6 gives 1.2.
    EXPECT_FLOAT_EQ(ViewRaindrop::Distortion(RainProp(0.5f, false)), 0.4f);
    EXPECT_FLOAT_EQ(ViewRaindrop::Distortion(RainProp(2.0f, true)), 1.2f);
    // x is 10 times the scale and belongs to the longer side whichever way the picture is turned;
    // y is x times short over long. For 1080 by 1920 that is 10 * 1080 / 1920 = 5.625, and a scale
    // of 2 doubles both.
    const glm::vec2 portrait = ViewRaindrop::Extents(1080, 1920, 1.0f);
    EXPECT_FLOAT_EQ(portrait.x, 10.0f);
    EXPECT_NEAR(portrait.y, 5.625f, 1e-5);
    const glm::vec2 landscape = ViewRaindrop::Extents(1920, 1080, 2.0f);
    EXPECT_FLOAT_EQ(landscape.x, 20.0f);
    EXPECT_NEAR(landscape.y, 11.25f, 1e-5);
    // Drops live no longer than their lifetime.
    RaindropSystem s;
    // Equal ends of the range give every drop the same lifetime, which makes the number alive
    // predictable.
    s.settings.startLifetime = {0.5f, 0.5f};
    s.settings.rate = 20.0f;
    s.Restart();
    s.Simulate(3.0f);
    for (const auto& d : s.Drops()) EXPECT_LT(d.age, 0.5f);
    // Sixty drops are emitted in 3 seconds, but those older than half a second are gone, leaving
    // 20 * 0.5 = 10. The tolerance of one allows for a drop right at the edge of its lifetime.
    EXPECT_NEAR(static_cast<double>(s.Drops().size()), 10.0, 1.0);
}

TEST_F(DrawTest, DropsAndTrailsAreDrawnIntoTheTargetsTheEffectGives) {
    auto* v = MakeView();
    ASSERT_NE(v, nullptr);
    RainProp prop(1.0f, true);
    auto source = Quorvel::Renderer::RenderManager::CreateRT(kW, kH);
    auto target = Quorvel::Renderer::RenderManager::CreateRT(kW, kH);
    auto distort = Quorvel::Renderer::RenderManager::CreateRT(kW, kH);
    // The source gets a plain opaque colour before the view is given it, so the drops have a
    // defined picture to work from.
    Quorvel::Renderer::RenderManager::SharedCommandBuffer->SetRenderTarget(source);
    Quorvel::Renderer::RenderManager::SharedCommandBuffer->ClearRenderTarget(false, true,
                                                                             glm::vec4(0.2f, 0.6f, 0.9f, 1));
    // The distortion target comes before the drops' target in the argument list; all three have
    // the same type, so swapping them would still compile.
    v->RenderTo(source, distort, target, 2.0f, prop, kW, kH);
    // The commands are finished before the targets are read back below.
    Quorvel::Renderer::RenderManager::EndRender();
    EXPECT_GT(v->DropsMesh()->Vertices().size(), 0u);
    EXPECT_GT(v->TrailMesh()->Vertices().size(), 0u);
    int drops = 0, smear = 0;
    const auto t = target->ReadRGBA8(), d = distort->ReadRGBA8();
    // Starts at byte 3 and steps by 4 to visit just the alpha of each pixel. Both targets have the
    // same size, so one index serves for both.
    for (size_t i = 3; i < t.size(); i += 4) {
        drops += t[i] > 0 ? 1 : 0;
        smear += d[i] > 0 ? 1 : 0;
    }
    EXPECT_GT(drops, 5) << "drops cover part of the target";
    EXPECT_LT(drops, kW * kH) << "and leave the rest transparent";
    EXPECT_GT(smear, 0);
    Engine::SceneObject::Destroy(v->Owner());
}

TEST_F(DrawTest, TheRaindropEffectRunsItsDropsWhenTrailsAreOn) {
    auto a = Fill(root, {0.2f, 0.4f, 0.9f, 1}, "A");
    auto rain = std::make_shared<Quorvel::Data::DataEffect>("_Effect/_AssetStore/_Nature/_RainDrops", a.get());
    // Trails have to be switched on before the draw, as the test expects the effect to have a view
    // afterwards.
    rain->Get<Quorvel::Data::AnimParam>("_trail/_enable_trail")->Set(1.0f, false);
    a->Props->push_back(rain);
    Prepare();
    root->Draw(2.0f, false);
    auto* effect = dynamic_cast<Quorvel::AE::AERaindrop*>(rain->AE());
    ASSERT_NE(effect, nullptr);
    ASSERT_NE(effect->View(), nullptr);
    EXPECT_GT(effect->View()->System.Drops().size(), 0u);
    EXPECT_NEAR(effect->View()->System.Time(), 2.0, 1e-4) << "advanced to the layer's time";
}

// The catalogue's raindrop asset carries every setting the view reads: each one, changed on the
// prop, reaches the drops the effect runs.
TEST_F(DrawTest, EachTrailSettingOfTheRaindropAssetSteersTheView) {
    using Quorvel::Data::AnimParam;
    using Quorvel::Data::PVector2;
    struct Case {
        const char* key;
        float value; // a float setting, or both ends of a range
        bool range;
        std::function<float(const ViewRaindrop&)> applied;
        // What the view should hold, which is not always the value set: a spread of 0.5 becomes
        // the size key 0.25, a scale of 2 becomes a camera size of 20, a start size of 0.2 becomes
        // 2, and a start speed of 3 becomes -3.
        float expected;
    };
    const Case cases[] = {
        {"_trail/_amount", 37.0f, false, [](const ViewRaindrop& v) { return v.System.settings.rate; }, 37.0f},
        {"_trail/_spread", 0.5f, false, [](const ViewRaindrop& v) { return v.System.settings.sizeKey1; }, 0.25f},
        {"_trail/_scale", 2.0f, false, [](const ViewRaindrop& v) { return v.Camera.orthographicSize; }, 20.0f},
        {"_trail/_start_size", 0.2f, true, [](const ViewRaindrop& v) { return v.System.settings.startSize.y; }, 2.0f},
        {"_trail/_start_lifetime", 1.5f, true, [](const ViewRaindrop& v) { return v.System.settings.startLifetime.x; },
         1.5f},
        {"_trail/_start_speed", 3.0f, true, [](const ViewRaindrop& v) { return v.System.settings.startSpeed.y; },
         -3.0f},
        {"_trail/_direction", 0.7f, false, [](const ViewRaindrop& v) { return v.System.settings.velocityX; }, 0.7f},
        {"_trail/_radial", -0.4f, false, [](const ViewRaindrop& v) { return v.System.settings.radial; }, -0.4f},
        {"_trail/_noise", 1.2f, false, [](const ViewRaindrop& v) { return v.System.settings.noise; }, 1.2f},
    };
    auto a = Fill(root, {0.2f, 0.4f, 0.9f, 1}, "A");
    auto rain = std::make_shared<Quorvel::Data::DataEffect>("_Effect/_AssetStore/_Nature/_RainDrops", a.get());
    rain->Get<Quorvel::Data::AnimParam>("_trail/_enable_trail")->Set(1.0f, false);
    a->Props->push_back(rain);
    Prepare();
    // Grows by half a second before each draw, from 1.5 up to 10 over the nine cases, so the view
    // plays forward throughout and no change depends on a restart to arrive.
    float t = 1.0f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        auto param = rain->GetParam(c.key);
        ASSERT_NE(param, nullptr) << "the asset lacks the setting";
        auto* range = dynamic_cast<PVector2*>(param.get());
        auto* number = dynamic_cast<AnimParam*>(param.get());
        // The parameter must be of the kind its row names. Otherwise the branch below would call
        // Set through a null pointer.
        ASSERT_TRUE(c.range ? range != nullptr : number != nullptr);
        root->Draw(t += 0.5f, false);
        auto* view = dynamic_cast<Quorvel::AE::AERaindrop*>(rain->AE())->View();
        ASSERT_NE(view, nullptr);
        // Read after a draw with the old value, so the view has already taken up the asset's own
        // setting.
        const float before = c.applied(*view);
        if (range) range->Set(glm::vec2(c.value), false);
        else number->Set(c.value, false);
        root->Draw(t += 0.5f, false);
        // Without this a case would pass even if the setting were ignored, whenever the asset's
        // default happened to equal the expected value.
        EXPECT_NE(c.applied(*view), before) << "the change reaches the view";
        EXPECT_NEAR(c.applied(*view), c.expected, 1e-5);
    }
}
