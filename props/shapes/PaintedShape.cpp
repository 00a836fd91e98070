/*
 * Holds the steps that shape and mask props share when they are restored and when their parameters
 * are listed. RestoreReferences rebuilds the links between a prop, its layer, its view and its
 * paint data. The other functions read the type or append the paint's keys and parameters to the
 * prop's own. No state is kept here: results go into the caller's references or are returned.
 */
#include "props/shapes/PaintedShape.h"

#include "model/nodes/DataTransform.h"
#include "model/nodes/Node.h"
#include "model/params/PEnum.h"
#include "model/params/PList.h"
#include "props/shapes/ShapeViewSlot.h"
#include "vision/paint/DataPaint.h"

namespace Quorvel::Shapes {

// The raw pointer does not keep the transform alive, so it must be fetched again after the layer's
// prop is replaced.
Data::DataTransform* PaintedShape::LayerTransform(Logic::NodeBase* node) {
    auto* layer = dynamic_cast<Logic::Node*>(node);
    auto transform = layer ? layer->GetProp<Data::DataTransform>() : nullptr;
    return transform.get(); // the layer holds it
}

std::string PaintedShape::TypeText(const Data::NData& prop) {
    auto type = prop.Get<Data::PEnum>("_shape_type");
    return type ? type->GetEnumStr() : std::string();
}

void PaintedShape::RestoreReferences(Data::NData& prop, Logic::NodeBase* node, Data::DataTransform*& transform,
                                     std::shared_ptr<Data::PList>& points, ShapeViewSlot& view,
                                     std::shared_ptr<Data::DataPaint>& paint, float brushSize) {
    // The qualified call runs NData's own version; a plain call would go to the prop's override
    // and could come straight back here.
    prop.Data::NData::OnFixRef(node);
    points = prop.Get<Data::PList>("_shape_poly_points");
    transform = LayerTransform(node);
    view.Create(&prop);
    // Paint data that was read is kept; only a missing one is made. Either way it is then fixed to
    // the node.
    if (!paint) paint = std::make_shared<Data::DataPaint>(node, brushSize);
    paint->OnFixRef(node);
}

// The list is taken by value, so the caller's copy stays as it was unless moved in. Without paint
// data it comes back unchanged.
std::vector<std::shared_ptr<Data::PKeyFrame>>
PaintedShape::WithPaintKeys(std::vector<std::shared_ptr<Data::PKeyFrame>> keys, const Data::DataPaint* paint,
                            bool deep) {
    if (!paint) return keys;
    auto more = paint->GetKeyFrames(deep);
    keys.insert(keys.end(), more.begin(), more.end());
    return keys;
}

std::vector<std::shared_ptr<Data::BaseParam>>
PaintedShape::WithPaintParams(std::vector<std::shared_ptr<Data::BaseParam>> params, const Data::DataPaint* paint) {
    if (!paint) return params;
    auto more = paint->GetAllParams();
    params.insert(params.end(), more.begin(), more.end());
    return params;
}

// The returned reference is the caller's own map, cleared and refilled on each call, so earlier
// contents do not last.
const Data::ParamMap& PaintedShape::UIParams(const Data::NData& prop, const Data::DataPaint* paint,
                                             Data::ParamMap& into) {
    into.clear();
    for (const char* key : {"_shape_type", "_invert"})
        if (auto p = prop.GetParam(key)) into.set(key, p);
    if (paint)
        for (const auto& [key, p] : paint->Params) into.set(key, p);
    return into;
}

} // namespace Quorvel::Shapes
