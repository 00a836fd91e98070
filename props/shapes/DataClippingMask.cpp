#include "props/shapes/DataClippingMask.h"

#include "engine/log/Log.h"
#include "model/params/ParamTable.h"
#include "ops/EditorHooks.h"

namespace Quorvel::Data {

QV_SERIAL_REGISTER(DataClippingMask, "Quorvel.Data.DataClippingMask", NData) {}

DataClippingMask::DataClippingMask(Logic::NodeBase* node) : NData(node) {
    ParamTable t(*this);
    t.Switch("_clipping_enabled", true);
    t.Choice("_clipping_channel", 3, {"_Red", "_Green", "_Blue", "_Alpha"});
    t.Switch("_clipping_invert");
}

void DataClippingMask::OnAddedOrRemoved(bool) {
    // The layer's box in the node strip shows the clipping icon in place of its name.
    if (Node) Ops::EditorHooks::Get().RefreshNodeIcons(Node);
}

} // namespace Quorvel::Data
