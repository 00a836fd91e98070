// The shape prop's parameter table, the globals its shader routines write, its panel rows, copies,
// its view's lifetime and the project-file round trip.
#include "ShapeLayerFixture.h"

#include "engine/gpu/Globals.h"
#include "engine/scene/SceneObject.h"
#include "engine/serial/Serializer.h"
#include "model/params/PPath.h"
#include "vision/paint/DataPaint.h"

#include <set>

using namespace QvTest;
using namespace Quorvel;
using Data::DataShape;

namespace {

// What SetShader writes, as the globals after the recorded commands ran.
struct Written {
    // A snapshot of the names taken when Write returns; values() instead reads the live globals,
    // so a Written is only good until the next Write resets them.
    std::set<std::string> names;
    const Engine::PropertyBlock& values() const { return Engine::Globals::Properties(); }
    // The fallback of -999 makes a global that was not written fail a comparison, where a fallback
    // of 0 could pass for a real value.
    float F(const std::string& n) const { return values().GetFloat(n, -999.0f); }
    int I(const std::string& n) const { return values().GetInt(n, -999); }
    glm::vec4 V(const std::string& n) const { return values().GetVector(n, glm::vec4(-999.0f)); }
    bool Has(const std::string& n) const { return names.count(n) != 0; }
};

// Resetting first keeps globals of an earlier call out of the result; without it the checks that a
// name is absent would fail after a change of type. The commands must be executed before the names
// are collected, since SetShader is handed a command buffer to record into.
Written Write(DataShape& s) {
    Engine::Globals::Reset();
    Engine::CommandBuffer cmd;
    s.SetShader(Engine::RenderTargetIdentifier(), cmd);
    cmd.Execute();
    Written w;
    for (const auto& [name, value] : Engine::Globals::Properties().Values()) w.names.insert(name);
    return w;
}

// Keeps the map's iteration order, so comparing the result with a list checks the order of the
// rows as well as their presence.
std::vector<std::string> Keys(const Data::ParamMap& m) {
    std::vector<std::string> out;
    for (const auto& [k, v] : m) out.push_back(k);
    return out;
}

} // namespace

