#include "model/params/PEnum.h"

#include "engine/gpu/CommandBuffer.h"
#include "engine/gpu/RenderTexture.h"
#include "engine/log/Log.h"
#include "engine/textmesh/FontFace.h"
#include "model/params/NodeBase.h"
#include "model/params/ParamServices.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace Quorvel::Data {

QV_SERIAL_REGISTER(PEnum, "Quorvel.Data.PEnum", AnimParam) {
    b.Field("IsTexturePicker", &PEnum::IsTexturePicker)
        .Field("IsPathPicker", &PEnum::IsPathPicker)
        .Field("Enums", &PEnum::Enums)
        .Field("PickedID", &PEnum::PickedID)
        .Field("PickFilter", &PEnum::PickFilter)
        .Field("PickedFont", &PEnum::PickedFont);
}

void PEnum::InitCommon(int index) {
    PickedID.clear();
    PickedFont.clear();
    Value = static_cast<float>(index);
    Clamp = true;
    IsTexturePicker = false;
    IsPathPicker = false;
}

PEnum::PEnum(std::string name, int index, std::optional<std::vector<std::string>> enums, GroupParam* group, NData* prop,
             bool nested)
    : AnimParam(std::move(name), static_cast<float>(index), 0,
                enums && !enums->empty() ? static_cast<float>(enums->size() - 1) : 0.0f, group, prop, nested) {
    Enums = std::move(enums);
    InitCommon(index);
}

PEnum::PEnum(std::string name, int index, GroupParam* group, NData* prop)
    : AnimParam(std::move(name), static_cast<float>(index), 0, 99, group, prop, false) {
    InitCommon(index);
}

PEnum::PEnum(std::string name, int index, std::string extraAsset, GroupParam* group, NData* prop)
    : AnimParam(std::move(name), static_cast<float>(index), 0, 99, group, prop, false) {
    InitCommon(index);
    ExtraAsset = std::move(extraAsset);
    LoadExtra(nullptr);
}

std::string PEnum::GetEnumStr() {
    int i = TruncToInt(Eval());
    if (!Enums || i < 0 || static_cast<size_t>(i) >= Enums->size()) return "";
    return (*Enums)[i];
}

std::string PEnum::ToUIString() { return ParamServices::Get().LocString(GetEnumStr()); }

void PEnum::LoadExtra(std::function<void()> callback) {
    if (OptionLoaded || !ExtraAsset || ExtraAsset->empty()) return;
    if (*ExtraAsset == "explorer_font") ExtraAsset = "explorer/font";
    else if (*ExtraAsset == "explorer_filter") ExtraAsset = "explorer/filter";
    auto leaves = ParamServices::Get().OptionTree(*ExtraAsset);
    if (!leaves) return; // no such resource: Max stays, the callback does not run
    Option = std::move(*leaves);
    OptionLoaded = true;
    Max = static_cast<float>(Option->size()) - 1.0f;
    BindPickedFont();
    if (callback) callback();
}

std::string PEnum::FontOfLeaf(long index) const {
    if (!Option || index < 0 || index >= static_cast<long>(Option->size())) return "";
    const OptionLeaf& leaf = (*Option)[size_t(index)];
    if (leaf.name == "_import_font") return "";
    const std::string candidate = (leaf.parent.empty() ? std::string() : leaf.parent.substr(1)) + "/" + leaf.name;
    return Engine::FontFace::IsFontFileName(leaf.name) ? std::filesystem::path(leaf.name).filename().string()
                                                       : candidate;
}

void PEnum::BindPickedFont() {
    fontIndex_ = -1;
    if (PickedFont.empty() || !Option) return;
    // User fonts come newest first, so a stored index can name another font (or the import
    // entry) once fonts are added or removed; the stored font name is what was chosen.
    if (KeyFrames.empty())
        for (size_t i = 0; i < Option->size(); ++i)
            if (FontOfLeaf(static_cast<long>(i)) == PickedFont) {
                Value = static_cast<float>(i);
                break;
            }
    const float v = Eval();
    fontIndex_ = std::isfinite(v) ? static_cast<int>(v) : -1;
}

void PEnum::ReloadExtra() {
    OptionLoaded = false;
    LoadExtra(nullptr);
}

bool PEnum::PickFontOfValue() {
    if (!Option) {
        Engine::Log::Error("need to load extra data manually?");
        return true;
    }
    const float v = Eval();
    const long index = std::isfinite(v) ? static_cast<long>(v) : -1;
    // A report at the index the font was taken at (a whole prop set again, its undo) is no new
    // choice: the font stays, even one whose file has gone since.
    if (!PickedFont.empty() && index == fontIndex_) return true;
    const std::string font = FontOfLeaf(index);
    if (font.empty()) {
        PickedFont.clear();
        fontIndex_ = -1;
        return false;
    }
    PickedFont = font;
    fontIndex_ = static_cast<int>(index);
    return true;
}

