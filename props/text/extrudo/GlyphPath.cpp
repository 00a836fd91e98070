/*
 * Produces a rescaled copy of an outline, end points and control points alike, leaving the command
 * types, their order and the source untouched.
 */
#include "props/text/extrudo/GlyphPath.h"

namespace Halvane::Extrudo {

GlyphPath GlyphPath::Scaled(float scale) const {
    GlyphPath out;
    out.Commands.reserve(Commands.size());
    for (PathCommand c : Commands) {
        c.X *= scale;
        c.Y *= scale;
        c.X1 *= scale;
        c.Y1 *= scale;
        c.X2 *= scale;
        c.Y2 *= scale;
        out.Commands.push_back(c);
    }
    return out;
}

} // namespace Halvane::Extrudo
