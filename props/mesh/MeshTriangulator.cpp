/*
 * Turns contours into a constrained Delaunay triangulation and copies it out as plain point and
 * index arrays. One CDT object passes through each stage: insertion, marking by nesting, area
 * refinement and smoothing. Each vertex's info carries its input number, which Extract uses to put
 * input points first, so vertices made by the triangulation must be unnumbered before it runs.
 * Extract also reads the in-domain marks, so MarkDomains has to come before it. Refinement and
 * smoothing change the CDT in place, which is why each finished stage is extracted first as the
 * fallback for the next.
 */
#include "props/mesh/MeshTriangulator.h"

#include "engine/log/Log.h"

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Delaunay_mesh_face_base_2.h>
#include <CGAL/Delaunay_mesh_size_criteria_2.h>
#include <CGAL/Delaunay_mesh_vertex_base_2.h>
#include <CGAL/Delaunay_mesher_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_vertex_base_with_info_2.h>
#include <CGAL/lloyd_optimize_mesh_2.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <list>
#include <map>
#include <set>

namespace Quorvel::Mesh {

namespace {
using K = CGAL::Exact_predicates_inexact_constructions_kernel;
using Vb = CGAL::Triangulation_vertex_base_with_info_2<std::int64_t, K, CGAL::Delaunay_mesh_vertex_base_2<K>>;
using Fb = CGAL::Delaunay_mesh_face_base_2<K>;
using Tds = CGAL::Triangulation_data_structure_2<Vb, Fb>;
using CDT = CGAL::Constrained_Delaunay_triangulation_2<K, Tds, CGAL::Exact_predicates_tag>;
using Point = CDT::Point;
using Face_handle = CDT::Face_handle;

// Refines by triangle area only: no angle bound, no edge-length bound.
class AreaCriteria : public CGAL::Delaunay_mesh_size_criteria_2<CDT> {
    using Base = CGAL::Delaunay_mesh_size_criteria_2<CDT>;
    double maxArea_;

public:
    using Quality = Base::Quality;
    explicit AreaCriteria(double maxArea) : Base(0.0, 0.0), maxArea_(maxArea) {}

    // The mesher gets this predicate from is_bad_object and uses it both to pick faces to split
    // and to rank them.
    class Is_bad : public Base::Is_bad {
        double maxArea_;

