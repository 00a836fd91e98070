/*
 * Declares the emitter's settings, offers typed getters for them and ties the particle view to the
 * prop's life cycle. The constructor builds the rows in nested lists, and the getters read them
 * back by "list/row" paths, so the names on both sides must stay the same. OnFixRef and being
 * added to a layer bind the view, and removal destroys it. A playback reset and a change to the
 * pool size or the shape both end in the view's Init, while drawing is simply forwarded to it.
 */
#include "props/models/DataParticulate.h"
#include "model/params/ParamRead.h"

#include "props/models/ModelMaterialRows.h"

#include "core/Config.h"
#include "model/params/ParamTable.h"
#include "model/params/PPath.h"
#include "props/models/ModelParams.h"
#include "props/models/PropViews.h"
#include "props/models/ViewParticulate.h"

namespace Quorvel::Data {

QV_SERIAL_REGISTER(DataParticulate, "Quorvel.Data.DataParticulate", NData) {}

namespace {
using Models::ModelParams;
constexpr auto kNone = EParamInfluencer::None;
} // namespace

DataParticulate::DataParticulate(Logic::NodeBase* node) : NData(node) {
    ParamTable t(*this);
    // The default index 2 is "_triangle"; Shape() returns this index, so reordering the names
    // changes what stored numbers mean.
    t.Choice("_shape", 2, {"_square", "_ellipse", "_triangle", "_heart", "_shard", "_glass", "_leaf", "_petal"})
        .Influence(kNone);
    t.Vec3("_velocity", {-0.2f, 0.2f, 0}, glm::vec3(0), glm::vec3(1));
    t.Float("_spread", 0.3f, 0, 1).Clamp();
    t.Float("_speed_randomness", 0.5f, 0, 1).Clamp();
    t.Vec3("_acceleration", glm::vec3(0), glm::vec3(0), glm::vec3(4));
    t.Float("_drag", 0.1f, 0, 4).Clamp();
    t.Switch("_hide_source_texture");
    t.Float("_time_freeze", 0, 0, 1).Clamp();
    auto e = t.List("_emitter");
    // The index decides which of the rows below are shown: 0 the box's centre and size, 1 the path
    // and its random offset, 2 and 3 the threshold. The default 1 therefore starts with the path
    // rows.
    e.Choice("_type", 1, {"_Cube", "_Path", "_Alpha", "_Luminosity"}).Influence(kNone);
    e.Float("_threshold", 0.5f, 0, 1).Clamp().ShownWhen("_type", {2, 3});
    e.Vec3("_center", glm::vec3(0), glm::vec3(-1), glm::vec3(1)).ShownWhen("_type", {0});
    e.Vec3("_size", glm::vec3(1), glm::vec3(0), glm::vec3(4))
        .Do([](PVector3& v) {
            // The flag is set on each axis separately, as the vector row keeps one parameter per
            // component.
            for (auto& axis : v.Params) axis->AboveZero = true;
        })
        .ShownWhen("_type", {0});
    // The path row is built by hand and handed over with Add, unlike the others, so that its Style
    // can be set first.
    auto path = std::make_shared<PPath>("_shape_path", this);
    path->Style = static_cast<int>(EParamInfluencer::Curve);
    e.Add(path).ShownWhen("_type", {1});
    e.Float("_random_position", 0.05f, 0, 1).AboveZero().ShownWhen("_type", {1});
    // Starts at 5000 and is held to whole numbers from 100 to 50000. It is one of the two watched
    // rows, so setting it restarts the particles.
    e.Float("_max_particles", 5000, 100, 50000).Clamp().SnapToInt().Influence(kNone);
    e.Float("_emit_rate", 15, 0, 500).Clamp();
    e.Switch("_burst_on_start");
    e.Float("_life", 5, 0, 10).AboveZero();
    e.Float("_life_randomness", 0.6f, 0, 1).Clamp();
    auto p = t.List("_particle");
    p.Switch("_fade_in_out", true);
    p.Choice("_color_mode", 0, {"_single", "_gradient", "_random"}).Influence(kNone);
    p.Color("_color1", 1, 1, 1, 1);
    // Hidden for index 0, "_single", which needs one colour; "_gradient" and "_random" show both.
    p.Color("_color2", 1, 1, 1, 1).ShownWhen("_color_mode", {1, 2});
    p.Float("_size", 1, 0, 4).AboveZero();
    p.Float("_size_randomness", 0.2f, 0, 1).Clamp();
    p.Float("_spin", 20, 0, 360).Cycle(360);
    p.Float("_spin_randomness", 0.3f, 0, 1).Clamp();
    p.Float("_spin_speed", 60, 0, 360).Cycle(360);
    auto tex = t.List("_texture");
    tex.Float("_uv_range", 0.005f, 0, 1).AboveZero();
    tex.Vec2("_uv_offset", glm::vec2(0), glm::vec2(-1), glm::vec2(1));
    tex.Float("_uv_randomness", 0, 0, 1).Clamp();
    auto m = t.List("_material");
    // Adds the shared material rows to this list; the getters below do not cover them.
    AddModelMaterialRows(m);
    auto turb = t.List("_turbulence");
    turb.Float("_amplitude", 0, 0, 4).AboveZero();
    turb.Float("_frequency", 0.2f, 0, 4).AboveZero();
    turb.Float("_motion", 1, 0, 4).AboveZero();
    Watch();
}

// Defined here because the header only forward-declares ViewParticulate, while this file has its
// full type.
DataParticulate::~DataParticulate() = default;

Models::ViewParticulate* DataParticulate::View() const { return view_.Get(); }

// Each getter looks its row up again on every call and keeps no copy, so a caller that needs one
// value throughout a frame should read it once. The reader must suit the kind of row: IntOf for
// choices, BoolOf for switches.
int DataParticulate::Shape() const { return Data::IntOf(*this, "_shape"); }
glm::vec3 DataParticulate::InitialVelocity() const { return Data::Vec3Of(*this, "_velocity"); }
float DataParticulate::DirectionSpread() const { return Data::FloatOf(*this, "_spread"); }
float DataParticulate::SpeedRandomness() const { return Data::FloatOf(*this, "_speed_randomness"); }
glm::vec3 DataParticulate::Acceleration() const { return Data::Vec3Of(*this, "_acceleration"); }
float DataParticulate::Drag() const { return Data::FloatOf(*this, "_drag"); }
bool DataParticulate::HideSourceTexture() const { return Data::BoolOf(*this, "_hide_source_texture"); }
float DataParticulate::TimeFreeze() const { return Data::FloatOf(*this, "_time_freeze"); }
int DataParticulate::EmitterType() const { return Data::IntOf(*this, "_emitter/_type"); }
float DataParticulate::EmitterThreshold() const { return Data::FloatOf(*this, "_emitter/_threshold"); }
glm::vec3 DataParticulate::EmitterCenter() const { return Data::Vec3Of(*this, "_emitter/_center"); }
// "_size" exists in two lists: this is the emitter box, while Scale() reads the particle's own
// size. Only the list name in the path tells them apart.
glm::vec3 DataParticulate::EmitterSize() const { return Data::Vec3Of(*this, "_emitter/_size"); }
float DataParticulate::RandomPosition() const { return Data::FloatOf(*this, "_emitter/_random_position"); }
// The row snaps to whole numbers but the value comes back as a float, so a caller that sizes a
// buffer has to convert it.
float DataParticulate::MaxParticles() const { return Data::FloatOf(*this, "_emitter/_max_particles"); }
// The default rate of 15 gives 0.15 and the top rate of 500 gives 5, so the result can exceed 1.
float DataParticulate::Throttle() const { return Data::FloatOf(*this, "_emitter/_emit_rate") * 0.01f; }
bool DataParticulate::Burst() const { return Data::BoolOf(*this, "_emitter/_burst_on_start"); }
float DataParticulate::Life() const { return Data::FloatOf(*this, "_emitter/_life"); }
float DataParticulate::LifeRandomness() const { return Data::FloatOf(*this, "_emitter/_life_randomness"); }
int DataParticulate::ColorMode() const { return Data::IntOf(*this, "_particle/_color_mode"); }
glm::vec4 DataParticulate::Color1() const { return Data::ColorOf(*this, "_particle/_color1"); }
glm::vec4 DataParticulate::Color2() const { return Data::ColorOf(*this, "_particle/_color2"); }
float DataParticulate::Scale() const { return Data::FloatOf(*this, "_particle/_size"); }
float DataParticulate::ScaleRandomness() const { return Data::FloatOf(*this, "_particle/_size_randomness"); }
float DataParticulate::Spin() const { return Data::FloatOf(*this, "_particle/_spin"); }
float DataParticulate::SpinRandomness() const { return Data::FloatOf(*this, "_particle/_spin_randomness"); }
float DataParticulate::SpeedToSpin() const { return Data::FloatOf(*this, "_particle/_spin_speed"); }
float DataParticulate::UVRange() const { return Data::FloatOf(*this, "_texture/_uv_range"); }
glm::vec2 DataParticulate::UVOffset() const { return Data::Vec2Of(*this, "_texture/_uv_offset"); }
float DataParticulate::UVRandomness() const { return Data::FloatOf(*this, "_texture/_uv_randomness"); }
// The three noise getters read the "_turbulence" list; the names differ, so search by path when
// renaming a row.
float DataParticulate::NoiseAmplitude() const { return Data::FloatOf(*this, "_turbulence/_amplitude"); }
float DataParticulate::NoiseFrequency() const { return Data::FloatOf(*this, "_turbulence/_frequency"); }
float DataParticulate::NoiseMotion() const { return Data::FloatOf(*this, "_turbulence/_motion"); }

void DataParticulate::Watch() {
    // Only these two rows restart the particles; the other settings are picked up through the
    // getters. The callback holds a bare this and must not outlive the prop.
    Models::WatchKeys(*this, {"_emitter/_max_particles", "_shape"},
                      [this](const std::string& k, EDataChange c) { OnDataChanged(k, c); });
}

void DataParticulate::OnFixRef(Logic::NodeBase* node) {
    NData::OnFixRef(node);
    // The watch is set up here as well as in the constructor, because a prop made by the default
    // constructor has not run Watch yet.
    Watch();
    view_.Bind(this);
}

void DataParticulate::OnAddedOrRemoved(bool added) {
    // OnFixRef may have bound the view already, so Bind has to cope with being called twice for
    // the same prop.
    if (added) view_.Bind(this);
    else view_.Destroy();
}

void DataParticulate::ResetForPlaying() {
    if (auto* v = View()) v->Init();
}

void DataParticulate::OnDataChanged(const std::string&, EDataChange change) {
    // Init restarts the whole simulation, so dragging or adding keys must not reach it.
    if (change == EDataChange::KeyFrame) return;
    if (auto* v = View()) v->Init();
}

void DataParticulate::Render3D(ERenderMode mode) {
    // Draws only while the prop is attached to a node and its view exists.
    if (Node)
        if (auto* v = View()) v->Render3D(static_cast<int>(mode));
}

} // namespace Quorvel::Data
