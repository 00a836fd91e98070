/*
 * Defines the interface through which a glyph's outline reaches a tessellator, a base that does
 * nothing with the glyph, and a builder that replays its path. The base shares ownership of the
 * font, from which the replaying builder takes its scale. Results end up in the tessellator passed
 * in, not in the builder.
 */
#pragma once
// Feeds glyph outlines to a contour tessellator.
#include "props/text/extrudo/Contour.h"
#include "props/text/extrudo/GlyphPath.h"
#include "props/text/extrudo/IExtrudoFont.h"

#include <memory>
#include <vector>

namespace Halvane::Extrudo {

class GlyphContourTesselator;

class IPathBuilder {
public:
    virtual ~IPathBuilder() = default;
    virtual void CreateContoursFromGlyph(const Glyph* glyph) = 0;
    virtual void ApplyTesselator(GlyphContourTesselator* tesselator, const Glyph* glyph) = 0;
};

class PathBuilderBase : public IPathBuilder {
public:
    explicit PathBuilderBase(std::shared_ptr<IExtrudoFont> font) : font_(std::move(font)) {}
    // Discards earlier contours and builds none from the glyph.
    void CreateContoursFromGlyph(const Glyph*) override { contours_ = {}; }
    void ApplyTesselator(GlyphContourTesselator*, const Glyph*) override {}

protected:
    std::shared_ptr<IExtrudoFont> font_;
    std::vector<Contour> contours_;
};

// Walks the glyph's M/L/Q/C/Z commands, scaled to layout units, into the tessellator.
class OpenCSPathBuilder : public PathBuilderBase {
public:
    using PathBuilderBase::PathBuilderBase;
    // Overrides the base so that contours_ is left as it was.
    void CreateContoursFromGlyph(const Glyph*) override {}
    void ApplyTesselator(GlyphContourTesselator* tesselator, const Glyph* glyph) override;
};

} // namespace Halvane::Extrudo
