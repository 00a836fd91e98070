#include "props/shapes/DataClippingMask.h"

#include "engine/log/Log.h"
#include "model/params/ParamTable.h"

namespace Quorvel::Data {

QV_SERIAL_REGISTER(DataClippingMask, "Quorvel.Data.DataClippingMask", NData) {}

DataClippingMask::DataClippingMask(Logic::NodeBase* node) : NData(node) {
    ParamTable t(*this);
    t.Switch("_clipping_enabled", true);
    t.Choice("_clipping_channel", 3, {"_Red", "_Green", "_Blue", "_Alpha"});
    t.Switch("_clipping_invert");
}

void DataClippingMask::OnAddedOrRemoved(bool) {
    QV_PENDING("refresh the icons of the layer's entry in the node strip (UINodeContainer.FindByNode)");
}

} // namespace Quorvel::Data
