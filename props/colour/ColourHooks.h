#pragma once
// The calls of the colour props into subsystems that are not built yet: the shape generator that
// draws an inner mask and the system share sheet. Until a subsystem installs its call, the
// stand-in logs once and does nothing observable.
#include "engine/gpu/CommandBuffer.h"

#include <functional>
#include <memory>
#include <string>

namespace Quorvel::Data {
class NData;
}

namespace Quorvel::Colour {

struct ColourHooks {
    // ShapeGenerator.Begin(mask, source): draws the mask into a temporary target and returns its
    // name (the caller releases it); empty when nothing was drawn.
    std::function<std::string(Data::NData& mask, const Engine::RenderTargetIdentifier& source)> BeginMask;
    // The system share sheet with one file, a subject and a text (phones and tablets).
    std::function<void(const std::string& path, const std::string& subject, const std::string& text)> ShareFile;

    static ColourHooks& Get();
    // Back to the stand-ins (tests).
    static void Reset();
};

} // namespace Quorvel::Colour
