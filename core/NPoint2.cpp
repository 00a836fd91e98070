#include "core/NPoint2.h"

namespace Quorvel {

QV_SERIAL_REGISTER(NPoint2, "Quorvel.NPoint2", Engine::Serial::Object) {
    b.Property<float>(
        "X", [](const NPoint2& p) { return p.X(); }, [](NPoint2& p, float v) { p.SetX(v); });
    b.Property<float>(
        "Y", [](const NPoint2& p) { return p.Y(); }, [](NPoint2& p, float v) { p.SetY(v); });
}

} // namespace Quorvel
