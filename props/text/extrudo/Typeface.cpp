/*
 * Opens scalable fonts through FreeType and reads metrics, kerning and outlines in unscaled design
 * units. Both loaders fill an Impl that owns the FreeType handles and pass it to open, which
 * accepts or rejects the face; a failure is logged and returns null. GetGlyph loads a glyph into
 * the face's single slot and copies it out, with Decomposer translating FreeType's outline
 * callbacks into path commands. Although the readers are const, they work on shared face state.
 */
#include "props/text/extrudo/Typeface.h"

#include "engine/log/Log.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_ADVANCES_H
#include FT_BBOX_H

namespace Halvane::Extrudo {

struct Typeface::Impl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    std::vector<std::uint8_t> bytes; // FreeType reads memory faces in place

    // The face must go before its library. bytes outlives both, because members are destroyed
    // after this body has run.
    ~Impl() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
};

namespace {

// Without scaling, FreeType reports font units and needs no character size to be set first.
constexpr FT_Int32 kLoadFlags = FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP;

// FreeType has no callback for the end of a contour, so open remembers a started one and 'Z' is
// added before the next move or at the end. Two contours become M ... Z M ... Z. The callbacks
// return 0 because any other value stops the decomposition.
struct Decomposer {
    GlyphPath* path = nullptr;
    bool open = false;

    void close() {
        if (open) path->Commands.push_back({'Z'});
        open = false;
    }
    static float f(FT_Pos v) { return static_cast<float>(v); }
    static Decomposer& self(void* user) { return *static_cast<Decomposer*>(user); }

    static int moveTo(const FT_Vector* to, void* user) {
        auto& d = self(user);
        d.close();
        d.path->Commands.push_back({'M', f(to->x), f(to->y)});
        d.open = true;
        return 0;
    }
    static int lineTo(const FT_Vector* to, void* user) {
        self(user).path->Commands.push_back({'L', f(to->x), f(to->y)});
        return 0;
    }
    static int conicTo(const FT_Vector* c, const FT_Vector* to, void* user) {
        // The end point comes first, then the control point, following the field order of
        // PathCommand; FreeType passes them the other way round.
        self(user).path->Commands.push_back({'Q', f(to->x), f(to->y), f(c->x), f(c->y)});
        return 0;
    }
    static int cubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
        self(user).path->Commands.push_back({'C', f(to->x), f(to->y), f(c1->x), f(c1->y), f(c2->x), f(c2->y)});
        return 0;
    }
};

} // namespace

