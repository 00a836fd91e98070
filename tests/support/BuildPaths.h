// Paths of this build that tests need: the executable they spawn and the resources folder.
#pragma once

namespace QvTest {

const char* QuorvelBin();
const char* ResourceDir();

} // namespace QvTest
