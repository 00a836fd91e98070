#pragma once
// The parameter set that the shape layer, the shape mask and the inner mask share, built in panel
// order by sections so that each prop can put its own rows between them, and the names of the
// eight shape types (the option index is the type number the "shape" shader receives).
#include <glm/vec2.hpp>

#include <string>
#include <vector>

namespace Quorvel::Data {
class NData;
}

namespace Quorvel::Shapes {

enum class EShapeType : int {
    Ellipse = 0,
    Rectangle = 1,
    Polygon = 2,
    Linear = 3,
    PenTool = 4,
    Paint = 5,
    Star = 6,
    Heart = 7
};

class ShapeParamSet {
public:
    // "_Ellipse", "_Rectangle", "_Polygon", "_Linear", "_PenTool", "_Paint", "_Star", "_Heart".
    static const std::vector<std::string>& TypeOptions();
    // The polygon holds at most this many points (the shader's fixed array).
    static constexpr int kMaxPolyPoints = 20;

    // "_shape_type" (no influencers unless given) through "_ellipse_inner_cutout". The rows of
    // "_shape_center" and "_shape_rotation" also show for the extra type indices given.
    static void AddTypeAndGeometry(Data::NData& prop, const std::vector<std::string>& options, int typeStyle,
                                   const std::vector<int>& extraCentreTypes = {});
    // "_radius", "_inner_radius", "_sides", "_shape_blur" and "_invert".
    static void AddStarBlurInvert(Data::NData& prop);
    // "_fill_color": the colour of every type but the painted one.
    static void AddFillColor(Data::NData& prop);
    // "_shape_poly_points" with one "point<i>" per given point (normalised canvas coordinates).
    static void AddPolyPoints(Data::NData& prop, const std::vector<glm::vec2>& points);
    // "_shape_inner_fill" (switched): its size and colour.
    static void AddInnerFill(Data::NData& prop);
    // "_distortion" (switched): the noise warp of the analytic types.
    static void AddDistortion(Data::NData& prop);

    // The evaluated points of "_shape_poly_points" (empty without the list).
    static std::vector<glm::vec2> PolyPoints(const Data::NData& prop);
};

} // namespace Quorvel::Shapes
