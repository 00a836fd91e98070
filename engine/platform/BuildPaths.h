// Paths fixed when the program was built (the checkout's resources/ folder).
#pragma once

namespace Engine {

struct BuildPaths {
    static const char* ResourceDir();
};

} // namespace Engine
