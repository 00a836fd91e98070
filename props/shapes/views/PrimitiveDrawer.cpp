/*
 * Turns flat primitives into coloured triangles, appended to Vertices, Colors and Indices. Filled
 * figures become an outline that FillOutline cuts up with EarClip. Bordered ones go through
 * Stroke, which measures the path, splits it into dashes and builds the pieces from quads, joins
 * and discs. A ColorAt function gives a vertex its colour from its position. Dashes and Gradient
 * are shared settings that must be set before a draw call, and Reset returns them to their
 * defaults along with emptying the geometry.
 */
#include "props/shapes/views/PrimitiveDrawer.h"

#include "engine/base/Numbers.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace Quorvel::Shapes {

namespace {

constexpr float kPi = 3.14159265f;
// Segments of a full turn; shorter arcs get their share, such as 24 for a quarter.
constexpr int kCircleSegments = 96;
constexpr int kMaxDashes = 1000;
constexpr int kMaxSides = 256; // beyond this a regular polygon is a circle at any render size

bool Finite(float v) { return std::isfinite(v); }
// Positive when b lies counter-clockwise of a with y pointing up; the corner and winding tests
// below rest on this sign.
float Cross(glm::vec2 a, glm::vec2 b) { return a.x * b.y - a.y * b.x; }
glm::vec2 Polar(glm::vec2 c, float r, float a) { return c + r * glm::vec2(std::cos(a), std::sin(a)); }

// An open arc includes both end points: an exact quarter turn has 24 steps and 25 points. A full
// one ignores the end angle and returns 96 points without repeating the first, since its users
// close the ring themselves. A negative sweep runs clockwise.
std::vector<glm::vec2> ArcPoints(glm::vec2 c, float r, float start, float end, bool full) {
    float sweep = end - start;
    if (full) sweep = 2.0f * kPi;
    const int n = std::max(2, Engine::SaturateToInt(std::ceil(std::abs(sweep) / (2.0f * kPi) * kCircleSegments)));
    std::vector<glm::vec2> out;
    const int count = full ? n : n + 1;
    for (int i = 0; i < count; ++i)
        out.push_back(Polar(c, r, start + sweep * static_cast<float>(i) / static_cast<float>(n)));
    return out;
}

// The point at arc length s along the path and the index of its segment.
glm::vec2 PointAt(const std::vector<glm::vec2>& p, const std::vector<float>& acc, float s, size_t& seg) {
    while (seg + 1 < acc.size() && acc[seg + 1] < s) ++seg;
    // The segment index only moves forward, so calls sharing it need a rising s. It must also not
    // exceed the last entry of acc, or the index would pass the final segment; DashIntervals caps
    // its ends for this.
    const float len = acc[seg + 1] - acc[seg];
    const float t = len > 0.0f ? (s - acc[seg]) / len : 0.0f;
    // The modulo lets the last segment of a closed path run back to the first point.
    return glm::mix(p[seg], p[(seg + 1) % p.size()], std::clamp(t, 0.0f, 1.0f));
}

} // namespace

void PrimitiveDrawer::Reset() {
    Vertices.clear();
    Colors.clear();
    Indices.clear();
    Dashes = DashStyle{};
    Gradient = GradientStyle{};
}

// An enabled gradient replaces the flat colour entirely. Its start and end are measured from the
// origin given, which for most figures is their centre.
PrimitiveDrawer::ColorAt PrimitiveDrawer::Fill(glm::vec4 flat, glm::vec2 origin) const {
    if (!Gradient.Enabled) return [flat](glm::vec2) { return flat; };
    // Copied into the function, so it does not depend on the drawer's later state.
    const GradientStyle g = Gradient;
    return [g, origin](glm::vec2 p) {
        const glm::vec2 q = p - origin;
        float t = 0.0f;
        if (g.Radial) {
            const float d = glm::length(q - g.Start);
            // A zero or broken radius leaves only the centre in the start colour.
            t = g.Radius > 0.0f && Finite(g.Radius) ? d / g.Radius : (d > 0.0f ? 1.0f : 0.0f);
        } else {
            const glm::vec2 e = g.End - g.Start;
            const float ee = glm::dot(e, e);
            // Projects the point on the gradient line. From 0, 0 to 10, 0, a point at 2.5, 7 gives
            // 25 / 100, or 0.25; its distance from the line does not count. A line without length
            // gives the start colour.
            t = ee > 0.0f && Finite(ee) ? glm::dot(q - g.Start, e) / ee : 0.0f;
        }
        return glm::mix(g.StartColor, g.EndColor, std::clamp(Finite(t) ? t : 0.0f, 0.0f, 1.0f));
    };
}

