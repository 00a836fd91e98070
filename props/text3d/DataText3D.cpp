#include "props/text3d/DataText3D.h"

#include "props/text3d/DataTextAnimation3D.h"

#include "core/Config.h"
#include "core/Extension.h"
#include "core/StringTable/StringTable.h"
#include "engine/log/Log.h"
#include "model/nodes/Node.h"
#include "model/nodes/NodeKinds.h"
#include "model/nodes/draw/NodeViewKinds.h"
#include "model/params/GroupParam.h"
#include "model/params/PBool.h"
#include "model/params/PColor.h"
#include "model/params/PEnum.h"
#include "model/params/PFloat.h"
#include "model/params/PList.h"
#include "model/params/PText.h"

#include <glm/gtc/matrix_transform.hpp>

namespace Quorvel::Data {

QV_SERIAL_REGISTER(DataText3D, "Quorvel.Data.DataText3D", NData) {}

namespace {
constexpr const char* kAnimationKind = "Quorvel.Data.DataTextAnimation3D";

// Adds `p` to `list`, or to the prop's top level without one.
template <class T>
std::shared_ptr<T> Put(NData& prop, PList* list, std::shared_ptr<T> p) {
    if (list) list->Add(p);
    else prop.AddParam(p);
    return p;
}

std::shared_ptr<PFloat> Float(NData& prop, PList* list, const char* key, float v, float min, float max) {
    return Put(prop, list, std::make_shared<PFloat>(key, v, min, max, nullptr, &prop));
}

std::shared_ptr<PEnum> Choice(NData& prop, PList* list, const char* key, int v, std::vector<std::string> options) {
    return Put(prop, list, std::make_shared<PEnum>(key, v, std::move(options), nullptr, &prop));
}

void ShownWhenMaterial(const std::shared_ptr<BaseParam>& p, int type) {
    p->VisibilityDependEnumName = "_material/_type";
    p->VisibilityIndexs = std::vector<int>{type};
}
} // namespace

DataText3D::DataText3D() = default;

DataText3D::DataText3D(Logic::NodeBase* node) : NData(node) {
    _fillText = dynamic_cast<Logic::NodeViewText3D*>(node);
    NData& self = *this;
    const bool chinese = StringTable::Language() == ELanguage::Chinese;

    auto font = Put(self, nullptr, std::make_shared<PEnum>("_font", DefaultFont(), "explorer/font", nullptr, this));
    font->Clamp = true;
    font->Style = 0;
    font->PickedFont = chinese ? "Chinese/NotoSansSC" : "English/Roboto";
    auto text = Put(self, nullptr, std::make_shared<PText>("_text", Extension::LocString("_default_text"), this));
    text->Style = static_cast<int>(EParamInfluencer::Curve) | static_cast<int>(EParamInfluencer::Expression);
    Float(self, nullptr, "_size", 1.0f, 0.0f, 1.0f)->AboveZero = true;
    Float(self, nullptr, "_depth", 0.5f, 0.0f, 1.0f)->AboveZero = true;
    Choice(self, nullptr, "_text_alignment", 1, {"_AlignLeft", "_AlignCenter", "_AlignRight", "_AlignJustified"});
    Choice(self, nullptr, "_layout", 0, {"_horizontal", "_vertical"});
    Float(self, nullptr, "_spacing", 0.0f, -1.0f, 1.0f);

    auto material = Put(self, nullptr, std::make_shared<PList>("_material", "", "", this));
    material->HelpURL = "panoramic.html";
    Choice(self, material.get(), "_type", 0, {"_MatCap", "_ReflectionEnvironment", "_ReflectionPanoramic"})->Style = 0;
    auto matcap = Choice(self, material.get(), "_matcap_texture", 1, Config::MatCapMaterials());
    matcap->Style = 0;
    ShownWhenMaterial(matcap, 0);
    auto env = Choice(self, material.get(), "_environment_texture", 2, Config::RelectionEnvMaterials());
    env->Style = 0;
    ShownWhenMaterial(env, 1);
    auto panoramic = Put(self, material.get(), std::make_shared<PEnum>("_panoramic_texture", 0, nullptr, this));
    panoramic->IsPathPicker = true;
    panoramic->PickFilter = static_cast<PEnum::EPickFilter>(static_cast<int>(PEnum::EPickFilter::Video) |
                                                            static_cast<int>(PEnum::EPickFilter::Image));
    panoramic->Style = 0;
    ShownWhenMaterial(panoramic, 2);
    Put(self, material.get(),
        std::make_shared<PVector3>("_light_direction", glm::vec3(0.0f, 0.1f, 0.0f), glm::vec3(0.0f), glm::vec3(1.0f), this));
    Float(self, material.get(), "_reflection", 1.0f, 0.0f, 2.0f)->AboveZero = true;
    Float(self, material.get(), "_diffusion", 0.2f, 0.0f, 1.0f)->Clamp = true;

    auto fill = Put(self, nullptr, std::make_shared<PList>("_fill", "", "", this));
    Put(self, fill.get(), std::make_shared<PColor>("_face_color", 1.0f, 1.0f, 1.0f, 1.0f, nullptr, this));
    Put(self, fill.get(), std::make_shared<PColor>("_side_color", 0.5f, 0.5f, 0.5f, 1.0f, nullptr, this));
    Put(self, fill.get(), std::make_shared<PEnum>("_texture", 0, nullptr, this))->IsTexturePicker = true;
    Put(self, fill.get(), std::make_shared<PVector2>("_offset", glm::vec2(0.0f), glm::vec2(0.0f), glm::vec2(2.0f), this));
    auto scale = Put(self, fill.get(), std::make_shared<PVector2>("_scale", glm::vec2(1.0f), glm::vec2(0.0f), glm::vec2(2.0f), this));
    scale->CanSync = true;
    Float(self, fill.get(), "_rotation", 0.0f, 0.0f, 360.0f)->Cycle = 360.0f;

    auto bevel = Put(self, nullptr, std::make_shared<PList>("_bevel", "", "", this));
    Choice(self, bevel.get(), "_bevel_style", 0, {"_Round", "_Flat", "_Chiseled", "_Step"});
    Float(self, bevel.get(), "_bevel", 0.1f, 0.0f, 1.0f)->AboveZero = true;
    Put(self, bevel.get(), std::make_shared<PColor>("_bevel_color", 0.5f, 0.5f, 0.5f, 1.0f, nullptr, this));

    auto circular = Put(self, nullptr, std::make_shared<PList>("_circular", "_enable", "", this));
    Put(self, circular.get(), std::make_shared<PBool>("_enable", false, nullptr, this));
    Float(self, circular.get(), "_radius", 2.0f, 0.0f, 5.0f)->AboveZero = true;
    Float(self, circular.get(), "_start_angle", 0.0f, 0.0f, 360.0f)->Cycle = 360.0f;
    Float(self, circular.get(), "_end_angle", 360.0f, 0.0f, 360.0f)->Cycle = 360.0f;

    BindCallbacks();
}

int DataText3D::DefaultFont() { return StringTable::Language() == ELanguage::Chinese ? 11 : 0; }

void DataText3D::BindCallbacks() {
    auto cb = MakeValueChanged([this](const std::string& name, EDataChange change) { OnDataChanged(name, change); });
    for (auto& [key, p] : Params)
        if (p) p->SetOnValueChanged(cb);
}

void DataText3D::OnFixRef(Logic::NodeBase* node) {
    NData::OnFixRef(node);
    _fillText = dynamic_cast<Logic::NodeViewText3D*>(node);
    BindCallbacks();
}

std::shared_ptr<NData> DataText3D::CreateInstanceForClone() const { return std::make_shared<DataText3D>(Node); }

void DataText3D::OnDataChanged(const std::string& name, EDataChange) {
    if (name != "_font") return;
    // The font tree ("explorer/font") is not loaded into the choice: the picked font stays.
    Engine::Log::Error("need to load extra data manually?");
    if (_fillText && _fillText->GetRenderer()) _fillText->RefreshFont(true);
}

TextInfo3D DataText3D::UpdateAnimation(const std::vector<Halvane::Extrudo::TransForQV>& records) const {
    TextInfo3D info;
    for (size_t i = 0; i < records.size(); ++i) {
        info.Characters.push_back(static_cast<std::int32_t>(i));
        info.Mats.emplace_back(1.0f);
        info.Colors.emplace_back(1.0f);
        info.Bounds.push_back(records[i].Bounds);
    }
    auto* layer = dynamic_cast<Logic::Node*>(Node);
    if (!layer || !layer->Props) return info;
    for (const auto& p : *layer->Props)
        if (p && Logic::IsExactKind(p.get(), kAnimationKind)) {
            auto anim = std::dynamic_pointer_cast<DataTextAnimation3D>(p);
            if (anim && !anim->Hided) anim->UpdateAnimations(info);
            break;
        }
    return info;
}

void DataText3D::GetBaseTrans(const Halvane::Extrudo::TransForQV& record, glm::mat4& matrix) const {
    auto* layer = dynamic_cast<Logic::Node*>(Node);
    const glm::mat4 world = layer ? layer->GetWorldTransMat3D(layer->CCurTime) : glm::mat4(1.0f);
    auto size = Get<PFloat>("_size");
    const float s = kLayerScale * (size ? size->Eval(layer ? layer->CCurTime : 0.0f) : 1.0f);
    const glm::mat4 placement = glm::translate(glm::mat4(1.0f), record.Position) * glm::mat4_cast(record.Rotation);
    matrix = world * glm::scale(glm::mat4(1.0f), glm::vec3(s)) * placement;
}

} // namespace Quorvel::Data
