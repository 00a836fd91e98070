/*
 * Builds the parameters of a glowing stroke along a path, applies its presets and passes the
 * result to the shader. Both node constructors add the path first, then the shared parameters
 * through InitParams, and end with Bind, which caches the layer's transform. Choosing a preset
 * runs OnSetPreset, which rewrites the other parameters. At draw time SetShader marks which of two
 * shader variants applies and PathUpload does the rest.
 */
#include "props/models/DataSaber.h"

#include "model/params/ParamRead.h"
#include "model/nodes/DataTransform.h"
#include "model/nodes/Node.h"
#include "model/params/ParamTable.h"
#include "model/params/PPath.h"
#include "props/models/ModelParams.h"
#include "props/models/PathUpload.h"
#include "render/RenderManager.h"

namespace Quorvel::Data {

QV_SERIAL_REGISTER(DataSaber, "Quorvel.Data.DataSaber", DataTracker) {}

namespace {
using Models::ModelParams;
const glm::vec3 kElectricity(0.2627451f, 0.5058824f, 0.9411765f);
const Options kDistortions = {"_Cloud", "_Liquid", "_Fire", "_Voronoi", "_Vine", "_Line"};

// The layer number ends every key, so n = 2 gives "_distortion_layer2/_distortion_type2".
// OnSetPreset and the path constructor address the parameters by these full paths, so a renamed
// key must be changed there too.
void AddDistortionLayer(ParamTable& t, int n, bool on, int type, float size, float noiseScale) {
    const std::string k = std::to_string(n);
    auto d = t.SwitchedList("_distortion_layer" + k, "_enable_distortion" + k, on);
    d.Choice("_distortion_type" + k, type, kDistortions);
    d.Float("_distortion" + k, 0.1f, 0, 1).Clamp();
    d.Float("_size" + k, size, 0, 1).Clamp();
    d.Float("_spread" + k, 1, 0, 10).Clamp();
    d.Float("_noise_speed" + k, 2, 0, 5);
    d.Float("_noise_scale" + k, noiseScale, 0, 10);
    d.Float("_noise_aspect" + k, 1, 0, 10);
    d.Float("_noise_complexity" + k, 5, 1, 5).Clamp().SnapToInt();
    d.Float("_hue" + k, 0, 0, 1).Clamp();
}

std::shared_ptr<PPath> NewPath(NData& prop) {
    auto path = std::make_shared<PPath>("_shape_path", &prop);
    path->Style = static_cast<int>(EParamInfluencer::Curve);
    return path;
}
} // namespace

DataSaber::DataSaber() = default;

DataSaber::DataSaber(Logic::NodeBase* node) : DataTracker(node) {
    AddParam(NewPath(*this));
    InitParams();
    // SetShader looks only for the presence of this parameter. The path constructor leaves it out
    // and so gets the other shader variant.
    ParamTable(*this).Float("_new_version", 1, 0, 4).Hidden();
    Bind(node);
}

DataSaber::DataSaber(Logic::NodeBase* node, std::shared_ptr<PPath> path) : DataTracker(node) {
    if (!path) path = NewPath(*this);
    // OnSetPreset and AssignTo find the path by this name, so a path that comes in under another
    // one has to be renamed before it is added.
    path->Name = "_shape_path";
    path->OnFixRef(this); // a path made before its prop: its points belong to this prop now
    AddParam(path);
    InitParams();
    // The switch exists only once InitParams has run, so this cannot move above it.
    if (auto on = Get<PBool>("_distortion_layer1/_enable_distortion1")) on->SetBoolean(false);
    Bind(node);
}

void DataSaber::InitParams() {
    ParamTable t(*this);
    t.Choice("_preset", 0, {"_Electricity", "_GoldenLightning", "_Solor"}).OnChange([this](auto& k, auto c) {
        OnSetPreset(k, c);
    });
    t.Color("_color", kElectricity.r, kElectricity.g, kElectricity.b, 1);
    t.Float("_intensity", 1, 0, 4);
    t.Switch("_flash");
    auto anim = t.List("_animation");
    anim.Float("_start_offset", 0, 0, 1.2f).Clamp();
    anim.Float("_end_offset", 1, -0.2f, 1).Clamp();
    anim.Float("_start_size", 1, 0, 1).Clamp();
    anim.Float("_end_size", 1, 0, 1).Clamp();
    anim.Float("_evolution", 0, 0, 360).Cycle(360);
    auto wind = t.List("_wind");
    wind.Float("_wind_dir", 0, 0, 360).Cycle(360);
    wind.Float("_wind_speed", 0.1f, 0, 2);
    auto core = t.SwitchedList("_core", "_enable_core", true);
    core.Float("_core_size", 0.1f, 0, 2).Clamp();
    core.Float("_core_spread", 1, 0, 10).Clamp();
    // Layer 1 starts on with type 0, "_Cloud"; layer 2 starts off with type 1, "_Liquid".
    AddDistortionLayer(t, 1, true, 0, 0.1f, 8);
    AddDistortionLayer(t, 2, false, 1, 0.15f, 5);
}

// Refreshes the pointers that depend on the node: the cached transform, null when the node is not
// a Logic::Node, and the node held by the tracking data, if there is any.
void DataSaber::Bind(Logic::NodeBase* node) {
    auto* layer = dynamic_cast<Logic::Node*>(node);
    Transform = layer ? layer->Transform().get() : nullptr;
    if (TrackingData) TrackingData->Node = node;
}

void DataSaber::OnFixRef(Logic::NodeBase* node) {
    NData::OnFixRef(node);
    Bind(node);
    // The handler is a closure over this object and cannot be stored with the parameter, so it is
    // attached again here; without it, choosing a preset would change nothing else.
    if (auto preset = Get<PEnum>("_preset"))
        preset->SetOnValueChanged(MakeValueChanged([this](const std::string& k, EDataChange c) { OnSetPreset(k, c); }));
}

std::shared_ptr<NData> DataSaber::CreateInstanceForClone() const { return std::make_shared<DataSaber>(Node); }

void DataSaber::AssignTo(NData& target) const {
    // The base copy skips keys the target lacks (an older saber); the target keeps its path.
    std::shared_ptr<BaseParam> kept;
    // The path is cloned before the base copy can overwrite it and written back afterwards. A
    // target without a path has nothing to keep, and both steps are skipped.
    if (auto* path = target.Params.get("_shape_path"); path && *path) kept = (*path)->Clone();
    NData::AssignTo(target);
    if (auto* path = target.Params.get("_shape_path"); kept && path && *path) kept->AssignTo(**path);
}

void DataSaber::OnSetPreset(const std::string&, EDataChange change) {
    // A keyframe change must not apply the preset, or it would wipe the settings made since the
    // preset was chosen.
    if (change == EDataChange::KeyFrame) return;
    const int p = Data::IntOf(*this, "_preset");
    // Starting from the defaults keeps values of the previous preset from leaking into the next,
    // so each branch below sets only what differs. The preset itself is left out because its value
    // has just been read as the choice.
    for (auto& [key, value] : Params)
        if (value && key != "_preset" && key != "_shape_path") value->Reset();
    auto set = [this](const char* key, float v) {
        if (auto a = Get<AnimParam>(key)) a->Set(v, false, true);
    };
    glm::vec3 colour = kElectricity;
    if (p == 0) {
        set("_flash", 1);
    } else {
        set("_distortion_layer1/_distortion_type1", 1);
        // Both presets other than 0 give layer 1 the "_Liquid" type. Preset 1 then changes only
        // the colour, while preset 2 also turns on layer 2 and adjusts both layers.
        if (p == 1) {
            colour = {1.0f, 0.73333335f, 0.2627451f};
        } else {
            set("_distortion_layer2/_enable_distortion2", 1);
            set("_distortion_layer2/_distortion_type2", 1);
            set("_distortion_layer1/_distortion1", 0.17f);
            set("_distortion_layer1/_size1", 0.2f);
            set("_distortion_layer1/_spread1", 3);
            set("_distortion_layer1/_noise_scale1", 6);
            set("_distortion_layer2/_distortion2", 0.2f);
            set("_distortion_layer2/_noise_scale2", 3);
            colour = {1.0f, 0.5176471f, 0.2627451f};
        }
        if (auto intensity = Get<AnimParam>("_intensity")) intensity->WiggleEnabled = true;
    }
    if (auto c = Get<PColor>("_color")) c->Color = Color(colour.r, colour.g, colour.b, 1.0f);
}

void DataSaber::SetShader(const Engine::RenderTargetIdentifier& source, Engine::CommandBuffer& cmd) {
    SetMotionWarpShader(cmd);
    // Presence decides here, not the value, so the reset in OnSetPreset cannot switch a stroke to
    // the other variant. The global is written in both cases because it would otherwise keep the
    // value of the last saber drawn.
    if (GetParam("_new_version")) {
        cmd.SetGlobalTexture("_SourceTex", source);
        cmd.SetGlobalInt("_new_version", 1);
    } else {
        cmd.SetGlobalInt("_new_version", 0);
    }
    Models::PathUpload::SetPropShader(*this, Transform, source, cmd);
}

std::shared_ptr<Engine::Material> DataSaber::GetMaterial() {
    return Renderer::RenderManager::GetMat("saber", "Quorvel/RenderCommand/");
}

} // namespace Quorvel::Data