// Cuts one corner at a time off a ring of indices until three are left. A simple outline of n
// points gives n - 2 triangles, so a square gives two. The indices count from the first point
// given, and callers add their own vertex base. Fewer than three points give none.
std::vector<std::uint32_t> PrimitiveDrawer::EarClip(const std::vector<glm::vec2>& points) {
    std::vector<std::uint32_t> out;
    const size_t n = points.size();
    if (n < 3) return out;
    float area = 0.0f;
    for (size_t i = 0; i < n; ++i) area += Cross(points[i], points[(i + 1) % n]);
    // The sum is twice the signed area. Multiplying the tests by its sign lets outlines of either
    // winding pass through the same comparisons.
    const float sign = area >= 0.0f ? 1.0f : -1.0f;
    std::vector<std::uint32_t> ring(n);
    for (size_t i = 0; i < n; ++i) ring[i] = static_cast<std::uint32_t>(i);
    size_t guard = 0;
    while (ring.size() > 3 && guard < n * n) {
        // A pass takes one corner out of the ring, either as an ear or by dropping it, so the loop
        // ends even for outlines that cross themselves.
        ++guard;
        bool clipped = false;
        for (size_t i = 0; i < ring.size(); ++i) {
            const auto ia = ring[(i + ring.size() - 1) % ring.size()], ib = ring[i], ic = ring[(i + 1) % ring.size()];
            const glm::vec2 a = points[ia], b = points[ib], c = points[ic];
            if (sign * Cross(b - a, c - b) <= 0.0f) continue; // reflex or flat corner
            bool inside = false;
            for (auto j : ring) {
                if (j == ia || j == ib || j == ic) continue;
                // Points lying exactly on one of the ear's corners are passed over, so doubled
                // points in an outline do not block the cut.
                const glm::vec2 p = points[j];
                // A corner on the ear's edge blocks it too: clipping there would cover the notch it makes.
                if (p == a || p == b || p == c) continue;
                if (sign * Cross(b - a, p - a) >= 0.0f && sign * Cross(c - b, p - b) >= 0.0f &&
                    sign * Cross(a - c, p - c) >= 0.0f) {
                    inside = true;
                    break;
                }
            }
            if (inside) continue;
            out.insert(out.end(), {ia, ib, ic});
            ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(i));
            clipped = true;
            break;
        }
        if (!clipped) ring.erase(ring.begin()); // degenerate outline: drop a corner and go on
    }
    if (ring.size() == 3) out.insert(out.end(), {ring[0], ring[1], ring[2]});
    return out;
}

