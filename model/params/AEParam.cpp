#include "model/params/AEParam.h"

#include "engine/base/Check.h"
#include "engine/log/Log.h"
#include "model/params/PPath.h"
#include "model/params/ParamTable.h"

#include <algorithm>

namespace Quorvel::Data {

QV_SERIAL_REGISTER(AEParam, "Quorvel.Data.AEParam", Engine::Serial::Object) {
    b.Field("Name", &AEParam::Name)
        .Field("Group", &AEParam::Group)
        .Field("Type", &AEParam::Type)
        .Field("Float", &AEParam::Float)
        .Field("Vec2", &AEParam::Vec2)
        .Field("Vec3", &AEParam::Vec3)
        .Field("Color", &AEParam::Color)
        .Field("FloatMin", &AEParam::FloatMin)
        .Field("FloatMax", &AEParam::FloatMax)
        .Field("Vec2Min", &AEParam::Vec2Min)
        .Field("Vec2Max", &AEParam::Vec2Max)
        .Field("Vec3Min", &AEParam::Vec3Min)
        .Field("Vec3Max", &AEParam::Vec3Max)
        .Field("ExtraAsset", &AEParam::ExtraAsset)
        .Field("GroupEnableByMe", &AEParam::GroupEnableByMe)
        .Field("Clamp", &AEParam::Clamp)
        .Field("CanSync", &AEParam::CanSync)
        .Field("IsRange", &AEParam::IsRange)
        .Field("AboveZero", &AEParam::AboveZero)
        .Field("Cycle", &AEParam::Cycle)
        .Field("PickSourceOnly", &AEParam::PickSourceOnly)
        .Field("Enums", &AEParam::Enums)
        .Field("VisibilityDependEnumName", &AEParam::VisibilityDependEnumName)
        .Field("VisibilityDependEnumIndexs", &AEParam::VisibilityDependEnumIndexs);
}

namespace {

// The fixed sections an asset names by type: each is a table of its own.
void AddTransform3D(ParamTable& t) {
    t.Vec3("_position", {0, 0, 0}, {-1, -1, -1}, {1, 1, 1});
    t.Vec3("_rotation", {0, 0, 0}, {-1, -1, -1}, {1, 1, 1});
    t.Vec3("_scale", {1, 1, 1}, {0, 0, 0}, {2, 2, 2});
}

// A switched sub-section of two 0..360 rotation vectors.
void AddRotationRange(ParamTable& t, const char* name, const char* minName, const char* maxName) {
    auto range = t.SwitchedList(name);
    range.Vec3(minName, {0, 0, 0}, {0, 0, 0}, {360, 360, 360});
    range.Vec3(maxName, {0, 0, 0}, {0, 0, 0}, {360, 360, 360});
}

std::shared_ptr<PList> Camera(NData& prop, bool localCamera) {
    auto t = ParamTable::Section(prop, "_camera");
    t.Choice("_render_pipeline", localCamera ? 0 : 1, {"_LocalCamera", "_GlobalCamera"}).Influence();
    t.Choice("_projection", 0, {"_Perspective", "_Orthographic"}).ShownWhen("_render_pipeline", {0});
    t.Float("_zoom", 1, 0.3f, 50).Clamp().ShownWhen("_render_pipeline", {0});
    AddTransform3D(t);
    return t.list();
}

std::shared_ptr<PList> Trans3D(NData& prop) {
    auto t = ParamTable::Section(prop, "_trans3d");
    AddTransform3D(t);
    return t.list();
}

std::shared_ptr<PList> Emitter(NData& prop) {
    auto t = ParamTable::Section(prop, "_emitter");
    t.Float("_speed", 1, 0, 2).AboveZero();
    t.Float("_emit_rate", 20, 0, 100).AboveZero();
    for (auto [name, hi] : {std::pair{"_start_size", 2.0f}, {"_start_speed", 20.0f}, {"_start_lifetime", 20.0f}})
        t.Vec2(name, {1, 1}, {0, 0}, {hi, hi}).IsRange();
    t.Float("_random_position", 0, 0, 10).AboveZero();
    t.Switch("_prewarm");
    t.Float("_seed", 5, 0, 200).SnapToInt();
    AddRotationRange(t, "_start_3d_rotation", "_rotation_min", "_rotation_max");
    return t.list();
}

std::shared_ptr<PList> Particle(NData& prop) {
    auto t = ParamTable::Section(prop, "_particle");
    t.Float("_acceleration", 0, 0, 10).RandomBand();
    t.Choice("_color_type", 0, {"_Single", "_Random"}).Influence();
    t.Color("_color1", Data::Color::White()).RandomBand().ShownWhen("_color_type", {0, 1});
    for (const char* name : {"_color2", "_color3", "_color4"})
        t.Color(name, Data::Color::White()).RandomBand().ShownWhen("_color_type", {1});
    AddRotationRange(t, "_rotation_over_lifetime", "_angular_velocity_min", "_angular_velocity_max");
    return t.list();
}

std::shared_ptr<PList> MotionBlur(NData& prop) {
    auto t = ParamTable::SwitchedSection(prop, "_motion_blur", "_enable_motion_blur");
    t.Float("_dispersion", 0, 0, 1).Clamp();
    t.Float("_motion_amount", 3, 1, 10);
    t.Float("_motion_stay", 0, 0, 1).Clamp();
    t.Float("_motion_samples", 64, 2, 256).Clamp().SnapToInt();
    t.Choice("_direction", 0, {"_Backward", "_Forward"});
    return t.list();
}

std::shared_ptr<PList> TexTransform(NData& prop) {
    auto t = ParamTable::Section(prop, "_transform");
    t.Vec2("_trans_center", {0.5f, 0.5f}, {0, 0}, {1, 1});
    t.Vec2("_trans_scale", {1, 1}, {0, 0}, {2, 2}).Sync(true);
    t.Float("_trans_rotation", 0, 0, 360).Cycle(360);
    t.Choice("_edge_behaviour", 1, {"_Clamp", "_Repeat", "_Mirror"});
    return t.list();
}

std::shared_ptr<PList> ShapeTransform(NData& prop) {
    auto t = ParamTable::Section(prop, "_transform");
    t.Vec2("_shape_center", {0.5f, 0.5f}, {-1, -1}, {1, 1});
    t.Float("_shape_rotation", 0, 0, 360).Cycle(360);
    t.Float("_shape_scale", 1, 0, 4);
    return t.list();
}

std::shared_ptr<PList> CustomMaterial(NData& prop) {
    // The switch shows the texture and the blend mode; the sheet has a switch of its own.
    auto t = ParamTable::Section(prop, "_custom_material", "_enable");
    t.Switch("_enable");
    t.TexturePicker("_custom_texture").ShownWhenOn("_enable");
    t.Choice("_blend_mode", 3,
             {"_Transparency", "_PremultipliedTransparency", "_Additive", "_SoftAdditive", "_Multiplicative",
              "_2xMultiplicative"})
        .ShownWhenOn("_enable");
    auto sheet = t.SwitchedList("_texture_sheet");
    for (const char* name : {"_cols", "_rows"}) sheet.Float(name, 1, 1, 10).Clamp().SnapToInt();
    return t.list();
}

std::shared_ptr<PList> Noise(NData& prop) {
    auto t = ParamTable::SwitchedSection(prop, "_noise");
    t.Vec2("_strength", {5, 5}, {0, 0}, {10, 10}).IsRange().AboveZero();
    t.Float("_frequency", 1, 0, 10).AboveZero();
    t.Float("_speed", 0, 0, 10).AboveZero();
    for (auto [name, hi] : {std::pair{"_position_amount", 5.0f}, {"_rotation_amount", 360.0f}, {"_size_amount", 5.0f}})
        t.Vec2(name, {0, 0}, {0, 0}, {hi, hi}).IsRange().AboveZero();
    return t.list();
}

} // namespace

std::shared_ptr<BaseParam> AEParam::ToParam(NData& prop) const {
    std::shared_ptr<BaseParam> result;
    switch (Type) {
    case EParam::Float: {
        auto f = std::make_shared<PFloat>("", Float, FloatMin, FloatMax, nullptr, &prop);
        f->Clamp = Clamp;
        f->Cycle = Cycle;
        f->AboveZero = AboveZero;
        result = f;
        break;
    }
    case EParam::Vector2: {
        auto v = std::make_shared<PVector2>("", Vec2, Vec2Min, Vec2Max, &prop);
        v->Clamp = Clamp;
        v->CanSync = CanSync;
        v->IsRange = IsRange;
        result = v;
        break;
    }
    case EParam::Vector3: {
        auto v = std::make_shared<PVector3>("", Vec3, Vec3Min, Vec3Max, &prop);
        v->Clamp = Clamp;
        result = v;
        break;
    }
    case EParam::Color: {
        auto c = std::make_shared<PColor>("", Color, nullptr, &prop);
        c->PickSourceOnly = PickSourceOnly;
        result = c;
        break;
    }
    case EParam::Enum: {
        int index = TruncToInt(Float);
        std::shared_ptr<PEnum> e = ExtraAsset.empty() ? std::make_shared<PEnum>("", index, Enums, nullptr, &prop)
                                                      : std::make_shared<PEnum>("", index, ExtraAsset, nullptr, &prop);
        e->Clamp = true;
        result = e;
        break;
    }
    case EParam::TexPicker: {
        auto e = std::make_shared<PEnum>("", 0, std::nullopt, nullptr, &prop);
        e->IsTexturePicker = true;
        result = e;
        break;
    }
    case EParam::Int: {
        auto f = std::make_shared<PFloat>("", Float, FloatMin, FloatMax, nullptr, &prop);
        f->SnapToInt = true;
        f->Clamp = Clamp;
        result = f;
        break;
    }
    case EParam::Bool: result = std::make_shared<PBool>("", Float > 0, nullptr, &prop); break;
    case EParam::Camera: result = Camera(prop, Clamp); break;
    case EParam::Emitter: result = Emitter(prop); break;
    case EParam::Particle: result = Particle(prop); break;
    case EParam::MotionBlur: result = MotionBlur(prop); break;
    case EParam::TexTransform: result = TexTransform(prop); break;
    case EParam::Path: {
        auto path = std::make_shared<PPath>("_shape_path", &prop);
        path->Style = static_cast<int>(EParamInfluencer::Curve);
        result = path;
        break;
    }
    case EParam::Transform: result = ShapeTransform(prop); break;
    case EParam::CustomMaterial: result = CustomMaterial(prop); break;
    case EParam::Trans3D: result = Trans3D(prop); break;
    case EParam::ParticleNoise: result = Noise(prop); break;
    }
    QV_FAIL_IF(!result, nullptr,
               "effect parameter \"" + Name + "\" has an unknown type " + std::to_string(static_cast<int>(Type)));
    // The simple kinds take the descriptor's key; sections and paths keep their fixed names.
    if (result->Name.empty()) {
        result->Name = Name;
        if (auto* group = dynamic_cast<GroupParam*>(result.get()))
            for (auto& c : group->Params) c->Name = Name;
    }
    if (!VisibilityDependEnumName.empty() && !VisibilityDependEnumIndexs.empty()) {
        result->VisibilityDependEnumName = VisibilityDependEnumName;
        result->VisibilityIndexs = VisibilityDependEnumIndexs;
    }
    return result;
}

bool AEParam::ToProp(const AEParamList& parList, NData& prop) {
    bool ok = true;
    auto add = [&](const std::string& key, std::shared_ptr<BaseParam> param) {
        if (!param) return;
        if (!prop.Params.insert(key, std::move(param))) {
            Engine::Log::Error("effect parameters: two parameters under the key \"" + key + "\"");
            ok = false;
        }
    };
    std::vector<std::string> groups;
    std::vector<std::vector<std::shared_ptr<BaseParam>>> members;
    for (auto& d : parList) {
        if (!d) continue;
        if (d->Group.empty()) {
            add(d->Name, d->ToParam(prop));
            continue;
        }
        auto it = std::find(groups.begin(), groups.end(), d->Group);
        size_t index = static_cast<size_t>(it - groups.begin());
        if (it == groups.end()) {
            groups.push_back(d->Group);
            members.emplace_back();
        }
        if (auto p = d->ToParam(prop)) members[index].push_back(p);
    }
    for (size_t g = 0; g < groups.size(); ++g) {
        auto list = std::make_shared<PList>(groups[g], "", "", &prop);
        for (auto& p : members[g]) list->Add(p);
        for (auto& d : parList)
            if (d && d->GroupEnableByMe && d->Group == groups[g]) list->EnableParamName = d->Name;
        if (!list->EnableParamName.empty())
            for (auto& p : list->List)
                if (p->Name != list->EnableParamName)
                    p->VisibilityDependBoolName = groups[g] + "/" + list->EnableParamName;
        add(groups[g], list);
    }
    return ok;
}

} // namespace Quorvel::Data
