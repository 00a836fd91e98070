// The shape mask and the inner mask: their parameter tables, the globals they write (transform
// sync, colour key, tracked motion), panel rows, views, and the pictures they cut.
#include "ShapeLayerFixture.h"

#include "engine/gpu/Globals.h"
#include "engine/scene/SceneObject.h"
#include "model/nodes/DataTransform.h"
#include "model/nodes/NodeGroup.h"
#include "model/params/PPath.h"
#include "props/colour/ColourHooks.h"
#include "props/effects/EffectMaskHooks.h"
#include "props/shapes/DataInnerMask.h"
#include "props/shapes/DataShapeMask.h"
#include "vision/paint/DataPaint.h"

#include <set>

using namespace QvTest;
using namespace Quorvel;
using Data::DataInnerMask;
using Data::DataShapeMask;

namespace {

// Keeps the map's iteration order, so comparing the result checks the order of the rows as well as
// their names.
std::vector<std::string> Keys(const Data::ParamMap& m) {
    std::vector<std::string> out;
    for (const auto& [k, v] : m) out.push_back(k);
    return out;
}

// Copies the layer's initial points into the vector that the prop constructors take.
std::vector<glm::vec2> Points() {
    const auto p = Logic::NodeShape::InitialPoints(0.25f);
    return {p.begin(), p.end()};
}

// The globals a prop's SetShader leaves, by name.
std::set<std::string> Write(Renderer::IRenderProperty& prop, const Engine::RenderTargetIdentifier& source = {}) {
    // Globals are shared by the whole process. Without this reset, a name left by an earlier call
    // could pass for one written by this prop.
    Engine::Globals::Reset();
    Engine::CommandBuffer cmd;
    prop.SetShader(source, cmd);
    // What SetShader put in the command buffer takes effect here, so the names are gathered
    // afterwards.
    cmd.Execute();
    std::set<std::string> names;
    for (const auto& [name, value] : Engine::Globals::Properties().Values()) names.insert(name);
    return names;
}
// A reference to the live block, not a snapshot: after another Write the same call reads the new
// values.
const Engine::PropertyBlock& G() { return Engine::Globals::Properties(); }

// Adds to the shape layer what the mask tests need: a group layer with a transform, and a draw
// that takes any prop and any source. The masks are built by each test, so the fixture's blur
// setting on `shape` does not reach them.
class MaskTest : public ShapeLayerTest {
protected:
    std::shared_ptr<Logic::NodeGroup> NewGroup() {
        auto g = Logic::Node::New<Logic::NodeGroup>(Logic::ENode::Normal);
        project.root->AddChild(g);
        return g;
    }
    // Draws a mask prop through the shape generator from `source`, read back.
    std::vector<std::uint8_t> DrawMask(Data::NData& prop, const Engine::RenderTargetIdentifier& source) {
        using Renderer::RenderManager;
        auto out = RenderManager::CreateRT(kShapeW, kShapeH);
        RenderManager::BeginRender();
        // Same order as in Draw: begin, copy, release, end the frame, read back. The source is a
        // parameter because the colour key cuts its mask from the source's pixels.
        const std::string name = Shapes::ShapeGenerator::Begin(prop, source);
        RenderManager::SharedCommandBuffer->Blit(name, out);
        RenderManager::ReleaseTempRT(name);
        RenderManager::EndRender();
        return out->ReadRGBA8();
    }
};

} // namespace

