#include "engine/textmesh/FontFace.h"

#include "engine/log/Log.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace Engine {

namespace {
// The largest font file read: the largest CJK collections are a few tens of megabytes.
constexpr std::uintmax_t kMaxFontBytes = std::uintmax_t(256) << 20;

// One FreeType library for the process; faces keep it alive through this accessor.
FT_Library Library() {
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) {
            Log::Error("FreeType could not start");
            return static_cast<FT_Library>(nullptr);
        }
        return l;
    }();
    return lib;
}
} // namespace

struct FontFace::Impl {
    std::vector<std::uint8_t> bytes; // FreeType reads memory faces in place
    FT_Face face = nullptr;
    ~Impl() {
        if (face) FT_Done_Face(face);
    }
};

FontFace::~FontFace() = default;

bool FontFace::IsFontFileName(const std::string& name) {
    std::string ext = std::filesystem::path(name).extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".ttf" || ext == ".otf" || ext == ".ttc";
}

std::shared_ptr<FontFace> FontFace::Load(const std::string& path, int faceIndex) {
    // Only a regular file of a font's size: a folder, a device (a link to /dev/zero) or a FIFO
    // would read for ever or not at all, and a huge file is no font.
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    const auto size = std::filesystem::is_regular_file(status) ? std::filesystem::file_size(path, ec) : 0;
    if (ec || !std::filesystem::is_regular_file(status) || size > kMaxFontBytes) {
        Log::Error("can't read font: " + path +
                   (!std::filesystem::exists(status)            ? " (no such file)"
                    : !std::filesystem::is_regular_file(status) ? " (not a regular file)"
                                                                : " (larger than a font can be)"));
        return nullptr;
    }
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes(static_cast<size_t>(size));
    if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
        Log::Error("can't open font file: " + path);
        return nullptr;
    }
    return Open(std::move(bytes), faceIndex, path);
}

std::shared_ptr<FontFace> FontFace::LoadMemory(std::vector<std::uint8_t> bytes, int faceIndex) {
    return Open(std::move(bytes), faceIndex, "font in memory");
}

std::shared_ptr<FontFace> FontFace::Open(std::vector<std::uint8_t> bytes, int faceIndex, const std::string& label) {
    FT_Library lib = Library();
    if (!lib || bytes.empty()) {
        Log::Error("can't read font: " + label);
        return nullptr;
    }
    std::shared_ptr<FontFace> f(new FontFace());
    f->impl_ = std::make_unique<Impl>();
    f->impl_->bytes = std::move(bytes);
    if (FT_New_Memory_Face(lib, f->impl_->bytes.data(), static_cast<FT_Long>(f->impl_->bytes.size()), faceIndex,
                           &f->impl_->face) != 0 ||
        !f->impl_->face || !FT_IS_SCALABLE(f->impl_->face)) {
        Log::Error("can't read font: " + label);
        return nullptr;
    }
    FT_Select_Charmap(f->impl_->face, FT_ENCODING_UNICODE);
    f->family_ = f->impl_->face->family_name ? f->impl_->face->family_name : "";
    return f;
}

int FontFace::UnitsPerEm() const { return impl_->face->units_per_EM; }

bool FontFace::HasCharacter(char32_t c) const { return FT_Get_Char_Index(impl_->face, c) != 0; }

FaceMetrics FontFace::Metrics(float pixelSize) const {
    const FT_Face face = impl_->face;
    const float s = pixelSize / static_cast<float>(face->units_per_EM);
    FaceMetrics m;
    m.ascender = static_cast<float>(face->ascender) * s;
    m.descender = static_cast<float>(face->descender) * s;
    m.lineHeight = static_cast<float>(face->height) * s;
    m.underlineOffset = static_cast<float>(face->underline_position) * s;
    m.underlineThickness = static_cast<float>(face->underline_thickness) * s;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 && os2->version != 0xFFFF && os2->yStrikeoutSize > 0)
        m.strikethroughOffset = static_cast<float>(os2->yStrikeoutPosition) * s;
    else m.strikethroughOffset = m.ascender * 0.3f;
    if (m.underlineThickness <= 0) m.underlineThickness = pixelSize * 0.05f;
    return m;
}

bool FontFace::Rasterize(char32_t c, int pixelSize, GlyphRaster& out) const {
    const FT_Face face = impl_->face;
    const FT_UInt index = FT_Get_Char_Index(face, c);
    if (index == 0 || pixelSize <= 0) return false;
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)) != 0) return false;
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return false;
    if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) return false;
    const FT_GlyphSlot g = face->glyph;
    const FT_Bitmap& bm = g->bitmap;
    out.width = static_cast<int>(bm.width);
    out.height = static_cast<int>(bm.rows);
    out.coverage.assign(static_cast<size_t>(out.width) * out.height, 0);
    for (int y = 0; y < out.height; ++y) {
        const unsigned char* row = bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch;
        for (int x = 0; x < out.width; ++x) out.coverage[static_cast<size_t>(y) * out.width + x] = row[x];
    }
    out.bearingX = static_cast<float>(g->bitmap_left);
    out.bearingY = static_cast<float>(g->bitmap_top);
    out.advance = static_cast<float>(g->advance.x) / 64.0f;
    return true;
}

} // namespace Engine
