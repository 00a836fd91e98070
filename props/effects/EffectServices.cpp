/*
 * Holds the one services object, made on the first call to Get.
 */
#include "props/effects/EffectServices.h"

namespace Quorvel::AE {

EffectServices& EffectServices::Get() {
    static EffectServices services;
    return services;
}

} // namespace Quorvel::AE
