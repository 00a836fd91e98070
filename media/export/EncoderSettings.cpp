#include "media/export/EncoderSettings.h"

#include "core/Config.h"
#include "model/ProjectConfig.h"

namespace Quorvel::Logic {

EncoderSettings EncoderSettings::FromConfig(ProjectConfig& config) {
    EncoderSettings e;
    e.width = config.ResWidth();
    e.height = config.ResHeight();
    e.fps = config.FPS();
    e.codec = config.Codec();
    e.crf = config.CRF();
    e.bitrateMbps = config.VideoBitrate();
    e.preset = config.CompressionPreset();
    e.profile = config.Profile();
    e.audioRate = Config::AudioSampleRate;
    e.audioChannels = Config::AudioChannels;
    e.audioBitrate = config.AudioBitRate();
    e.hardware = true;
    return e;
}

} // namespace Quorvel::Logic
