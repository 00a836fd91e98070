#pragma once
// A prop for the row tests: its parameters are whatever a test adds.
#include "model/params/NData.h"

namespace QvTest {

class DataRowProbe : public Quorvel::Data::NData {
    QV_SERIAL_CLASS(DataRowProbe)
    DataRowProbe() = default;
    explicit DataRowProbe(Quorvel::Logic::NodeBase* node) : NData(node) {}
    std::shared_ptr<NData> CreateInstanceForClone() const override { return std::make_shared<DataRowProbe>(Node); }
};

} // namespace QvTest