TEST_F(ShapeLayerTest, ANewShapeLayerHoldsTheShapeFirstWithItsParameterTable) {
    EXPECT_EQ(layer->Props->front(), shape);
    EXPECT_TRUE(layer->Transform());
    // The shape points at the layer's own transform, not at a copy of it.
    EXPECT_EQ(shape->Transform, layer->Transform().get());
    EXPECT_EQ(shape->GetCommand(), Renderer::ERenderCommand::Shape);
    EXPECT_TRUE(shape->GetVectorGraphics());
    ASSERT_TRUE(shape->PaintData);
    EXPECT_EQ(shape->PaintData->Get<Data::PFloat>("_brush_size")->Eval(), 4.0f);

    EXPECT_EQ(Keys(shape->Params),
              ShapeRowsThen({"_fill_color", "_shape_poly_points", "_shape_inner_fill", "_distortion"}));

    auto type = shape->Get<Data::PEnum>("_shape_type");
    EXPECT_EQ(type->Eval(), 0.0f);
    EXPECT_EQ(type->Style, 0);
    // The position in this list is the number used for the type throughout: SetType(6) selects
    // "_Star", and the visibility lists hold the same indexes.
    EXPECT_EQ(*type->Enums, (std::vector<std::string>{"_Ellipse", "_Rectangle", "_Polygon", "_Linear", "_PenTool",
                                                      "_Paint", "_Star", "_Heart"}));
    EXPECT_EQ(shape->Get<Data::PPath>("_shape_path")->Style, 4);

    // Defaults, ranges and flags of a sample of rows.
    auto size = Vec2("_shape_size");
    EXPECT_EQ(size->EvalVec2(), glm::vec2(0.4f));
    EXPECT_TRUE(size->Clamp && size->CanSync && !size->Sync);
    EXPECT_EQ(Float("_shape_rotation")->Cycle, 360.0f);
    auto sides = Float("_sides");
    EXPECT_TRUE(sides->Clamp && sides->SnapToInt);
    EXPECT_EQ(sides->Min, 3.0f);
    EXPECT_EQ(sides->Max, 10.0f);
    EXPECT_TRUE(Float("_radius")->AboveZero);
    auto cutout = Vec2("_ellipse_inner_cutout");
    EXPECT_TRUE(cutout->CanSync && cutout->Sync);
    EXPECT_EQ(shape->Get<Data::PEnum>("_vector_line_cap")->Eval(), 2.0f);

    // Visibility by type and by switch.
    EXPECT_EQ(*Vec2("_shape_center")->VisibilityIndexs, (std::vector<int>{0, 1, 2, 3, 5, 6, 7}));
    // Index 6 is "_Star" in the type list, so the sides row shows for stars alone.
    EXPECT_EQ(*Float("_sides")->VisibilityIndexs, (std::vector<int>{6}));
    EXPECT_EQ(*Float("_vector_trim_end")->VisibilityDependEnumName, "_vector_fill_type");
    EXPECT_FALSE(Float("_shape_blur")->VisibilityDependEnumName.has_value());
    // A name with a slash reaches a row inside a list, and the switch it depends on is also named
    // by its full path.
    EXPECT_EQ(*Float("_distortion/_strength")->VisibilityDependBoolName, "_distortion/_enable");

    // Four points a quarter of the viewport width around the centre.
    auto points = shape->Get<Data::PList>("_shape_poly_points");
    ASSERT_EQ(points->Count(), 4u);
    EXPECT_EQ(points->List[0]->Name, "point0");
    EXPECT_EQ(points->List[3]->Name, "point3");
    // points_ is the very list held in the parameter table, so an edit made through either one is
    // seen by both.
    EXPECT_EQ(shape->points_, points);
    const auto expected = Logic::NodeShape::InitialPoints(0.25f);
    EXPECT_EQ(points->Get<Data::PVector2>(0)->EvalVec2(), expected[0]);
    // Here the switch is named relative to its own list, unlike the full path used by the
    // visibility rule of "_strength".
    EXPECT_EQ(shape->Get<Data::PList>("_distortion")->EnableParamName, "_enable");
    EXPECT_EQ(shape->Get<Data::PEnum>("_distortion/_distortion_type")->Eval(), 1.0f);
}

