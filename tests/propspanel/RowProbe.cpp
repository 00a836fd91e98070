/*
 * Registers the tests' prop for serialisation, with NData as its base.
 */
#include "RowProbe.h"

#include "engine/serial/ClassBuilder.h"

namespace QvTest {
QV_SERIAL_REGISTER(DataRowProbe, "Test.DataRowProbe", Quorvel::Data::NData) {}
} // namespace QvTest
