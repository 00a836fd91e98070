#pragma once
// Holds the shared mesh of one glyph object.
#include "engine/scene/Component.h"

#include <memory>

namespace Engine {
class Mesh;
}

namespace Halvane::Extrudo {

class GlyphMeshFilter : public Engine::Component {
public:
    std::shared_ptr<Engine::Mesh> SharedMesh;
};

} // namespace Halvane::Extrudo
