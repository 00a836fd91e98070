#pragma once
// The two persistent targets of an effect that keeps a picture of its state between renders and
// advances it in a ping-pong (First -> Second, then Second -> First).
#include "engine/gpu/CommandBuffer.h"
#include "engine/gpu/RenderTexture.h"

#include <memory>

namespace Quorvel::AE {

class StateTargets {
public:
    // Remakes both at another size than First's and makes the missing ones (32-bit float when hdr
    // and the GPU has it, else 8-bit); what it makes starts transparent black (cleared on cmd).
    // True when it made anything.
    bool Init(Engine::CommandBuffer& cmd, int width, int height, bool hdr);
    void Release();
    bool Exists() const { return First && Second; }

    std::shared_ptr<Engine::RenderTexture> First;
    std::shared_ptr<Engine::RenderTexture> Second;
};

} // namespace Quorvel::AE