// Both tables begin with the shared shape rows. The inner mask has the shape mask's three own rows
// too, with the clip row before them and the four colour rows ahead of _distortion, which stays
// last.
TEST_F(MaskTest, TheMasksShareTheShapeTableWithTheirOwnRows) {
    DataShapeMask mask(layer.get(), Points());
    EXPECT_EQ(Keys(mask.Params), ShapeRowsThen({"_show_inner_mask", "_shape_poly_points", "_distortion"}));
    EXPECT_EQ(mask.Get<Data::PEnum>("_shape_type")->Style, 0);
    EXPECT_EQ(mask.PaintData->Get<Data::PFloat>("_brush_size")->Eval(), 40.0f);
    EXPECT_EQ(mask.GetCommand(), Renderer::ERenderCommand::ShapeMask);
    EXPECT_FALSE(mask.GetVectorGraphics()) << "a shape mask makes its view when added";
    mask.OnAddedOrRemoved(true);
    EXPECT_TRUE(mask.GetVectorGraphics());
    ASSERT_TRUE(mask.TrackingData);
    EXPECT_EQ(mask.TrackingData->Node, layer.get());
    EXPECT_EQ(mask.Tolerance, 0.5f);

    DataInnerMask inner(layer.get(), Points());
    EXPECT_EQ(Keys(inner.Params), ShapeRowsThen({"_b_clip_mask", "_show_inner_mask", "_shape_poly_points", "_set_color",
                                                 "_h_range", "_s_range", "_l_range", "_distortion"}));
    auto type = inner.Get<Data::PEnum>("_shape_type");
    // _Color being last makes it index 8, the value the colour key tests below set.
    EXPECT_EQ(type->Enums->back(), "_Color");
    EXPECT_EQ(type->Style, 15);
    // Index 4, the type drawn from _shape_path, is left out. Index 8 is listed although the colour
    // key's panel has no centre row, so this list alone does not decide what a panel shows.
    EXPECT_EQ(*inner.Get<Data::PVector2>("_shape_center")->VisibilityIndexs,
              (std::vector<int>{0, 1, 2, 3, 5, 6, 7, 8}));
    EXPECT_EQ(inner.Get<Data::PVector3>("_h_range")->EvalVec3(), glm::vec3(0.5f, 0.1f, 0.1f));
    EXPECT_TRUE(inner.GetVectorGraphics()) << "an inner mask makes its view at once";
    EXPECT_EQ(inner.GetCommand(), Renderer::ERenderCommand::EffectMask);
}

// Sync depends on the order of the group's props: the mask has to stand before the transform. The
// test first proves the synced values, then breaks one condition at a time and expects
// SyncTransform to refuse.
TEST_F(MaskTest, AMaskBeforeANewGroupsTransformFollowsIt) {
    auto group = NewGroup();
    auto transform = group->Transform();
    transform->Pos()->Set(glm::vec2(0.7f, 0.6f), false);
    transform->Rot()->Set(30.0f, false);
    transform->Scale()->Set(glm::vec2(2.0f, 0.5f), false);
    auto mask = std::make_shared<DataShapeMask>(group.get(), Points());
    // Props is edited directly here, so the test calls OnFixRef itself.
    group->Props->insert(group->Props->begin(), mask);
    mask->OnFixRef(group.get());
    mask->Get<Data::PEnum>("_shape_type")->Set(1.0f, false);
    ASSERT_TRUE(mask->SyncTransform());
    Write(*mask);
    // The group's position is measured from 0.5: (0.7, 0.6) gives a centre of (0.2, 0.1).
    EXPECT_NEAR(G().GetVector("_shape_center").x, 0.2f, 1e-6f);
    EXPECT_NEAR(G().GetVector("_shape_center").y, 0.1f, 1e-6f);
    EXPECT_NEAR(G().GetFloat("_shape_rotation"), 30.0f * 0.017453292f, 1e-6f);
    // The default size of 0.4 times the group's scale: 0.4 * 2 = 0.8 wide and 0.4 * 0.5 = 0.2
    // high. The rotation above goes from degrees to radians.
    EXPECT_NEAR(G().GetFloat("_shape_width"), 0.8f, 1e-6f);
    EXPECT_NEAR(G().GetFloat("_shape_height"), 0.2f, 1e-6f);

    // After the transform, on an older group, in 3D or on another kind of layer: no sync.
    std::rotate(group->Props->begin(), group->Props->begin() + 1, group->Props->end());
    // The rotate moved the mask from the front to the back, behind the transform. The globals then
    // fall back to the mask's own centre of 0 and width of 0.4.
    EXPECT_FALSE(mask->SyncTransform());
    Write(*mask);
    EXPECT_EQ(G().GetVector("_shape_center"), glm::vec4(0.0f));
    EXPECT_EQ(G().GetFloat("_shape_width"), 0.4f);
    // Rotating the reversed range by one brings the last prop to the front again, and the sync
    // returns. This shows that the order was the cause.
    std::rotate(group->Props->rbegin(), group->Props->rbegin() + 1, group->Props->rend());
    ASSERT_TRUE(mask->SyncTransform());
    group->Version = Engine::Serial::Version(1, 5, 8);
    EXPECT_FALSE(mask->SyncTransform());
    // Raised past the version just refused, so that Enable3D is the condition under test.
    group->Version = Engine::Serial::Version(1, 5, 9);
    transform->Enable3D = true;
    EXPECT_FALSE(mask->SyncTransform());
    DataShapeMask onShape(layer.get(), Points());
    // `onShape` lives on the stack, so the shared pointer gets a deleter that does nothing. The
    // entry must be erased before the test ends, or the layer would keep a pointer to a dead
    // object.
    layer->Props->insert(layer->Props->begin(), std::shared_ptr<Data::NData>(&onShape, [](Data::NData*) {}));
    EXPECT_FALSE(onShape.SyncTransform());
    layer->Props->erase(layer->Props->begin());
    // A mask without a node has no group to follow and answers false.
    DataShapeMask loose(nullptr, Points());
    EXPECT_FALSE(loose.SyncTransform());
}