// Returns the start and end of each dash as distances along the outline. Length 10 with 5 dashes
// and spacing 0.5 has a period of 2 and dashes at 0 to 1, 2 to 3, up to 8 to 9. Snapped end to end
// on an open outline, the period becomes 10 / 4.5, about 2.22, and the last dash ends at 10.
std::vector<glm::vec2> PrimitiveDrawer::DashIntervals(const DashStyle& d, float length, bool closed) {
    if (!(length > 0.0f) || !Finite(length)) return {};
    if (!d.Enabled) return {{0.0f, length}};
    // No dash to lay out (a count below one or a broken one): the outline stays solid.
    if (!Finite(d.Count) || d.Count < 1.0f) return {{0.0f, length}};
    const int count = std::min(Engine::SaturateToInt(d.Count), kMaxDashes);
    // The share of a period left empty. At 0 the dashes touch, and at 1 they have no length and
    // none is returned.
    const float spacing = Finite(d.Spacing) ? std::clamp(d.Spacing, 0.0f, 1.0f) : 0.5f;
    float period = length / static_cast<float>(count);
    // End to end on an open outline: the last dash ends where the outline does.
    if (d.Snap == DashSnap::EndToEnd && !closed && count > 1) period = length / (static_cast<float>(count) - spacing);
    const float dash = period * (1.0f - spacing);
    // The offset counts in periods and only its fraction matters. End-to-end dashes ignore it, as
    // a shift would pull them off the ends.
    const float shift = d.Snap == DashSnap::EndToEnd && !closed
                            ? 0.0f
                            : (Finite(d.Offset) ? std::fmod(d.Offset, 1.0f) : 0.0f) * period;
    std::vector<glm::vec2> out;
    // Starts one period early so that a dash shifted across the start keeps its visible part. In
    // the example above, an offset of 0.75 gives 0 to 0.5 first and 9.5 to 10 last.
    for (float s = shift - period; s < length; s += period) {
        const float a = std::max(s, 0.0f), b = std::min(s + dash, length);
        if (b > a) out.emplace_back(a, b);
    }
    return out;
}

void PrimitiveDrawer::FillOutline(const std::vector<glm::vec2>& outline, const ColorAt& color) {
    // Taken before the new points go in, so the triangle indices can be moved to where this
    // outline begins.
    const auto base = static_cast<std::uint32_t>(Vertices.size());
    for (const auto& p : outline) {
        Vertices.push_back(p);
        Colors.push_back(color(p));
    }
    const auto tris = EarClip(outline);
    // Vertex colours blend linearly, so a gradient over a large face is sampled on a finer grid:
    // triangles are split until no side is longer than a sixteenth of the gradient's extent.
    const float extent = !Gradient.Enabled ? 0.0f
                         : Gradient.Radial ? Gradient.Radius
                                           : glm::length(Gradient.End - Gradient.Start);
    // This test looks at the drawer's gradient, not at the colour function, so an enabled gradient
    // also refines shapes that bring their own colours, such as Polyline. Otherwise the triangles
    // share the outline's vertices.
    if (!(extent > 0.0f) || !Finite(extent)) {
        for (auto i : tris) Indices.push_back(base + i);
        return;
    }
    // With an extent of 160 the limit is 10. A longest side of 100 is halved four times to 6.25,
    // turning one triangle into 256.
    const float maxSide = extent / 16.0f;
    // A std::function, because the lambda has to call itself by name.
    std::function<void(glm::vec2, glm::vec2, glm::vec2, int)> split = [&](glm::vec2 a, glm::vec2 b, glm::vec2 c,
                                                                          int depth) {
        const float side = std::max({glm::length(b - a), glm::length(c - b), glm::length(a - c)});
        // The depth limit caps a triangle at 4096 pieces, however small the gradient is against
        // the face.
        if (depth >= 6 || side <= maxSide) {
            const auto i = static_cast<std::uint32_t>(Vertices.size());
            for (glm::vec2 p : {a, b, c}) {
                Vertices.push_back(p);
                Colors.push_back(color(p));
            }
            Indices.insert(Indices.end(), {i, i + 1, i + 2});
            return;
        }
        const glm::vec2 ab = (a + b) * 0.5f, bc = (b + c) * 0.5f, ca = (c + a) * 0.5f;
        split(a, ab, ca, depth + 1);
        split(ab, b, bc, depth + 1);
        split(ca, bc, c, depth + 1);
        split(ab, bc, ca, depth + 1);
    };
    for (size_t t = 0; t + 2 < tris.size(); t += 3)
        split(outline[tris[t]], outline[tris[t + 1]], outline[tris[t + 2]], 0);
}

