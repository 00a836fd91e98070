#pragma once
// Props that draw a layer into the 3D scene in place of its flat quad: the layer's 3D draw calls
// Render3D once per pass of the 3D render.
#include "render/ERenderCommand.h"

namespace Quorvel::Renderer {

class IRender3DProperty {
public:
    virtual ~IRender3DProperty() = default;
    virtual void Render3D(ERenderMode mode) = 0;
};

} // namespace Quorvel::Renderer
