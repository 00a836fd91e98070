/*
 * Turns Bezier contours into coloured triangle lists for fills and strokes. TessellateScene
 * flattens each contour once and hands the polylines to the fill, which takes all contours of a
 * shape together so that they can cut holes in one another, and to the stroke, which takes them
 * one by one. GLU delivers fill triangles through callbacks that share one FillState on the stack
 * of TessellateFill, while stroke pieces go through a Builder that appends to the geometry in
 * progress. Indices are local to one geometry, so merging the strokes of several contours has to
 * shift them.
 */
#include "props/shapes/views/VectorTessellator.h"

#include "engine/base/Numbers.h"
#include "engine/log/Log.h"

#include <GL/glu.h>
#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <deque>

namespace Quorvel::Shapes {

namespace {

constexpr float kPi = 3.14159265358979f;
// Round corners and caps are fans of at most this angle per triangle.
constexpr float kRoundStep = 0.1f;

// Unsigned angle in radians, 0 to pi. A zero vector yields 0, so a vanishing tangent never
// triggers the turn test in FlattenCubic. The clamp keeps rounding from pushing the cosine past 1,
// where acos would return NaN.
float Angle(glm::vec2 a, glm::vec2 b) {
    const float la = glm::length(a), lb = glm::length(b);
    if (la <= 0.0f || lb <= 0.0f) return 0.0f;
    return std::acos(std::clamp(glm::dot(a, b) / (la * lb), -1.0f, 1.0f));
}

// Cross product over base length: for p (1, 2) and the line (0, 0) to (4, 0) it is 8 / 4 = 2. When
// a and b coincide there is no line, and the distance to that point is returned instead.
float DistanceToLine(glm::vec2 p, glm::vec2 a, glm::vec2 b) {
    const glm::vec2 d = b - a;
    const float len = glm::length(d);
    if (len <= 0.0f) return glm::length(p - a);
    return std::abs(d.x * (p.y - a.y) - d.y * (p.x - a.x)) / len;
}

// Walks a cubic in parameter steps and keeps the points the options ask for; the end point always.
void FlattenCubic(const BezierSegment& c, const TessellationOptions& o, std::vector<glm::vec2>& out) {
    const float step = o.SamplingStepSize > 0.0f ? o.SamplingStepSize : 0.01f;
    // A step of 0.25 gives n = 4 and samples at 0.25, 0.5 and 0.75; a step of 1 or more leaves
    // only the end point. The upper bound limits the work for tiny steps.
    const int n = std::clamp(Engine::CeilToInt(1.0f / step), 1, 4096);
    glm::vec2 last = Bezier::Eval(c, 0.0f);
    glm::vec2 lastTangent = Bezier::Derivative(c, 0.0f);
    glm::vec2 prev = last;
    for (int i = 1; i < n; ++i) {
        const float u = static_cast<float>(i) / static_cast<float>(n);
        const glm::vec2 p = Bezier::Eval(c, u);
        const glm::vec2 tangent = Bezier::Derivative(c, u);
        // One passing test is enough to keep the sample, so a StepDistance of 0 keeps them all,
        // and a large one leaves the decision to the two deviation tests.
        const bool far = glm::length(p - last) >= o.StepDistance;
        // The previous sample stands for the curve between the last kept point and p. Right after
        // a point was kept, prev equals last and the distance is 0.
        const bool strays = o.MaxCordDeviation > 0.0f && DistanceToLine(prev, last, p) > o.MaxCordDeviation;
        const bool turns = o.MaxTanAngleDeviation > 0.0f && Angle(lastTangent, tangent) > o.MaxTanAngleDeviation;
        if (far || strays || turns) {
            out.push_back(p);
            last = p;
            lastTangent = tangent;
        }
        prev = p;
    }
    // The control point itself is used, not an evaluated one, so that the next cubic starts
    // exactly here. The start point is left to the caller.
    out.push_back(c.P3);
}

// Drops points that repeat their predecessor (and, when closed, the first).
std::vector<glm::vec2> Clean(const std::vector<glm::vec2>& pts, bool closed) {
    // Each point is compared with the last one kept, not with its input neighbour, so a run of
    // near-identical points collapses to its first. Later normalisation of edge directions relies
    // on no zero-length edge remaining.
    std::vector<glm::vec2> out;
    for (const auto& p : pts)
        if (out.empty() || glm::length(p - out.back()) > 1e-7f) out.push_back(p);
    // The closing edge is implied by the wrap-around, so a repeated first point would add an edge
    // of no length. At least one point survives.
    if (closed)
        while (out.size() > 1 && glm::length(out.back() - out.front()) <= 1e-7f) out.pop_back();
    return out;
}

// Appends triangles to a geometry it only references, which must outlive it. Corners are not
// shared between triangles: each Tri adds three vertices of its own.
class Builder {
public:
    explicit Builder(TessellatedGeometry& g) : g_(g) {}
    std::uint32_t Add(glm::vec2 p) {
        g_.Vertices.push_back(p);
        return static_cast<std::uint32_t>(g_.Vertices.size() - 1);
    }
    void Tri(glm::vec2 a, glm::vec2 b, glm::vec2 c) {
        const std::uint32_t i = Add(a), j = Add(b), k = Add(c);
        g_.Indices.insert(g_.Indices.end(), {i, j, k});
    }
    void Quad(glm::vec2 a, glm::vec2 b, glm::vec2 c, glm::vec2 d) {
        Tri(a, b, c);
        Tri(a, c, d);
    }
    // Fan around `centre` from `from` (an offset) turning by `angle` radians (sign: direction).
    void Fan(glm::vec2 centre, glm::vec2 from, float angle) {
        // A half turn needs 3.14 / 0.1, rounded up to 32 triangles; an angle below 0.1 still gets
        // one.
        const int steps = std::max(1, Engine::CeilToInt(std::abs(angle) / kRoundStep));
        glm::vec2 a = from;
        for (int s = 1; s <= steps; ++s) {
            // Every spoke is rotated from the original offset rather than from the previous spoke,
            // so rounding does not build up and the last one lands on the full angle.
            const float t = angle * static_cast<float>(s) / static_cast<float>(steps);
            const glm::vec2 b(from.x * std::cos(t) - from.y * std::sin(t), from.x * std::sin(t) + from.y * std::cos(t));
            Tri(centre, centre + a, centre + b);
            a = b;
        }
    }

private:
    TessellatedGeometry& g_;
};

glm::vec2 Normal(glm::vec2 d) { return {-d.y, d.x}; }

// Fills the wedge that two edge quads leave open on the outer side of a bend at p. d0 and d1 are
// the unit directions of the incoming and outgoing edge.
void Corner(Builder& b, glm::vec2 p, glm::vec2 d0, glm::vec2 d1, float h, const VectorStroke& stroke) {
    const float cross = d0.x * d1.y - d0.y * d1.x;
    const float dot = glm::dot(d0, d1);
    if (std::abs(cross) < 1e-7f && dot > 0.0f) return; // straight on
    // The outer side of a left turn is the right one.
    const float side = cross > 0.0f ? -1.0f : 1.0f;
    // For d0 = (1, 0) and d1 = (0, 1), a left turn, cross is 1 and side is -1, giving o0 = (0, -h)
    // and o1 = (h, 0): the outer corners of the two quads.
    const glm::vec2 o0 = side * Normal(d0) * h, o1 = side * Normal(d1) * h;
    switch (stroke.Corners) {
    case PathCorner::Round: {
        const float turn = Angle(o0, o1);
        b.Fan(p, o0, (o0.x * o1.y - o0.y * o1.x) >= 0.0f ? turn : -turn);
        return;
    }
    case PathCorner::Tipped: {
        const glm::vec2 bisector = o0 + o1;
        const float len = glm::length(bisector);
        if (len > 1e-9f && h > 0.0f) {
            const glm::vec2 dir = bisector / len;
            // Cosine of half the turn. In a right-angle bend it is 0.707, so the mitre ratio is
            // 1.41 and the tip sits 1.41 h from p, where the outer edges meet.
            const float cosHalf = glm::dot(dir, o0) / h;
            if (cosHalf > 0.0f && 1.0f / cosHalf <= stroke.TippedCornerLimit) {
                const glm::vec2 tip = dir * (h / cosHalf);
                b.Tri(p, p + o0, p + tip);
                b.Tri(p, p + tip, p + o1);
                return;
            }
        }
        break; // past the mitre limit: bevelled
    }
    case PathCorner::Beveled: break;
    }
    b.Tri(p, p + o0, p + o1);
}

// A cap at end point p; d points out of the stroke.
void Cap(Builder& b, glm::vec2 p, glm::vec2 d, float h, PathEnding ending) {
    const glm::vec2 n = Normal(d) * h;
    // n lies a quarter turn counter-clockwise from d, so turning by minus pi sweeps the half disc
    // through d, away from the stroke. Chop adds nothing.
    if (ending == PathEnding::Square) b.Quad(p + n, p - n, p - n + d * h, p + n + d * h);
    else if (ending == PathEnding::Round) b.Fan(p, n, -kPi);
}

// GLU tessellator callbacks gather triangles into a geometry.
struct FillState {
    struct Vertex {
        GLdouble xyz[3];
        std::uint32_t index;
    };
    TessellatedGeometry* geometry = nullptr;
    // GLU holds on to pointers to these entries until the polygon ends. A deque keeps its elements
    // in place when it grows at the back, whereas a vector would move them.
    std::deque<Vertex> vertices;
    bool failed = false;
};

// Nothing to record: with only plain triangles arriving, the primitive type carries no
// information.
void GLAPIENTRY OnBegin(GLenum, void*) {}
void GLAPIENTRY OnEdgeFlag(GLboolean, void*) {} // its presence makes GLU emit plain triangles
void GLAPIENTRY OnVertex(void* vertex, void* data) {
    auto* state = static_cast<FillState*>(data);
    state->geometry->Indices.push_back(static_cast<FillState::Vertex*>(vertex)->index);
}
// Called where contours cross or points merge. The new point joins both the geometry and the
// deque, because GLU passes the returned pointer back to OnVertex later.
void GLAPIENTRY OnCombine(GLdouble coords[3], void* [4], GLfloat[4], void** out, void* data) {
    auto* state = static_cast<FillState*>(data);
    const auto index = static_cast<std::uint32_t>(state->geometry->Vertices.size());
    state->geometry->Vertices.emplace_back(static_cast<float>(coords[0]), static_cast<float>(coords[1]));
    state->vertices.push_back({{coords[0], coords[1], 0.0}, index});
    *out = &state->vertices.back();
}
// Only marks the failure; the partial result is discarded by TessellateFill once GLU has finished.
void GLAPIENTRY OnError(GLenum error, void* data) {
    static_cast<FillState*>(data)->failed = true;
    Engine::Log::Warning(std::string("vector fill could not be tessellated: ") +
                         reinterpret_cast<const char*>(gluErrorString(error)));
}

using Callback = void(GLAPIENTRY*)();

} // namespace

std::vector<glm::vec2> VectorTessellator::Flatten(const BezierContour& contour, const TessellationOptions& options) {
    const auto cubics = Bezier::Cubics(contour);
    std::vector<glm::vec2> pts;
    if (cubics.empty()) {
        // A lone anchor has no curve but still yields its point, which both fill and stroke later
        // reject as too short.
        if (!contour.Segments.empty()) pts.push_back(contour.Segments.front().P0);
        return pts;
    }
    pts.push_back(cubics.front().P0);
    for (const auto& c : cubics) FlattenCubic(c, options, pts);
    return Clean(pts, contour.Closed);
}

TessellatedGeometry VectorTessellator::TessellateFill(const std::vector<std::vector<glm::vec2>>& polygons,
                                                      const glm::vec4& color) {
    TessellatedGeometry g;
    g.Color = color;
    GLUtesselator* tess = gluNewTess();
    if (!tess) {
        Engine::Log::Error("vector fill: no tessellator");
        return g;
    }
    FillState state;
    state.geometry = &g;
    gluTessCallback(tess, GLU_TESS_BEGIN_DATA, reinterpret_cast<Callback>(&OnBegin));
    gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<Callback>(&OnEdgeFlag));
    gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<Callback>(&OnVertex));
    gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<Callback>(&OnCombine));
    gluTessCallback(tess, GLU_TESS_ERROR_DATA, reinterpret_cast<Callback>(&OnError));
    // Contours wound the same way merge, while an inner one wound the opposite way brings the
    // count back to 0 and becomes a hole.
    gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
    gluTessNormal(tess, 0.0, 0.0, 1.0);
    // The state handed over here is what each callback receives as its last argument.
    gluTessBeginPolygon(tess, &state);
    for (const auto& poly : polygons) {
        if (poly.size() < 3) continue;
        gluTessBeginContour(tess);
        for (const auto& p : poly) {
            const auto index = static_cast<std::uint32_t>(g.Vertices.size());
            g.Vertices.push_back(p);
            state.vertices.push_back({{p.x, p.y, 0.0}, index});
            gluTessVertex(tess, state.vertices.back().xyz, &state.vertices.back());
        }
        gluTessEndContour(tess);
    }
    gluTessEndPolygon(tess);
    gluDeleteTess(tess);
    // A geometry is returned whole or without triangles, and TessellateScene drops it in the
    // latter case.
    if (state.failed || g.Indices.size() % 3 != 0) {
        g.Indices.clear();
        g.Vertices.clear();
    }
    return g;
}

