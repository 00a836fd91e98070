#include "vision/paint/DataPaint.h"

#include "engine/log/Log.h"
#include "model/params/PBool.h"
#include "model/params/PColor.h"
#include "model/params/PFloat.h"
#include "model/params/PList.h"

namespace Quorvel::Data {

QV_SERIAL_REGISTER(DataPaint, "Quorvel.Data.DataPaint", NData) {}

DataPaint::DataPaint() = default;

DataPaint::DataPaint(Logic::NodeBase* node, float defaultBrushSize) : NData(node) {
    NData* self = this;
    auto size = AddParam(std::make_shared<PFloat>("_brush_size", defaultBrushSize, 1.0f, 64.0f, nullptr, self));
    size->SnapToInt = true;
    AddParam(std::make_shared<PFloat>("_brush_softness", 0.0f, 0.0f, 1.0f, nullptr, self));
    AddParam(std::make_shared<PFloat>("_brush_spacing", 0.1f, 0.1f, 4.0f, nullptr, self));
    AddParam(std::make_shared<PColor>("_brush_color", 1.0f, 1.0f, 1.0f, 1.0f, nullptr, self));
    AddParam(std::make_shared<PFloat>("_blur", 0.001f, 0.0f, 1.0f, nullptr, self));
    auto animation = AddParam(std::make_shared<PList>("_animation", "_enable", "", self));
    animation->Add(std::make_shared<PBool>("_enable", false, nullptr, self));
    animation->Add(std::make_shared<PFloat>("_evolution", 1.0f, 0.0f, 10.0f, nullptr, self));
    animation->Add(std::make_shared<PFloat>("_interval", 0.0f, 0.0f, 10.0f, nullptr, self));
}

void DataPaint::RestoreFrame(float) { QV_PENDING("painted strokes redrawn into the paint texture (DataPaint.RestoreFrame)"); }

void DataPaint::OnFixRef(Logic::NodeBase* node) { NData::OnFixRef(node); }

void DataPaint::OnAddedOrRemoved(bool) { QV_PENDING("paint canvas of a painted shape (DataPaint.OnAddedOrRemoved)"); }

void DataPaint::ResetResolution() { QV_PENDING("paint texture at the new render size (DataPaint.ResetResolution)"); }

void DataPaint::ResetParameters() { NData::ResetParameters(); }

std::shared_ptr<NData> DataPaint::CreateInstanceForClone() const {
    auto size = Get<PFloat>("_brush_size");
    return std::make_shared<DataPaint>(Node, size ? size->OriValue : 4.0f);
}

} // namespace Quorvel::Data
