#include "props/colour/ColourHooks.h"

#include "engine/log/Log.h"
#include "props/shapes/DataInnerMask.h"

namespace Quorvel::Colour {

namespace {
ColourHooks MakeDefaults() {
    ColourHooks h;
    h.BeginMask = Data::DataInnerMask::BeginMask;
    // Only phones share an exported file; a desktop build leaves it where it was written.
    h.ShareFile = [](const std::string& path, const std::string&, const std::string&) {
        Engine::Log::Info("exported " + path);
    };
    return h;
}
} // namespace

ColourHooks& ColourHooks::Get() {
    static ColourHooks hooks = MakeDefaults();
    return hooks;
}

void ColourHooks::Reset() { Get() = MakeDefaults(); }

} // namespace Quorvel::Colour
