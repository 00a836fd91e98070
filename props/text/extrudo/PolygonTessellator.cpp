/*
 * Runs GLU's tessellator over the stored contours and repacks what its callbacks deliver into flat
 * vertex and element lists. AddContour gathers input; Tessellate feeds it to GLU, whose callbacks
 * write into a local Run, and then converts the recorded primitives to triangles or to boundary
 * loops. Contours remain stored after a run, so they can be tessellated again with another rule or
 * element type, while the results are replaced.
 */
#include "props/text/extrudo/PolygonTessellator.h"

#include "engine/log/Log.h"

#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace Halvane::Extrudo {

namespace {

// One run of GLU: input and combined vertices are numbered in one space (their data pointer).
struct Run {
    std::vector<glm::dvec3> points;      // every input vertex, then every combined one
    std::vector<glm::dvec3> coords;      // GLU keeps pointers to these until the polygon ends
    std::vector<std::uint32_t> sequence; // point numbers of the current primitive
    std::vector<std::vector<std::uint32_t>> primitives;
    GLenum kind = 0;
    bool failed = false;

    static Run& Of(void* d) { return *static_cast<Run*>(d); }
    static void GLAPIENTRY Begin(GLenum type, void* d) {
        Of(d).kind = type;
        Of(d).sequence.clear();
    }
    static void GLAPIENTRY Vertex(void* v, void* d) {
        // The pointer is really a vertex number in disguise and must not be dereferenced; number 0
        // arrives as a null pointer.
        Of(d).sequence.push_back(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(v)));
    }
    // The finished list is moved away; Begin clears sequence before the next primitive fills it.
    static void GLAPIENTRY End(void* d) { Of(d).primitives.push_back(std::move(Of(d).sequence)); }
    static void GLAPIENTRY EdgeFlag(GLboolean, void*) {} // its presence makes GLU emit plain triangles
    // GLU calls this where edges cross or vertices merge, and without it would report an error
    // there. The new position is appended to points and its number handed back, so later Vertex
    // calls can refer to it. Weights and source vertices are not needed, since position is the one
    // thing kept per vertex.
    static void GLAPIENTRY Combine(GLdouble c[3], void* data[4], GLfloat w[4], void** out, void* d) {
        Run& r = Of(d);
        (void)data;
        (void)w;
        r.points.emplace_back(c[0], c[1], c[2]);
        *out = reinterpret_cast<void*>(static_cast<std::uintptr_t>(r.points.size() - 1));
    }
    static void GLAPIENTRY Error(GLenum code, void* d) {
        // Just sets a flag, as this runs inside GLU; Tessellate checks it once the polygon has
        // ended.
        Of(d).failed = true;
        Engine::Log::Warning(std::string("PolygonTessellator: ") + reinterpret_cast<const char*>(gluErrorString(code)));
    }
};

// Shoelace formula, ignoring z: positive for counter-clockwise with y up. The corners (0,0),
// (2,0), (2,1), (0,1) sum to 4 and give 2; in reverse order they give -2. Products are taken in
// double to limit rounding.
double SignedAreaXY(const std::vector<glm::vec3>& pts) {
    double a = 0;
    for (size_t i = 0, n = pts.size(); i < n; ++i) {
        const glm::vec3 &p = pts[i], &q = pts[(i + 1) % n];
        a += static_cast<double>(p.x) * q.y - static_cast<double>(q.x) * p.y;
    }
    return a / 2;
}

GLenum GluRule(WindingRules r) {
    switch (r) {
    case WindingRules::EvenOdd: return GLU_TESS_WINDING_ODD;
    case WindingRules::Positive: return GLU_TESS_WINDING_POSITIVE;
    case WindingRules::Negative: return GLU_TESS_WINDING_NEGATIVE;
    case WindingRules::AbsGeqTwo: return GLU_TESS_WINDING_ABS_GEQ_TWO;
    default: return GLU_TESS_WINDING_NONZERO;
    }
}

} // namespace

void PolygonTessellator::AddContour(const std::vector<glm::vec3>& points, ContourOrientation orientation) {
    std::vector<glm::vec3> c = points;
    if (orientation != ContourOrientation::Original) {
        const bool clockwise = SignedAreaXY(c) < 0;
        // Reverses just when the actual and wanted directions differ: a contour of area -1 with
        // CounterClockwise asked for is turned round. A zero area counts as counter-clockwise.
        if (clockwise != (orientation == ContourOrientation::Clockwise)) std::reverse(c.begin(), c.end());
    }
    contours_.push_back(std::move(c));
}