// Here h is half the thickness. From 0, 0 to 10, 0 with h 1 the quad spans y from -1 to 1. The
// ends are cut square at a and b, so corners and caps are left to Join and Disc.
void PrimitiveDrawer::Segment(glm::vec2 a, glm::vec2 b, float h, const ColorAt& color) {
    const glm::vec2 d = b - a;
    const float len = glm::length(d);
    if (!(len > 0.0f)) return;
    const glm::vec2 n = glm::vec2(-d.y, d.x) / len * h;
    FillOutline({a - n, b - n, b + n, a + n}, color);
}

// The path is the middle line and h the half-width on either side. A closed path must not repeat
// its first point, since the closing segment is added here.
void PrimitiveDrawer::Stroke(const std::vector<glm::vec2>& path, bool closed, float h, bool dashed, bool roundEnds,
                             const ColorAt& color) {
    if (path.size() < 2 || !(h > 0.0f) || !Finite(h)) return;
    const size_t segs = closed ? path.size() : path.size() - 1;
    // Running lengths, one entry more than there are segments: a closed square of side 10 gives 0,
    // 10, 20, 30, 40.
    std::vector<float> acc{0.0f};
    for (size_t i = 0; i < segs; ++i) acc.push_back(acc.back() + glm::length(path[(i + 1) % path.size()] - path[i]));
    DashStyle style = Dashes;
    // The argument can only switch dashes off for this call; it cannot enable them against the
    // drawer's setting.
    style.Enabled = dashed && Dashes.Enabled;
    const bool rounded = style.Enabled && style.Type == DashType::Rounded;
    const bool shaped = style.Enabled && (style.Type == DashType::Angled || style.Type == DashType::Chevron);
    // Without dashes this is a single interval over the whole length, so solid and dashed strokes
    // share the same path.
    for (const auto& iv : DashIntervals(style, acc.back(), closed)) {
        size_t seg = 0;
        // A piece is the cut point at the start, the path's corners strictly inside the interval,
        // then the cut point at the end. On that square the interval 5 to 15 yields three points,
        // with the corner at 10 in the middle.
        std::vector<glm::vec2> piece{PointAt(path, acc, iv.x, seg)};
        while (seg + 1 < acc.size() && acc[seg + 1] < iv.y) piece.push_back(path[(++seg) % path.size()]);
        piece.push_back(PointAt(path, acc, iv.y, seg));
        if (shaped) {
            ShapedDash(piece, h, style, color);
            continue;
        }
        for (size_t i = 0; i + 1 < piece.size(); ++i) Segment(piece[i], piece[i + 1], h, color);
        // Corners inside a piece are mitred so outlines stay solid and hard corners stay sharp.
        for (size_t i = 1; i + 1 < piece.size(); ++i)
            Join(piece[i - 1], piece[i], piece[i + 1], h, PolylineJoin::Miter, color);
        if (rounded || roundEnds) {
            // The discs reach h past both ends, so a rounded piece is longer than its interval by
            // the full thickness.
            Disc(piece.front(), h, color);
            Disc(piece.back(), h, color);
        }
    }
    // A solid closed stroke starts and ends at the first point, which the loop over inner corners
    // does not reach, so that corner is joined here.
    if (closed && !style.Enabled) Join(path.back(), path.front(), path[1], h, PolylineJoin::Miter, color);
}

