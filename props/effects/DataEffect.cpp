#include "props/effects/DataEffect.h"

#include "core/Env.h"
#include "core/Extension.h"
#include "engine/base/Text.h"
#include "engine/log/Log.h"
#include "model/params/ParamServices.h"
#include "props/effects/EffectAssets.h"
#include "props/effects/EffectMaskHooks.h"

namespace Quorvel::Data {

QV_SERIAL_REGISTER(DataEffect, "Quorvel.Data.DataEffect", NData) {
    b.Field("DataPath", &DataEffect::DataPath);
    b.Field("Mask", &DataEffect::Mask);
}

namespace {
void LogMissing(const std::string& path) { Engine::Log::Error("can't load asset effect. maybe version patch failed?" + path); }
} // namespace

DataEffect::DataEffect() = default;

DataEffect::DataEffect(const std::string& path, Logic::NodeBase* node) : NData(node), DataPath(path) {
    _ae = AE::EffectAssets::Instantiate(path);
    Params.clear();
    if (!_ae) {
        LogMissing(path);
        return;
    }
    AEParam::ToProp(_ae->Params, *this);
    _ae->Init(this);
}

std::shared_ptr<DataEffect> DataEffect::Create(const std::string& path, Logic::NodeBase* node) {
    auto e = std::make_shared<DataEffect>(path, node);
    return e->_ae ? e : nullptr;
}

bool DataEffect::MakeInstance() {
    _ae = AE::EffectAssets::Instantiate(DataPath);
    if (!_ae) return false;
    _ae->Init(this);
    return true;
}

AE::AssetEffect* DataEffect::AE() {
    if (!_ae) MakeInstance();
    return _ae.get();
}

std::string DataEffect::AssetName() const {
    if (_ae) return _ae->Name;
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
    if (!AE::EffectAssets::Load(DataPath)) {
        LogMissing(DataPath);
        return;
    }
    // A second fix-up (the reader retries after dropping broken layers) replaces the instance:
    // the old one frees what it holds first.
    if (_ae) _ae->Release();
    MakeInstance();
    if (Mask) Mask->OnFixRef(node);
}

void DataEffect::OnFetched(float wtime) {
    if (Mask) Mask->OnFetched(wtime);
}

std::string DataEffect::GetName() const { return _ae ? Extension::LocString(_ae->Name) : DataPath; }

std::string DataEffect::GetPresetFolder() const { return "DataEffect_" + AssetName(); }

void DataEffect::ResetForPlaying() {
    if (_ae) _ae->ResetForPlaying();
}

void DataEffect::ResetResolution() {
    if (Mask) Mask->ResetResolution();
}

std::shared_ptr<NData> DataEffect::CreateInstanceForClone() const { return std::make_shared<DataEffect>(DataPath, Node); }

void DataEffect::OnAddedOrRemoved(bool added) {
    if (!added) {
        if (_ae) _ae->Release();
        _ae.reset();
    } else if (!_ae) {
        MakeInstance();
    }
    if (Mask) Mask->OnAddedOrRemoved(added);
}

bool DataEffect::HasMask() const {
    return DataPath.find("_ChromaKey") == std::string::npos && DataPath.find("_LayerMask") == std::string::npos;
}

void DataEffect::SetShader(const Engine::RenderTargetIdentifier& source, Engine::CommandBuffer& cmd) {
    if (!_ae) return;
    for (size_t i = 0; i < _ae->Textures.size(); ++i)
        cmd.SetGlobalTexture("_texture" + std::to_string(i), _ae->Textures[i]);
    for (size_t i = 0; i < _ae->Cubemaps.size(); ++i)
        cmd.SetGlobalTexture("_cubemap" + std::to_string(i), _ae->Cubemaps[i]);
    auto* src = dynamic_cast<Engine::RenderTexture*>(source.TextureRef().get());
    for (auto& [key, p] : Params)
        if (p) p->SetShader(&cmd, src);
    cmd.SetGlobalInt("_use_inner_mask", UseMask ? 1 : 0);
    if (UseMask && Mask) EffectMaskHooks::Get().SetShader(*Mask, source, cmd);
}

std::shared_ptr<Engine::Material> DataEffect::GetMaterial() {
    auto* ae = AE();
    return ae ? ae->Mat() : nullptr;
}

} // namespace Quorvel::Data