// Checks the values written with no tracking and with a missing row, then the warp written once a
// motion is recorded.
TEST_F(MaskTest, ShapeMaskGlobalsAndTheirFallbacks) {
    DataShapeMask mask(layer.get(), Points());
    auto names = Write(mask);
    // The fallback of -1 tells a global that was written as 0 from one that was not written at
    // all.
    EXPECT_EQ(G().GetInt("_b_clip_mask", -1), 0);
    EXPECT_EQ(G().GetInt("_show_inner_mask", -1), 0);
    EXPECT_EQ(G().GetInt("_do_motion_warp", -1), 0);
    EXPECT_EQ(G().GetVector("_fill_color"), glm::vec4(1.0f));
    EXPECT_EQ(G().GetFloat("_shape_inner_size", -1.0f), 0.0f);
    EXPECT_TRUE(names.count("_s_enable_distortion"));
    // With the row gone from the table, the global must still be written, as 0, so that no earlier
    // value stays in force.
    mask.Params.erase("_show_inner_mask"); // older projects
    Write(mask);
    EXPECT_EQ(G().GetInt("_show_inner_mask", -1), 0);

    // A tracked motion: the warp is the inverse of the recorded translation (in tracking pixels,
    // y down: 0.1 of the width right and 0.2 of the height down the canvas).
    mask.TrackingData->Motion.push_back(
        std::make_shared<Data::DataMotion>(Data::EMotionType::Translation, 0.0f, Data::WarpParams4{64, 72, 0, 0}));
    mask.TrackingData->AssetSize = {640, 360};
    mask.TrackingData->NormSize = {1, 1};
    Write(mask);
    EXPECT_EQ(G().GetInt("_do_motion_warp"), 1);
    EXPECT_EQ(G().GetVector("_asset_size"), glm::vec4(640, 360, 0, 0));
    // get_if gives null both when the name is absent and when the value has another type, so the
    // assert below covers both.
    const auto* warp = std::get_if<std::vector<float>>(G().Find("_warp_params"));
    ASSERT_TRUE(warp);
    ASSERT_EQ(warp->size(), 6u);
    // Entries 2 and 5 of the six hold the x and y translation, with the sign turned: a motion of
    // (64, 72) is written as (-64, -72).
    EXPECT_NEAR((*warp)[2], -64.0f, 1e-4f);
    EXPECT_NEAR((*warp)[5], -72.0f, 1e-4f);
    // ApplyTo goes forward, unlike the warp: x = 0.5 + 64 / 640 = 0.6. Tracking y runs down and
    // this space runs up, so y = 0.5 - 72 / 360 = 0.3.
    const glm::vec2 moved = mask.TrackingData->ApplyTo(0.5f, 0.5f);
    EXPECT_NEAR(moved.x, 0.6f, 1e-6f);
    EXPECT_NEAR(moved.y, 0.3f, 1e-6f);
}

