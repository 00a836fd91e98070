#include "props/effects/EffectMaskHooks.h"

#include "engine/log/Log.h"

namespace Quorvel::Data {

namespace {
EffectMaskHooks StandIns() {
    EffectMaskHooks h;
    h.SetShader = [](NData&, const Engine::RenderTargetIdentifier&, Engine::CommandBuffer&) {
        QV_PENDING("inner mask globals of an effect (DataInnerMask.SetShader)");
    };
    h.Begin = [](NData&, const Engine::RenderTargetIdentifier&) {
        QV_PENDING("inner mask coverage of an effect (ShapeGenerator.Begin)");
        return std::string();
    };
    return h;
}
} // namespace

EffectMaskHooks& EffectMaskHooks::Get() {
    static EffectMaskHooks hooks = StandIns();
    return hooks;
}

void EffectMaskHooks::Reset() { Get() = StandIns(); }

} // namespace Quorvel::Data
