#include "media/props/DataAudioSpectrum.h"

#include "engine/log/Log.h"
#include "model/params/ParamTable.h"

namespace Quorvel::Data {

QV_SERIAL_REGISTER(DataAudioSpectrum, "Quorvel.Data.DataAudioSpectrum", NData) {}

DataAudioSpectrum::DataAudioSpectrum(Logic::NodeBase* node) : NData(node) {
    ParamTable(*this).Add(std::make_shared<PPath>("_shape_path", this));
}

void DataAudioSpectrum::SetShader(const Engine::RenderTargetIdentifier&, Engine::CommandBuffer&) {
    QV_PENDING("the audio-spectrum pass");
}

std::shared_ptr<Engine::Material> DataAudioSpectrum::GetMaterial() {
    QV_PENDING("the audio-spectrum pass");
    return nullptr;
}

std::shared_ptr<NData> DataAudioSpectrum::CreateInstanceForClone() const {
    return std::make_shared<DataAudioSpectrum>(Node);
}

} // namespace Quorvel::Data
