#pragma once
// The project-audio frame an audio effect reads: the layer's current world time (never below 0)
// plus a lead, in frames of the project rate, rounded half to even.
#include <vector>

namespace Quorvel::Data {
class DataEffect;
}

namespace Quorvel::AE::EffectAudioFrame {

int Frame(const Data::DataEffect* de, float leadSeconds);
// The thumbnails' stand-in audio: 31 random band levels from 0 to 0.5.
std::vector<float> RandomBands();

} // namespace Quorvel::AE::EffectAudioFrame
