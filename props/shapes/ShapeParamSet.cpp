#include "props/shapes/ShapeParamSet.h"

#include "model/params/GroupParam.h"
#include "model/params/NData.h"
#include "model/params/PBool.h"
#include "model/params/PColor.h"
#include "model/params/PEnum.h"
#include "model/params/PFloat.h"
#include "model/params/PList.h"
#include "model/params/PPath.h"

namespace Quorvel::Shapes {

using namespace Data;

namespace {

using Indices = std::vector<int>;

template <class P>
std::shared_ptr<P> ShownFor(std::shared_ptr<P> p, Indices types) {
    p->VisibilityDependEnumName = "_shape_type";
    p->VisibilityIndexs = std::move(types);
    return p;
}

template <class P>
std::shared_ptr<P> ShownWhileStroked(std::shared_ptr<P> p) {
    p->VisibilityDependEnumName = "_vector_fill_type";
    p->VisibilityIndexs = Indices{1};
    return p;
}

template <class P>
std::shared_ptr<P> ShownWhile(std::shared_ptr<P> p, const std::string& switchPath) {
    p->VisibilityDependBoolName = switchPath;
    return p;
}

std::shared_ptr<PFloat> Float(NData& prop, const char* key, float value, float min, float max) {
    return std::make_shared<PFloat>(key, value, min, max, nullptr, &prop);
}

std::shared_ptr<PFloat> Clamped(std::shared_ptr<PFloat> p) {
    p->Clamp = true;
    return p;
}

std::shared_ptr<PFloat> Positive(std::shared_ptr<PFloat> p) {
    p->AboveZero = true;
    return p;
}

std::shared_ptr<PVector2> Vec2(NData& prop, const char* key, glm::vec2 value, float min, float max) {
    return std::make_shared<PVector2>(key, value, glm::vec2(min), glm::vec2(max), &prop);
}

Indices With(Indices base, const Indices& extra) {
    base.insert(base.end(), extra.begin(), extra.end());
    return base;
}

} // namespace

const std::vector<std::string>& ShapeParamSet::TypeOptions() {
    static const std::vector<std::string> options{"_Ellipse", "_Rectangle", "_Polygon", "_Linear",
                                                  "_PenTool", "_Paint",     "_Star",    "_Heart"};
    return options;
}

void ShapeParamSet::AddTypeAndGeometry(NData& prop, const std::vector<std::string>& options, int typeStyle,
                                       const Indices& extraCentreTypes) {
    auto type = prop.AddParam(std::make_shared<PEnum>("_shape_type", 0, options, nullptr, &prop));
    type->Style = typeStyle;

    auto path = prop.AddParam(ShownFor(std::make_shared<PPath>("_shape_path", &prop), {4}));
    path->Style = static_cast<int>(EParamInfluencer::Curve);
    prop.AddParam(ShownFor(std::make_shared<PEnum>("_vector_fill_type", 0, std::vector<std::string>{"_Fill", "_Stroke"},
                                                   nullptr, &prop),
                           {4}));
    prop.AddParam(ShownWhileStroked(Float(prop, "_vector_stroke_size", 1.0f, 0.0f, 10.0f)));
    prop.AddParam(ShownWhileStroked(Clamped(Float(prop, "_vector_trim_start", 0.0f, 0.0f, 1.0f))));
    prop.AddParam(ShownWhileStroked(Clamped(Float(prop, "_vector_trim_end", 1.0f, 0.0f, 1.0f))));
    prop.AddParam(ShownWhileStroked(
        std::make_shared<PEnum>("_vector_line_cap", 2, std::vector<std::string>{"_Chop", "_Square", "_Round"}, nullptr, &prop)));
    prop.AddParam(ShownWhileStroked(std::make_shared<PEnum>(
        "_vector_line_join", 0, std::vector<std::string>{"_Tipped", "_Round", "_Beveled"}, nullptr, &prop)));

    const Indices placed = With({0, 1, 2, 3, 5, 6, 7}, extraCentreTypes);
    prop.AddParam(ShownFor(Vec2(prop, "_shape_center", {0.5f, 0.5f}, -1.0f, 1.0f), placed));
    auto size = prop.AddParam(ShownFor(Vec2(prop, "_shape_size", {0.4f, 0.4f}, 0.0f, 2.0f), {0, 1}));
    size->Clamp = true;
    size->CanSync = true;
    size->Sync = false;
    auto rotation = prop.AddParam(ShownFor(Float(prop, "_shape_rotation", 0.0f, 0.0f, 360.0f), placed));
    rotation->Cycle = 360.0f;
    prop.AddParam(ShownFor(Float(prop, "_shape_scale", 1.0f, 0.0f, 4.0f), {2}));
    prop.AddParam(ShownFor(Clamped(Float(prop, "_rectangle_roundness", 0.0f, 0.0f, 0.5f)), {1}));
    prop.AddParam(ShownFor(Vec2(prop, "_ellipse_arc_range", {0.0f, 360.0f}, 0.0f, 360.0f), {0}));
    auto cutout = prop.AddParam(ShownFor(Vec2(prop, "_ellipse_inner_cutout", {0.0f, 0.0f}, 0.0f, 1.0f), {0}));
    cutout->Clamp = true;
    cutout->CanSync = true;
    cutout->Sync = true;
}

void ShapeParamSet::AddStarBlurInvert(NData& prop) {
    prop.AddParam(ShownFor(Positive(Float(prop, "_radius", 0.4f, 0.0f, 2.0f)), {6, 7}));
    prop.AddParam(ShownFor(Positive(Float(prop, "_inner_radius", 0.5f, 0.0f, 1.0f)), {6, 7}));
    auto sides = prop.AddParam(ShownFor(Clamped(Float(prop, "_sides", 5.0f, 3.0f, 10.0f)), {6}));
    sides->SnapToInt = true;
    prop.AddParam(Clamped(Float(prop, "_shape_blur", 0.001f, 0.0f, 1.0f)));
    prop.AddParam(std::make_shared<PBool>("_invert", false, nullptr, &prop));
}

void ShapeParamSet::AddFillColor(NData& prop) {
    prop.AddParam(ShownFor(std::make_shared<PColor>("_fill_color", 1.0f, 1.0f, 1.0f, 1.0f, nullptr, &prop), {0, 1, 2, 3, 4, 6, 7}));
}

void ShapeParamSet::AddPolyPoints(NData& prop, const std::vector<glm::vec2>& points) {
    auto list = prop.AddParam(ShownFor(std::make_shared<PList>("_shape_poly_points", "", "", &prop), {2}));
    for (size_t i = 0; i < points.size(); ++i)
        list->Add(Vec2(prop, ("point" + std::to_string(i)).c_str(), points[i], -1.0f, 1.0f));
}

void ShapeParamSet::AddInnerFill(NData& prop) {
    auto list = prop.AddParam(ShownFor(std::make_shared<PList>("_shape_inner_fill", "_enable", "", &prop), {0, 1, 2}));
    list->Add(std::make_shared<PBool>("_enable", false, nullptr, &prop));
    list->Add(ShownWhile(Clamped(Float(prop, "_shape_inner_size", 0.01f, 0.0f, 0.5f)), "_shape_inner_fill/_enable"));
    list->Add(ShownWhile(std::make_shared<PColor>("_shape_inner_color", 0.0f, 0.0f, 0.0f, 1.0f, nullptr, &prop),
                         "_shape_inner_fill/_enable"));
}

void ShapeParamSet::AddDistortion(NData& prop) {
    auto list = prop.AddParam(ShownFor(std::make_shared<PList>("_distortion", "_enable", "", &prop), {0, 1, 2, 3, 6, 7}));
    const std::string on = "_distortion/_enable";
    list->Add(std::make_shared<PBool>("_enable", false, nullptr, &prop));
    list->Add(ShownWhile(std::make_shared<PEnum>("_distortion_type", 1,
                                                 std::vector<std::string>{"_Cloud", "_Liquid", "_Fire", "_Voronoi", "_Vine", "_Line"},
                                                 nullptr, &prop),
                         on));
    list->Add(ShownWhile(Float(prop, "_evolution", 0.0f, 0.0f, 5.0f), on));
    list->Add(ShownWhile(Positive(Float(prop, "_strength", 0.2f, 0.0f, 5.0f)), on));
    auto scale = ShownWhile(Vec2(prop, "_noise_scale", {2.0f, 2.0f}, 0.0f, 8.0f), on);
    scale->AboveZero = true;
    scale->CanSync = true;
    list->Add(scale);
    list->Add(ShownWhile(Positive(Float(prop, "_noise_complexity", 5.0f, 0.0f, 5.0f)), on));
}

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
