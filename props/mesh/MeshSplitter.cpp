/*
 * Cuts a triangle mesh by a plane into two closed pieces. Split sorts each triangle's corners by
 * side, adds points where edges cross the plane, and passes both parts to Emit. The crossing lines
 * it gathers go to Cap, which joins them into outlines, triangulates those and covers the opening
 * of each piece. ToMesh turns a piece into an engine mesh.
 */
#include "props/mesh/MeshSplitter.h"

#include "engine/mesh/Mesh.h"
#include "props/mesh/MeshTriangulator.h"

#include <cmath>
#include <map>
#include <tuple>

namespace Quorvel::Mesh {

std::shared_ptr<Engine::Mesh> PieceGeometry::ToMesh() const {
    auto mesh = Engine::Mesh::Create();
    mesh->SetVertices(Vertices);
    mesh->SetUVs(UVs);
    // Colours are set only when there is one per vertex.
    if (Colors.size() == Vertices.size()) mesh->SetColors(Colors);
    mesh->SetIndices(Triangles);
    // Tangents are built from the normals, so the normals come first.
    mesh->RecalculateNormals();
    mesh->RecalculateTangents();
    mesh->RecalculateBounds();
    return mesh;
}

namespace {
struct Corner {
    glm::vec3 p;
    glm::vec2 uv;
    glm::vec4 c;
};

Corner Lerp(const Corner& a, const Corner& b, float t) {
    return {a.p + (b.p - a.p) * t, a.uv + (b.uv - a.uv) * t, a.c + (b.c - a.c) * t};
}

// Fans out from the first corner, which needs a convex polygon; a triangle cut by a plane gives at
// most four corners. Four corners yield (0,1,2) and (0,2,3). Each polygon gets its own vertices,
// even along shared edges.
void Emit(PieceGeometry& g, const std::vector<Corner>& polygon) {
    if (polygon.size() < 3) return;
    const auto base = static_cast<std::uint32_t>(g.Vertices.size());
    for (const auto& c : polygon) {
        g.Vertices.push_back(c.p);
        g.UVs.push_back(c.uv);
        g.Colors.push_back(c.c);
    }
    for (std::uint32_t k = 1; k + 1 < polygon.size(); ++k)
        g.Triangles.insert(g.Triangles.end(), {base, base + k, base + k + 1});
}

// Cut points meet where their positions agree to about a micro-unit.
using Key = std::tuple<long long, long long, long long>;
// Rounding absorbs float noise: x = 0.5 and x = 0.5000001 both become 500000.
Key KeyOf(glm::vec3 p) { return {std::llround(p.x * 1e6), std::llround(p.y * 1e6), std::llround(p.z * 1e6)}; }

// Closes `g` with the cut's outlines (segments run with the positive part on their left when
// seen from the normal's side); the cap faces away from `outward`'s opposite.
void Cap(PieceGeometry& g, const std::vector<std::pair<Corner, Corner>>& segments, glm::vec3 normal, glm::vec3 facing,
         glm::vec4 capColor) {
    if (segments.empty()) return;
    // A multimap, because several segments may start at the same point.
    std::multimap<Key, size_t> starts;
    for (size_t i = 0; i < segments.size(); ++i) starts.emplace(KeyOf(segments[i].first.p), i);
    std::vector<bool> used(segments.size(), false);
    // Crosses with an axis that is not nearly parallel to the normal, since a near-zero product
    // could not be normalized. A normal of (1,0,0) takes the y axis. With v, this gives 2D axes in
    // the cut plane.
    const glm::vec3 u = glm::normalize(std::abs(normal.x) < 0.9f ? glm::cross(normal, glm::vec3(1, 0, 0))
                                                                 : glm::cross(normal, glm::vec3(0, 1, 0)));
    const glm::vec3 v = glm::cross(normal, u);
    std::vector<TriContour> contours;
    std::vector<Corner> corners;
    for (size_t s = 0; s < segments.size(); ++s) {
        if (used[s]) continue;
        std::vector<Corner> loop;
        size_t cur = s;
        // Follows each segment's end to an unused segment starting there. A closed outline stops
        // on returning to its first segment, which is already used; a gap stops the walk as well.
        while (!used[cur]) {
            used[cur] = true;
            loop.push_back(segments[cur].first);
            const Key next = KeyOf(segments[cur].second.p);
            size_t found = segments.size();
            for (auto [it, end] = starts.equal_range(next); it != end; ++it)
                if (!used[it->second]) {
                    found = it->second;
                    break;
                }
            if (found == segments.size()) break;
            cur = found;
        }
        // Fewer than three corners enclose no area.
        if (loop.size() < 3) continue;
        TriContour contour;
        for (const auto& c : loop) contour.Points.emplace_back(glm::dot(c.p, u), glm::dot(c.p, v));
        contours.push_back(std::move(contour));
        // Appended in the same order as the contour points, so a triangulated point's index also
        // finds its corner.
        corners.insert(corners.end(), loop.begin(), loop.end());
    }
    if (contours.empty()) return;
    const TriResult r = MeshTriangulator::Triangulate(contours);
    const auto base = static_cast<std::uint32_t>(g.Vertices.size());
    for (size_t i = 0; i < r.Points.size(); ++i) {
        // Input points come first in order; any the triangulation adds lie on the plane too.
        const glm::vec3 p = i < corners.size()
                                ? corners[i].p
                                : u * r.Points[i].x + v * r.Points[i].y + normal * glm::dot(corners.front().p, normal);
        g.Vertices.push_back(p);
        g.UVs.push_back(i < corners.size() ? corners[i].uv : glm::vec2(0.0f));
        g.Colors.push_back(capColor);
    }
    const auto count = static_cast<std::int64_t>(r.Points.size());
    for (size_t t = 0; t + 2 < r.Triangles.size(); t += 3) {
        std::int64_t a = r.Triangles[t], b = r.Triangles[t + 1], c = r.Triangles[t + 2];
        if (a < 0 || b < 0 || c < 0 || a >= count || b >= count || c >= count) continue;
        const glm::vec3 n = glm::cross(g.Vertices[base + b] - g.Vertices[base + a],
                                       g.Vertices[base + c] - g.Vertices[base + a]);
        // Swapping two corners turns the triangle over when its winding faces the wrong way.
        if (glm::dot(n, facing) < 0.0f) std::swap(b, c);
        g.Triangles.insert(g.Triangles.end(),
                           {base + std::uint32_t(a), base + std::uint32_t(b), base + std::uint32_t(c)});
    }
}
} // namespace

// Piece 0 lies on the side the normal points to and includes points on the plane; piece 1 is the
// other side. `normal` may have any length.
std::array<PieceGeometry, 2> MeshSplitter::Split(const PieceGeometry& g, glm::vec3 point, glm::vec3 normal,
                                                 glm::vec4 capColor) {
    std::array<PieceGeometry, 2> out;
    const float len = glm::length(normal);
    // Written this way to catch NaN as well as zero: without a direction the whole mesh goes to
    // piece 0.
    if (!(len > 0.0f)) {
        out[0] = g;
        return out;
    }
    const glm::vec3 n = normal / len;
    std::vector<std::pair<Corner, Corner>> cuts; // the cut line of each crossing triangle
    for (size_t t = 0; t + 2 < g.Triangles.size(); t += 3) {
        Corner c[3];
        float d[3];
        bool ok = true;
        for (int k = 0; k < 3; ++k) {
            const std::uint32_t i = g.Triangles[t + static_cast<size_t>(k)];
            // A triangle with an index out of range is dropped. Missing UVs become zero and
            // missing colours white.
            if (i >= g.Vertices.size()) ok = false;
            if (!ok) break;
            c[k] = {g.Vertices[i], i < g.UVs.size() ? g.UVs[i] : glm::vec2(0.0f),
                    i < g.Colors.size() ? g.Colors[i] : glm::vec4(1.0f)};
            d[k] = glm::dot(c[k].p - point, n);
        }
        if (!ok) continue;
        std::vector<Corner> pos, neg, cut;
        for (int k = 0; k < 3; ++k) {
            const int m = (k + 1) % 3;
            const bool inK = d[k] >= 0.0f, inM = d[m] >= 0.0f;
            (inK ? pos : neg).push_back(c[k]);
            if (inK != inM) {
                // The two distances lie on different sides of zero, so the divisor cannot be zero.
                // Distances 1 and -3 give t = 1/4, a quarter of the way from c[k] to c[m].
                const Corner x = Lerp(c[k], c[m], d[k] / (d[k] - d[m]));
                // Both parts get the same point, so the pieces match along the cut. With distances
                // 1, -1, -1 `pos` ends with three corners and `neg` with four, both in the
                // triangle's winding.
                pos.push_back(x);
                neg.push_back(x);
                cut.push_back(x);
            }
        }
        Emit(out[0], pos);
        Emit(out[1], neg);
        // Going round a triangle, the side changes either twice or not at all.
        if (cut.size() == 2) {
            // Oriented so that, seen from the negative side, the positive part's cap runs one way.
            const glm::vec3 faceN = glm::cross(c[1].p - c[0].p, c[2].p - c[0].p);
            // This direction lies in both the triangle and the cut plane. Giving the segments one
            // sense lets neighbours meet end to start, the only way Cap links them.
            const glm::vec3 dir = glm::cross(n, faceN);
            if (glm::dot(cut[1].p - cut[0].p, dir) < 0.0f) std::swap(cut[0], cut[1]);
            cuts.emplace_back(cut[0], cut[1]);
        }
    }
    // If one side is empty the plane did not divide the mesh, so there is no opening to close.
    if (!out[0].Empty() && !out[1].Empty()) {
        // Each cap faces out of its piece: piece 0 lies along n, so its cap faces -n, and piece
        // 1's faces n. The outline is reversed for the second, which is seen from the other side.
        Cap(out[0], cuts, n, -n, capColor);
        std::vector<std::pair<Corner, Corner>> reversed;
        reversed.reserve(cuts.size());
        for (const auto& [a, b] : cuts) reversed.emplace_back(b, a);
        Cap(out[1], reversed, n, n, capColor);
    }
    return out;
}

} // namespace Quorvel::Mesh
