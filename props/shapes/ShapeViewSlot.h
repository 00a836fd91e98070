#pragma once
// The vector-graphics view that a shape or mask prop owns for its pen-tool type: made from the
// "View/vector_graphics" template and bound to the prop, its scene object destroyed with it.
#include "engine/scene/Handle.h"
#include "props/shapes/views/ViewVectorGraphics.h"

namespace Quorvel::Data {
class NData;
}

namespace Quorvel::Shapes {

class ShapeViewSlot {
public:
    ShapeViewSlot() = default;
    ShapeViewSlot(const ShapeViewSlot&) = delete;
    ShapeViewSlot& operator=(const ShapeViewSlot&) = delete;
    ~ShapeViewSlot() { Destroy(); }

    // Destroys the view held, then makes a new one bound to `owner`; none when the template is missing.
    void Create(Data::NData* owner);
    // Destroys the view's scene object and forgets it.
    void Destroy();
    ViewVectorGraphics* Get() const { return view_.Get(); }

private:
    Engine::Handle<ViewVectorGraphics> view_;
};

} // namespace Quorvel::Shapes
