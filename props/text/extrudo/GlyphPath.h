#pragma once
// A glyph's outline as drawing commands: "M" move, "L" line, "Q" quadratic (X1,Y1 control),
// "C" cubic (X1,Y1 and X2,Y2 controls), "Z" close. Coordinates in the units they were read in.
#include <memory>
#include <vector>

namespace Halvane::Extrudo {

struct PathCommand {
    char Type = 'M';
    float X = 0, Y = 0, X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
};

struct GlyphPath {
    std::vector<PathCommand> Commands;

    // A copy with every coordinate of every command multiplied by `scale`.
    GlyphPath Scaled(float scale) const;
};

// Integer box in design units.
struct GlyphBounds {
    int XMin = 0, YMin = 0, XMax = 0, YMax = 0;
};

// The reader's glyph: outline and metrics in design units.
struct Glyph {
    unsigned Index = 0;
    int AdvanceWidth = 0;
    int LeftSideBearing = 0;
    GlyphBounds Bounds;
    std::shared_ptr<GlyphPath> Path; // absent when the face holds no outline for the glyph
};

} // namespace Halvane::Extrudo
