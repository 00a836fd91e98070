#pragma once
// What the extruded-text builder reads of a font: metrics and advances in design units, pair
// kerning, outlines, and the shared front-face cache of the glyph builder.
#include "props/text/extrudo/GlyphPath.h"

#include <cstdint>
#include <map>
#include <memory>

namespace Halvane::Extrudo {

struct MeshAttributes;
// Front-face buffers by character (one UTF-16 code unit).
using GlyphMeshCache = std::map<char16_t, std::shared_ptr<MeshAttributes>>;

class IExtrudoFont {
public:
    virtual ~IExtrudoFont() = default;
    virtual std::int16_t Ascender() const = 0;
    virtual std::int16_t Descender() const = 0;
    virtual float ScaleToPixelOffset() const = 0;
    // Created empty on the first read; setting replaces the whole map.
    virtual std::shared_ptr<GlyphMeshCache> GlyphMeshAttributesHash() = 0;
    virtual void SetGlyphMeshAttributesHash(std::shared_ptr<GlyphMeshCache> cache) = 0;
    virtual float GetAdvance(char16_t c) const = 0;
    virtual std::int32_t GetKernDistance(char16_t left, char16_t right) const = 0;
    virtual std::int32_t CalculateRecommendedLineSpacing() const = 0;
    virtual std::shared_ptr<Glyph> GetGlyph(char16_t c) const = 0;
};

} // namespace Halvane::Extrudo
