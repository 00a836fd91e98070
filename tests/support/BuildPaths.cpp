// The only test source that sees absolute build paths, so every other test object caches
// across clones.
#include "support/BuildPaths.h"

#include "engine/platform/BuildPaths.h"

namespace QvTest {

const char* QuorvelBin() { return QV_QUORVEL_BIN; }
const char* ResourceDir() { return Engine::BuildPaths::ResourceDir(); }

} // namespace QvTest
