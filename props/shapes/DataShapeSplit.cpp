/*
 * Binds the split's two points and two edge numbers to the string keys they are stored under.
 */
#include "props/shapes/DataShapeSplit.h"

namespace Quorvel::Data {

QV_SERIAL_REGISTER(DataShapeSplit, "Quorvel.Data.DataShapeSplit", NData) {
    b.Field("CP1", &DataShapeSplit::CP1).Field("CP2", &DataShapeSplit::CP2);
    b.Field("CPEdge1", &DataShapeSplit::CPEdge1).Field("CPEdge2", &DataShapeSplit::CPEdge2);
}

} // namespace Quorvel::Data
