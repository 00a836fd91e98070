#pragma once
// What the shape layer and the masks share around their shape parameters: the references restored
// after reading (transform, polygon list, view, paint data), the option text of the type, and what
// the paint data adds (its keys and parameters after the prop's own, and the panel of the painted
// type: the type, the invert switch, then the paint rows).
#include "model/params/NData.h"

#include <memory>
#include <vector>

namespace Quorvel::Data {
class DataPaint;
class DataTransform;
class PList;
} // namespace Quorvel::Data

namespace Quorvel::Shapes {

template <class V>
class ViewSlot;
class ViewVectorGraphics;
using ShapeViewSlot = ViewSlot<ViewVectorGraphics>;

class PaintedShape {
public:
    // The layer's transform prop (none without a layer or transform).
    static Data::DataTransform* LayerTransform(Logic::NodeBase* node);
    // The option text of "_shape_type" at the current time; empty without it.
    static std::string TypeText(const Data::NData& prop);
    // After reading: the polygon list, the transform, a new view bound to the prop, and paint
    // data (made with `brushSize` when the file had none) fixed to the node.
    static void RestoreReferences(Data::NData& prop, Logic::NodeBase* node, Data::DataTransform*& transform,
                                  std::shared_ptr<Data::PList>& points, ShapeViewSlot& view,
                                  std::shared_ptr<Data::DataPaint>& paint, float brushSize);
    static std::vector<std::shared_ptr<Data::PKeyFrame>>
    WithPaintKeys(std::vector<std::shared_ptr<Data::PKeyFrame>> keys, const Data::DataPaint* paint, bool deep);
    static std::vector<std::shared_ptr<Data::BaseParam>>
    WithPaintParams(std::vector<std::shared_ptr<Data::BaseParam>> params, const Data::DataPaint* paint);
    // Fills `into` and returns it.
    static const Data::ParamMap& UIParams(const Data::NData& prop, const Data::DataPaint* paint, Data::ParamMap& into);
};

} // namespace Quorvel::Shapes
