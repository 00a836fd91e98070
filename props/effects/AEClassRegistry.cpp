/*
 * Maps class names to factories, so that an effect can be made from a name held as text. Create,
 * Has, Register and Names all go through the one map that Table returns, which means a class
 * registered at run time is found just like a built-in one. The map has no lock of its own, so
 * calls to Register must not overlap with other uses from other threads.
 */
#include "props/effects/AEClassRegistry.h"

#include "props/effects/AEAudioLine.h"
#include "props/effects/AEAudioVisualizer.h"
#include "props/effects/AEBling.h"
#include "props/effects/AEBokeh.h"
#include "props/effects/AECASSharpening.h"
#include "props/effects/AECPUPixelSorting.h"
#include "props/effects/AEDissolve.h"
#include "props/effects/AEEcho.h"
#include "props/effects/AEGaussianBlur.h"
#include "props/effects/AEGlow.h"
#include "props/effects/AEGlassBlur.h"
#include "props/effects/AEGlowScan.h"
#include "props/effects/AEFractalNoise.h"
#include "props/effects/AEGrain.h"
#include "props/effects/AELensBlur.h"
#include "props/effects/AELensFlare.h"
#include "props/effects/AELightSweep.h"
#include "props/effects/AELut.h"
#include "props/effects/AEMotionTile.h"
#include "props/effects/AEPerspectiveTransform.h"
#include "props/effects/AEPixelSorting.h"
#include "props/effects/AEPolyTrace.h"
#include "props/effects/AERGBRadial.h"
#include "props/effects/AERandomRipples.h"
#include "props/effects/AERaindrop.h"
#include "props/effects/AERipple.h"
#include "props/effects/AESDF.h"
#include "props/effects/AESaberEdge.h"
#include "props/effects/AEShapeBlur.h"
#include "props/effects/AEStarGlow.h"
#include "props/effects/AESinglePass.h"
#include "props/effects/AESkew.h"
#include "props/effects/AESoftGlow.h"
#include "props/effects/AESpotBlur.h"
#include "props/effects/AEStyles.h"
#include "props/effects/AETrail.h"
#include "props/effects/AEUnSharpMask.h"
#include "props/effects/AEVHS.h"
#include "props/effects/AEWaterCaustics.h"
#include "props/effects/AssetEffect.h"

#include <map>

namespace Quorvel::AE {

namespace {
// Wraps the construction of T in a factory that captures nothing. T must have a default
// constructor and derive from AssetEffect, since the shared_ptr<T> is converted to the base
// pointer on return.
template <class T>
AEClassRegistry::Factory Make() {
    return [] { return std::make_shared<T>(); };
}

// Every effect class lives in this table, so the static library never drops one.
std::map<std::string, AEClassRegistry::Factory>& Table() {
    // Built on the first call rather than at program start, so it is ready even when another
    // file's static initializer calls Register. The keys must match the requested names exactly,
    // including case. If a key were listed twice, the map would keep the first entry and ignore
    // the second without an error.
    static std::map<std::string, AEClassRegistry::Factory> table{
        {"AssetEffect", Make<AssetEffect>()},
        {"AESinglePass", Make<AESinglePass>()},
        {"AEFractalNoise", Make<AEFractalNoise>()},
        {"AEGrain", Make<AEGrain>()},
        {"AEDissolve", Make<AEDissolve>()},
        {"AEMotionTile", Make<AEMotionTile>()},
        {"AESkew", Make<AESkew>()},
        {"AEPerspectiveTransform", Make<AEPerspectiveTransform>()},
        {"AEVHS", Make<AEVHS>()},
        {"AEGaussianBlur", Make<AEGaussianBlur>()},
        {"AEUnSharpMask", Make<AEUnSharpMask>()},
        {"AECASSharpening", Make<AECASSharpening>()},
        {"AEGlow", Make<AEGlow>()},
        {"AELut", Make<AELut>()},
        {"AEEcho", Make<AEEcho>()},
        {"AERGBRadial", Make<AERGBRadial>()},
        {"AETrailLight", Make<AETrailLight>()},
        {"AETrailRipple", Make<AETrailRipple>()},
        {"AERandomRipples", Make<AERandomRipples>()},
        {"AERipple", Make<AERipple>()},
        {"AEWaterCaustics", Make<AEWaterCaustics>()},
        {"AECPUPixelSorting", Make<AECPUPixelSorting>()},
        {"AEPixelSorting", Make<AEPixelSorting>()},
        {"AEBokeh", Make<AEBokeh>()},
        {"AELensBlur", Make<AELensBlur>()},
        {"AEGlowScan", Make<AEGlowScan>()},
        {"AELightSweep", Make<AELightSweep>()},
        {"AESaberEdge", Make<AESaberEdge>()},
        {"AESDF", Make<AESDF>()},
        {"AEStyles", Make<AEStyles>()},
        {"AERaindrop", Make<AERaindrop>()},
        {"AEBling", Make<AEBling>()},
        {"AESpotBlur", Make<AESpotBlur>()},
        {"AEBubbleBlur", Make<AEBubbleBlur>()},
        {"AEShapeBlur", Make<AEShapeBlur>()},
        {"AESoftGlow", Make<AESoftGlow>()},
        {"AEStarGlow", Make<AEStarGlow>()},
        {"AEGlassBlur", Make<AEGlassBlur>()},
        {"AELensFlare", Make<AELensFlare>()},
        {"AEAudioLine", Make<AEAudioLine>()},
        {"AEAudioVisualizer", Make<AEAudioVisualizer>()},
        {"AEPolyTrace", Make<AEPolyTrace>()},
    };
    return table;
}
} // namespace

std::shared_ptr<AssetEffect> AEClassRegistry::Create(const std::string& className) {
    // Uses find because operator[] would insert an empty factory for an unknown name; Has would
    // then report that name as present, and calling the factory would throw.
    auto it = Table().find(className);
    return it == Table().end() ? nullptr : it->second();
}

bool AEClassRegistry::Has(const std::string& className) { return Table().count(className) != 0; }

// Registering "AEGlow" again replaces the built-in factory for later Create calls, while instances
// already made stay as they are. The factory must not be empty, because Create calls it without
// checking.
void AEClassRegistry::Register(const std::string& className, Factory factory) {
    Table()[className] = std::move(factory);
}

// The names come out in the map's order, by character code: "AESDF" precedes "AESaberEdge" because
// capitals sort before small letters, and "AssetEffect" follows the built-in names that start with
// "AE".
std::vector<std::string> AEClassRegistry::Names() {
    std::vector<std::string> names;
    for (const auto& [name, factory] : Table()) names.push_back(name);
    return names;
}

} // namespace Quorvel::AE
