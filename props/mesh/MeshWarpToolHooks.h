#pragma once
// What the mesh-warp prop asks of its canvas tool above it: rebuild the tool from a new grid or
// mesh, and redraw its lines when the mesh switch changes. The editor installs both; without an
// editor they do nothing.
#include <functional>

namespace Quorvel::Data {

class DataMeshWarp;

struct MeshWarpToolHooks {
    std::function<void(DataMeshWarp&)> Reset;
    std::function<void(DataMeshWarp&)> ResetLines;

    static MeshWarpToolHooks& Get();
};

} // namespace Quorvel::Data