bool PolygonTessellator::Tessellate(WindingRules rule, ElementType type, const glm::vec3& normal) {
    vertices_.clear();
    elements_.clear();
    normal_ = normal;
    // No input is a success with empty results, not an error.
    if (contours_.empty()) return true;

    std::unique_ptr<GLUtesselator, void (*)(GLUtesselator*)> tess(gluNewTess(), gluDeleteTess);
    if (!tess) {
        Engine::Log::Error("PolygonTessellator: no tessellator");
        return false;
    }
    Run run;
    gluTessCallback(tess.get(), GLU_TESS_BEGIN_DATA, reinterpret_cast<_GLUfuncptr>(&Run::Begin));
    gluTessCallback(tess.get(), GLU_TESS_VERTEX_DATA, reinterpret_cast<_GLUfuncptr>(&Run::Vertex));
    gluTessCallback(tess.get(), GLU_TESS_END_DATA, reinterpret_cast<_GLUfuncptr>(&Run::End));
    gluTessCallback(tess.get(), GLU_TESS_COMBINE_DATA, reinterpret_cast<_GLUfuncptr>(&Run::Combine));
    gluTessCallback(tess.get(), GLU_TESS_ERROR_DATA, reinterpret_cast<_GLUfuncptr>(&Run::Error));
    if (type == ElementType::Polygons)
        gluTessCallback(tess.get(), GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<_GLUfuncptr>(&Run::EdgeFlag));
    gluTessProperty(tess.get(), GLU_TESS_WINDING_RULE, GluRule(rule));
    // In boundary mode GLU delivers closed line loops instead of filled triangles.
    gluTessProperty(tess.get(), GLU_TESS_BOUNDARY_ONLY, type == ElementType::BoundaryContours ? GL_TRUE : GL_FALSE);
    // Giving the normal keeps GLU from deriving one from the points, so the output direction does
    // not depend on the input.
    gluTessNormal(tess.get(), normal.x, normal.y, normal.z);

    size_t total = 0;
    for (const auto& c : contours_) total += c.size();
    // Required, not just faster: GLU holds addresses inside coords until the polygon ends, and a
    // growing vector would move its elements. points may grow in Combine, because GLU knows its
    // entries by number.
    run.coords.reserve(total);
    run.points.reserve(total);
    gluTessBeginPolygon(tess.get(), &run);
    for (const auto& c : contours_) {
        gluTessBeginContour(tess.get());
        for (const auto& p : c) {
            run.coords.emplace_back(p.x, p.y, p.z);
            run.points.push_back(run.coords.back());
            gluTessVertex(tess.get(), &run.coords.back().x,
                          reinterpret_cast<void*>(static_cast<std::uintptr_t>(run.points.size() - 1)));
        }
        gluTessEndContour(tess.get());
    }
    gluTessEndPolygon(tess.get());
    // Leaves before anything is converted, so both result lists stay empty after an error.
    if (run.failed) return false;

    auto point = [&](std::uint32_t n) { return run.points[n]; };
    if (type == ElementType::Polygons) {
        // Shared output vertices, numbered in order of first use.
        std::vector<std::int64_t> slot(run.points.size(), -1);
        // Copies a point to the output when first used and returns its new index. Points 5, 2, 7
        // become 0, 1, 2, and a later use of 2 gives 1 again.
        auto out = [&](std::uint32_t n) {
            if (slot[n] < 0) {
                slot[n] = static_cast<std::int64_t>(vertices_.size());
                vertices_.push_back(glm::vec3(run.points[n]));
            }
            return static_cast<std::uint32_t>(slot[n]);
        };
        for (const auto& prim : run.primitives) {
            for (size_t i = 0; i + 2 < prim.size(); i += 3) {
                const glm::dvec3 a = point(prim[i]), b = point(prim[i + 1]), c = point(prim[i + 2]);
                // Tested before out is called, so a dropped triangle adds no vertices.
                if (glm::length(glm::cross(b - a, c - a)) <= 0.0) continue; // zero-area triangle
                elements_.push_back(out(prim[i]));
                elements_.push_back(out(prim[i + 1]));
                elements_.push_back(out(prim[i + 2]));
            }
        }
    } else {
        for (const auto& prim : run.primitives) {
            if (prim.size() < 3) continue;
            std::vector<glm::vec3> loop;
            for (auto n : prim) loop.push_back(glm::vec3(point(n)));
            if (SignedAreaXY(loop) == 0.0) continue; // zero-area boundary
            // The start index is the vertex count before the loop is appended, so this must
            // precede the insert. Loops of 4 and 3 points give 0,4,4,3; vertices are not shared
            // between loops.
            elements_.push_back(static_cast<std::uint32_t>(vertices_.size()));
            elements_.push_back(static_cast<std::uint32_t>(loop.size()));
            vertices_.insert(vertices_.end(), loop.begin(), loop.end());
        }
    }
    return true;
}

} // namespace Halvane::Extrudo