// The colour key reads the source picture instead of a shape, so the globals of position,
// rotation, blur and distortion must be absent, not merely zero. Write's reset is what makes that
// absence a real test.
TEST_F(MaskTest, TheColourKeyWritesTypeNinetyNineAndNoGeometry) {
    DataInnerMask inner(layer.get(), Points());
    // The enum holds index 8, but the global written for it is 99.
    inner.Get<Data::PEnum>("_shape_type")->Set(8.0f, false);
    auto source = QvTest::FilledTarget(kShapeW, kShapeH, {1, 0, 0, 1});
    auto names = Write(inner, source);
    EXPECT_EQ(G().GetInt("_shape_type"), 99);
    EXPECT_TRUE(names.count("_source_color_tex"));
    // The param has three components; the fourth of the global is 0.
    EXPECT_EQ(G().GetVector("_h_range"), glm::vec4(0.5f, 0.1f, 0.1f, 0.0f));
    for (const char* none :
         {"_viewport_ratio", "_shape_center", "_shape_rotation", "_shape_blur", "_s_enable_distortion"})
        EXPECT_FALSE(names.count(none)) << none;

    // Picking red: hue 0, saturation 1, value 1; y and z stay.
    inner.Get<Data::PColor>("_set_color")->Color = Data::Color(1, 0, 0, 1);
    auto color = inner.Get<Data::PColor>("_set_color");
    // The colour was assigned straight to the field, so the test runs the last registered callback
    // by hand to get the ranges updated.
    ASSERT_FALSE(color->OnValueChanged.empty());
    (*color->OnValueChanged.back())("_set_color", Data::EDataChange::Set);
    EXPECT_EQ(inner.Get<Data::PVector3>("_h_range")->EvalVec3(), glm::vec3(0.0f, 0.1f, 0.1f));
    EXPECT_EQ(inner.Get<Data::PVector3>("_s_range")->EvalVec3(), glm::vec3(1.0f, 0.5f, 0.0f));
    EXPECT_EQ(inner.Get<Data::PVector3>("_l_range")->EvalVec3(), glm::vec3(1.0f, 0.5f, 0.0f));

    // The key covers the red half of a half-red, half-blue picture.
    auto picture = Engine::Texture2D::Create(kShapeW, kShapeH, Engine::TextureFormat::RGBA8);
    // Columns 0 to 63 are red and 64 to 127 blue, so the test points at x = 10 and x = 120 lie
    // well inside their halves.
    for (int y = 0; y < kShapeH; ++y)
        for (int x = 0; x < kShapeW; ++x) {
            const std::uint8_t red[4] = {255, 0, 0, 255}, blue[4] = {0, 0, 255, 255};
            picture->SetPixel32(x, y, x < kShapeW / 2 ? red : blue);
        }
    picture->Apply();
    // This mask is not the fixture's `shape`, whose blur SetUp cleared, so its own blur has to be
    // set to 0 for a hard edge.
    inner.Get<Data::PFloat>("_shape_blur")->Set(0.0f, false);
    const Coverage key = Measure(DrawMask(inner, picture));
    EXPECT_TRUE(key.At(10, 32));
    EXPECT_FALSE(key.At(120, 32));
    // Half the picture is 4096 pixels. The tolerance of 128 allows the edge to be off by two
    // columns of 64.
    EXPECT_NEAR(key.count, kShapeW * kShapeH / 2, kShapeH * 2);
}

// The rows shown depend on the shape type: 8 gives the colour key's short list, 1 the table
// without the colour rows, and 5 the paint rows.
TEST_F(MaskTest, PanelsOfTheInnerMask) {
    DataInnerMask inner(layer.get(), Points());
    inner.Get<Data::PEnum>("_shape_type")->Set(8.0f, false);
    // The panel has an order of its own: the blur comes second and _invert follows the ranges,
    // unlike in the table.
    EXPECT_EQ(Keys(inner.GetUIParams()),
              (std::vector<std::string>{"_shape_type", "_shape_blur", "_set_color", "_h_range", "_s_range", "_l_range",
                                        "_invert", "_b_clip_mask", "_show_inner_mask"}));
    inner.Get<Data::PEnum>("_shape_type")->Set(1.0f, false);
    const auto rows = Keys(inner.GetUIParams());
    // Four fewer than the table, which is the number of colour rows (_set_color and the three
    // ranges). With 28 rows in the table, 24 are shown.
    EXPECT_EQ(rows.size(), inner.Params.size() - 4);
    EXPECT_NE(std::find(rows.begin(), rows.end(), "_shape_blur"), rows.end());
    EXPECT_EQ(std::find(rows.begin(), rows.end(), "_h_range"), rows.end());
    inner.Get<Data::PEnum>("_shape_type")->Set(5.0f, false);
    // Type 5 shows two rows of the mask and then those of its PaintData, so the sum follows the
    // paint table if that grows.
    EXPECT_EQ(Keys(inner.GetUIParams()).size(), 2u + inner.PaintData->Params.size());
    EXPECT_EQ(inner.GetEditor(), "") << "not on a video layer";
    // The mask was built with the layer, but no prop of the layer holds it, and that is what makes
    // an owner.
    EXPECT_EQ(inner.Owner(), nullptr);
}