void PrimitiveDrawer::ShapedDash(const std::vector<glm::vec2>& piece, float h, const DashStyle& style,
                                 const ColorAt& color) {
    // Both sides of the piece, offset along the normals averaged at its inner points.
    const size_t n = piece.size();
    std::vector<glm::vec2> left(n), right(n);
    auto normal = [](glm::vec2 d) {
        const float l = glm::length(d);
        // A zero vector for coinciding points avoids a division by zero and leaves that point on
        // the middle line.
        return l > 0.0f ? glm::vec2(-d.y, d.x) / l : glm::vec2(0.0f);
    };
    for (size_t i = 0; i < n; ++i) {
        // The direction runs from the previous point to the next. At the ends, where one of them
        // does not exist, the point itself stands in.
        const glm::vec2 a = normal(piece[std::min(i + 1, n - 1)] - piece[i > 0 ? i - 1 : 0]);
        left[i] = piece[i] + a * h;
        right[i] = piece[i] - a * h;
    }
    const glm::vec2 d0 = piece[1] - piece[0], d1 = piece[n - 1] - piece[n - 2];
    const float l0 = glm::length(d0), l1 = glm::length(d1);
    if (!(l0 > 0.0f) || !(l1 > 0.0f)) return;
    // The ends lean by the half-width times the modifier: a slant (angled) or a point (chevron).
    const float lean = h * (Finite(style.Modifier) ? style.Modifier : 1.0f);
    const glm::vec2 t0 = d0 / l0 * lean, t1 = d1 / l1 * lean;
    std::vector<glm::vec2> outline;
    if (style.Type == DashType::Angled) {
        // The two sides move in opposite directions: with h 2 and modifier 1 the left goes 2
        // forward and the right 2 back, a slant of 45 degrees.
        left.front() += t0, right.front() -= t0, left.back() += t1, right.back() -= t1;
        // The right side forward and the left side backward form one ring, as EarClip needs.
        outline.assign(right.begin(), right.end());
        outline.insert(outline.end(), left.rbegin(), left.rend());
    } else { // chevron: a point at the front, the matching notch at the back
        outline.assign(right.begin(), right.end());
        outline.push_back(piece.back() + t1);
        outline.insert(outline.end(), left.rbegin(), left.rend());
        outline.push_back(piece.front() + t0);
    }
    FillOutline(outline, color);
}

// A fan of 96 triangles around the centre. It does not pass through FillOutline, so a gradient is
// sampled only at the centre and the rim.
void PrimitiveDrawer::Disc(glm::vec2 c, float r, const ColorAt& color) {
    if (!(r > 0.0f) || !Finite(r)) return;
    const auto base = static_cast<std::uint32_t>(Vertices.size());
    Vertices.push_back(c);
    Colors.push_back(color(c));
    const auto rim = ArcPoints(c, r, 0.0f, 0.0f, true);
    for (const auto& p : rim) {
        Vertices.push_back(p);
        Colors.push_back(color(p));
    }
    const auto n = static_cast<std::uint32_t>(rim.size());
    for (std::uint32_t i = 0; i < n; ++i) Indices.insert(Indices.end(), {base, base + 1 + i, base + 1 + (i + 1) % n});
}

// The radius is that of the middle line: radius 10 and thickness 2 cover 9 to 11.
void PrimitiveDrawer::Ring(glm::vec2 c, float r, float thickness, const ColorAt& color) {
    Stroke(ArcPoints(c, r, 0.0f, 0.0f, true), true, thickness * 0.5f, true, false, color);
}

void PrimitiveDrawer::Pie(glm::vec2 c, float r, float start, float end, const ColorAt& color) {
    if (!(r > 0.0f) || !Finite(r) || !Finite(start) || !Finite(end)) return;
    auto outline = ArcPoints(c, r, start, end, false);
    // Putting the centre first turns the open arc into a closed slice, with both straight sides
    // implied.
    outline.insert(outline.begin(), c);
    FillOutline(outline, color);
}

// Open even when the angles span a full turn, so the ends get caps and no join, unlike Ring.
void PrimitiveDrawer::Arc(glm::vec2 c, float r, float thickness, float start, float end, bool roundCaps,
                          const ColorAt& color) {
    if (!Finite(start) || !Finite(end)) return;
    Stroke(ArcPoints(c, r, start, end, false), false, thickness * 0.5f, true, roundCaps, color);
}