TEST_F(ShapeLayerTest, SetShaderWritesTheCommonGlobalsAndTheTypeRoutine) {
    Vec2("_shape_center")->Set(glm::vec2(0.7f, 0.4f), false);
    Float("_shape_rotation")->Set(90.0f, false);
    Vec2("_shape_size")->Set(glm::vec2(0.3f, 0.6f), false);
    Written w = Write(*shape);
    EXPECT_EQ(w.I("_shape_type"), 0);
    EXPECT_EQ(w.I("_shape_invert"), 0);
    EXPECT_EQ(w.I("_do_motion_warp"), 0);
    EXPECT_TRUE(w.Has("_shape_trans_mat"));
    // The ratio is the viewport size scaled to length one, not width divided by height.
    const glm::vec2 r = glm::normalize(glm::vec2(kShapeW, kShapeH));
    EXPECT_NEAR(w.V("_viewport_ratio").x, r.x, 1e-5f);
    EXPECT_NEAR(w.V("_viewport_ratio").y, r.y, 1e-5f);
    // The centre is written relative to the middle of the viewport: 0.7 - 0.5 = 0.2 and 0.4 - 0.5
    // = -0.1.
    EXPECT_NEAR(w.V("_shape_center").x, 0.2f, 1e-6f);
    EXPECT_NEAR(w.V("_shape_center").y, -0.1f, 1e-6f);
    // The row holds degrees and the global radians: 90 becomes about 1.5708.
    EXPECT_NEAR(w.F("_shape_rotation"), 90.0f * 0.017453292f, 1e-6f);
    EXPECT_EQ(w.F("_shape_width"), 0.3f);
    EXPECT_EQ(w.F("_shape_height"), 0.6f);
    EXPECT_EQ(w.F("_shape_inner_size"), 0.0f) << "inner fill off";
    EXPECT_EQ(w.V("_fill_color"), glm::vec4(1.0f));
    EXPECT_EQ(w.I("_s_enable_distortion"), 0);
    EXPECT_EQ(w.I("_s_distortion_type"), 1);
    // A two-component row arrives as a four-component global whose last two components are zero.
    EXPECT_EQ(w.V("_s_noise_scale"), glm::vec4(2, 2, 0, 0));

    // The arc's partial flag.
    struct Arc {
        glm::vec2 range;
        float partial;
    };
    // The flag is 0 only for the full range from 0 to 360; moving either end, even by a tenth of a
    // degree, makes it 1.
    for (const Arc& a : {Arc{{0, 360}, 0}, Arc{{0, 359.9f}, 1}, Arc{{10, 360}, 1}}) {
        Vec2("_ellipse_arc_range")->Set(a.range, false);
        EXPECT_EQ(Write(*shape).V("_ellipse_arc_angles").z, a.partial) << a.range.x << " " << a.range.y;
    }

    // The star's sides are truncated; the heart writes no sides.
    SetType(6);
    // Rounding would give 8, so 7.9 tells truncation apart from it. The value is assigned directly
    // instead of going through Set.
    Float("_sides")->Value = 7.9f;
    w = Write(*shape);
    EXPECT_EQ(w.I("_sides"), 7);
    EXPECT_EQ(w.F("_radius"), 0.4f);
    // The ellipse did write this global earlier in the test; it is absent now because each Write
    // starts from a reset.
    EXPECT_FALSE(w.Has("_shape_width"));
    SetType(7);
    w = Write(*shape);
    EXPECT_EQ(w.F("_inner_radius"), 0.5f);
    EXPECT_FALSE(w.Has("_sides"));

    // The linear type: the common globals and the distortion ones only.
    SetType(3);
    w = Write(*shape);
    for (const char* none :
         {"_shape_width", "_radius", "_rectangle_roundness", "_shape_poly_point_count", "_ellipse_arc_angles"})
        EXPECT_FALSE(w.Has(none)) << none;
    EXPECT_TRUE(w.Has("_s_enable_distortion"));
}

TEST_F(ShapeLayerTest, PolygonEdgesCloseTheOutlineAndMoreThanTwentyPointsWriteNothing) {
    SetType(2);
    auto list = shape->Get<Data::PList>("_shape_poly_points");
    // Drops the fourth default point; the loop then replaces the remaining three.
    list->List.resize(3);
    const glm::vec2 pts[3] = {{0.1f, 0.2f}, {0.9f, 0.2f}, {0.5f, 0.8f}};
    for (int i = 0; i < 3; ++i)
        list->List[static_cast<size_t>(i)] = std::make_shared<Data::PVector2>("point" + std::to_string(i), pts[i],
                                                                              glm::vec2(-1.0f), glm::vec2(1.0f),
                                                                              shape.get());
    Written w = Write(*shape);
    EXPECT_EQ(w.I("_shape_poly_point_count"), 3);
    EXPECT_EQ(w.F("_shape_width"), 1.0f);
    // This points into the live globals, so it must be used before the next Write. It is null if
    // the global is missing or holds another type.
    const auto* edges = std::get_if<std::vector<glm::vec4>>(w.values().Find("_shape_poly_points"));
    ASSERT_TRUE(edges);
    // The array has its full length of 20 whatever the point count; unused entries are zero.
    ASSERT_EQ(edges->size(), 20u);
    const glm::vec2 r = glm::normalize(glm::vec2(kShapeW, kShapeH));
    // An edge holds its start in x and y and its end in z and w, both multiplied by the viewport
    // ratio. Edge 2 runs from point 2 at (0.5, 0.8) to point 0 at (0.1, 0.2).
    const glm::vec4 last = (*edges)[2];
    EXPECT_NEAR(last.x, 0.5f * r.x, 1e-6f);
    EXPECT_NEAR(last.y, 0.8f * r.y, 1e-6f);
    EXPECT_NEAR(last.z, 0.1f * r.x, 1e-6f) << "the last edge returns to point 0";
    EXPECT_NEAR(last.w, 0.2f * r.y, 1e-6f);
    for (size_t i = 3; i < 20; ++i) EXPECT_EQ((*edges)[i], glm::vec4(0.0f));

    // Adds 18 points to the 3 present, which makes 21, one more than the array can hold.
    for (int i = 3; i < 21; ++i)
        list->Add(std::make_shared<Data::PVector2>("point" + std::to_string(i), glm::vec2(0.5f), glm::vec2(-1.0f),
                                                   glm::vec2(1.0f), shape.get()));
    w = Write(*shape);
    for (const char* none : {"_shape_poly_point_count", "_shape_poly_points", "_shape_width", "_shape_height"})
        EXPECT_FALSE(w.Has(none)) << none;
    // Too many points skip the polygon's own globals only; the distortion ones are still written.
    EXPECT_TRUE(w.Has("_s_enable_distortion"));
}

