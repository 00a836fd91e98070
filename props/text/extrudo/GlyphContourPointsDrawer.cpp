/*
 * Records a glyph outline as coloured line segments and a text log. Read plays the path's commands
 * through the drawing methods; pen movements go through step, which joins the pen position prev_
 * to the new point and moves the pen there. Nothing is rendered here: the segments wait in lines_
 * for a caller.
 */
#include "props/text/extrudo/GlyphContourPointsDrawer.h"

#include "engine/log/Log.h"

#include <cstdio>

namespace Halvane::Extrudo::DebugUtilities {

namespace {
// Zero alpha: a pen move still gets its entry in the line list, without a visible colour.
const glm::vec4 kMove(0, 0, 0, 0), kGreen(0, 1, 0, 1), kBlue(0, 0, 1, 1), kMagenta(1, 0, 1, 1);

std::string Point(const glm::vec3& p) {
    char s[96];
    std::snprintf(s, sizeof s, "(%.5f, %.5f, %.5f)", p.x, p.y, p.z);
    return s;
}
} // namespace

void GlyphContourPointsDrawer::BeginRead(int contourCount) {
    lines_.clear();
    trace_ = "Begin read: " + std::to_string(contourCount) + " contours.\n";
}

void GlyphContourPointsDrawer::step(const char* name, const glm::vec3& to, const glm::vec4& color) {
    // Stored before prev_ changes, since the segment starts at the old pen position.
    lines_.push_back({prev_, to, color, DEBUG_DURATION});
    prev_ = to;
    trace_ += std::string(name) + Point(to) + "\n";
}

void GlyphContourPointsDrawer::MoveTo(float x0, float y0) { step("MoveTo ", {x0, y0, 0}, kMove); }
void GlyphContourPointsDrawer::LineTo(float x1, float y1) { step("LineTo ", {x1, y1, 0}, kGreen); }
// Curves are drawn as one line to their end point; control points are not drawn.
void GlyphContourPointsDrawer::Curve3(float, float, float x2, float y2) { step("Curve3 ", {x2, y2, 0}, kBlue); }
void GlyphContourPointsDrawer::Curve4(float, float, float, float, float x3, float y3) {
    step("Curve4 ", {x3, y3, 0}, kGreen);
}

void GlyphContourPointsDrawer::CloseContour() {
    // The marker is a stroke of 0.25 along z at the pen; prev_ stays put.
    lines_.push_back({prev_, prev_ + glm::vec3(0, 0, 0.25f), kMagenta, DEBUG_DURATION});
    trace_ += "Close " + Point(prev_) + "\n";
}

void GlyphContourPointsDrawer::EndRead() { Engine::Log::Info(trace_); }

void GlyphContourPointsDrawer::Read(const GlyphPath& path) {
    int contours = 0;
    // Counted ahead of the replay because BeginRead writes the number into the trace's first line.
    for (const auto& c : path.Commands) contours += c.Type == 'M';
    BeginRead(contours);
    for (const auto& c : path.Commands) {
        switch (c.Type) {
        case 'M': MoveTo(c.X, c.Y); break;
        case 'L': LineTo(c.X, c.Y); break;
        case 'Q': Curve3(c.X1, c.Y1, c.X, c.Y); break;
        case 'C': Curve4(c.X1, c.Y1, c.X2, c.Y2, c.X, c.Y); break;
        case 'Z': CloseContour(); break;
        default: break;
        }
    }
    EndRead();
}

} // namespace Halvane::Extrudo::DebugUtilities
