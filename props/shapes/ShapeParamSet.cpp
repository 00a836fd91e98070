/*
 * Fills a prop with the shape parameters, section by section, and reads the polygon's points back.
 * The rows of a type appear by its option index in "_shape_type", so the order of TypeOptions, the
 * index lists here and EShapeType must change together. A section appends to the prop it is given,
 * and the order of calls is the order of the rows.
 */
#include "props/shapes/ShapeParamSet.h"

#include "model/params/PPath.h"
#include "model/params/ParamTable.h"

namespace Quorvel::Shapes {

using namespace Data;

namespace {

// Works on its own copy of the base list and keeps duplicates, so an extra index already present
// appears twice.
Indices With(Indices base, const Indices& extra) {
    base.insert(base.end(), extra.begin(), extra.end());
    return base;
}

// Shown while the shape is drawn as a stroke.
template <class Row>
void Stroked(Row&& row) {
    // Index 1 is "_Stroke" in the "_vector_fill_type" options.
    row.ShownWhen("_vector_fill_type", {1});
}

} // namespace

const std::vector<std::string>& ShapeParamSet::TypeOptions() {
    // Built on the first call and shared afterwards, so the returned reference stays valid. New
    // types belong at the end, or the existing indices shift.
    static const std::vector<std::string> options{"_Ellipse", "_Rectangle", "_Polygon", "_Linear",
                                                  "_PenTool", "_Paint",     "_Star",    "_Heart"};
    return options;
}

void ShapeParamSet::AddTypeAndGeometry(NData& prop, const std::vector<std::string>& options, int typeStyle,
                                       const Indices& extraCentreTypes) {
    ParamTable t(prop);
    t.Choice("_shape_type", 0, options).Do([&](PEnum& p) { p.Style = typeStyle; });

    t.Add(std::make_shared<PPath>("_shape_path", &prop))
        .ShownWhen("_shape_type", {4})
        .Influence(EParamInfluencer::Curve);
    t.Choice("_vector_fill_type", 0, {"_Fill", "_Stroke"}).ShownWhen("_shape_type", {4});
    Stroked(t.Float("_vector_stroke_size", 1.0f, 0.0f, 10.0f));
    Stroked(t.Float("_vector_trim_start", 0.0f, 0.0f, 1.0f).Clamp());
    Stroked(t.Float("_vector_trim_end", 1.0f, 0.0f, 1.0f).Clamp());
    Stroked(t.Choice("_vector_line_cap", 2, {"_Chop", "_Square", "_Round"}));
    Stroked(t.Choice("_vector_line_join", 0, {"_Tipped", "_Round", "_Beveled"}));

    // Index 4, the pen-tool path, is left out: its rows are the path and the stroke settings
    // above.
    const Indices placed = With({0, 1, 2, 3, 5, 6, 7}, extraCentreTypes);
    t.Vec2("_shape_center", {0.5f, 0.5f}, glm::vec2(-1.0f), glm::vec2(1.0f)).ShownWhen("_shape_type", placed);
    // Only the ellipse and the rectangle have a size. The polygon's extent comes from its points
    // and "_shape_scale", that of the star and heart from "_radius".
    t.Vec2("_shape_size", {0.4f, 0.4f}, glm::vec2(0.0f), glm::vec2(2.0f))
        .ShownWhen("_shape_type", {0, 1})
        .Clamp()
        .Sync(false);
    t.Float("_shape_rotation", 0.0f, 0.0f, 360.0f).ShownWhen("_shape_type", placed).Cycle(360.0f);
    t.Float("_shape_scale", 1.0f, 0.0f, 4.0f).ShownWhen("_shape_type", {2});
    t.Float("_rectangle_roundness", 0.0f, 0.0f, 0.5f).Clamp().ShownWhen("_shape_type", {1});
    t.Vec2("_ellipse_arc_range", {0.0f, 360.0f}, glm::vec2(0.0f), glm::vec2(360.0f)).ShownWhen("_shape_type", {0});
    t.Vec2("_ellipse_inner_cutout", {0.0f, 0.0f}, glm::vec2(0.0f), glm::vec2(1.0f))
        .ShownWhen("_shape_type", {0})
        .Clamp()
        .Sync(true);
}

void ShapeParamSet::AddStarBlurInvert(NData& prop) {
    ParamTable t(prop);
    t.Float("_radius", 0.4f, 0.0f, 2.0f).AboveZero().ShownWhen("_shape_type", {6, 7});
    t.Float("_inner_radius", 0.5f, 0.0f, 1.0f).AboveZero().ShownWhen("_shape_type", {6, 7});
    // Snapped to whole numbers because SetStarShader passes the count on as an integer.
    t.Float("_sides", 5.0f, 3.0f, 10.0f).Clamp().ShownWhen("_shape_type", {6}).SnapToInt();
    t.Float("_shape_blur", 0.001f, 0.0f, 1.0f).Clamp();
    t.Switch("_invert");
}

void ShapeParamSet::AddFillColor(NData& prop) {
    ParamTable(prop).Color("_fill_color", 1.0f, 1.0f, 1.0f, 1.0f).ShownWhen("_shape_type", {0, 1, 2, 3, 4, 6, 7});
}

// Names count from zero, so three points give "point0" to "point2". The list takes any number, but
// SetPolygonShader writes nothing above kMaxPolyPoints, so callers must keep to that limit.
void ShapeParamSet::AddPolyPoints(NData& prop, const std::vector<glm::vec2>& points) {
    auto list = ParamTable(prop).List("_shape_poly_points");
    list.Self().ShownWhen("_shape_type", {2});
    for (size_t i = 0; i < points.size(); ++i)
        list.Vec2("point" + std::to_string(i), points[i], glm::vec2(-1.0f), glm::vec2(1.0f));
}

void ShapeParamSet::AddInnerFill(NData& prop) {
    auto list = ParamTable(prop).SwitchedList("_shape_inner_fill");
    list.Self().ShownWhen("_shape_type", {0, 1, 2});
    list.Float("_shape_inner_size", 0.01f, 0.0f, 0.5f).Clamp();
    list.Color("_shape_inner_color", 0.0f, 0.0f, 0.0f, 1.0f);
}

// The pen-tool and painted types, 4 and 5, get no distortion rows. The defaults here are repeated
// as fallbacks in SetDistortionShader and should be changed in both places.
void ShapeParamSet::AddDistortion(NData& prop) {
    auto list = ParamTable(prop).SwitchedList("_distortion");
    list.Self().ShownWhen("_shape_type", {0, 1, 2, 3, 6, 7});
    list.Choice("_distortion_type", 1, {"_Cloud", "_Liquid", "_Fire", "_Voronoi", "_Vine", "_Line"});
    list.Float("_evolution", 0.0f, 0.0f, 5.0f);
    list.Float("_strength", 0.2f, 0.0f, 5.0f).AboveZero();
    list.Vec2("_noise_scale", {2.0f, 2.0f}, glm::vec2(0.0f), glm::vec2(8.0f)).AboveZero().CanSync();
    list.Float("_noise_complexity", 5.0f, 0.0f, 5.0f).AboveZero();
}

// Entries that are not PVector2 are skipped, so a position in the result matches the list's only
// while all its entries are points.
std::vector<glm::vec2> ShapeParamSet::PolyPoints(const NData& prop) {
    std::vector<glm::vec2> out;
    auto it = prop.Params.find("_shape_poly_points");
    auto list = it == prop.Params.end() ? nullptr : std::dynamic_pointer_cast<PList>(it->second);
    if (!list) return out;
    for (const auto& p : list->List)
        if (auto* v = dynamic_cast<PVector2*>(p.get())) out.push_back(v->EvalVec2());
    return out;
}

} // namespace Quorvel::Shapes
