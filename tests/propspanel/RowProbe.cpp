#include "RowProbe.h"

#include "engine/serial/ClassBuilder.h"

namespace QvProps {
QV_SERIAL_REGISTER(DataRowProbe, "Test.DataRowProbe", Quorvel::Data::NData) {}
} // namespace QvProps
