#pragma once
// Clips its layer by one channel of the layers below it in the same group (optionally inverted).
// It draws no pass of its own: the compositor applies it as it blends the layer into its parent.
#include "model/params/NData.h"

namespace Quorvel::Data {

class DataClippingMask : public NData {
    QV_SERIAL_CLASS(DataClippingMask)
    static constexpr const char* kMenuPath = "_NewProp/_Mask/_ClippingMask";
    DataClippingMask() = default;
    explicit DataClippingMask(Logic::NodeBase* node);
    void OnAddedOrRemoved(bool added) override;
};

} // namespace Quorvel::Data
