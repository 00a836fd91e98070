#pragma once
// What an effect prop needs of its inner mask, which the mask subsystem supplies: the mask's own
// globals, and drawing its coverage for the effect pass. Until that subsystem sets them, the
// stand-ins log once and draw nothing.
#include "engine/gpu/CommandBuffer.h"

#include <functional>
#include <string>

namespace Quorvel::Data {

class NData;

struct EffectMaskHooks {
    // The inner mask's globals (its SetShader).
    std::function<void(NData& mask, const Engine::RenderTargetIdentifier& source, Engine::CommandBuffer& cmd)>
        SetShader;
    // Draws the mask's coverage from the source into a temporary target of the render size and
    // returns its name (the shape generator's Begin); "" when nothing was drawn.
    std::function<std::string(NData& mask, const Engine::RenderTargetIdentifier& source)> Begin;

    static EffectMaskHooks& Get();
    static void Reset(); // back to the stand-ins
};

} // namespace Quorvel::Data
