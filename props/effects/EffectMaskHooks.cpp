/*
 * Holds one program-wide pair of mask functions, filled from DataInnerMask on the first call to
 * Get and put back to those by Reset.
 */
#include "props/effects/EffectMaskHooks.h"

#include "props/shapes/DataInnerMask.h"

namespace Quorvel::Data {

namespace {
EffectMaskHooks StandIns() {
    EffectMaskHooks h;
    h.SetShader = DataInnerMask::SetMaskShader;
    h.Begin = DataInnerMask::BeginMask;
    return h;
}
} // namespace

EffectMaskHooks& EffectMaskHooks::Get() {
    static EffectMaskHooks hooks = StandIns();
    return hooks;
}

void EffectMaskHooks::Reset() { Get() = StandIns(); }

} // namespace Quorvel::Data