// An inner mask stores no owner here: it is found among the layer's props as the one whose GetMask
// returns this mask. Where that owner stands relative to the transform decides the space.
TEST_F(MaskTest, TheOwnerOfAnInnerMaskAndItsTransformSpace) {
    auto inner = std::make_shared<DataInnerMask>(layer.get(), Points());
    auto owner = std::make_shared<Data::DataShapeMask>(layer.get(), Points()); // any prop answering GetMask
    // The smallest prop that can own a mask: a plain shape whose GetMask returns whatever the test
    // puts in `held`.
    struct Holder : Data::DataShape {
        std::shared_ptr<Data::NData> held;
        using Data::DataShape::DataShape;
        std::shared_ptr<Data::NData> GetMask() const override { return held; }
    };
    auto holder = std::make_shared<Holder>(layer.get(), Points());
    holder->held = inner;
    layer->Props->push_back(holder); // after the transform
    EXPECT_EQ(inner->Owner(), holder.get());
    // With the owner behind the transform the mask is in canvas space; moved to the front, the
    // same pair gives local space.
    EXPECT_EQ(inner->TransformSpace(), Data::ETransformSpace::Canvas);
    layer->Props->pop_back();
    layer->Props->insert(layer->Props->begin(), holder);
    EXPECT_EQ(inner->TransformSpace(), Data::ETransformSpace::Local);
    // Takes the holder out again, so the layer is torn down with the props it started with.
    layer->Props->erase(layer->Props->begin());
}

TEST_F(MaskTest, RemovingAMaskDestroysItsViewAndResetClearsTheTracking) {
    DataInnerMask inner(layer.get(), Points());
    // The handle is taken before the view is replaced, because GetVectorGraphics then returns the
    // new one and the old object could no longer be reached through the mask.
    Engine::Handle<Engine::SceneObject> first(inner.GetVectorGraphics()->Owner());
    inner.OnAddedOrRemoved(true);
    EXPECT_TRUE(first->IsDestroyPending()) << "a new view replaces the one held";
    // Taken before the removal for the same reason: afterwards the mask's view is null.
    Engine::Handle<Engine::SceneObject> second(inner.GetVectorGraphics()->Owner());
    inner.OnAddedOrRemoved(false);
    EXPECT_EQ(inner.GetVectorGraphics(), nullptr);
    EXPECT_TRUE(second->IsDestroyPending());
    // A default motion is enough, since the test asks just whether the list is emptied.
    inner.TrackingData->Motion.push_back(std::make_shared<Data::DataMotion>());
    inner.ResetParameters();
    EXPECT_TRUE(inner.TrackingData->Motion.empty());
}

