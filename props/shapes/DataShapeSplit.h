#pragma once
// A prop that older projects may hold: its split points load and are saved again; it has no
// behaviour.
#include "core/NPoint2.h"
#include "model/params/NData.h"

#include <memory>

namespace Quorvel::Data {

class DataShapeSplit : public NData {
    QV_SERIAL_CLASS(DataShapeSplit)
    DataShapeSplit() = default;

    std::shared_ptr<NPoint2> CP1, CP2; // normalised canvas points
    int CPEdge1 = 0, CPEdge2 = 0;
};

} // namespace Quorvel::Data
