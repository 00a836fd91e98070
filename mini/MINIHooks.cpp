#include "mini/MINIHooks.h"

#include <cstdlib>
#include <cstring>

namespace Quorvel::MINI {

MINIHooks& MINIHooks::Get() {
    static MINIHooks hooks;
    return hooks;
}

bool MINIHooks::AuthoringRun() {
    const char* v = std::getenv("QUORVEL_AUTHORING");
    return v && std::strcmp(v, "1") == 0;
}

} // namespace Quorvel::MINI
