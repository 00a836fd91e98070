/*
 * Holds the one shared set of hooks, created on first use.
 */
#include "props/mesh/MeshWarpToolHooks.h"

namespace Quorvel::Data {

MeshWarpToolHooks& MeshWarpToolHooks::Get() {
    static MeshWarpToolHooks hooks;
    return hooks;
}

} // namespace Quorvel::Data