// A negative border means a filled rectangle; a border of zero draws nothing, because Stroke
// rejects a zero width. The radii follow the order of the corners below: with y up, bottom left,
// top left, top right, bottom right.
void PrimitiveDrawer::Rectangle(glm::vec2 c, glm::vec2 size, glm::vec4 radii, float border, glm::vec4 color) {
    const glm::vec2 half = glm::abs(size) * 0.5f;
    if (!(half.x > 0.0f && half.y > 0.0f) || !Finite(half.x) || !Finite(half.y)) return;
    const bool bordered = border >= 0.0f;
    // Limited to half the shorter side, where the border closes over the middle.
    const float w = bordered ? std::min({Finite(border) ? border : 0.0f, half.x, half.y}) : 0.0f;
    // Keeps the outer edge at the requested size. A 10 by 6 rectangle with border 2 is stroked
    // along half-extents 4 and 2, and an outer radius of 3 becomes 2 on that line.
    const glm::vec2 h = half - glm::vec2(w * 0.5f); // a border is stroked along its middle line
    const float limit = std::min(h.x, h.y);
    const glm::vec2 corners[4] = {{-h.x, -h.y}, {-h.x, h.y}, {h.x, h.y}, {h.x, -h.y}};
    const glm::vec2 toward[4] = {{1, 1}, {1, -1}, {-1, -1}, {-1, 1}};
    // Each corner's arc runs clockwise, from the side before it to the side after it.
    const float startAngle[4] = {kPi * 1.5f, kPi, kPi * 0.5f, 0.0f};
    std::vector<glm::vec2> outline;
    for (int i = 0; i < 4; ++i) {
        // The limit is half the shorter side of the outline, so two neighbouring arcs can meet but
        // not overlap.
        const float rr = std::clamp(Finite(radii[i]) ? radii[i] - w * 0.5f : 0.0f, 0.0f, limit);
        if (rr <= 0.0f) {
            outline.push_back(c + corners[i]);
            continue;
        }
        const glm::vec2 centre = c + corners[i] + toward[i] * rr;
        auto arc = ArcPoints(centre, rr, startAngle[i], startAngle[i] - kPi * 0.5f, false);
        outline.insert(outline.end(), arc.begin(), arc.end());
    }
    const ColorAt fill = Fill(color, c);
    if (bordered) Stroke(outline, true, w * 0.5f, true, false, fill);
    else FillOutline(outline, fill);
}

// Replaces corners by arcs that touch both sides. A right angle between sides of 10 with roundness
// 1 gets a quarter circle of radius 5, and with roundness 0.5 one of radius 2.5. Outlines with
// fewer than three points or without a positive roundness come back unchanged.
std::vector<glm::vec2> PrimitiveDrawer::RoundCorners(const std::vector<glm::vec2>& outline, float roundness) {
    const size_t n = outline.size();
    if (n < 3 || !(roundness > 0.0f) || !Finite(roundness)) return outline;
    const float k = std::min(roundness, 1.0f);
    std::vector<glm::vec2> out;
    for (size_t i = 0; i < n; ++i) {
        const glm::vec2 p = outline[i], a = outline[(i + n - 1) % n], b = outline[(i + 1) % n];
        const float la = glm::length(a - p), lb = glm::length(b - p);
        if (!(la > 0.0f) || !(lb > 0.0f)) {
            out.push_back(p);
            continue;
        }
        const glm::vec2 ua = (a - p) / la, ub = (b - p) / lb;
        // The fillet touches both sides at distance d from the corner; a full roundness meets the
        // next corner's fillet half-way along the shorter side.
        const float d = k * 0.5f * std::min(la, lb);
        const float half = 0.5f * std::acos(std::clamp(glm::dot(ua, ub), -1.0f, 1.0f));
        // A straight corner would put the arc's centre infinitely far away and a folded one would
        // have no radius, so both keep their point.
        if (!(half > 1e-4f) || !(half < kPi * 0.5f - 1e-4f)) {
            out.push_back(p);
            continue;
        }
        // Half the corner angle, the distance d and the radius form a right triangle, with the
        // centre on the bisector as its far end.
        const float r = d * std::tan(half);
        const glm::vec2 centre = p + glm::normalize(ua + ub) * (d / std::cos(half));
        const glm::vec2 from = p + ua * d - centre, to = p + ub * d - centre;
        // Both angles lie between -180 and 180 degrees, so their difference can go the long way:
        // from 170 to -170 is -340, which the loops below turn into 20.
        float a0 = std::atan2(from.y, from.x), a1 = std::atan2(to.y, to.x);
        // The short way round, the way the outline turns.
        float sweep = a1 - a0;
        while (sweep > kPi) sweep -= 2.0f * kPi;
        while (sweep < -kPi) sweep += 2.0f * kPi;
        // Nine points a corner, so a rounded triangle has 27.
        const int steps = 8;
        for (int j = 0; j <= steps; ++j) out.push_back(Polar(centre, r, a0 + sweep * static_cast<float>(j) / steps));
    }
    return out;
}

