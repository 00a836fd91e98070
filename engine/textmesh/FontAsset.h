#pragma once
// A run-time signed-distance font: glyphs of a FontFace rendered at one sampling size into SDF
// atlas pages, added on demand. Each page is an R8 texture; a page that fills up is followed by a
// new one when several pages are allowed.
#include "engine/gpu/Texture.h"
#include "engine/textmesh/FontFace.h"
#include "engine/textmesh/ShelfPacker.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

struct FontAssetSettings {
    int samplingPointSize = 71;
    int padding = 9; // SDF spread and border around each glyph, in atlas pixels
    int atlasWidth = 1024;
    int atlasHeight = 1024;
    bool multiAtlas = true;
};

// One glyph in the atlas. The rectangle includes the padding; (x, y) is its top-left corner in
// pixels from the page's top-left. Metrics are at the sampling size, without the padding.
struct AtlasGlyph {
    int page = 0;
    int x = 0, y = 0, w = 0, h = 0;
    float bearingX = 0, bearingY = 0, advance = 0;
    float width = 0, height = 0;
};

class FontAsset {
public:
    static std::shared_ptr<FontAsset> Create(std::shared_ptr<FontFace> face, const FontAssetSettings& settings);
    ~FontAsset();

    const FontAssetSettings& Settings() const { return settings_; }
    const std::shared_ptr<FontFace>& Face() const { return face_; }
    const FaceMetrics& Metrics() const { return metrics_; } // at the sampling size

    // Adds the glyphs of `text` that the font has and the asset lacks. False when some glyph found no
    // room (the atlas is full); the glyphs that fit stay. Characters the font lacks are not failures.
    bool TryAddCharacters(const std::string& utf8Text);
    // The characters of `text` the font's character map lacks, in text order, each once; control
    // characters are not counted.
    std::string MissingCharacters(const std::string& utf8Text) const;
    bool HasCharacter(char32_t c) const { return glyphs_.count(c) != 0; }
    const AtlasGlyph* Glyph(char32_t c) const;
    // A solid bar (underline and strike-through), in the atlas once the first text is added.
    const AtlasGlyph* Bar() const { return bar_.w > 0 ? &bar_ : nullptr; }

    int PageCount() const { return static_cast<int>(pages_.size()); }
    // The page's texture with every glyph added so far uploaded (needs the GL context).
    std::shared_ptr<Texture2D> PageTexture(int page);
    // Frees every page and glyph; the asset then holds nothing.
    void Destroy();

private:
    FontAsset() = default;
    bool Place(int w, int h, int& page, int& x, int& y);
    void Blit(int page, int x, int y, int w, int h, const std::vector<std::uint8_t>& pixels);
    bool AddBar();

    struct Page {
        std::shared_ptr<Texture2D> texture;
        ShelfPacker packer;
        bool dirty = true;
    };
    std::shared_ptr<FontFace> face_;
    FontAssetSettings settings_;
    FaceMetrics metrics_;
    std::vector<Page> pages_;
    std::map<char32_t, AtlasGlyph> glyphs_;
    AtlasGlyph bar_;
};

} // namespace Engine
