/*
 * Adapts a typeface to the font interface that layout and mesh building use. Metrics and glyph
 * lookups go to the typeface, while the scale is worked out once at construction. The font also
 * carries the front-face cache, so users of one font object share it.
 */
#pragma once
// The extruded-text font over a loaded typeface. One em measures 4/3 layout units.
#include "props/text/extrudo/IExtrudoFont.h"
#include "props/text/extrudo/Typeface.h"

namespace Halvane::Extrudo {

class ExtrudoFont : public IExtrudoFont {
public:
    // `font` must be a loaded typeface.
    explicit ExtrudoFont(std::shared_ptr<Typeface> font);

    const std::shared_ptr<Typeface>& Font() const { return font_; }

    std::int16_t Ascender() const override { return font_->Ascender(); }
    std::int16_t Descender() const override { return font_->Descender(); }
    float ScaleToPixelOffset() const override { return scaleToPixelOffset_; }
    std::shared_ptr<GlyphMeshCache> GlyphMeshAttributesHash() override;
    // Affects later callers only: a glyph builder already made keeps the cache it took.
    void SetGlyphMeshAttributesHash(std::shared_ptr<GlyphMeshCache> cache) override { cache_ = std::move(cache); }
    float GetAdvance(char16_t c) const override;
    std::int32_t GetKernDistance(char16_t left, char16_t right) const override;
    std::int32_t CalculateRecommendedLineSpacing() const override;
    std::shared_ptr<Glyph> GetGlyph(char16_t c) const override;

private:
    // Must stay declared before the scale, whose initialiser reads it.
    std::shared_ptr<Typeface> font_;
    float scaleToPixelOffset_;
    std::shared_ptr<GlyphMeshCache> cache_;
};

} // namespace Halvane::Extrudo