// At angle zero the first corner points up. A negative border fills the polygon, as for Rectangle.
void PrimitiveDrawer::RegularPolygon(int sides, glm::vec2 c, float radius, float angle, float border, glm::vec4 color,
                                     float roundness) {
    sides = std::min(sides, kMaxSides);
    if (sides < 3 || !(radius > 0.0f) || !Finite(radius) || !Finite(angle)) return;
    std::vector<glm::vec2> outline;
    // A mitred corner reaches further out than half the border. For a square with border 2 it is 1
    // / cos 45 degrees, about 1.41, so the middle line is pulled in by that much and the outer
    // tips land on the radius.
    const float inset = border >= 0.0f ? border * 0.5f / std::cos(kPi / static_cast<float>(sides)) : 0.0f;
    for (int i = 0; i < sides; ++i)
        outline.push_back(Polar(c, radius - inset,
                                angle + kPi * 0.5f + 2.0f * kPi * static_cast<float>(i) / static_cast<float>(sides)));
    outline = RoundCorners(outline, roundness);
    const ColorAt fill = Fill(color, c);
    if (border >= 0.0f) Stroke(outline, true, border * 0.5f, true, false, fill);
    else FillOutline(outline, fill);
}

void PrimitiveDrawer::Triangle(glm::vec2 a, glm::vec2 b, glm::vec2 cc, float border, glm::vec4 ca, glm::vec4 cb,
                               glm::vec4 ccol, float roundness) {
    const float area = Cross(b - a, cc - a);
    // A flat triangle is refused because the colour weights divide by this area.
    if (area == 0.0f || !Finite(area)) return;
    // Corner colours blend barycentrically over the whole triangle.
    const ColorAt color = [=](glm::vec2 p) {
        // At corner a the first weight is 1 and the others are 0. The area keeps its sign, so the
        // division works for either winding.
        const float wa = Cross(b - p, cc - p) / area, wb = Cross(cc - p, a - p) / area;
        return ca * wa + cb * wb + ccol * (1.0f - wa - wb);
    };
    const auto outline = RoundCorners({a, b, cc}, roundness);
    if (border < 0.0f) {
        FillOutline(outline, color);
        return;
    }
    // The border is centred on the triangle's sides, half of it outside, whereas Rectangle and
    // RegularPolygon keep theirs within the given size.
    Stroke(outline, true, border * 0.5f, true, false, color);
}

void PrimitiveDrawer::Polygon(const std::vector<glm::vec2>& points, glm::vec4 color) {
    // Gradient coordinates are taken as they are, from the drawing's origin and not from the
    // polygon's centre.
    glm::vec2 origin(0.0f);
    FillOutline(points, Fill(color, origin));
}

// Builds its segments directly instead of through Stroke, so dash settings have no effect. Colours
// belong to points and blend along the segment between them.
void PrimitiveDrawer::Polyline(const std::vector<glm::vec2>& points, const std::vector<glm::vec4>& colors,
                               float thickness, PolylineJoin join, bool closed) {
    const float h = thickness * 0.5f;
    if (points.size() < 2 || !(h > 0.0f) || !Finite(h)) return;
    const size_t n = points.size();
    // Points beyond the end of the colour list are fully transparent.
    auto colorOf = [&](size_t i) { return i < colors.size() ? colors[i] : glm::vec4(0.0f); };
    const size_t segs = closed ? n : n - 1;
    for (size_t i = 0; i < segs; ++i) {
        const size_t j = (i + 1) % n;
        const glm::vec2 a = points[i], b = points[j];
        const glm::vec4 ca = colorOf(i), cb = colorOf(j);
        const float len2 = glm::dot(b - a, b - a);
        Segment(a, b, h, [=](glm::vec2 p) {
            const float t = len2 > 0.0f ? std::clamp(glm::dot(p - a, b - a) / len2, 0.0f, 1.0f) : 0.0f;
            return glm::mix(ca, cb, t);
        });
    }
    // An open line has no join at its two ends; a closed one also joins at the first and last
    // points.
    for (size_t i = closed ? 0 : 1; i < (closed ? n : n - 1); ++i) {
        const glm::vec4 col = colorOf(i);
        Join(points[(i + n - 1) % n], points[i], points[(i + 1) % n], h, join, [col](glm::vec2) { return col; });
    }
}

