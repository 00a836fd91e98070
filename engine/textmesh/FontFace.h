#pragma once
// A font file opened with FreeType: its character map, face metrics in design units and
// anti-aliased glyph rasters at a pixel size (no hinting). Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

// An 8-bit coverage raster of one glyph, top row first, with its placement at the raster size.
struct GlyphRaster {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> coverage;
    float bearingX = 0; // pen to the raster's left edge
    float bearingY = 0; // baseline to the raster's top edge (up positive)
    float advance = 0;
};

// Face metrics scaled to a pixel size.
struct FaceMetrics {
    float ascender = 0;
    float descender = 0; // negative below the baseline
    float lineHeight = 0;
    float underlineOffset = 0; // centre of the underline, negative below the baseline
    float underlineThickness = 0;
    float strikethroughOffset = 0;
};

class FontFace {
public:
    // True for the name of a font file: ".ttf", ".otf" or a collection's ".ttc", in any case.
    static bool IsFontFileName(const std::string& name);
    // Null (logged) when the file cannot be read as a font. `faceIndex` picks a face of a collection.
    static std::shared_ptr<FontFace> Load(const std::string& path, int faceIndex = 0);
    static std::shared_ptr<FontFace> LoadMemory(std::vector<std::uint8_t> bytes, int faceIndex = 0);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    const std::string& FamilyName() const { return family_; }
    int UnitsPerEm() const;
    bool HasCharacter(char32_t c) const;
    FaceMetrics Metrics(float pixelSize) const;
    // Renders `c` at `pixelSize`; false when the font has no glyph for it or FreeType fails.
    bool Rasterize(char32_t c, int pixelSize, GlyphRaster& out) const;

private:
    FontFace() = default;
    static std::shared_ptr<FontFace> Open(std::vector<std::uint8_t> bytes, int faceIndex, const std::string& label);
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string family_;
};

} // namespace Engine
