#include "engine/textmesh/FontAsset.h"

#include "engine/log/Log.h"
#include "engine/textmesh/SdfRaster.h"
#include "engine/base/Utf8.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace Engine {

namespace {
bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }
} // namespace

FontAsset::~FontAsset() = default;

std::shared_ptr<FontAsset> FontAsset::Create(std::shared_ptr<FontFace> face, const FontAssetSettings& settings) {
    if (!face || settings.samplingPointSize <= 0 || settings.atlasWidth <= 0 || settings.atlasHeight <= 0) {
        Log::Error("can't create a font asset without a font or with an empty atlas");
        return nullptr;
    }
    std::shared_ptr<FontAsset> a(new FontAsset());
    a->face_ = std::move(face);
    a->settings_ = settings;
    a->settings_.padding = std::max(1, settings.padding);
    a->metrics_ = a->face_->Metrics(static_cast<float>(settings.samplingPointSize));
    return a;
}

const AtlasGlyph* FontAsset::Glyph(char32_t c) const {
    auto it = glyphs_.find(c);
    return it == glyphs_.end() ? nullptr : &it->second;
}

bool FontAsset::Place(int w, int h, int& page, int& x, int& y) {
    for (size_t i = 0; i < pages_.size(); ++i)
        if (pages_[i].packer.Pack(w, h, x, y)) {
            page = static_cast<int>(i);
            return true;
        }
    if (!pages_.empty() && !settings_.multiAtlas) return false;
    Page p{Texture2D::Create(settings_.atlasWidth, settings_.atlasHeight, TextureFormat::R8),
           ShelfPacker(settings_.atlasWidth, settings_.atlasHeight), true};
    p.texture->SetName("font atlas " + face_->FamilyName() + " " + std::to_string(pages_.size()));
    if (!p.packer.Pack(w, h, x, y)) return false; // larger than a whole page
    pages_.push_back(std::move(p));
    page = static_cast<int>(pages_.size()) - 1;
    return true;
}

void FontAsset::Blit(int page, int x, int y, int w, int h, const std::vector<std::uint8_t>& pixels) {
    Page& p = pages_[static_cast<size_t>(page)];
    auto& raw = p.texture->RawData();
    const int aw = settings_.atlasWidth, ah = settings_.atlasHeight;
    // Texture rows run bottom-up; the rectangle is given from the top.
    for (int r = 0; r < h; ++r) {
        const int row = ah - 1 - (y + r);
        std::copy_n(&pixels[static_cast<size_t>(r) * w], w, &raw[static_cast<size_t>(row) * aw + x]);
    }
    p.dirty = true;
}

bool FontAsset::AddBar() {
    // A short solid bar, stretched along a line by the layout.
    const int thickness = std::max(1, static_cast<int>(std::nearbyint(metrics_.underlineThickness)));
    const int length = 8;
    std::vector<std::uint8_t> cov(static_cast<size_t>(length) * thickness, 255);
    const SdfImage sdf = CoverageToSdf(cov, length, thickness, settings_.padding);
    AtlasGlyph g;
    if (!Place(sdf.width, sdf.height, g.page, g.x, g.y)) return false;
    g.w = sdf.width;
    g.h = sdf.height;
    g.width = static_cast<float>(length);
    g.height = static_cast<float>(thickness);
    Blit(g.page, g.x, g.y, g.w, g.h, sdf.pixels);
    bar_ = g;
    return true;
}

bool FontAsset::TryAddCharacters(const std::string& utf8Text) {
    if (!face_) return false;
    bool ok = true;
    if (bar_.w == 0 && !AddBar()) ok = false;
    for (char32_t c : Utf8::Decode(utf8Text)) {
        if (IsControl(c) || glyphs_.count(c) || !face_->HasCharacter(c)) continue;
        GlyphRaster raster;
        if (!face_->Rasterize(c, settings_.samplingPointSize, raster)) continue;
        AtlasGlyph g;
        g.bearingX = raster.bearingX;
        g.bearingY = raster.bearingY;
        g.advance = raster.advance;
        g.width = static_cast<float>(raster.width);
        g.height = static_cast<float>(raster.height);
        if (raster.width > 0 && raster.height > 0) {
            const SdfImage sdf = CoverageToSdf(raster.coverage, raster.width, raster.height, settings_.padding);
            if (!Place(sdf.width, sdf.height, g.page, g.x, g.y)) {
                ok = false;
                continue;
            }
            g.w = sdf.width;
            g.h = sdf.height;
            Blit(g.page, g.x, g.y, g.w, g.h, sdf.pixels);
        }
        glyphs_.emplace(c, g);
    }
    return ok;
}

std::string FontAsset::MissingCharacters(const std::string& utf8Text) const {
    std::u32string missing;
    std::set<char32_t> seen;
    for (char32_t c : Utf8::Decode(utf8Text)) {
        if (IsControl(c) || !seen.insert(c).second) continue;
        if (!face_ || !face_->HasCharacter(c)) missing.push_back(c);
    }
    return Utf8::Encode(missing);
}

std::shared_ptr<Texture2D> FontAsset::PageTexture(int page) {
    if (page < 0 || page >= PageCount()) return nullptr;
    Page& p = pages_[static_cast<size_t>(page)];
    if (p.dirty) {
        p.texture->Apply();
        p.dirty = false;
    }
    return p.texture;
}

void FontAsset::Destroy() {
    pages_.clear();
    glyphs_.clear();
    bar_ = AtlasGlyph{};
}

} // namespace Engine
