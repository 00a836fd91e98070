#pragma once
// The primitive-shape drawer: discs, rings, pies, arcs, rectangles, regular polygons, triangles,
// polygons, polylines, quads and lines tessellated on the CPU into one coloured triangle mesh, with
// fixed-count dash patterns along outlines and linear or radial gradient fills in the shape's
// local space. The style (dashes, gradient) is reset with Reset(); every routine reads it.
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <functional>
#include <vector>

namespace Quorvel::Shapes {

enum class DashSnap : int { Off = 0, Tiling = 1, EndToEnd = 2 };
enum class DashType : int { Basic = 0, Angled = 1, Rounded = 2, Chevron = 3 };
enum class LineCap : int { None = 0, Square = 1, Round = 2 };
enum class PolylineJoin : int { Simple = 0, Miter = 1, Round = 2, Bevel = 3 };

struct DashStyle {
    bool Enabled = false;
    float Count = 10.0f, Spacing = 0.5f, Offset = 0.0f, Modifier = 1.0f;
    DashSnap Snap = DashSnap::Off;
    DashType Type = DashType::Basic;
};

struct GradientStyle {
    bool Enabled = false;
    bool Radial = false;
    glm::vec2 Start{-0.5f, 0.0f}, End{0.5f, 0.0f};
    float Radius = 0.5f;
    glm::vec4 StartColor{1.0f}, EndColor{1.0f};
};

class PrimitiveDrawer {
public:
    using ColorAt = std::function<glm::vec4(glm::vec2)>;

    std::vector<glm::vec2> Vertices;
    std::vector<glm::vec4> Colors;
    std::vector<std::uint32_t> Indices;

    DashStyle Dashes;
    GradientStyle Gradient;

    // Back to the defaults: no dashes, no gradient, nothing drawn.
    void Reset();

    void Disc(glm::vec2 c, float r, const ColorAt& color);
    void Ring(glm::vec2 c, float r, float thickness, const ColorAt& color);
    void Pie(glm::vec2 c, float r, float start, float end, const ColorAt& color);
    void Arc(glm::vec2 c, float r, float thickness, float start, float end, bool roundCaps, const ColorAt& color);
    // Corner radii in the order bottom-left, top-left, top-right, bottom-right; border < 0: filled.
    void Rectangle(glm::vec2 c, glm::vec2 size, glm::vec4 radii, float border, glm::vec4 color);
    // roundness 0..1: the corners' fillets, from sharp to meeting half-way along the shorter side.
    void RegularPolygon(int sides, glm::vec2 c, float radius, float angle, float border, glm::vec4 color,
                        float roundness = 0.0f);
    void Triangle(glm::vec2 a, glm::vec2 b, glm::vec2 cc, float border, glm::vec4 ca, glm::vec4 cb, glm::vec4 ccol,
                  float roundness = 0.0f);
    void Polygon(const std::vector<glm::vec2>& points, glm::vec4 color);
    void Polyline(const std::vector<glm::vec2>& points, const std::vector<glm::vec4>& colors, float thickness,
                  PolylineJoin join, bool closed);
    void Quad(const glm::vec2 (&p)[4], const glm::vec4 (&c)[4]);
    void Line(glm::vec2 a, glm::vec2 b, float thickness, LineCap cap, glm::vec4 ca, glm::vec4 cb);

    // A convex outline with each corner replaced by a fillet arc.
    static std::vector<glm::vec2> RoundCorners(const std::vector<glm::vec2>& outline, float roundness);
    // Triangle indices of a simple polygon by ear clipping (either winding, concave allowed).
    static std::vector<std::uint32_t> EarClip(const std::vector<glm::vec2>& points);
    // Solid intervals [from, to] of a length-`length` outline under `dashes` (one interval when off).
    static std::vector<glm::vec2> DashIntervals(const DashStyle& dashes, float length, bool closed);

private:
    ColorAt Fill(glm::vec4 flat, glm::vec2 origin) const;
    void FillOutline(const std::vector<glm::vec2>& outline, const ColorAt& color);
    // A stroke of half-width h along the path, dashed by the style when `dashed`.
    void Stroke(const std::vector<glm::vec2>& path, bool closed, float h, bool dashed, bool roundEnds,
                const ColorAt& color);
    // One dash of an angled or chevron pattern: the piece's band with slanted or pointed ends.
    void ShapedDash(const std::vector<glm::vec2>& piece, float h, const DashStyle& style, const ColorAt& color);
    // Closes the outer gap of the corner at p between two stroke segments.
    void Join(glm::vec2 prev, glm::vec2 p, glm::vec2 next, float h, PolylineJoin join, const ColorAt& color);
    void Segment(glm::vec2 a, glm::vec2 b, float h, const ColorAt& color);
};

} // namespace Quorvel::Shapes
