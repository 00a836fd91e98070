#include "model/nodes/DataTransform.h"

#include "model/ProjectConfig.h"
#include "engine/gpu/CommandBuffer.h"
#include "engine/log/Log.h"
#include "model/OpenProject.h"
#include "model/nodes/DataMoveAlongPath.h"
#include "model/nodes/Node.h"
#include "model/nodes/NodeGroup.h"
#include "model/nodes/NodeKinds.h"
#include "model/nodes/NodeServices.h"
#include "model/nodes/TransformMath.h"
#include "model/params/ParamTable.h"
#include "render/RenderManager.h"

#include <algorithm>

namespace Quorvel::Data {

namespace TM = TransformMath;
using Logic::Node;

QV_SERIAL_REGISTER(DataTransform, "Quorvel.Data.DataTransform", NData) {
    b.Field("TrackingData", &DataTransform::TrackingData);
    b.Field("Enable3D", &DataTransform::Enable3D);
}

namespace {

const Engine::Serial::Version kBorderVersion{2, 1, 0};

template <class T>
T* Param(const NData& prop, const std::string& key) {
    auto p = prop.GetParam(key);
    return dynamic_cast<T*>(p.get());
}

template <class T>
T* Child(const PList* list, const std::string& name) {
    if (!list) return nullptr;
    return dynamic_cast<T*>(list->Find(name));
}

float EvalAt(PFloat* p, float t, float fallback) { return p ? p->Eval(t) : fallback; }
float EvalNow(AnimParam* p, float fallback) { return p ? p->Eval() : fallback; }
glm::vec2 Vec2At(PVector2* p, float t, glm::vec2 fallback) { return p ? p->EvalVec2(t) : fallback; }
glm::vec2 Vec2Now(PVector2* p, glm::vec2 fallback) { return p ? p->EvalVec2() : fallback; }
glm::vec3 Vec3At(PVector3* p, float t, glm::vec3 fallback) { return p ? p->EvalVec3(t) : fallback; }

Node* AsNode(Logic::NodeBase* n) { return static_cast<Node*>(n); }

} // namespace

DataTransform::DataTransform() = default;

DataTransform::DataTransform(Logic::Node* node) : NData(node) { Build(node); }

void DataTransform::Build(Logic::Node* node) {
    const bool media = Logic::IsKind(node, Logic::kNodeMediaVideo) || Logic::IsKind(node, Logic::kNodeMediaImage);
    using Pick = PEnum::EPickFilter;
    ParamTable t(*this);

    t.Vec2("_position", glm::vec2(0.5f), glm::vec2(0.0f), glm::vec2(1.0f));
    t.Vec2("_scale", glm::vec2(1.0f), glm::vec2(0.0f), glm::vec2(1.0f)).CanSync().ClampAxes(false);
    t.Vec2("_pivot", glm::vec2(0.5f), glm::vec2(0.0f), glm::vec2(1.0f));
    t.Float("_rotation", 0.0f, 0.0f, 360.0f).Cycle(360.0f);
    t.Float("_opacity", 1.0f, 0.0f, 1.0f).Clamp();

    auto renderSetting = t.List("_3d_render_setting");
    renderSetting.Self().Help("threeD_render_setting.html");
    renderSetting.Choice("_3d_render_mode", media ? 1 : 0, {"_direct_3d", "_2d_first_then_3d"})
        .Influence()
        .Do([this](PEnum& p) {
            p.SetOnValueChanged(
                MakeValueChanged([this](const std::string& name, EDataChange change) { OnDataChanged(name, change); }));
        });
    renderSetting.Switch("_billboard");

    t.Vec3("_3d_position", glm::vec3(0.0f), glm::vec3(-1.0f), glm::vec3(1.0f));
    auto scale3d = t.Vec3("_3d_scale", glm::vec3(1.0f), glm::vec3(0.0f), glm::vec3(1.0f));
    if (IsQuadTransform(node)) scale3d.Sync(true);
    t.Vec3("_3d_pivot", glm::vec3(0.0f), glm::vec3(-1.0f), glm::vec3(1.0f));
    t.Vec3("_3d_rotation", glm::vec3(0.0f), glm::vec3(-1.0f), glm::vec3(1.0f));

    // One "_link_with" object sits in both "_more" and "_3d_more", so 2D and 3D follow the same layer.
    auto more3d = t.List("_3d_more");
    auto link = more3d.Picker("_link_with").Influence().Get();
    auto material = more3d.List("_material");
    material.Self().Help("panoramic.html");
    material.Choice("_type", 0, {"_Blend", "_ReflectionPanoramic"}).Influence();
    material.Picker("_panoramic_texture", Pick::Video | Pick::Image).Influence().ShownWhen("_type", {1});
    material.Vec3("_light_direction", glm::vec3(0.0f, 0.1f, 0.0f), glm::vec3(0.0f), glm::vec3(1.0f))
        .ShownWhen("_type", {1});
    material.Float("_reflection", 2.0f, 0.0f, 2.0f).AboveZero().ShownWhen("_type", {1});
    material.Float("_diffusion", 0.6f, 0.0f, 1.0f).Clamp().ShownWhen("_type", {1});
    material.Choice("_reflection_mode", 1, {"_Multiply", "_Add"}).Influence().ShownWhen("_type", {1});
    material.Float("_3d_opacity", 1.0f, 0.0f, 1.0f).Clamp().ShownWhen("_type", {0, 1});
    material
        .Choice("_3d_blend_mode", 0,
                {"_Transparency", "_PremultipliedTransparency", "_Additive", "_SoftAdditive", "_Multiplicative",
                 "_2xMultiplicative"})
        .ShownWhen("_type", {0});
    material.Float("_3d_alpha_clip", 0.05f, 0.0f, 1.0f).Clamp().ShownWhen("_type", {0, 1});

    auto more = t.List("_more");
    more.Add(link);
    more.Choice("_border", 0, {"_Clamp", "_Extend", "_Mirror"}).Influence();
    if (media) {
        auto crop = more.List("_crop");
        crop.Float("_range", 1.0f, 0.0f, 1.0f).Clamp();
        crop.Vec2("_offset", glm::vec2(0.0f), glm::vec2(-1.0f), glm::vec2(1.0f)).ClampAxes(true);
    }
    auto blur = more.SwitchedList("_motion_blur");
    blur.Float("_dispersion", 0.0f, 0.0f, 1.0f).Clamp();
    blur.Float("_amount", 3.0f, 1.0f, 10.0f);
    blur.Float("_stay", 0.0f, 0.0f, 1.0f).Clamp();
    blur.Float("_samples", 128.0f, 2.0f, 256.0f).Clamp().SnapToInt();
    blur.Choice("_direction", 0, {"_Backward", "_Forward"});

    auto tile = more.SwitchedList("_motion_tile");
    tile.Switch("_mirror_edges", true);
    tile.Float("_edge_width", 0.5f, 0.0f, 2.0f);
    tile.Choice("_phase_type", 0, {"_Horizontal", "_Vertical"});
    tile.Float("_phase", 0.0f, 0.0f, 3.0f);
    tile.Vec2("_output_size", glm::vec2(1.0f), glm::vec2(0.0f), glm::vec2(1.0f));

    t.Switch("_dummy_version_check", true).Hidden();
}

// ---------------------------------------------------------------- look-ups

PVector2* DataTransform::Pos() const { return Param<PVector2>(*this, "_position"); }
PVector2* DataTransform::Scale() const { return Param<PVector2>(*this, "_scale"); }
PVector2* DataTransform::Pivot() const { return Param<PVector2>(*this, "_pivot"); }
PFloat* DataTransform::Rot() const { return Param<PFloat>(*this, "_rotation"); }
PVector3* DataTransform::Pos3D() const { return Param<PVector3>(*this, "_3d_position"); }
PVector3* DataTransform::Scale3D() const { return Param<PVector3>(*this, "_3d_scale"); }
PVector3* DataTransform::Rot3D() const { return Param<PVector3>(*this, "_3d_rotation"); }

Logic::Node* DataTransform::Layer() const { return AsNode(Node); }

DataTransform* DataTransform::Parent() const {
    Logic::Node* layer = Layer();
    if (!layer || !layer->Parent) return nullptr;
    return layer->Parent->Transform().get();
}

// ---------------------------------------------------------------- 2D matrices

glm::vec2 DataTransform::GetViewportFixRatio(bool considerScale) const {
    const glm::vec2 widget = Logic::NodeServices::Get().ViewportSize();
    if (!considerScale) return TM::ViewportFixRatio(widget, nullptr);
    const glm::vec2 s = Vec2Now(Scale(), glm::vec2(1.0f));
    return TM::ViewportFixRatio(widget, &s);
}

glm::mat4 DataTransform::GetTransMat(glm::vec2 ratio, float time, bool considerLink,
                                     std::vector<const DataTransform*>* checkRecursive) const {
    TM::LocalInputs in;
    in.ratio = ratio;
    in.rotation = EvalAt(Rot(), time, 0.0f);
    in.scale = Vec2At(Scale(), time, glm::vec2(1.0f));
    in.position = Vec2At(Pos(), time, glm::vec2(0.5f));
    in.pivot = Vec2At(Pivot(), time, glm::vec2(0.5f));
    Logic::Node* layer = Layer();
    if (layer) {
        auto path = layer->GetProp<DataMoveAlongPath>();
        glm::vec2 pos, normal, tangent;
        if (path && !path->Hided && path->GetPathProperties(pos, normal, tangent)) {
            in.hasPath = true;
            in.pathPoint = pos;
            in.pathNormal = normal;
            in.warpDir = path->WarpDir();
        }
    }
    glm::mat4 m = TM::LocalMatrix(in);

    if (layer && (layer == OpenProject::Current().Root.get() || layer == OpenProject::Current().Output.get()))
        considerLink = false;
    // A chain of links needs a visited list even when the caller passes none.
    std::vector<const DataTransform*> local;
    if (!checkRecursive && considerLink) checkRecursive = &local;
    if (checkRecursive) checkRecursive->push_back(this);
    if (!considerLink || !layer) return m;
    auto* link = Child<PEnum>(Param<PList>(*this, "_more"), "_link_with");
    if (!link) return m;
    auto* linked = Logic::Node::FindByUID(link->PickedID);
    if (!linked || linked == layer) return m;
    auto target = linked->Transform();
    if (!target) return m;
    if (std::find(checkRecursive->begin(), checkRecursive->end(), target.get()) != checkRecursive->end()) return m;
    const float lt = linked->ToLocalTime(layer->ToWorldTime(time, false));
    return m * target->GetTransMat(ratio, lt, true, checkRecursive);
}

glm::mat4 DataTransform::GetWorldTransMat(float time, bool considerLink) const {
    const glm::vec2 r = GetViewportFixRatio(true);
    std::vector<const DataTransform*> visited;
    glm::mat4 m = GetTransMat(r, time, considerLink, &visited);
    Logic::Node* layer = Layer();
    if (!layer) return m;
    const float w = layer->ToWorldTime(time, true);
    for (Logic::Node* a = layer->Parent; a && a != OpenProject::Current().Output.get(); a = a->Parent) {
        auto t = a->Transform();
        if (!t) continue;
        std::vector<const DataTransform*> list;
        m = m * t->GetTransMat(r, a->ToLocalTime(w), considerLink, &list);
    }
    return m;
}

float DataTransform::GetWorldOpacity(float time) const {
    auto* op = Param<PFloat>(*this, "_opacity");
    if (!op) return 1.0f;
    float result = op->Eval(time);
    Logic::Node* layer = Layer();
    for (Logic::Node* a = layer ? layer->Parent : nullptr; a && a != OpenProject::Current().Output.get();
         a = a->Parent) {
        auto t = a->Transform();
        if (!t) continue;
        if (auto* aop = Param<PFloat>(*t, "_opacity")) result *= aop->Eval();
    }
    return result;
}

glm::vec3 DataTransform::CropRange() const {
    const glm::vec3 full(0.0f, 1.0f, 0.0f);
    auto* more = Param<PList>(*this, "_more");
    auto* crop = Child<PList>(more, "_crop");
    Logic::Node* layer = Layer();
    if (!more || !crop || !layer) return full;
    for (const auto& p : layer->GetPropList()) {
        if (!p) continue;
        if (Logic::IsKind(p.get(), "Quorvel.Data.DataMesh") ||
            Logic::IsKind(p.get(), "Quorvel.Data.DataMotionTracker") ||
            Logic::IsKind(p.get(), "Quorvel.Data.DataShatter"))
            return full;
        // A tracked mask reaches past the crop as its region moves.
        auto* tracked = dynamic_cast<const ITrackingHolder*>(p->GetMask().get());
        auto record = tracked ? tracked->GetTrackingRecord() : nullptr;
        if (record && !record->Empty()) return full;
    }
    const float g = EvalNow(Child<PFloat>(crop, "_range"), 1.0f);
    auto* offset = Child<PVector2>(crop, "_offset");
    const glm::vec2 o = Vec2Now(offset, glm::vec2(0.0f));
    return {o.x + 0.5f - g / 2.0f, o.x + 0.5f + g / 2.0f, o.y};
}

// ---------------------------------------------------------------- 3D

glm::mat4 DataTransform::LocalMatrix3D(float time) const {
    const glm::vec3 rot = Vec3At(Rot3D(), time, glm::vec3(0.0f));
    const glm::vec3 scale = Vec3At(Scale3D(), time, glm::vec3(1.0f));
    const glm::vec3 pos = Vec3At(Pos3D(), time, glm::vec3(0.0f));
    auto* pivotParam = Param<PVector3>(*this, "_3d_pivot");
    const glm::vec3 pivot = pivotParam ? pivotParam->EvalVec3() : glm::vec3(0.0f);
    return TM::LocalMatrix3D(pos, rot, scale, pivot);
}

Logic::Node* DataTransform::LinkedNode3D() const {
    auto* link = Child<PEnum>(Param<PList>(*this, "_3d_more"), "_link_with");
    return link ? Logic::Node::FindByUID(link->PickedID) : nullptr;
}

// ---------------------------------------------------------------- Transform2D pass

std::vector<DataTransform::Global> DataTransform::CollectShaderGlobals() const {
    std::vector<Global> out;
    auto addInt = [&](const char* name, int v, bool shared = false) {
        Global g;
        g.kind = Global::Kind::Int;
        g.name = name;
        g.i = v;
        g.shared = shared;
        out.push_back(std::move(g));
    };
    auto addFloat = [&](const char* name, float v) {
        Global g;
        g.kind = Global::Kind::Float;
        g.name = name;
        g.f = v;
        out.push_back(std::move(g));
    };
    auto addVec = [&](const char* name, glm::vec4 v, bool shared = false) {
        Global g;
        g.kind = Global::Kind::Vector;
        g.name = name;
        g.v = v;
        g.shared = shared;
        out.push_back(std::move(g));
    };
    auto addMat = [&](const char* name, const glm::mat4& m) {
        Global g;
        g.kind = Global::Kind::Matrix;
        g.name = name;
        g.m = m;
        out.push_back(std::move(g));
    };
    Logic::Node* layer = Layer();
    const float now = layer ? layer->CCurTime : 0.0f;

    const MotionWarp warp = MotionWarp::Of(TrackingData.get(), true);
    addInt("_do_motion_warp", warp.on ? 1 : 0);
    if (warp.on) {
        addVec("_asset_size", warp.assetSize);
        addVec("_norm_size", warp.normSize);
        addInt("_asset_rotation", warp.rotation);
        Global g;
        g.kind = Global::Kind::FloatArray;
        g.name = "_warp_params";
        g.array.assign(warp.params.begin(), warp.params.end());
        out.push_back(std::move(g));
    }

    addFloat("_trans_alpha", GetWorldOpacity(now));
    const glm::vec2 r = GetViewportFixRatio(true);
    addVec("_viewport_ratio", glm::vec4(r.x, r.y, 0.0f, 0.0f));
    addMat("_trans_mat", GetWorldTransMat(now, true));

    auto* more = Param<PList>(*this, "_more");
    auto* blur = Child<PList>(more, "_motion_blur");
    auto* blurOn = Child<PBool>(blur, "_enable");
    if (blurOn && EvalNow(blurOn, 0.0f) > 0.0f && TruncToInt(blurOn->Eval()) != 0) {
        addInt("_enable_motion_blur", 1);
        addFloat("_amount", EvalNow(Child<PFloat>(blur, "_amount"), 0.0f));
        addFloat("_stay", EvalNow(Child<PFloat>(blur, "_stay"), 0.0f));
        addFloat("_dispersion", EvalNow(Child<PFloat>(blur, "_dispersion"), 0.0f));
        addInt("_samples", TruncToInt(EvalNow(Child<PFloat>(blur, "_samples"), 0.0f)));
        auto* dir = Child<PEnum>(blur, "_direction");
        const int d = dir ? TruncToInt(dir->Eval()) : 0;
        const float step = 1.0f / ProjectConfig::Instance().FPS();
        float prev = d == 1 ? now + step : now - step;
        if (!(prev > 0.0f)) prev = 0.0f;
        addMat("_trans_mat_prev", GetWorldTransMat(prev, true));
    } else {
        addInt("_enable_motion_blur", -1);
    }

    auto* border = Child<PEnum>(more, "_border");
    if (border && OriVersion && *OriVersion >= kBorderVersion) {
        addInt("_enable_motion_tile", 0, true);
        addInt("_texture_wrap_mode", TruncToInt(border->Eval()), true);
        return out;
    }
    addInt("_texture_wrap_mode", 0, true);
    auto* tile = Child<PList>(more, "_motion_tile");
    if (!tile) {
        addInt("_enable_motion_tile", 0, true);
        return out;
    }
    auto* tileOn = Child<PBool>(tile, "_enable");
    const bool on = tileOn && TruncToInt(tileOn->Eval()) != 0;
    addInt("_enable_motion_tile", on ? 1 : 0, true);
    if (!on) return out;
    const glm::vec2 outSize = Vec2Now(Child<PVector2>(tile, "_output_size"), glm::vec2(1.0f));
    addVec("_output_size", glm::vec4(outSize, 0.0f, 0.0f), true);
    const glm::vec2 size = layer ? layer->GetSize(true) : glm::vec2(0.0f);
    const glm::vec2 view = Logic::NodeServices::Get().ViewportSize();
    addVec("_node_size", glm::vec4(size.x / view.x, size.y / view.y, 0.0f, 0.0f), true);
    addInt("_mirror_edges", TruncToInt(EvalNow(Child<PBool>(tile, "_mirror_edges"), 0.0f)), true);
    Global g;
    g.kind = Global::Kind::Float;
    g.shared = true;
    g.name = "_edge_width";
    g.f = EvalNow(Child<PFloat>(tile, "_edge_width"), 0.0f);
    out.push_back(g);
    addInt("_phase_type", TruncToInt(EvalNow(Child<PEnum>(tile, "_phase_type"), 0.0f)), true);
    g.name = "_phase";
    g.f = EvalNow(Child<PFloat>(tile, "_phase"), 0.0f);
    out.push_back(g);
    return out;
}

void DataTransform::SetMotionWarpShader(Engine::CommandBuffer& cmd) const {
    MotionWarp::Of(TrackingData.get(), true).Bind(cmd);
}

void DataTransform::BindGlobal(Engine::CommandBuffer& cmd, const Global& g) {
    switch (g.kind) {
    case Global::Kind::Int: cmd.SetGlobalInt(g.name, g.i); break;
    case Global::Kind::Float: cmd.SetGlobalFloat(g.name, g.f); break;
    case Global::Kind::Vector: cmd.SetGlobalVector(g.name, g.v); break;
    case Global::Kind::Matrix: cmd.SetGlobalMatrix(g.name, g.m); break;
    case Global::Kind::FloatArray: cmd.SetGlobalFloatArray(g.name, g.array); break;
    }
}

void DataTransform::SetShader(const Engine::RenderTargetIdentifier&, Engine::CommandBuffer& cmd) {
    auto shared = Renderer::RenderManager::SharedCommandBuffer;
    for (const auto& g : CollectShaderGlobals()) {
        if (!g.shared) BindGlobal(cmd, g);
        else if (shared) BindGlobal(*shared, g);
    }
}

std::shared_ptr<Engine::Material> DataTransform::GetMaterial() {
    return Renderer::RenderManager::GetMat("transform2d");
}

// ---------------------------------------------------------------- property rows

bool DataTransform::IsQuadTransform(const Logic::Node* node) {
    if (!node) return false;
    for (const char* kind : {Logic::kNodeMediaVideo, Logic::kNodeMediaImage, Logic::kNodeFill, Logic::kNodeViewText,
                             Logic::kNodeViewText2, Logic::kNodeShape})
        if (Logic::IsKind(node, kind)) return true;
    return false;
}

void DataTransform::OnDataChanged(const std::string& name, EDataChange) {
    if (name != "_3d_render_mode") return;
    if (Logic::Node* layer = Layer()) layer->ResetRT(false);
}

const ParamMap& DataTransform::GetUIParams() const {
    uiParams_.clear();
    Logic::Node* layer = Layer();
    NData* self = const_cast<DataTransform*>(this);
    auto shown = [&](const std::string& key) {
        if (auto p = GetParam(key)) uiParams_.set(key, p);
    };
    auto display = [&](const std::shared_ptr<PList>& source) {
        auto d = std::make_shared<PList>(source->Name, "", "", self);
        d->RefList = source;
        d->Expanded = source->Expanded;
        return d;
    };
    const bool groupOrAdjust = layer && (typeid(*layer) == typeid(Logic::NodeGroup) ||
                                         Logic::IsExactKind(layer, Logic::kNodeAdjustment));
    auto hasExact = [&](const char* kind) {
        for (const auto& p : layer ? layer->GetPropList() : std::vector<std::shared_ptr<NData>>{})
            if (p && Logic::IsExactKind(p.get(), kind)) return true;
        return false;
    };
    auto hasAny = [&](const char* kind) {
        for (const auto& p : layer ? layer->GetPropList() : std::vector<std::shared_ptr<NData>>{})
            if (p && Logic::IsKind(p.get(), kind)) return true;
        return false;
    };

    if (layer && layer->Is3DEnabled()) {
        auto setting = Get<PList>("_3d_render_setting");
        const bool shape2 = Logic::IsKind(layer, Logic::kNodeShape2);
        if (setting && (shape2 || Logic::IsKind(layer, Logic::kNodeViewText2) ||
                        Logic::IsKind(layer, Logic::kNodeMediaVideo) || Logic::IsKind(layer, Logic::kNodeMediaImage))) {
            auto d = display(setting);
            d->HelpURL = "threeD_render_setting.html";
            if (auto mode = setting->Get<BaseParam>("_3d_render_mode")) d->Add(mode);
            if (shape2)
                if (auto bb = setting->Get<BaseParam>("_billboard")) d->Add(bb);
            uiParams_.set("_3d_render_setting", d);
        }
        shown("_3d_position");
        shown("_3d_scale");
        shown("_3d_pivot");
        shown("_3d_rotation");
        auto more3d = Get<PList>("_3d_more");
        if (!more3d) return uiParams_;
        auto d = display(more3d);
        if (groupOrAdjust) {
            auto link = more3d->Get<BaseParam>("_link_with");
            if (!link) return uiParams_;
            d->Add(link);
        } else {
            const bool noMaterial = hasExact("Quorvel.Data.DataText3D") || hasExact("Quorvel.Data.DataExtruder") ||
                                    hasExact("Quorvel.Data.DataFracture") || hasExact("Quorvel.Data.DataShatter") ||
                                    hasAny("Quorvel.Data.DataViewModel");
            for (const auto& p : more3d->List)
                if (p && !(noMaterial && p->Name == "_material")) d->Add(p);
        }
        uiParams_.set("_3d_more", d);
        return uiParams_;
    }

    shown("_position");
    shown("_scale");
    shown("_pivot");
    shown("_rotation");
    if (!(layer && Logic::IsExactKind(layer, Logic::kNodeAdjustment))) shown("_opacity");
    auto more = Get<PList>("_more");
    if (!more) return uiParams_;
    auto d = display(more);
    if (groupOrAdjust) {
        if (auto link = more->Get<BaseParam>("_link_with")) d->Add(link);
    } else {
        const bool newLayout = OriVersion && *OriVersion >= kBorderVersion;
        const bool hideCrop = GetParam("_dummy_version_check") != nullptr;
        for (const auto& p : more->List) {
            if (!p) continue;
            if (newLayout && p->Name == "_motion_tile") continue;
            if (hideCrop && p->Name == "_crop") continue;
            d->Add(p);
        }
    }
    uiParams_.set("_more", d);
    return uiParams_;
}

// ---------------------------------------------------------------- NData overrides

void DataTransform::OnFixRef(Logic::NodeBase* node) {
    NData::OnFixRef(node);
    // Change callbacks are not stored: a transform read from a file gets its own again.
    if (auto* mode = Child<PEnum>(Param<PList>(*this, "_3d_render_setting"), "_3d_render_mode"))
        mode->SetOnValueChanged(
            MakeValueChanged([this](const std::string& name, EDataChange change) { OnDataChanged(name, change); }));
    if (TrackingData) TrackingData->Attach(node);
}

void DataTransform::AssignTo(NData& target) const {
    NData::AssignTo(target);
    if (auto* t = dynamic_cast<DataTransform*>(&target)) t->Enable3D = Enable3D;
}

std::shared_ptr<NData> DataTransform::CreateInstanceForClone() const {
    return std::make_shared<DataTransform>(Layer());
}

} // namespace Quorvel::Data
