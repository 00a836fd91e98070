/*
 * Answers questions about characters by turning each one into the typeface's glyph index and
 * passing the lookup on.
 */
#include "props/text/extrudo/ExtrudoFont.h"

namespace Halvane::Extrudo {

ExtrudoFont::ExtrudoFont(std::shared_ptr<Typeface> font)
    : font_(std::move(font)), scaleToPixelOffset_(1.3333333f / static_cast<float>(font_->UnitsPerEm())) {}

std::shared_ptr<GlyphMeshCache> ExtrudoFont::GlyphMeshAttributesHash() {
    // Made on first request, so callers get a cache even after a null one was set.
    if (!cache_) cache_ = std::make_shared<GlyphMeshCache>();
    return cache_;
}

float ExtrudoFont::GetAdvance(char16_t c) const { return static_cast<float>(font_->GetAdvance(font_->GlyphIndex(c))); }

std::int32_t ExtrudoFont::GetKernDistance(char16_t left, char16_t right) const {
    return font_->GetKerning(font_->GlyphIndex(left), font_->GlyphIndex(right));
}

std::int32_t ExtrudoFont::CalculateRecommendedLineSpacing() const {
    // Descenders usually lie below zero: 800 and -200 give 1000.
    return static_cast<std::int32_t>(Ascender()) - static_cast<std::int32_t>(Descender());
}

std::shared_ptr<Glyph> ExtrudoFont::GetGlyph(char16_t c) const { return font_->GetGlyph(font_->GlyphIndex(c)); }

} // namespace Halvane::Extrudo