Typeface::Typeface(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Typeface::~Typeface() = default;

std::shared_ptr<Typeface> Typeface::open(std::unique_ptr<Impl> impl, const std::string& what) {
    if (!impl->face) return nullptr;
    // Bitmap fonts are turned away here, so UnitsPerEm is not zero for a Typeface that was handed
    // out. On rejection impl goes out of scope and releases the face.
    if (!FT_IS_SCALABLE(impl->face) || impl->face->units_per_EM == 0) {
        Engine::Log::Warning("Typeface: " + what + " has no scalable outlines");
        return nullptr;
    }
    return std::shared_ptr<Typeface>(new Typeface(std::move(impl)));
}

std::shared_ptr<Typeface> Typeface::LoadFromFile(const std::string& path, int faceIndex) {
    auto impl = std::make_unique<Impl>();
    if (FT_Init_FreeType(&impl->library) != 0) {
        Engine::Log::Error("Typeface: FreeType could not start");
        return nullptr;
    }
    if (FT_New_Face(impl->library, path.c_str(), faceIndex, &impl->face) != 0) {
        // Keeps the destructor from releasing a face that was never opened; the library is still
        // released on return.
        impl->face = nullptr;
        Engine::Log::Warning("Typeface: cannot read the font " + path);
        return nullptr;
    }
    return open(std::move(impl), path);
}

std::shared_ptr<Typeface> Typeface::LoadFromBytes(std::vector<std::uint8_t> bytes, int faceIndex) {
    auto impl = std::make_unique<Impl>();
    // The data must be in its final place before FreeType gets its address, as the face keeps
    // reading from it. Later moves pass on the pointer to Impl, so the buffer does not shift.
    impl->bytes = std::move(bytes);
    if (impl->bytes.empty() || FT_Init_FreeType(&impl->library) != 0) {
        Engine::Log::Warning("Typeface: no font data");
        return nullptr;
    }
    if (FT_New_Memory_Face(impl->library, impl->bytes.data(), static_cast<FT_Long>(impl->bytes.size()), faceIndex,
                           &impl->face) != 0) {
        impl->face = nullptr;
        Engine::Log::Warning("Typeface: the font data cannot be read");
        return nullptr;
    }
    return open(std::move(impl), "the font data");
}

int Typeface::UnitsPerEm() const { return impl_->face->units_per_EM; }
std::int16_t Typeface::Ascender() const { return static_cast<std::int16_t>(impl_->face->ascender); }
std::int16_t Typeface::Descender() const { return static_cast<std::int16_t>(impl_->face->descender); }
bool Typeface::HasKerning() const { return FT_HAS_KERNING(impl_->face); }

unsigned Typeface::GlyphIndex(char16_t unit) const {
    // Index 0 is the font's missing-glyph entry, which is also what FreeType returns for an
    // unmapped character.
    if (unit >= 0xD800 && unit <= 0xDFFF) return 0; // a lone surrogate is no character
    return FT_Get_Char_Index(impl_->face, unit);
}

int Typeface::GetAdvance(unsigned glyphIndex) const {
    FT_Fixed advance = 0;
    // With unscaled loading the result is in whole font units, not 16.16 fixed point, so a plain
    // cast is enough.
    if (FT_Get_Advance(impl_->face, glyphIndex, kLoadFlags, &advance) != 0) return 0;
    return static_cast<int>(advance);
}

int Typeface::GetKerning(unsigned left, unsigned right) const {
    if (!FT_HAS_KERNING(impl_->face)) return 0;
    FT_Vector k{0, 0};
    if (FT_Get_Kerning(impl_->face, left, right, FT_KERNING_UNSCALED, &k) != 0) return 0;
    // Only the horizontal part is used; a font without kerning data, or a failed lookup, gives 0.
    return static_cast<int>(k.x);
}

std::shared_ptr<Glyph> Typeface::GetGlyph(unsigned glyphIndex) const {
    FT_Face face = impl_->face;
    if (glyphIndex >= static_cast<unsigned>(face->num_glyphs)) return nullptr;
    if (FT_Load_Glyph(face, glyphIndex, kLoadFlags) != 0) {
        Engine::Log::Warning("Typeface: glyph " + std::to_string(glyphIndex) + " cannot be loaded");
        return nullptr;
    }
    auto glyph = std::make_shared<Glyph>();
    glyph->Index = glyphIndex;
    // The slot belongs to the face and is overwritten by the next load, so everything wanted is
    // copied into the Glyph.
    const FT_GlyphSlot slot = face->glyph;
    glyph->AdvanceWidth = static_cast<int>(slot->metrics.horiAdvance);
    glyph->LeftSideBearing = static_cast<int>(slot->metrics.horiBearingX);
    // A glyph that is not an outline keeps its metrics, with zero bounds and a null Path.
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return glyph;

    FT_BBox box{};
    FT_Outline_Get_BBox(&slot->outline, &box);
    glyph->Bounds = {static_cast<int>(box.xMin), static_cast<int>(box.yMin), static_cast<int>(box.xMax),
                     static_cast<int>(box.yMax)};
    // Set even if the outline has no contours, so a blank glyph such as a space has an empty Path
    // rather than a null one.
    glyph->Path = std::make_shared<GlyphPath>();
    Decomposer d;
    d.path = glyph->Path.get();
    FT_Outline_Funcs funcs{};
    funcs.move_to = &Decomposer::moveTo;
    funcs.line_to = &Decomposer::lineTo;
    funcs.conic_to = &Decomposer::conicTo;
    funcs.cubic_to = &Decomposer::cubicTo;
    if (FT_Outline_Decompose(&slot->outline, &funcs, &d) != 0) {
        Engine::Log::Warning("Typeface: the outline of glyph " + std::to_string(glyphIndex) + " is broken");
        // Drops the commands gathered before the error, so no partial outline gets out; metrics
        // and bounds remain.
        glyph->Path->Commands.clear();
        return glyph;
    }
    // No further move follows the last contour, so its 'Z' has to be added here.
    d.close();
    return glyph;
}

} // namespace Halvane::Extrudo
