// The only source that sees the checkout's absolute paths. Keeping them out of every other
// compile command lets the compiler cache serve a clone at any path.
#include "engine/platform/BuildPaths.h"

namespace Engine {

const char* BuildPaths::ResourceDir() { return QV_RESOURCE_DIR; }

} // namespace Engine