// The colour and effect props reach the inner mask through hooks. After a Reset of both sets, the
// hooks must still write the mask's globals and draw it.
TEST_F(MaskTest, TheOwnersHooksDrawTheInnerMask) {
    Colour::ColourHooks::Reset();
    Data::EffectMaskHooks::Reset();
    DataInnerMask inner(layer.get(), Points());
    inner.Get<Data::PFloat>("_shape_blur")->Set(0.0f, false);
    inner.Get<Data::PEnum>("_shape_type")->Set(1.0f, false);
    Engine::Globals::Reset();
    Engine::CommandBuffer cmd;
    Data::EffectMaskHooks::Get().SetShader(inner, {}, cmd);
    cmd.Execute();
    // The hook writes the plain index 1; -1 would mean that nothing was written.
    EXPECT_EQ(G().GetInt("_shape_type", -1), 1);

    using Renderer::RenderManager;
    auto source = QvTest::FilledTarget(kShapeW, kShapeH, {0, 0, 0, 0});
    auto out = RenderManager::CreateRT(kShapeW, kShapeH);
    RenderManager::BeginRender();
    const std::string name = Colour::ColourHooks::Get().BeginMask(inner, source);
    // An empty name would mean that there is no target to copy from.
    ASSERT_FALSE(name.empty());
    RenderManager::SharedCommandBuffer->Blit(name, out);
    RenderManager::ReleaseTempRT(name);
    RenderManager::EndRender();
    const Coverage c = Measure(out->ReadRGBA8());
    // Type 1 at the default size of 0.4 is a square of 0.4 * 64 = 25.6 pixels a side, since both
    // sides scale with the height: about 655 pixels, give or take 40 at the edges.
    EXPECT_NEAR(c.count, 25.6f * 25.6f, 40.0f);
    EXPECT_EQ(Data::EffectMaskHooks::Get().Begin(inner, source).empty(), false);
}

// Draws the same mask before and after a motion is recorded. The shape must keep its area and move
// by the tracked distance.
TEST_F(MaskTest, TrackedMotionMovesTheMaskInThePicture) {
    DataShapeMask mask(layer.get(), Points());
    mask.Get<Data::PFloat>("_shape_blur")->Set(0.0f, false);
    auto source = QvTest::FilledTarget(kShapeW, kShapeH, {0, 0, 0, 0});
    const Coverage still = Measure(DrawMask(mask, source));
    mask.TrackingData->Motion.push_back(
        std::make_shared<Data::DataMotion>(Data::EMotionType::Translation, 0.0f, Data::WarpParams4{25, 0, 0, 0}));
    // The motion of 25 is a quarter of this width of 100, so on the 128-pixel canvas the mask
    // moves 0.25 * 128 = 32 pixels to the right.
    mask.TrackingData->AssetSize = {100, 100};
    const Coverage moved = Measure(DrawMask(mask, source));
    EXPECT_NEAR(moved.count, still.count, 6);
    // Compares the centres of the bounds, which allows for an edge pixel gained or lost on either
    // side.
    EXPECT_NEAR((moved.minX + moved.maxX) / 2.0f, (still.minX + still.maxX) / 2.0f + 32.0f, 1.5f);
}

// The same motion as above, but with the shape taken from a drawn path, which needs the mask's
// view.
TEST_F(MaskTest, APenToolMaskFollowsTheTrackedMotionThroughItsView) {
    DataShapeMask mask(layer.get(), Points());
    // A shape mask has no view until it is added, so this call has to come before the draws.
    mask.OnAddedOrRemoved(true);
    mask.Get<Data::PEnum>("_shape_type")->Set(4.0f, false);
    auto path = mask.Get<Data::PPath>("_shape_path");
    for (glm::vec2 p : {glm::vec2(-0.1f, 0.1f), glm::vec2(0.1f, 0.1f), glm::vec2(0.1f, -0.1f), glm::vec2(-0.1f, -0.1f)})
        path->AddPoint(p, {0, 0}, {0, 0}, 0);
    // Joins the last of the four corners to the first, so that the path encloses an area.
    path->Closed->Set(1.0f, false);
    mask.Get<Data::PFloat>("_shape_blur")->Set(0.0f, false);
    auto source = QvTest::FilledTarget(kShapeW, kShapeH, {0, 0, 0, 0});
    const Coverage still = Measure(DrawMask(mask, source));
    // Makes sure that the path was drawn at all; the bounds of an empty picture would give a
    // meaningless centre.
    ASSERT_GT(still.count, 100);
    mask.TrackingData->Motion.push_back(
        std::make_shared<Data::DataMotion>(Data::EMotionType::Translation, 0.0f, Data::WarpParams4{25, 0, 0, 0}));
    mask.TrackingData->AssetSize = {100, 100};
    const Coverage moved = Measure(DrawMask(mask, source));
    // The area may differ by 20 pixels here, against 6 for the type drawn without a path; the
    // expected shift is the same 32.
    EXPECT_NEAR(moved.count, still.count, 20);
    EXPECT_NEAR((moved.minX + moved.maxX) / 2.0f, (still.minX + still.maxX) / 2.0f + 32.0f, 1.5f);
}
