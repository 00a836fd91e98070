#include "model/nodes/draw/DataAdjustment.h"

#include "model/params/ParamTable.h"

namespace Quorvel::Data {

QV_SERIAL_REGISTER(DataAdjustment, "Quorvel.Data.DataAdjustment", NData) {}

DataAdjustment::DataAdjustment() = default;

DataAdjustment::DataAdjustment(Logic::NodeBase* node) : NData(node) {
    ParamTable(*this).Choice("_apply_to", 0, {"_all_layers_below", "_next_layer"}).Influence(); // keyed only
}

std::shared_ptr<NData> DataAdjustment::CreateInstanceForClone() const { return std::make_shared<DataAdjustment>(Node); }

} // namespace Quorvel::Data