void PEnum::OnFixRef(NData* prop) {
    AnimParam::OnFixRef(prop);
    LoadExtra(nullptr);
}

namespace {
int IndexOf(const LayerTreeServices::Layers& layers, const Logic::NodeBase* layer) {
    for (size_t i = 0; i < layers.size(); ++i)
        if (layers[i] == layer) return static_cast<int>(i);
    return -1;
}
Logic::NodeBase* Clamped(const LayerTreeServices::Layers& layers, int index) {
    if (layers.empty()) return nullptr;
    return layers[std::clamp(index, 0, static_cast<int>(layers.size()) - 1)];
}
} // namespace

void PEnum::SetShader(Engine::CommandBuffer* cmd, Engine::RenderTexture* source) {
    if (IsPathPicker) return;
    if (IsTexturePicker) {
        BindPickedTexture(cmd);
        return;
    }
    AnimParam::SetShader(cmd, source);
}

void PEnum::BindPickedTexture(Engine::CommandBuffer* cmd) {
    Logic::NodeBase* node = Node();
    if (!cmd || !node) return;
    auto& tree = ParamServices::Get().Tree;
    int k = TruncToInt(Eval());
    cmd->SetGlobalInt(Name + "_self_picked", 0);
    if (k != 0) {
        auto siblings = tree.Siblings(*node);
        Logic::NodeBase* picked = Clamped(siblings, IndexOf(siblings, node) - k);
        if (!picked) return;
        if (tree.InRange(*picked, node->ToWorldTime(node->GetCurTime(), true))) {
            cmd->SetGlobalTexture(Name, tree.Target(*picked, false));
        } else {
            // Out of its time range the picked layer shows nothing: its cleared thumbnail.
            auto thumb = tree.Target(*picked, true);
            if (thumb) {
                cmd->SetRenderTarget(thumb);
                cmd->ClearRenderTarget(false, true, glm::vec4(0, 0, 0, 0));
            }
            cmd->SetGlobalTexture(Name, thumb);
        }
        return;
    }
    if (tree.IsViewModel(*node)) cmd->SetGlobalTexture(Name, tree.Checker());
    else cmd->SetGlobalTexture(Name, tree.Target(*node, false));
    cmd->SetGlobalInt(Name + "_self_picked", 1);
}

std::shared_ptr<Engine::RenderTexture> PEnum::GetPickedTexture() {
    Logic::NodeBase* node = Node();
    if (!IsTexturePicker || !node) return nullptr;
    auto& tree = ParamServices::Get().Tree;
    int k = TruncToInt(Eval());
    if (k == 0) return tree.Target(*node, false);
    auto children = tree.Children(*node);
    int count = static_cast<int>(children.size());
    if (k >= 1 && k <= count) return tree.Target(*children[count - k], false);
    auto siblings = tree.Siblings(*node);
    Logic::NodeBase* picked = Clamped(siblings, IndexOf(siblings, node) + count - k);
    return picked ? tree.Target(*picked, false) : nullptr;
}

void PEnum::SetPickedID(int index) {
    auto& tree = ParamServices::Get().Tree;
    auto candidates = tree.PathCandidates(*this);
    int i = index - 1;
    PickedID = (i >= 0 && i < static_cast<int>(candidates.size()) && candidates[i]) ? tree.UID(*candidates[i]) : "";
}

Logic::NodeBase* PEnum::GetPickedNode() const {
    if (PickedID.empty()) return nullptr;
    return ParamServices::Get().Tree.FindByUID(PickedID);
}

ShaderBinding PEnum::GetShaderBinding() const {
    if (IsPathPicker || IsTexturePicker) return {}; // pickers bind through SetShader
    return ShaderBinding::OfInt(Name, TruncToInt(const_cast<PEnum*>(this)->Eval()));
}

std::shared_ptr<BaseParam> PEnum::CreateInstanceForClone() const {
    int index = TruncToInt(Value);
    if (ExtraAsset && !ExtraAsset->empty()) return std::make_shared<PEnum>(Name, index, *ExtraAsset, Group, Prop);
    if (IsTexturePicker || IsPathPicker) return std::make_shared<PEnum>(Name, index, Group, Prop);
    return std::make_shared<PEnum>(Name, index, Enums, Group, Prop, false);
}

void PEnum::AssignTo(BaseParam& retBase) const {
    AnimParam::AssignTo(retBase);
    if (auto* ret = dynamic_cast<PEnum*>(&retBase)) {
        ret->IsTexturePicker = IsTexturePicker;
        ret->IsPathPicker = IsPathPicker;
        ret->PickFilter = PickFilter;
    }
}

void PEnum::SetOnValueChanged(ValueChangedCallback cb) {
    if (Name == "_force_type") {
        if (cb) OnValueChanged.push_back(std::move(cb));
        return;
    }
    BaseParam::SetOnValueChanged(std::move(cb));
}

} // namespace Quorvel::Data
