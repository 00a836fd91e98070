#include "media/props/DataAudio.h"

#include <algorithm>
#include <cmath>

#include "media/QVAssetAudio.h"
#include "model/params/ParamTable.h"

namespace Quorvel::Data {

QV_SERIAL_REGISTER(DataAudio, "Quorvel.Data.DataAudio", NData) {}

DataAudio::DataAudio(Logic::NodeBase* node, std::shared_ptr<Native::QVAssetAudio> asset) : NData(node), asset_(asset) {
    ParamTable t(*this);
    t.Float("_audio_volume", 1.0f, 0.0f, 1.0f);
    for (const char* side : {"_left_channel", "_right_channel"}) {
        auto list = t.List(side, "_enable"); // the rows stay visible while the channel is off
        list.Switch("_enable", true);
        list.Float("_audio_volume", 1.0f, 0.0f, 1.0f);
    }
}

std::shared_ptr<NData> DataAudio::CreateInstanceForClone() const {
    auto copy = std::make_shared<DataAudio>(Node, asset_.lock());
    return copy;
}

void DataAudio::SetAsset(std::shared_ptr<Native::QVAssetAudio> asset) {
    asset_ = asset;
    waveformOf_ = nullptr;
}

std::vector<std::uint8_t> DataAudio::WaveformPixels(const std::vector<float>& pcm, int channels, int width,
                                                    int height) {
    std::vector<std::uint8_t> px(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
    if (channels < 1 || width <= 0 || height <= 0) return px;
    const size_t frames = pcm.size() / static_cast<size_t>(channels);
    if (frames == 0) return px;
    for (int x = 0; x < width; ++x) {
        size_t a = frames * static_cast<size_t>(x) / static_cast<size_t>(width);
        size_t b = std::max(a + 1, frames * static_cast<size_t>(x + 1) / static_cast<size_t>(width));
        float peak = 0.0f;
        for (size_t f = a; f < b && f < frames; ++f)
            for (int c = 0; c < channels; ++c)
                peak = std::max(peak, std::fabs(pcm[f * static_cast<size_t>(channels) + static_cast<size_t>(c)]));
        // A bar centred on the middle row, as tall as the peak.
        float half = std::min(1.0f, peak) * static_cast<float>(height) / 2.0f;
        float mid = static_cast<float>(height) / 2.0f;
        for (int y = 0; y < height; ++y) {
            float centre = static_cast<float>(y) + 0.5f;
            if (std::fabs(centre - mid) <= half) {
                std::uint8_t* p =
                    &px[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
                p[0] = p[1] = p[2] = p[3] = 255;
            }
        }
    }
    return px;
}

std::shared_ptr<Engine::Texture2D> DataAudio::WaveformTex() {
    auto asset = asset_.lock();
    auto pcm = asset ? asset->PCM() : nullptr;
    if (!pcm) return waveform_;
    if (waveform_ && waveformOf_ == pcm.get()) return waveform_;
    auto px = WaveformPixels(*pcm, asset->Channels(), kWaveformWidth, kWaveformHeight);
    if (!waveform_)
        waveform_ = Engine::Texture2D::Create(kWaveformWidth, kWaveformHeight, Engine::TextureFormat::RGBA8);
    if (!waveform_) return nullptr;
    if (waveform_->LoadRawData(px.data(), px.size())) waveform_->Apply();
    waveformOf_ = pcm.get();
    return waveform_;
}

} // namespace Quorvel::Data
