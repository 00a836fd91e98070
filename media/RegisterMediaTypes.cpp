#include "media/RegisterMediaTypes.h"

#include "media/props/DataAudio.h"
#include "model/nodes/Node.h"
#include "model/params/PropClasses.h"
#include "media/props/DataAudioFilter.h"
#include "media/props/DataAudioSpectrum.h"

namespace Quorvel {

void RegisterMediaTypes() {
    (void)Data::DataAudio::StaticType();
    (void)Data::DataAudioFilter::StaticType();
    (void)Data::DataAudioSpectrum::StaticType();
    Data::PropClasses::Add<Data::DataAudioFilter>();
    Data::PropClasses::Add<Data::DataAudioSpectrum>();
}

} // namespace Quorvel
