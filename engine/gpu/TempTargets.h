#pragma once
// Named temporary render targets shared by every command buffer. A name may be taken more than
// once (nested users); each release gives back the newest holder only. Targets are pooled by
// description and held by shared_ptr, so a target still referenced (by a recorded command, a
// global, a caller) is never handed to anyone else or freed.
#include "engine/gpu/RenderTexture.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

class TempTargets {
public:
    // Takes a target for `name` (also bound as the global texture of that name). Null when it cannot be made.
    static std::shared_ptr<RenderTexture> Acquire(const std::string& name, const RenderTextureDesc& desc);
    // Gives back the newest holder of `name`; false (logged once) when nothing holds it.
    static bool Release(const std::string& name);
    static std::shared_ptr<RenderTexture> Find(const std::string& name);
    static int HeldCount(const std::string& name);
    // Frees pooled targets nobody holds or references and nobody took in this frame or the one
    // before; called after each command-buffer run, it trims once per frame.
    static void Trim();
    // A new frame begins (the draw of a frame calls it; without calls the pool is never trimmed,
    // and only reuses its free targets).
    static void NextFrame();
    static void Reset();
    static size_t PoolSize();
};

} // namespace Engine
