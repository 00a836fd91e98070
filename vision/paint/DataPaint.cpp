#include "vision/paint/DataPaint.h"

#include "engine/log/Log.h"
#include "model/params/ParamTable.h"

namespace Quorvel::Data {

QV_SERIAL_REGISTER(DataPaint, "Quorvel.Data.DataPaint", NData) {}

DataPaint::DataPaint() = default;

DataPaint::DataPaint(Logic::NodeBase* node, float defaultBrushSize) : NData(node) {
    ParamTable t(*this);
    t.Float("_brush_size", defaultBrushSize, 1.0f, 64.0f).SnapToInt();
    t.Float("_brush_softness", 0.0f, 0.0f, 1.0f);
    t.Float("_brush_spacing", 0.1f, 0.1f, 4.0f);
    t.Color("_brush_color", 1.0f, 1.0f, 1.0f, 1.0f);
    t.Float("_blur", 0.001f, 0.0f, 1.0f);
    auto animation = t.List("_animation", "_enable");
    animation.Switch("_enable");
    animation.Float("_evolution", 1.0f, 0.0f, 10.0f);
    animation.Float("_interval", 0.0f, 0.0f, 10.0f);
}

void DataPaint::RestoreFrame(float) {
    QV_PENDING("painted strokes redrawn into the paint texture (DataPaint.RestoreFrame)");
}

void DataPaint::OnFixRef(Logic::NodeBase* node) { NData::OnFixRef(node); }

void DataPaint::OnAddedOrRemoved(bool) { QV_PENDING("paint canvas of a painted shape (DataPaint.OnAddedOrRemoved)"); }

void DataPaint::ResetResolution() { QV_PENDING("paint texture at the new render size (DataPaint.ResetResolution)"); }

void DataPaint::ResetParameters() { NData::ResetParameters(); }

std::shared_ptr<NData> DataPaint::CreateInstanceForClone() const {
    auto size = Get<PFloat>("_brush_size");
    return std::make_shared<DataPaint>(Node, size ? size->OriValue : 4.0f);
}

} // namespace Quorvel::Data