TessellatedGeometry VectorTessellator::TessellateStroke(const std::vector<glm::vec2>& polyline, bool closed,
                                                        const VectorStroke& stroke) {
    TessellatedGeometry g;
    g.Color = stroke.Color;
    const auto pts = Clean(polyline, closed);
    const float h = std::max(stroke.HalfThickness, 0.0f);
    if (pts.size() < 2 || h <= 0.0f) return g;
    Builder b(g);
    const size_t n = pts.size();
    const size_t edges = closed ? n : n - 1;
    // Direction of the edge leaving point i. The modulo lets the last point of a closed line lead
    // back to the first.
    auto dir = [&](size_t i) { return glm::normalize(pts[(i + 1) % n] - pts[i]); };
    for (size_t i = 0; i < edges; ++i) {
        const glm::vec2 a = pts[i], c = pts[(i + 1) % n];
        const glm::vec2 off = Normal(dir(i)) * h;
        b.Quad(a + off, a - off, c - off, c + off);
    }
    // A closed line has a corner at every point; an open one only between its ends, which get caps
    // instead.
    for (size_t i = closed ? 0 : 1; i < (closed ? n : n - 1); ++i)
        Corner(b, pts[i], dir((i + n - 1) % n), dir(i), h, stroke);
    if (!closed) {
        Cap(b, pts.front(), -dir(0), h, stroke.Head);
        Cap(b, pts.back(), dir(n - 2), h, stroke.Tail);
    }
    return g;
}

