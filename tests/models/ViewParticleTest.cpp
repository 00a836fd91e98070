// Particle templates: a new layer's prop takes the author's settings; seeking to frame 90 shows
// what playing there shows, the push along the motion included; colour slots.
#include "model/params/GroupParam.h"
#include "model/params/PColor.h"
#include "model/params/PEnum.h"
#include "model/params/PFloat.h"
#include "props/models/DataViewModel.h"
#include "props/models/ViewParticle.h"
#include "models/LayerFixture.h"

#include <gtest/gtest.h>

using Quorvel::Data::AEParam;
using Quorvel::Data::EParam;
using Quorvel::Models::ViewParticle;

namespace {
// Builds one template parameter. Enums and Vec2Max are filled whatever the type is, so in an Enum
// entry "_single" has index 0 and "_random" index 1. The value v goes into Float alone, so a
// vector or colour made here says nothing about where a new prop starts.
std::shared_ptr<AEParam> Par(const char* name, const char* group, EParam type, float v = 0, float max = 100) {
    auto p = std::make_shared<AEParam>();
    p->Name = name;
    p->Group = group;
    p->Type = type;
    p->Float = v;
    p->FloatMax = max;
    p->Vec2Max = glm::vec2(100);
    p->Enums = {"_single", "_random"};
    return p;
}

void Author(ViewParticle& v) {
    // Group and name joined by a slash form the key under which the tests look a value up, such as
    // "_emitter/_emit_rate".
    v.Params = {Par("_emit_rate", "_emitter", EParam::Float),
                Par("_start_speed", "_emitter", EParam::Vector2),
                Par("_start_size", "_emitter", EParam::Vector2),
                Par("_start_lifetime", "_emitter", EParam::Vector2),
                Par("_seed", "_emitter", EParam::Float, 9),
                Par("_color_type", "_particle", EParam::Enum),
                Par("_color1", "_particle", EParam::Color),
                Par("_color2", "_particle", EParam::Color),
                Par("_color3", "_particle", EParam::Color),
                Par("_color4", "_particle", EParam::Color),
                Par("_acceleration", "_particle", EParam::Float, 0.5f, 4)};
    auto& s = v.System.Settings;
    s.maxParticles = 400;
    s.rateOverTime = 12;
    // With 40 per burst against a rate of 12, the new prop's emit rate shows which of the two it
    // was taken from.
    s.bursts = {{0.0f, 40}, {1.5f, 40}};
    s.duration = 3;
    s.startSpeed = {0.5f, 2.0f};
    s.startSize = 0.1f;
    s.startLifetime = {1.0f, 3.0f};
    s.startColorKind = Quorvel::Models::ParticleSettings::ColorKind::TwoColors;
    s.startColorA = {1, 0, 0, 1};
    s.startColorB = {0, 0, 1, 1};
    s.noise = true;
}
} // namespace

class ParticleTemplate : public LayerTest {
protected:
    // Author must run before CreateData, which takes the prop's first values from these settings.
    // The returned prop is the same object the layer holds and SetData was given, so a test that
    // changes it changes what the particles use.
    std::shared_ptr<Quorvel::Data::DataViewModel> Bind(ViewParticle& v, const std::string& name) {
        Author(v);
        auto data = v.CreateData(name, layer.get());
        v.SetData(layer.get(), data);
        layer->Props->push_back(data); // the layer owns the prop
        return data;
    }
};

