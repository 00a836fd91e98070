#pragma once
// What the shape generator needs of a shape or mask prop besides its globals: the view that draws
// its pen-tool type and the paint prop of its painted type (either may be none).
namespace Quorvel::Data {
class DataPaint;
}

namespace Quorvel::Shapes {

class ViewVectorGraphics;

class IShapeDrawable {
public:
    virtual ~IShapeDrawable() = default;
    virtual ViewVectorGraphics* GetVectorGraphics() const = 0;
    virtual Data::DataPaint* GetPaintData() const = 0;
};

} // namespace Quorvel::Shapes