TEST_F(ShapeLayerTest, PenToolAndPaintedShapesWriteOnlyTheFourCommonGlobals) {
    for (int type : {4, 5}) {
        SetType(type);
        // The row is called "_invert" but its global is "_shape_invert".
        Bool("_invert")->Set(1.0f, false);
        Written w = Write(*shape);
        // Comparing the whole set also rules out the distortion globals, which the linear type
        // still writes.
        EXPECT_EQ(w.names,
                  (std::set<std::string>{"_shape_type", "_shape_invert", "_do_motion_warp", "_shape_trans_mat"}));
        EXPECT_EQ(w.I("_shape_type"), type);
        EXPECT_EQ(w.I("_shape_invert"), 1);
    }
}

TEST_F(ShapeLayerTest, PropsFromOlderProjectsFallBackForMissingRows) {
    Bool("_shape_inner_fill/_enable")->Set(1.0f, false);
    // With the switch on, the inner size is 0.01 instead of the 0 written when it is off.
    EXPECT_EQ(Write(*shape).F("_shape_inner_size"), 0.01f);
    // Erasing the rows imitates a table that was saved without them.
    for (const char* key : {"_shape_inner_fill", "_fill_color", "_distortion"}) shape->Params.erase(key);
    Written w = Write(*shape);
    EXPECT_EQ(w.F("_shape_inner_size"), 0.0f);
    EXPECT_EQ(w.V("_fill_color"), glm::vec4(1.0f));
    EXPECT_EQ(w.I("_s_enable_distortion"), 0);
    // A missing distortion list writes only the switch as 0, whereas a list that is present but
    // switched off writes its type too.
    EXPECT_FALSE(w.Has("_s_distortion_type"));
}

TEST_F(ShapeLayerTest, ThePaintedTypeShowsTheTypeInvertAndThePaintRows) {
    // For other types the panel gets the parameter table itself, by reference, with no filtering
    // or copying.
    EXPECT_EQ(&shape->GetUIParams(), &shape->Params);
    SetType(5);
    const std::vector<std::string> rows{"_shape_type",    "_invert",      "_brush_size", "_brush_softness",
                                        "_brush_spacing", "_brush_color", "_blur",       "_animation"};
    EXPECT_EQ(Keys(shape->GetUIParams()), rows);
    // Remembered so that the last check can show that gathering the paint rows added none of them
    // to the shape's own table.
    const size_t own = shape->Params.size();
    // The qualified call bypasses the shape's override, so the difference shows that the override
    // adds exactly the paint data's rows.
    EXPECT_EQ(shape->GetAllParams().size() - shape->PaintData->GetAllParams().size(),
              shape->NData::GetAllParams().size());
    EXPECT_EQ(shape->Params.size(), own);
}

TEST_F(ShapeLayerTest, ClonesCopyValuesAndTakeTheirOwnView) {
    // Both edits move away from the defaults, so a clone that merely built a fresh table would
    // fail.
    Float("_radius")->Set(1.2f, false);
    shape->Get<Data::PList>("_shape_poly_points")->Get<Data::PVector2>(1)->Set(glm::vec2(0.3f, 0.9f), false);
    auto copy = std::dynamic_pointer_cast<DataShape>(shape->Clone());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->Get<Data::PFloat>("_radius")->Eval(), 1.2f);
    EXPECT_EQ(copy->Get<Data::PList>("_shape_poly_points")->Get<Data::PVector2>(1)->EvalVec2(), glm::vec2(0.3f, 0.9f));
    EXPECT_TRUE(copy->GetVectorGraphics());
    EXPECT_NE(copy->GetVectorGraphics(), shape->GetVectorGraphics());
    EXPECT_NE(copy->PaintData, shape->PaintData);
}