// Fills the gap that two segment quads leave on the outside of a corner. Simple leaves it open and
// Round covers it with a disc; the rest get a wedge.
void PrimitiveDrawer::Join(glm::vec2 prev, glm::vec2 p, glm::vec2 next, float h, PolylineJoin join,
                           const ColorAt& color) {
    if (join == PolylineJoin::Simple) return;
    if (join == PolylineJoin::Round) {
        Disc(p, h, color);
        return;
    }
    const glm::vec2 d0 = p - prev, d1 = next - p;
    if (!(glm::length(d0) > 0.0f) || !(glm::length(d1) > 0.0f)) return;
    const glm::vec2 u0 = glm::normalize(d0), u1 = glm::normalize(d1);
    const float turn = Cross(u0, u1);
    // Zero for a straight line and for a full reversal; in the second case the two normals would
    // cancel and have no bisector.
    if (turn == 0.0f) return;
    const float side = turn > 0.0f ? -1.0f : 1.0f; // the outer side of the corner
    const glm::vec2 n0 = side * glm::vec2(-u0.y, u0.x) * h, n1 = side * glm::vec2(-u1.y, u1.x) * h;
    std::vector<glm::vec2> wedge{p, p + n0};
    const glm::vec2 bis = glm::normalize(n0 + n1);
    // The cosine of half the turn. A right-angle turn gives about 0.707, putting the mitre's tip
    // about 1.41 half-widths from the corner.
    const float cosHalf = glm::dot(bis, n0) / h;
    // Miters longer than four half-widths are cut to a bevel.
    if (join == PolylineJoin::Miter && cosHalf > 0.25f) wedge.push_back(p + bis * (h / cosHalf));
    wedge.push_back(p + n1);
    FillOutline(wedge, color);
}

void PrimitiveDrawer::Quad(const glm::vec2 (&p)[4], const glm::vec4 (&c)[4]) {
    const auto base = static_cast<std::uint32_t>(Vertices.size());
    for (int i = 0; i < 4; ++i) {
        Vertices.push_back(p[i]);
        Colors.push_back(c[i]);
    }
    // Clipping rather than a fixed diagonal also handles a quad with an inward corner, in either
    // winding.
    for (auto i : EarClip({p[0], p[1], p[2], p[3]})) Indices.push_back(base + i);
}

void PrimitiveDrawer::Line(glm::vec2 a, glm::vec2 b, float thickness, LineCap cap, glm::vec4 ca, glm::vec4 cb) {
    const float h = thickness * 0.5f;
    const float len = glm::length(b - a);
    if (!(h > 0.0f) || !Finite(h) || !(len > 0.0f) || !Finite(len)) return;
    const glm::vec2 u = (b - a) / len;
    // A square cap lengthens the line by half its thickness at both ends: from 0 to 10 with
    // thickness 2 it runs from -1 to 11.
    const glm::vec2 a2 = cap == LineCap::Square ? a - u * h : a, b2 = cap == LineCap::Square ? b + u * h : b;
    const ColorAt color = [=](glm::vec2 p) {
        // Measured from the original ends, so the clamp gives the caps the plain end colours.
        return glm::mix(ca, cb, std::clamp(glm::dot(p - a, u) / len, 0.0f, 1.0f));
    };
    Stroke({a2, b2}, false, h, true, cap == LineCap::Round, color);
}

} // namespace Quorvel::Shapes