std::vector<TessellatedGeometry> VectorTessellator::TessellateScene(const std::vector<VectorShape>& shapes,
                                                                    const TessellationOptions& options) {
    std::vector<TessellatedGeometry> out;
    for (const auto& shape : shapes) {
        std::vector<std::vector<glm::vec2>> polylines;
        // One polyline is stored per contour even if it is empty, so that the stroke loop can look
        // up Closed by the same index.
        for (const auto& contour : shape.Contours) polylines.push_back(Flatten(contour, options));
        if (shape.Fill) {
            auto g = TessellateFill(polylines, shape.Fill->Color);
            if (!g.Indices.empty()) out.push_back(std::move(g));
        }
        if (shape.Stroke) {
            TessellatedGeometry all;
            all.Color = shape.Stroke->Color;
            for (size_t i = 0; i < polylines.size(); ++i) {
                auto g = TessellateStroke(polylines[i], shape.Contours[i].Closed, *shape.Stroke);
                // If the first contour produced 12 vertices, index 0 of the second becomes 12.
                const auto base = static_cast<std::uint32_t>(all.Vertices.size());
                all.Vertices.insert(all.Vertices.end(), g.Vertices.begin(), g.Vertices.end());
                for (auto idx : g.Indices) all.Indices.push_back(base + idx);
            }
            if (!all.Indices.empty()) out.push_back(std::move(all));
        }
    }
    return out;
}

} // namespace Quorvel::Shapes
