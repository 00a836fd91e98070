/*
 * Replays a glyph's outline into a tessellator, from BeginRead to EndRead, after scaling it by the
 * font's factor. A null tessellator, glyph or path is logged and leaves the tessellator untouched.
 * font_ must be set, as it is used without a check.
 */
#include "engine/log/Log.h"
#include "props/text/extrudo/GlyphContourTesselator.h"
#include "props/text/extrudo/IPathBuilder.h"

namespace Halvane::Extrudo {

void OpenCSPathBuilder::ApplyTesselator(GlyphContourTesselator* tesselator, const Glyph* glyph) {
    if (!tesselator) {
        Engine::Log::Warning("tesselator is null");
        return;
    }
    if (!glyph) {
        Engine::Log::Warning("glyph is null");
        return;
    }
    if (!glyph->Path) {
        Engine::Log::Warning("glyphpath is null");
        return;
    }
    const GlyphPath path = glyph->Path->Scaled(font_->ScaleToPixelOffset());
    // The count is passed as 0 because the tessellator ignores it.
    tesselator->BeginRead(0);
    try {
        for (const PathCommand& c : path.Commands) {
            switch (c.Type) {
            case 'M': tesselator->MoveTo(c.X, c.Y); break;
            case 'L': tesselator->LineTo(c.X, c.Y); break;
            case 'Q': tesselator->Curve3(c.X1, c.Y1, c.X, c.Y); break;
            case 'C': tesselator->Curve4(c.X1, c.Y1, c.X2, c.Y2, c.X, c.Y); break;
            case 'Z': tesselator->CloseContour(); break;
            default: break;
            }
        }
    } catch (...) {
        // EndRead also runs when a command throws, so contours closed up to then are still
        // tessellated before the exception goes on to the caller.
        tesselator->EndRead();
        throw;
    }
    tesselator->EndRead();
}

} // namespace Halvane::Extrudo
