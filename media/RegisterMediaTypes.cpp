#include "media/RegisterMediaTypes.h"

#include "media/props/DataAudio.h"
#include "media/props/DataAudioFilter.h"
#include "media/props/DataAudioSpectrum.h"

namespace Quorvel {

void RegisterMediaTypes() {
    (void)Data::DataAudio::StaticType();
    (void)Data::DataAudioFilter::StaticType();
    (void)Data::DataAudioSpectrum::StaticType();
}

} // namespace Quorvel
