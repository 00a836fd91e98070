#pragma once
// The inner mask of a colour prop as its pass uses it: the mask's globals and the drawn mask bound
// as "_Mask". Shared by the grading and the curve passes.
#include "engine/gpu/CommandBuffer.h"

#include <string>

namespace Quorvel::Data {
class NData;
}

namespace Quorvel::Colour {

// The mask's own globals, when the prop has a mask and uses it.
void SetInnerMaskShader(const Data::NData& prop, const Engine::RenderTargetIdentifier& source,
                        Engine::CommandBuffer& cmd);
// With the prop's mask in use: draws it (ColourHooks::BeginMask) and binds it as "_Mask". Returns the
// temporary target the caller releases after the pass; empty when nothing was drawn.
std::string BeginInnerMask(Data::NData& prop, const Engine::RenderTargetIdentifier& source, Engine::CommandBuffer& cmd);

} // namespace Quorvel::Colour
