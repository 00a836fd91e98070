#pragma once
// One headless GL context per test process (Mesa llvmpipe through EGL surfaceless), current on
// the calling thread; QV_TEST_GLES=1 makes it an OpenGL ES 3.1 context. Null without EGL.
#include "engine/gpu/GfxContext.h"

#include <cstdlib>
#include <memory>

namespace QvTest {

inline Engine::GfxContext* SharedGfx() {
    static std::unique_ptr<Engine::GfxContext> ctx = Engine::GfxContext::CreateHeadless(std::getenv("QV_TEST_GLES") !=
                                                                                        nullptr);
    if (ctx && Engine::GfxContext::Current() != ctx.get()) ctx->MakeCurrent();
    return ctx.get();
}

} // namespace QvTest