TEST_F(ShapeLayerTest, RemovingTheShapeDestroysItsViewAndAddingItBackMakesANewOne) {
    auto* view = shape->GetVectorGraphics();
    ASSERT_TRUE(view);
    // The handle is taken before the removal because the shape gives up its view pointer there.
    Engine::Handle<Engine::SceneObject> held(view->Owner());
    shape->OnAddedOrRemoved(false);
    EXPECT_EQ(shape->GetVectorGraphics(), nullptr);
    // The handle still resolves: destruction is pending at this point, not yet carried out.
    ASSERT_TRUE(held);
    EXPECT_TRUE(held->IsDestroyPending()) << "the view's scene object is destroyed";
    shape->OnAddedOrRemoved(true);
    EXPECT_TRUE(shape->GetVectorGraphics());
}

TEST_F(ShapeLayerTest, TheProjectFileKeepsParametersAndPaintData) {
    SetType(6);
    Float("_sides")->Set(8.0f, false);
    shape->Get<Data::PColor>("_fill_color")->Color = Data::Color(0.2f, 0.4f, 0.6f, 1.0f);
    Bool("_distortion/_enable")->Set(1.0f, false);
    shape->PaintData->Get<Data::PFloat>("_brush_size")->Set(12.0f, false);

    // Written as the base type it is read back as; the cast after reading checks that the concrete
    // class survived.
    const std::string json = Engine::Serial::Serialize(static_cast<const Engine::Serial::Object&>(*shape),
                                                       Data::NData::StaticType());
    EXPECT_EQ(json.find("_vectorGraphics"), std::string::npos);
    auto back = std::dynamic_pointer_cast<DataShape>(Engine::Serial::Deserialize<Data::NData>(json));
    ASSERT_TRUE(back);
    // Reading alone creates no view; that waits for OnFixRef.
    EXPECT_FALSE(back->GetVectorGraphics());
    const std::string again = Engine::Serial::Serialize(static_cast<const Engine::Serial::Object&>(*back),
                                                        Data::NData::StaticType());
    auto back2 = Engine::Serial::Deserialize<Data::NData>(again);
    ASSERT_TRUE(back2);
    const std::string third = Engine::Serial::Serialize(static_cast<const Engine::Serial::Object&>(*back2),
                                                        Data::NData::StaticType());
    // Compares the texts of two successive readings, so what has been read once must be written
    // the same from then on. The first text is not part of the comparison.
    EXPECT_EQ(third, again);

    // Reconnects the read shape to its layer: afterwards points_ is the table's list again, the
    // transform is the layer's and a view exists.
    back->OnFixRef(layer.get());
    EXPECT_EQ(back->Get<Data::PEnum>("_shape_type")->GetEnumStr(), "_Star");
    EXPECT_EQ(back->Get<Data::PFloat>("_sides")->Eval(), 8.0f);
    EXPECT_EQ(back->Get<Data::PColor>("_fill_color")->Color, Data::Color(0.2f, 0.4f, 0.6f, 1.0f));
    EXPECT_TRUE(back->Get<Data::PBool>("_distortion/_enable")->Boolean());
    ASSERT_TRUE(back->PaintData);
    EXPECT_EQ(back->PaintData->Get<Data::PFloat>("_brush_size")->Eval(), 12.0f);
    EXPECT_EQ(back->points_, back->Get<Data::PList>("_shape_poly_points"));
    EXPECT_EQ(back->Transform, layer->Transform().get());
    EXPECT_TRUE(back->GetVectorGraphics());
    // A file without paint data gets a fresh one.
    back->PaintData.reset();
    // OnFixRef can run again on a shape already attached. The new paint data has the default brush
    // size of 4, not the 12 that was saved.
    back->OnFixRef(layer.get());
    ASSERT_TRUE(back->PaintData);
    EXPECT_EQ(back->PaintData->Get<Data::PFloat>("_brush_size")->Eval(), 4.0f);
}