TEST_F(ParticleTemplate, ANewPropTakesTheAuthorsSettings) {
    ViewParticle v, embers;
    auto d = Bind(v, "view_particle1_sparks");
    EXPECT_FLOAT_EQ(d->Get<Quorvel::Data::PFloat>("_emitter/_emit_rate")->Eval(), 40.0f) << "the first burst";
    EXPECT_EQ(d->Get<Quorvel::Data::PVector2>("_emitter/_start_speed")->EvalVec2(), glm::vec2(0.5f, 2.0f));
    EXPECT_EQ(d->Get<Quorvel::Data::PVector2>("_emitter/_start_size")->EvalVec2(), glm::vec2(0.1f, 0.1f));
    EXPECT_EQ(d->Get<Quorvel::Data::PVector2>("_emitter/_start_lifetime")->EvalVec2(), glm::vec2(1.0f, 3.0f));
    EXPECT_EQ(d->Get<Quorvel::Data::PEnum>("_particle/_color_type")->Eval(), 1.0f) << "two start colours";
    // The third slot comes from startColorB, whose blue is 1; startColorA has blue 0.
    EXPECT_FLOAT_EQ(d->Get<Quorvel::Data::PColor>("_particle/_color3")->Color.b, 1.0f);
    EXPECT_EQ(v.LastTime(), ViewParticle::kNone);
    // Both templates got the same settings, so the name passed to CreateData is what makes this
    // one steady, with 12 from the rate, and the sparks one a burst of 40.
    auto e = Bind(embers, "view_particle1_embers2");
    EXPECT_FLOAT_EQ(e->Get<Quorvel::Data::PFloat>("_emitter/_emit_rate")->Eval(), 12.0f) << "its rate over time";
    EXPECT_FALSE(embers.Bursts());
    EXPECT_TRUE(v.Bursts());
}

TEST_F(ParticleTemplate, SeekingToFrame90MatchesPlayingThere) {
    // Both use one layer clock, so seeked must not be updated until played has made its 91 steps
    // from 0 to 90 / 30 = 3.0 s.
    ViewParticle played, seeked;
    Bind(played, "view_particle1_sparks");
    Bind(seeked, "view_particle1_sparks");
    for (int frame = 0; frame <= 90; ++frame) {
        layer->CCurTime = static_cast<float>(frame) / 30.0f;
        played.UpdateParticle();
    }
    layer->CCurTime = 3.0f;
    seeked.UpdateParticle();
    const auto& a = played.System.Particles();
    const auto& b = seeked.System.Particles();
    // More than 20 particles keep the comparison below from passing on an empty list; positions
    // and colours are compared with no tolerance.
    ASSERT_GT(a.size(), 20u);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].position, b[i].position) << i;
        EXPECT_EQ(a[i].color, b[i].color) << i;
    }
    // Back to frame 30: a restart, the same as a fresh seek there.
    ViewParticle fresh;
    Bind(fresh, "view_particle1_sparks");
    layer->CCurTime = 1.0f;
    played.UpdateParticle();
    fresh.UpdateParticle();
    ASSERT_EQ(played.System.Particles().size(), fresh.System.Particles().size());
    EXPECT_EQ(played.System.Particles().front().position, fresh.System.Particles().front().position);
}

TEST_F(ParticleTemplate, ColourTypeZeroGivesEveryParticleTheFirstSlot) {
    ViewParticle v;
    auto d = Bind(v, "view_particle1_sparks");
    const std::vector<glm::vec4> slots = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1}};
    for (int i = 0; i < 4; ++i) {
        auto c = d->Get<Quorvel::Data::PColor>("_particle/_color" + std::to_string(i + 1));
        c->Color = Quorvel::Data::Color(slots[i].r, slots[i].g, slots[i].b, slots[i].a);
    }
    layer->CCurTime = 2.0f;
    v.UpdateParticle();
    const auto parts = v.System.Particles();
    ASSERT_FALSE(parts.empty());
    // ColorIndexes runs parallel to the particle list: entry i names the slot, 0 to 3, that
    // particle i must show.
    for (size_t i = 0; i < parts.size(); ++i)
        EXPECT_EQ(parts[i].color, slots[static_cast<size_t>(v.ColorIndexes()[i])]) << i;
    // The type is changed between two updates 0.1 s apart. Lifetimes start at 1 s, so particles
    // coloured under the old type are still alive and must turn to the first slot too.
    d->Get<Quorvel::Data::PEnum>("_particle/_color_type")->Set(0.0f, false);
    layer->CCurTime = 2.1f;
    v.UpdateParticle();
    for (const auto& p : v.System.Particles()) EXPECT_EQ(p.color, slots[0]);
}
