/*
 * Keeps a mask's paint data, pen-tool view and layer references in step with its node. Most work
 * goes to the PaintedShape helpers, which also take in the paint data's keys, parameters and rows.
 * OnFixRef restores what is not stored.
 */
#include "props/shapes/ShapeMaskBase.h"

#include "model/nodes/DataTransform.h"
#include "model/nodes/Node.h"
#include "model/params/PEnum.h"
#include "model/params/PList.h"
#include "props/shapes/PaintedShape.h"
#include "vision/paint/DataPaint.h"

namespace Quorvel::Data {

// Only PaintData is added to the stored fields here; the transform, points and view are rebuilt.
QV_SERIAL_REGISTER(ShapeMaskBase, "Quorvel.Data.ShapeMaskBase", DataTracker) {
    b.Field("PaintData", &ShapeMaskBase::PaintData);
}

// The default constructor leaves PaintData null, which is why the methods below test it or pass a
// raw pointer.
ShapeMaskBase::ShapeMaskBase(Logic::NodeBase* node) : DataTracker(node) {
    PaintData = std::make_shared<DataPaint>(node, kPaintBrushSize);
}

void ShapeMaskBase::FindTransform() { Transform = Shapes::PaintedShape::LayerTransform(Node); }

std::string ShapeMaskBase::TypeText() const { return Shapes::PaintedShape::TypeText(*this); }

void ShapeMaskBase::OnFixRef(Logic::NodeBase* node) {
    Shapes::PaintedShape::RestoreReferences(*this, node, Transform, points_, vectorGraphics_, PaintData,
                                            kPaintBrushSize);
    // Tracking data is created before Attach, which needs an object to bind to the node.
    if (!TrackingData) TrackingData = std::make_shared<DataTracking>();
    TrackingData->Attach(node);
}

std::vector<std::shared_ptr<PKeyFrame>> ShapeMaskBase::GetKeyFrames(bool deep) const {
    return Shapes::PaintedShape::WithPaintKeys(NData::GetKeyFrames(deep), PaintData.get(), deep);
}

std::vector<std::shared_ptr<BaseParam>> ShapeMaskBase::GetAllParams() const {
    return Shapes::PaintedShape::WithPaintParams(NData::GetAllParams(), PaintData.get());
}

void ShapeMaskBase::ResetParameters() {
    NData::ResetParameters();
    if (PaintData) PaintData->ResetParameters();
}

// A view already held is destroyed before a new one is made, so no scene object is left behind.
void ShapeMaskBase::OnAddedOrRemoved(bool added) {
    if (added || !vectorGraphics_.Get()) vectorGraphics_.Create(this);
    else vectorGraphics_.Destroy();
    if (PaintData) PaintData->OnAddedOrRemoved(added);
}

// The field uiParams_ is mutable so that this const query can lend it to the helper.
const ParamMap& ShapeMaskBase::PaintedUIParams() const {
    return Shapes::PaintedShape::UIParams(*this, PaintData.get(), uiParams_);
}

bool ShapeMaskBase::HasPaintedFrames() const { return PaintData && PaintData->FrameCount() > 0; }

} // namespace Quorvel::Data
