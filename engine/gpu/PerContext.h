#pragma once
// State kept for the GL context in use: when a context is made anew (its textures and targets
// gone with the old one), the state starts again empty. Main thread.
#include "engine/gpu/GfxContext.h"

namespace Engine {

template <class T>
T& PerContext() {
    static unsigned generation = 0;
    static T value;
    if (generation != GfxContext::Generation()) {
        value = T();
        generation = GfxContext::Generation();
    }
    return value;
}

} // namespace Engine
