/*
 * Describes ten kinds of shape in one parameter table and leaves the drawing to views. BuildTable
 * adds the rows of all kinds at once, and conditions on the choice rows decide which of them are
 * shown. The prop holds two views, one of which Render2D draws with, and paint data for the
 * painted kind. The constructor and OnFixRef both bring these into being, so a prop read from a
 * project ends up with the same parts as a new one; OnAddedOrRemoved then drops the views on
 * removal and makes them again on return.
 */
#include "props/shapes/DataShape2.h"

#include "engine/base/Numbers.h"
#include "model/nodes/Node.h"
#include "model/params/PPath.h"
#include "model/params/ParamTable.h"
#include "props/shapes/PaintedShape.h"
#include "vision/paint/DataPaint.h"

namespace Quorvel::Data {

// The views are not registered with the paint data: CheckCreateView makes them anew after loading.
QV_SERIAL_REGISTER(DataShape2, "Quorvel.Data.DataShape2", NData) { b.Field("PaintData", &DataShape2::PaintData); }

namespace {

constexpr auto kNone = EParamInfluencer::None;

// Adds one list of dash settings behind its own switch. The lists share their inner names and are
// told apart by the list's key alone. The condition key is a parameter because the choice that
// yields an outline differs by shape: "_dashes" follows "_disc_type", "_dashes3" follows
// "_shape_type" itself.
void AddDashes(ParamTable& t, const std::string& key, const std::string& shownKey, Indices shown) {
    auto d = t.List(key, "_enable");
    d.Self().ShownWhen(shownKey, std::move(shown));
    d.Switch("_enable").Influence(kNone);
    d.Choice("_snap", 0, {"_Off", "_Tiling", "_EndToEnd"}).Influence(kNone);
    d.Float("_count", 10.0f, 0.0f, 10.0f).AboveZero();
    d.Float("_spacing", 0.5f, 0.0f, 1.0f);
    d.Float("_offset", 0.0f, 0.0f, 2.0f);
    d.Choice("_style", 0, {"_Basic", "_Angled", "_Round", "_Chevron"}).Influence(kNone);
    // Shown for options 1 and 3, "_Angled" and "_Chevron".
    d.Float("_shape_modifier", 1.0f, 0.0f, 1.0f).Clamp().ShownWhen("_style", {1, 3});
}

// Adds one gradient list, shown by shape kind. Both gradient types use the start position and the
// two colours; the radius belongs to the radial type (1) and the end position to the linear type
// (0).
void AddGradient(ParamTable& t, const std::string& key, Indices shown) {
    auto g = t.List(key, "_enable");
    g.Self().ShownWhen("_shape_type", std::move(shown));
    g.Switch("_enable").Influence(kNone);
    g.Choice("_type", 0, {"_Linear_Gradient", "_Radial_Gradient"}).Influence(kNone);
    g.Vec2("_start_pos", {-0.5f, 0.0f}, glm::vec2(0.0f), glm::vec2(2.0f)).ShownWhen("_type", {0, 1});
    g.Color("_start_color", 1, 1, 1, 1).ShownWhen("_type", {0, 1});
    g.Float("_radius", 0.5f, 0.0f, 1.0f).ShownWhen("_type", {1});
    g.Vec2("_end_pos", {0.5f, 0.0f}, glm::vec2(0.0f), glm::vec2(2.0f)).ShownWhen("_type", {0});
    g.Color("_end_color", 1, 1, 1, 1).ShownWhen("_type", {0, 1});
}

// Names the entries by index, so three points give "point0", "point1" and "point2". The number of
// rows is settled here by the vector passed in, and an empty vector leaves an empty list.
void AddPoints(ParamTable& t, const std::string& key, const std::vector<glm::vec2>& points, Indices shown) {
    auto list = t.List(key);
    list.Self().ShownWhen("_shape_type", std::move(shown));
    for (size_t i = 0; i < points.size(); ++i)
        list.Vec2("point" + std::to_string(i), points[i], glm::vec2(-1.0f), glm::vec2(1.0f));
}

// The numbers in ShownWhen are positions in the option list of the named choice: {0, 1, 3} on
// "_shape_type" means "_Disc", "_Rectangle" and "_RegularPolygon". Inserting or reordering options
// therefore shifts the meaning of each condition on that choice, and of the stored values too. New
// options belong at the end.
void BuildTable(NData& prop, const std::vector<glm::vec2>& polygon) {
    const glm::vec2 lo0(0.0f), hi2(2.0f);
    ParamTable t(prop);
    // The order has to agree with EKind, which Kind() is compared with. No row below names
    // "_Paint" (9), because GetUIParams shows the paint data's parameters for it.
    t.Choice("_shape_type", 0,
             {"_Disc", "_Rectangle", "_Line", "_RegularPolygon", "_Triangle", "_Polygon", "_Polyline", "_Quad",
              "_PenTool", "_Paint"})
        .Hidden()
        .Influence(kNone);
    t.Vec2("_shape_center", {0.5f, 0.5f}, glm::vec2(-1.0f), glm::vec2(1.0f)).ShownWhen("_shape_type", {0, 1, 3});

    // Disc
    t.Choice("_disc_type", 0, {"_Disc", "_Ring", "_Pie", "_Arc"})
        .ShownWhen("_shape_type", {0})
        .Hidden()
        .Influence(kNone);
    t.Float("_radius", 0.5f, 0.0f, 1.0f).ShownWhen("_shape_type", {0}).AboveZero();
    // Options 1 and 3 are "_Ring" and "_Arc", the disc types that have a band whose width can be
    // set.
    t.Float("_thickness", 0.2f, 0.0f, 1.0f).ShownWhen("_disc_type", {1, 3}).AboveZero();
    // Each mode has its own colour rows below: one for single, two for radial and for angular, and
    // four for bilinear, which are the inner and outer colours at the start and at the end.
    t.Choice("_color_mode", 0, {"_Single", "_Radial", "_Angular", "_Bilinear"})
        .ShownWhen("_shape_type", {0})
        .Influence(kNone);
    t.Color("_color", 1, 1, 1, 1).ShownWhen("_color_mode", {0});
    t.Color("_inner_color", 1, 1, 1, 1).ShownWhen("_color_mode", {1});
    t.Color("_outer_color", 1, 0, 0, 1).ShownWhen("_color_mode", {1});
    t.Color("_start_color", 1, 1, 1, 1).ShownWhen("_color_mode", {2});
    t.Color("_end_color", 1, 0, 0, 1).ShownWhen("_color_mode", {2});
    t.Color("_inner_start_color", 1, 0, 0, 1).ShownWhen("_color_mode", {3});
    t.Color("_outer_start_color", 0, 1, 0, 1).ShownWhen("_color_mode", {3});
    t.Color("_inner_end_color", 1, 0.92156863f, 0.015686275f, 1).ShownWhen("_color_mode", {3});
    t.Color("_outer_end_color", 0, 0, 1, 1).ShownWhen("_color_mode", {3});
    t.Switch("_round_caps", true).ShownWhen("_disc_type", {3});
    // Shown for "_Pie" and "_Arc", which cover part of the circle. The defaults of 90 and 345 lie
    // 255 degrees apart.
    t.Float("_angle_start", 90.0f, 0.0f, 360.0f).ShownWhen("_disc_type", {2, 3}).Cycle(360.0f);
    t.Float("_angle_end", 345.0f, 0.0f, 360.0f).ShownWhen("_disc_type", {2, 3}).Cycle(360.0f);
    AddDashes(t, "_dashes", "_disc_type", {1, 3});

    // Rectangle
    t.Vec2("_size", {1.0f, 1.0f}, lo0, glm::vec2(4.0f)).ShownWhen("_shape_type", {1});
    // The options combine two properties: 2 and 3 have a border, 1 and 3 have rounded corners. The
    // thickness and dash rows therefore ask for {2, 3} and the radius mode for {1, 3}.
    t.Choice("_rectangle_type", 0, {"_Solid_Hard", "_Solid_Rounded", "_Border_Hard", "_Border_Rounded"})
        .ShownWhen("_shape_type", {1})
        .Hidden()
        .Influence(kNone);
    t.Color("_color_rectangle", 1, 1, 1, 1).ShownWhen("_shape_type", {1});
    t.Float("_thickness_rectangle", 0.2f, 0.0f, 1.0f).ShownWhen("_rectangle_type", {2, 3});
    t.Choice("_radius_mode", 0, {"_Uniform", "_PerCorner"}).ShownWhen("_rectangle_type", {1, 3}).Influence(kNone);
    t.Float("_radius_rectangle", 0.25f, 0.0f, 1.0f).ShownWhen("_radius_mode", {0}).AboveZero();
    // Two corners share each Vec2, so the top and bottom rows together hold the four radii that
    // replace the single one.
    t.Vec2("_radius_top", {0.25f, 0.25f}, lo0, hi2).ShownWhen("_radius_mode", {1}).AboveZero();
    t.Vec2("_radius_bottom", {0.25f, 0.25f}, lo0, hi2).ShownWhen("_radius_mode", {1}).AboveZero();
    AddDashes(t, "_dashes2", "_rectangle_type", {2, 3});
    AddGradient(t, "_fill", {1});

    // Line
    t.Vec2("_start_pos_line", {-1.0f, 0.0f}, lo0, hi2).ShownWhen("_shape_type", {2});
    // The default line runs from (-1, 0) to (2, 1), so its start lies outside the stated range of
    // 0 to 2. These point rows carry no Clamp(), as do others below with such defaults.
    t.Vec2("_end_pos_line", {2.0f, 1.0f}, lo0, hi2).ShownWhen("_shape_type", {2});
    t.Float("_thickness_line", 0.05f, 0.0f, 1.0f).ShownWhen("_shape_type", {2});
    t.Choice("_color_mode_line", 0, {"_Single", "_Double"}).ShownWhen("_shape_type", {2}).Influence(kNone);
    t.Color("_color_line", 1, 1, 1, 1).ShownWhen("_color_mode_line", {0});
    t.Color("_color1_line", 0, 0, 1, 1).ShownWhen("_color_mode_line", {1});
    t.Color("_color2_line", 1, 0, 0, 1).ShownWhen("_color_mode_line", {1});
    t.Choice("_end_caps", 2, {"_None", "_Square", "_Round"}).ShownWhen("_shape_type", {2}).Influence(kNone);
    // A line has no solid or border choice, so its dashes depend on the shape kind directly.
    AddDashes(t, "_dashes3", "_shape_type", {2});

    // Regular polygon
    t.Float("_thickness_regular_polygon", 0.2f, 0.0f, 1.0f).ShownWhen("_regular_polygon_type", {1});
    // Snapped to whole numbers, as a polygon cannot have 4.5 sides; the default is a pentagon.
    t.Float("_sides", 5.0f, 0.0f, 8.0f).ShownWhen("_shape_type", {3}).AboveZero().SnapToInt();
    t.Color("_color_regular_polygon", 1, 1, 1, 1).ShownWhen("_shape_type", {3});
    t.Float("_roundness", 0.0f, 0.0f, 1.0f).ShownWhen("_shape_type", {3}).Clamp();
    t.Float("_radius_regular_polygon", 1.0f, 0.0f, 4.0f).ShownWhen("_shape_type", {3}).AboveZero();
    // The thickness row above already names this choice, so a condition may refer to a row that is
    // added after it. The triangle's rows do the same.
    t.Choice("_regular_polygon_type", 0, {"_Solid", "_Border"}).ShownWhen("_shape_type", {3}).Hidden().Influence(kNone);
    t.Float("_angle_regular_polygon", 0.0f, 0.0f, 360.0f).ShownWhen("_shape_type", {3}).Cycle(360.0f);
    AddDashes(t, "_dashes4", "_regular_polygon_type", {1});
    AddGradient(t, "_fill2", {3});

    // Triangle: the canvas centre plus the unit vectors at 90, 210 and 330 degrees.
    t.Vec2("A", {0.5f, 1.5f}, lo0, hi2).ShownWhen("_shape_type", {4});
    // At 210 degrees the unit vector is (-0.86603, -0.5); added to the centre (0.5, 0.5) it gives
    // (-0.36603, 0), stored here as -0.36602. C mirrors it with 0.5 + 0.86602 = 1.36602.
    t.Vec2("B", {-0.36602f, 0.0f}, lo0, hi2).ShownWhen("_shape_type", {4});
    t.Vec2("C", {1.36602f, 0.0f}, lo0, hi2).ShownWhen("_shape_type", {4});
    t.Float("_thickness_triangle", 0.2f, 0.0f, 1.0f).ShownWhen("_triangle_type", {1});
    t.Float("_roundness_triangle", 0.0f, 0.0f, 1.0f).ShownWhen("_shape_type", {4}).Clamp();
    t.Choice("_color_mode_triangle", 0, {"_Single", "_PerCorner"}).ShownWhen("_shape_type", {4}).Influence(kNone);
    t.Color("_color_triangle", 1, 1, 1, 1).ShownWhen("_color_mode_triangle", {0});
    t.Color("_colorA", 1, 0, 0, 1).ShownWhen("_color_mode_triangle", {1});
    t.Color("_colorB", 0, 1, 0, 1).ShownWhen("_color_mode_triangle", {1});
    t.Color("_colorC", 0, 0, 1, 1).ShownWhen("_color_mode_triangle", {1});
    t.Choice("_triangle_type", 0, {"_Solid", "_Border"}).ShownWhen("_shape_type", {4}).Hidden().Influence(kNone);
    AddDashes(t, "_dashes5", "_triangle_type", {1});

    // Polygon
    t.Color("_color_polygon", 1, 1, 1, 1).ShownWhen("_shape_type", {5});
    // The polygon takes its points from the constructor's caller, while the polyline below has a
    // fixed default of four.
    AddPoints(t, "_polygon_points", polygon, {5});
    AddGradient(t, "_fill3", {5});

    // Polyline
    t.Color("_color_polyline", 1, 1, 1, 1).ShownWhen("_shape_type", {6});
    t.Choice("_joins", 1, {"_Simple", "_Miter", "_Round", "_Bevel"}).ShownWhen("_shape_type", {6}).Influence(kNone);
    t.Float("_thickness_polyline", 0.1f, 0.0f, 1.0f).ShownWhen("_shape_type", {6});
    t.Switch("_closed").ShownWhen("_shape_type", {6}).Influence(kNone);
    AddPoints(t, "_polyline_points", {{-0.42f, -0.42f}, {0.0f, 1.08f}, {1.2f, -0.42f}, {1.2f, 1.08f}}, {6});
    auto colors = t.List("_polyline_colors");
    colors.Self().ShownWhen("_shape_type", {6});
    // Four colours to go with the four default points of the polyline; a change to that list calls
    // for the same change of this count.
    for (int i = 0; i < 4; ++i) colors.Color("color" + std::to_string(i), 1, 1, 1, 1);

    // Quad
    t.Vec2("_quad_A", {-0.5f, 0.0f}, lo0, hi2).ShownWhen("_shape_type", {7});
    t.Vec2("_quad_B", {0.0f, 1.5f}, lo0, hi2).ShownWhen("_shape_type", {7});
    t.Vec2("_quad_C", {1.0f, 1.5f}, lo0, hi2).ShownWhen("_shape_type", {7});
    t.Vec2("_quad_D", {1.5f, 0.0f}, lo0, hi2).ShownWhen("_shape_type", {7});
    t.Choice("_color_mode_quad", 0, {"_Single", "_PerCorner"}).ShownWhen("_shape_type", {7}).Influence(kNone);
    t.Color("_color_quad", 1, 1, 1, 1).ShownWhen("_color_mode_quad", {0});
    t.Color("_colorA_quad", 1, 0, 0, 1).ShownWhen("_color_mode_quad", {1});
    t.Color("_colorB_quad", 1, 0.92156863f, 0.015686275f, 1).ShownWhen("_color_mode_quad", {1});
    t.Color("_colorC_quad", 0, 1, 0, 1).ShownWhen("_color_mode_quad", {1});
    t.Color("_colorD_quad", 0, 0, 1, 1).ShownWhen("_color_mode_quad", {1});

    // Pen tool
    t.Add(std::make_shared<PPath>("_shape_path", &prop))
        .ShownWhen("_shape_type", {8})
        .Influence(EParamInfluencer::Curve);
    t.Color("_fill_color", 1, 1, 1, 1).ShownWhen("_shape_type", {8});
    t.Choice("_vector_fill_type", 0, {"_Fill", "_Stroke"}).ShownWhen("_shape_type", {8});
    t.Float("_vector_stroke_size", 1.0f, 0.0f, 10.0f).ShownWhen("_vector_fill_type", {1});
    // The defaults of 0 and 1 span the whole path, so a stroke starts out untrimmed.
    t.Float("_vector_trim_start", 0.0f, 0.0f, 1.0f).ShownWhen("_vector_fill_type", {1}).Clamp();
    t.Float("_vector_trim_end", 1.0f, 0.0f, 1.0f).ShownWhen("_vector_fill_type", {1}).Clamp();
    t.Choice("_vector_line_cap", 2, {"_Chop", "_Square", "_Round"}).ShownWhen("_vector_fill_type", {1});
    t.Choice("_vector_line_join", 0, {"_Tipped", "_Round", "_Beveled"}).ShownWhen("_vector_fill_type", {1});
}

} // namespace

DataShape2::DataShape2() = default;

// The table comes first, so that the parameters and the paint data exist by the time the views are
// handed this prop.
DataShape2::DataShape2(Logic::NodeBase* node, const std::vector<glm::vec2>& points) : NData(node) {
    BuildTable(*this, points);
    PaintData = std::make_shared<DataPaint>(node, kPaintBrushSize);
    CheckCreateView();
}

// Truncates the evaluated value, so 2.7 counts as 2, "_Line". Without the parameter the result is
// 0, "_Disc".
int DataShape2::Kind() const {
    auto type = Get<PEnum>("_shape_type");
    return type ? Engine::SaturateToInt(std::trunc(type->Eval())) : 0;
}

bool DataShape2::Is3DPipeline() const {
    // A prop without a layer counts as 2D.
    auto* layer = Layer();
    return layer && layer->Is3DPipeline();
}

// Creates just the views that are missing, so it can be called repeatedly and keeps the ones in
// place.
void DataShape2::CheckCreateView() {
    if (!view_.Get()) view_.Create(this);
    if (!vectorGraphics_.Get()) vectorGraphics_.Create(this);
}

void DataShape2::Render2D(const Engine::RenderTargetIdentifier& source, const Engine::RenderTargetIdentifier& target) {
    // Without a view nothing is drawn and the target keeps its content.
    if (auto* view = view_.Get()) view->Render2D(source, target);
}

const ParamMap& DataShape2::GetUIParams() const {
    if (Kind() != static_cast<int>(EKind::Paint) || !PaintData) return Params;
    // Copied into a member because the function returns a reference; the next call overwrites the
    // map.
    uiParams_ = PaintData->Params;
    return uiParams_;
}

void DataShape2::OnFixRef(Logic::NodeBase* node) {
    NData::OnFixRef(node);
    CheckCreateView();
    // Stored strokes are kept, and a new object is made only when the project held none. Either
    // way it must get the node through its own OnFixRef afterwards.
    if (!PaintData) PaintData = std::make_shared<DataPaint>(node, kPaintBrushSize);
    PaintData->OnFixRef(node);
}

void DataShape2::OnFetched(float wtime) {
    auto* layer = Layer();
    // Runs for each kind of shape, so the strokes are at the right frame when the type changes to
    // "_Paint". The layer is needed to turn the time into its local time.
    if (PaintData && layer) PaintData->RestoreFrame(layer->ToLocalTime(wtime));
}

std::vector<std::shared_ptr<PKeyFrame>> DataShape2::GetKeyFrames(bool deep) const {
    // The paint data holds its own parameters and keys apart from Params, so the base list is
    // passed on together with it, here and in GetAllParams.
    return Shapes::PaintedShape::WithPaintKeys(NData::GetKeyFrames(deep), PaintData.get(), deep);
}

std::vector<std::shared_ptr<BaseParam>> DataShape2::GetAllParams() const {
    return Shapes::PaintedShape::WithPaintParams(NData::GetAllParams(), PaintData.get());
}

void DataShape2::ResetParameters() {
    NData::ResetParameters();
    if (PaintData) PaintData->ResetParameters();
}

void DataShape2::ResetResolution() {
    if (PaintData) PaintData->ResetResolution();
}

void DataShape2::OnAddedOrRemoved(bool added) {
    // Adding a prop that still has its views leaves them alone, while one that was removed before
    // gets new ones. The paint data outlives a removal and is merely told of it, so the strokes
    // are still there if the prop returns.
    if (added) {
        CheckCreateView();
    } else {
        view_.Destroy();
        vectorGraphics_.Destroy();
    }
    if (PaintData) PaintData->OnAddedOrRemoved(added);
}

} // namespace Quorvel::Data
