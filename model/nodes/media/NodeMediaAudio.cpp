#include "model/nodes/media/NodeMediaAudio.h"

#include "media/QVAssetAudio.h"
#include "media/props/DataAudio.h"
#include "model/nodes/NodeServices.h"

namespace Quorvel::Logic {

QV_SERIAL_REGISTER(NodeMediaAudio, "Quorvel.Logic.NodeMediaAudio", NodeMedia) {}

NodeMediaAudio::NodeMediaAudio() = default;
NodeMediaAudio::NodeMediaAudio(std::shared_ptr<Native::QVAssetAudio> audio) : NodeMedia(ENode::Normal) {
    AssetAudio = std::move(audio);
    ResetTimeLineData();
}
NodeMediaAudio::~NodeMediaAudio() = default;

void NodeMediaAudio::OnConstructed() {
    NodeMedia::OnConstructed();
    Props->push_back(std::make_shared<Data::DataAudio>(this, AssetAudio));
    BindAudioVolume();
}

bool NodeMediaAudio::OnFixRef(std::string* error) {
    if (!NodeMedia::OnFixRef(error)) return false;
    BindAudioVolume();
    if (auto audio = GetProp<Data::DataAudio>()) audio->SetAsset(AssetAudio);
    return true;
}

void NodeMediaAudio::ResetRT(bool) {
    auto& services = NodeServices::Get();
    if (RT) services.DestroyRT(RT);
    RT = services.CreateRT(RT_SIZE, RT_SIZE, false, false, false);
    if (!UIRT) UIRT = services.CreateRT(UIRT_SIZE, UIRT_SIZE, false, false, false);
}

void NodeMediaAudio::Release() {
    NodeMedia::Release();
    if (AssetAudio) AssetAudio->Dispose();
}

bool NodeMediaAudio::IsLoading() { return AssetAudio && AssetAudio->IsLoading(); }

void NodeMediaAudio::ResetTimeLineData() { ResetTimeLineTo(AssetAudio ? AssetAudio->Duration : 0.0f); }

std::string NodeMediaAudio::GetAssetPath() const { return AssetAudio ? AssetAudio->Path() : ""; }

void NodeMediaAudio::SetAssetPath(const std::string& path) {
    if (!AssetAudio) return;
    AssetAudio->AbsolutePath = path;
    if (path.empty()) AssetAudio->LinkBroken = true;
}

} // namespace Quorvel::Logic
