#include "mini/MINIHooks.h"

namespace Quorvel::MINI {

MINIHooks& MINIHooks::Get() {
    static MINIHooks hooks;
    return hooks;
}

} // namespace Quorvel::MINI
