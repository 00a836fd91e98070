/*
 * Registers FakeLayer for serialization with Duration and Props as its fields; its placement is
 * not among them.
 */
#include "support/FakeLayer.h"

namespace QvTest {

QV_SERIAL_REGISTER(FakeLayer, "Test.FakeLayer", Quorvel::Logic::NodeBase) {
    b.Field("Duration", &FakeLayer::Duration).Field("Props", &FakeLayer::Props);
}

} // namespace QvTest