    public:
        Is_bad(double maxArea, const K& traits) : Base::Is_bad(0.0, 0.0, traits), maxArea_(maxArea) {}
        // The size part of a quality is area divided by the limit, so 30 against a limit of 10
        // gives 3 and the face must be split, while exactly 1 is accepted.
        CGAL::Mesh_2::Face_badness operator()(const Quality q) const {
            return q.size() > 1 ? CGAL::Mesh_2::IMPERATIVELY_BAD : CGAL::Mesh_2::NOT_BAD;
        }
        CGAL::Mesh_2::Face_badness operator()(const Face_handle& fh, Quality& q) const {
            const double area = std::abs(
                CGAL::to_double(CGAL::area(fh->vertex(0)->point(), fh->vertex(1)->point(), fh->vertex(2)->point())));
            // The first part is the same for every face, so only the area ratio ranks them. A
            // limit of zero or less gives ratio 0, which never counts as bad.
            q = Quality(1.0, maxArea_ > 0.0 ? area / maxArea_ : 0.0);
            return (*this)(q);
        }
    };
    Is_bad is_bad_object() const { return Is_bad(maxArea_, this->traits); }
};

// In-domain faces by nesting: odd nesting levels (counted across constrained edges from the
// infinite face) are inside.
void MarkDomains(CDT& cdt) {
    for (auto f = cdt.all_faces_begin(); f != cdt.all_faces_end(); ++f) f->set_in_domain(false);
    // Also serves as the visited set: a face keeps the first level it is given.
    std::map<Face_handle, int> level;
    std::list<CDT::Edge> border;
    auto flood = [&](Face_handle start, int index) {
        if (level.count(start)) return;
        std::list<Face_handle> queue{start};
        while (!queue.empty()) {
            Face_handle fh = queue.front();
            queue.pop_front();
            if (level.count(fh)) continue;
            level[fh] = index;
            for (int i = 0; i < 3; ++i) {
                Face_handle n = fh->neighbor(i);
                if (level.count(n)) continue;
                // Edges that stop the flood are parked here and crossed later, one level deeper.
                if (cdt.is_constrained(CDT::Edge(fh, i))) border.push_back(CDT::Edge(fh, i));
                else queue.push_back(n);
            }
        }
    };
    flood(cdt.infinite_face(), 0);
    // First in, first out, so all regions of one level are flooded before any deeper one and each
    // gets its smallest crossing count.
    while (!border.empty()) {
        CDT::Edge e = border.front();
        border.pop_front();
        Face_handle n = e.first->neighbor(e.second);
        if (!level.count(n)) flood(n, level[e.first] + 1);
    }
    for (auto f = cdt.finite_faces_begin(); f != cdt.finite_faces_end(); ++f) {
        auto it = level.find(f);
        f->set_in_domain(it != level.end() && it->second % 2 == 1);
    }
}

// Numbers in the result are positions in Points, not input numbers. If input 3 repeats input 1,
// the vertices carry 0, 1, 2 and 4, and the last becomes point 3.
TriResult Extract(const CDT& cdt, std::int64_t inputCount) {
    TriResult r;
    std::map<CDT::Vertex_handle, std::int64_t> number;
    std::vector<std::pair<std::int64_t, CDT::Vertex_handle>> inputs;
    std::vector<CDT::Vertex_handle> added;
    for (auto v = cdt.finite_vertices_begin(); v != cdt.finite_vertices_end(); ++v) {
        if (v->info() >= 0 && v->info() < inputCount) inputs.emplace_back(v->info(), v);
        else added.push_back(v);
    }
    // The triangulation's vertex order need not be the input order, so it is restored here.
    std::sort(inputs.begin(), inputs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [i, v] : inputs) {
        number[v] = static_cast<std::int64_t>(r.Points.size());
        r.Points.emplace_back(static_cast<float>(v->point().x()), static_cast<float>(v->point().y()));
    }
    for (auto& v : added) {
        number[v] = static_cast<std::int64_t>(r.Points.size());
        r.Points.emplace_back(static_cast<float>(v->point().x()), static_cast<float>(v->point().y()));
    }
    // The face list's order follows the triangulation's memory layout, so the triangles are put
    // in one order of their own (each from its lowest corner, winding kept, then sorted): the same
    // outline meshes the same way wherever the heap places it.
    std::vector<std::array<std::int64_t, 3>> tris;
    for (auto f = cdt.finite_faces_begin(); f != cdt.finite_faces_end(); ++f) {
        if (!f->is_in_domain()) continue;
        std::array<std::int64_t, 3> t{number[f->vertex(0)], number[f->vertex(1)], number[f->vertex(2)]};
        // Rotating rather than sorting the corners keeps the winding: 5, 2, 7 becomes 2, 7, 5.
        std::rotate(t.begin(), std::min_element(t.begin(), t.end()), t.end());
        tris.push_back(t);
    }
    std::sort(tris.begin(), tris.end());
    for (const auto& t : tris) r.Triangles.insert(r.Triangles.end(), t.begin(), t.end());
    return r;
}
} // namespace

// Takes half the absolute cross product of two sides, in doubles: (0,0), (4,0), (0,3) gives 6. An
// empty result gives 0.
double MeshTriangulator::LargestTriangleArea(const TriResult& r) {
    double best = 0.0;
    for (size_t t = 0; t + 2 < r.Triangles.size(); t += 3) {
        const glm::dvec2 a(r.Points[r.Triangles[t]]), b(r.Points[r.Triangles[t + 1]]), c(r.Points[r.Triangles[t + 2]]);
        best = std::max(best, std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5);
    }
    return best;
}

TriResult MeshTriangulator::Triangulate(const std::vector<TriContour>& contours, double maxArea, int smoothPasses) {
    CDT cdt;
    std::int64_t next = 0;
    // Vertices that already hold an input number. Handles stay valid while more points are
    // inserted, so they can serve as keys.
    std::set<CDT::Vertex_handle> numbered;
    // Vertices the triangulation makes itself (crossings, refinement) carry no input number.
    auto unnumberOthers = [&] {
        for (auto v = cdt.finite_vertices_begin(); v != cdt.finite_vertices_end(); ++v)
            if (!numbered.count(v)) v->info() = -1;
    };
    try {
        for (const auto& c : contours) {
            if (c.Points.size() < 2) {
                // Skipped points still use up their numbers, so later contours keep their
                // positions in the whole input.
                next += static_cast<std::int64_t>(c.Points.size());
                continue;
            }
            std::vector<CDT::Vertex_handle> vs;
            for (const auto& p : c.Points) {
                auto v = cdt.insert(Point(p.x, p.y));
                if (numbered.insert(v).second) v->info() = next; // a repeated point keeps its first number
                ++next;
                vs.push_back(v);
            }
            for (size_t i = 0; i < vs.size(); ++i) {
                // The modulo joins the last point back to the first.
                auto a = vs[i], b = vs[(i + 1) % vs.size()];
                // Repeated neighbouring points share one vertex, and a constraint needs two
                // different ends.
                if (a != b) cdt.insert_constraint(a, b);
            }
        }
    } catch (const std::exception& e) {
        Engine::Log::Error(std::string("triangulation failed: ") + e.what());
        return {};
    }
    // Points all on one line (or one point) leave no faces: the face walk below needs a plane.
    if (cdt.dimension() < 2) return {};
    // Vertices made where constraints cross were given no info above, and a stray value could pass
    // for an input number.
    unnumberOthers();
    MarkDomains(cdt);
    TriResult coarse = Extract(cdt, next);
    if (maxArea <= 0.0) return coarse;
    if (LargestTriangleArea(coarse) < 0.01) {
        Engine::Log::Error("Invalid Mesh: Largest triangle area too small");
        return coarse;
    }
    TriResult refined;
    try {
        CGAL::Delaunay_mesher_2<CDT, AreaCriteria> mesher(cdt, AreaCriteria(maxArea));
        // True tells the mesher that the domain is already marked, so it keeps the nesting marks
        // instead of working out its own.
        mesher.init(true);
        mesher.refine_mesh();
        // Refinement has inserted new vertices, so the numbering is cleaned again before
        // extraction.
        unnumberOthers();
        refined = Extract(cdt, next);
    } catch (const std::exception& e) {
        Engine::Log::Error(std::string("mesh refinement failed: ") + e.what());
        return coarse;
    }
    if (smoothPasses <= 0) return refined;
    try {
        // With both thresholds at zero, small movements do not end the smoothing early; the pass
        // count is the limit.
        CGAL::lloyd_optimize_mesh_2(cdt, CGAL::parameters::max_iteration_number = smoothPasses,
                                    CGAL::parameters::convergence = 0.0, CGAL::parameters::freeze_bound = 0.0);
        return Extract(cdt, next);
    } catch (...) {
        Engine::Log::Error("smooth mesh error!");
        return refined;
    }
}

} // namespace Quorvel::Mesh
