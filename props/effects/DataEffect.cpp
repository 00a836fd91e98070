/*
 * Ties a stored effect path and its parameters to a live asset instance. A new prop gets both in
 * its constructor; one read from a project gets them in OnFixRef, which renames old keys before
 * MakeInstance compares the stored parameters with the asset's. During drawing, SetShader
 * publishes everything as globals. The instance can be dropped and rebuilt at any time, since
 * Params stays with the prop.
 */
#include "props/effects/DataEffect.h"

#include "core/Env.h"
#include "core/Extension.h"
#include "engine/base/Text.h"
#include "engine/log/Log.h"
#include "model/params/ParamServices.h"
#include "props/effects/EffectAssets.h"
#include "props/effects/EffectMaskHooks.h"

namespace Quorvel::Data {

// Neither the instance nor the default parameters for absent keys are registered, so both are
// rebuilt after reading.
QV_SERIAL_REGISTER(DataEffect, "Quorvel.Data.DataEffect", NData) {
    b.Field("DataPath", &DataEffect::DataPath);
    b.Field("Mask", &DataEffect::Mask);
}

namespace {
void LogMissing(const std::string& path) {
    Engine::Log::Error("can't load asset effect. maybe version patch failed?" + path);
}
} // namespace

DataEffect::DataEffect() = default;

DataEffect::DataEffect(const std::string& path, Logic::NodeBase* node) : NData(node), DataPath(path) {
    ae_ = AE::EffectAssets::Instantiate(path);
    Params.clear();
    if (!ae_) {
        LogMissing(path);
        return;
    }
    // Parameters come first because Init may look them up on the prop.
    AEParam::ToProp(ae_->Params, *this);
    ae_->Init(this);
}

// Unlike CreateInstanceForClone, which returns the prop even when its asset fails to load, this
// drops it.
std::shared_ptr<DataEffect> DataEffect::Create(const std::string& path, Logic::NodeBase* node) {
    auto e = std::make_shared<DataEffect>(path, node);
    return e->ae_ ? e : nullptr;
}

// Presence is tested by top-level key: a descriptor "_amount" in group "_list" counts as missing
// only if Params lacks "_list", and is then kept as "_list/_amount".
bool DataEffect::MakeInstance() {
    ae_ = AE::EffectAssets::Instantiate(DataPath);
    missing_.clear();
    if (!ae_) return false;
    // A member of a list the stored prop lacks altogether is missing too (its list came later).
    for (const auto& d : ae_->Params)
        if (d && !Params.contains(d->Group.empty() ? d->Name : d->Group))
            if (auto p = d->ToParam(*this))
                missing_.set(d->Group.empty() ? d->Name : d->Group + "/" + d->Name, std::move(p));
    ae_->Init(this);
    return true;
}

// Renames run in the asset's order, so a to b followed by b to c carries a value to c. A value
// already under the current key wins and the old entry stays. The map is rebuilt entry by entry so
// the renamed parameter keeps its turn in the iteration.
void DataEffect::RenameStoredParams(const AE::EffectAsset& asset) {
    for (const auto& [from, to] : asset.Renamed) {
        if (!Params.contains(from) || Params.contains(to)) continue;
        ParamMap renamed;
        for (auto& [key, p] : Params) {
            const bool hit = key == from;
            if (hit && p) p->Name = to;
            renamed.set(hit ? to : key, p);
        }
        Params = std::move(renamed);
    }
}

AE::AssetEffect* DataEffect::AE() {
    if (!ae_) MakeInstance();
    return ae_.get();
}

std::string DataEffect::AssetName() const {
    if (ae_) return ae_->Name;
    const auto slash = DataPath.rfind('/');
    return slash == std::string::npos ? DataPath : DataPath.substr(slash + 1);
}

std::string DataEffect::GetManualUrl() const {
    return ParamServices::Get().ManualUrl("data" + Engine::LowerAscii(AssetName()));
}

std::pair<std::string, int> DataEffect::GetWarningInfo() const {
    if (Env::IsAndroid() && AssetName() == "_WaterCaustics3") return {Extension::LocString("_compability_warn"), 1};
    return {"", 0};
}

void DataEffect::OnFixRef(Logic::NodeBase* node) {
    NData::OnFixRef(node);
    auto asset = AE::EffectAssets::Load(DataPath);
    if (!asset) {
        LogMissing(DataPath);
        return;
    }
    // Must precede MakeInstance, or the renamed parameter would count as missing and get a default
    // beside its stored value.
    RenameStoredParams(*asset);
    // A second fix-up (the reader retries after dropping broken layers) replaces the instance:
    // the old one frees what it holds first.
    if (ae_) ae_->Release();
    MakeInstance();
    if (Mask) Mask->OnFixRef(node);
}

void DataEffect::OnFetched(float wtime) {
    if (Mask) Mask->OnFetched(wtime);
}

std::string DataEffect::GetName() const { return ae_ ? Extension::LocString(ae_->Name) : DataPath; }

std::string DataEffect::GetPresetFolder() const { return "DataEffect_" + AssetName(); }

void DataEffect::ResetForPlaying() {
    if (ae_) ae_->ResetForPlaying();
}

void DataEffect::ResetResolution() {
    if (Mask) Mask->ResetResolution();
}

std::shared_ptr<NData> DataEffect::CreateInstanceForClone() const {
    return std::make_shared<DataEffect>(DataPath, Node);
}

// Adding keeps an instance the constructor already made; only a prop that was removed, or never
// had one, builds anew.
void DataEffect::OnAddedOrRemoved(bool added) {
    if (!added) {
        if (ae_) ae_->Release();
        ae_.reset();
    } else if (!ae_) {
        MakeInstance();
    }
    if (Mask) Mask->OnAddedOrRemoved(added);
}

// Searches the whole path, so a longer name containing either text has no mask as well.
bool DataEffect::HasMask() const {
    return DataPath.find("_ChromaKey") == std::string::npos && DataPath.find("_LayerMask") == std::string::npos;
}

void DataEffect::SetShader(const Engine::RenderTargetIdentifier& source, Engine::CommandBuffer& cmd) {
    if (!ae_) return;
    for (size_t i = 0; i < ae_->Textures.size(); ++i)
        cmd.SetGlobalTexture("_texture" + std::to_string(i), ae_->Textures[i]);
    for (size_t i = 0; i < ae_->Cubemaps.size(); ++i)
        cmd.SetGlobalTexture("_cubemap" + std::to_string(i), ae_->Cubemaps[i]);
    // Null when the source is not a render texture; the parameters then receive null.
    auto* src = dynamic_cast<Engine::RenderTexture*>(source.TextureRef().get());
    for (auto& [key, p] : missing_)
        if (p) p->SetShader(&cmd, src);
    for (auto& [key, p] : Params)
        if (p) p->SetShader(&cmd, src);
    // Written even when 0, because a global would otherwise keep the value set for the previous
    // effect.
    cmd.SetGlobalInt("_use_inner_mask", UseMask ? 1 : 0);
    if (UseMask && Mask) EffectMaskHooks::Get().SetShader(*Mask, source, cmd);
}

std::shared_ptr<Engine::Material> DataEffect::GetMaterial() {
    auto* ae = AE();
    return ae ? ae->Mat() : nullptr;
}

} // namespace Quorvel::Data
