#pragma once
// An OpenType/TrueType font opened through FreeType, read in design units (no scaling, no
// hinting): metrics, character map, advances, 'kern' pair values and outlines.
#include "props/text/extrudo/GlyphPath.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Halvane::Extrudo {

class Typeface {
public:
    // Null (and a logged reason) when the file or bytes are not a readable scalable font.
    static std::shared_ptr<Typeface> LoadFromFile(const std::string& path, int faceIndex = 0);
    static std::shared_ptr<Typeface> LoadFromBytes(std::vector<std::uint8_t> bytes, int faceIndex = 0);
    ~Typeface();
    Typeface(const Typeface&) = delete;
    Typeface& operator=(const Typeface&) = delete;

    int UnitsPerEm() const;
    std::int16_t Ascender() const;
    std::int16_t Descender() const;
    bool HasKerning() const;

    // Glyph index of one UTF-16 code unit; 0 when the character map lacks it (surrogates included).
    unsigned GlyphIndex(char16_t unit) const;
    int GetAdvance(unsigned glyphIndex) const;
    // The 'kern' table's value for the pair, design units; 0 when absent.
    int GetKerning(unsigned left, unsigned right) const;
    // The outline and metrics of a glyph; null when the index is past the face's glyph count.
    std::shared_ptr<Glyph> GetGlyph(unsigned glyphIndex) const;

private:
    struct Impl;
    explicit Typeface(std::unique_ptr<Impl> impl);
    static std::shared_ptr<Typeface> open(std::unique_ptr<Impl> impl, const std::string& what);
    std::unique_ptr<Impl> impl_;
};

} // namespace Halvane::Extrudo
