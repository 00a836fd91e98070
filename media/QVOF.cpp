#include "media/QVOF.h"

#include <string>

#include "core/Env.h"
#include "engine/log/Log.h"
#include "media/native/QVNative.h"

namespace Quorvel::Native {

void OFParams::ShowDebug() const {
    if (!Env::IsEditor()) return;
    Engine::Log::Info("OFParams Alpha:" + std::to_string(Alpha) +
                      " OuterFPIterations:" + std::to_string(OuterFPIterations) +
                      " CGIterations:" + std::to_string(CGIterations) + " Ratio:" + std::to_string(Ratio) +
                      " Smoothness:" + std::to_string(Smoothness) + " MinWidth:" + std::to_string(MinWidth) +
                      " InnerFPIterations:" + std::to_string(InnerFPIterations) +
                      " Gaussian:" + std::to_string(Gaussian) + " w:" + std::to_string(w) + " h:" + std::to_string(h));
}

float QVOF::GetDiff(const std::uint8_t* a, const std::uint8_t* b, int width, int height) {
    return qv_get_diff(a, b, width, height);
}

} // namespace Quorvel::Native
