// What the extruder records for its material, and its passes of a 3D render with motion blur.
#include "draw/DrawFixture.h"

#include "engine/gpu/Globals.h"
#include "model/nodes/Data3DSettings.h"
#include "model/params/PEnum.h"
#include "model/params/PFloat.h"
#include "engine/mesh/Mesh.h"
#include "props/mesh/DataExtruder.h"
#include "props/mesh/ViewMesh.h"
#include "render/tasks/RenderTrace.h"

#include <cmath>

using Quorvel::Data::DataExtruder;
using namespace QvTest;

namespace {
// Records SetShader on its own buffer and runs it, so the globals can be read back.
Engine::PropertyBlock& Record(DataExtruder& ex) {
    // Globals are shared by the whole process, so values from an earlier draw or recording would
    // still be readable; clearing them first means whatever is read afterwards was written by this
    // SetShader.
    Engine::Globals::Reset();
    Engine::CommandBuffer cmd("extruder");
    ex.SetShader(Engine::RenderTargetIdentifier("source"), cmd);
    cmd.Execute();
    // This is a reference to the shared block, not a copy: the next Record call resets what it
    // shows, so read it before recording again.
    return Engine::Globals::Properties();
}
} // namespace

TEST_F(DrawTest, TheExtruderRecordsItsMaterialSettings) {
    DataExtruder ex(nullptr);
    // Enum parameters are set through a float holding the option's index, so 1.0 here reads back
    // below as the integer 1.
    ex.Get<Quorvel::Data::PEnum>("_material/_type")->Set(1.0f, false, false);
    ex.Get<Quorvel::Data::PFloat>("_material/_reflection")->Set(1.5f, false, false);
    ex.Get<Quorvel::Data::PEnum>("_material/_reflection_mode")->Set(1.0f, false, false);
    ex.Get<Quorvel::Data::PEnum>("_edge")->Set(1.0f, false, false);
    auto& g = Record(ex);
    EXPECT_EQ(g.GetInt("_material"), 1);
    EXPECT_FLOAT_EQ(g.GetFloat("_reflection"), 1.5f);
    // Not set above, so this is the value the prop starts with.
    EXPECT_FLOAT_EQ(g.GetFloat("_diffusion"), 0.6f);
    EXPECT_EQ(g.GetInt("_reflection_mode"), 1);
    EXPECT_EQ(g.GetInt("_is_text"), 0);
    EXPECT_EQ(g.GetVector("_text_color"), glm::vec4(1.0f));
    EXPECT_EQ(g.GetVector("_tint"), glm::vec4(1.0f));
    EXPECT_EQ(g.GetInt("_edge"), 1);
    EXPECT_EQ(g.GetVector("_edge_color"), glm::vec4(0.5f, 0.5f, 0.5f, 1.0f));
}

TEST_F(DrawTest, AFlatLayoutPropDrawsWithoutDiffusionInMultiplyMode) {
    DataExtruder ex(nullptr);
    // The flat layout has an enum directly under the name the group held, so the group goes before
    // the enum is added.
    ex.Params.erase("_material");
    ex.AddParam(std::make_shared<Quorvel::Data::PEnum>("_material", 2,
                                                       std::vector<std::string>{"_MatCap", "_Env", "_Pano"}, nullptr,
                                                       &ex));
    ex.AddParam(std::make_shared<Quorvel::Data::PFloat>("_reflection", 0.75f, 0.0f, 2.0f, nullptr, &ex));
    auto& g = Record(ex);
    EXPECT_EQ(g.GetInt("_material"), 2);
    EXPECT_FLOAT_EQ(g.GetFloat("_reflection"), 0.75f);
    // The fallback of -1 tells a recorded 0 apart from a name that was never written.
    EXPECT_FLOAT_EQ(g.GetFloat("_diffusion", -1.0f), 0.0f);
    EXPECT_EQ(g.GetInt("_reflection_mode", -1), 0);
    EXPECT_FALSE(g.Has("_panoramic_texture")) << "no picked layer: left as it was";
}

TEST_F(DrawTest, WithMotionBlurTheSlabDrawsDepthThenMotionThenColour) {
    auto a = Fill(root, {0, 0, 1, 1}, "A");
    a->Transform()->Enable3D = true;
    root->GetProp<Quorvel::Data::Data3DSettings>()->GetParam("_motion_blur/_enable")->Set(1.0f, false);
    Prepare();
    auto ex = std::make_shared<DataExtruder>(a.get());
    a->Props->push_back(ex);
    // Adding to the list only stores the prop; this call, made by hand, is what gives it its view.
    ex->OnAddedOrRemoved(true);
    const std::string trace = TracedDraw();
    // A fatal failure inside a helper only leaves the helper, so the macro is needed to end the
    // test here.
    ASSERT_NO_FATAL_FAILURE(ExpectMotionBlurPasses(trace, "Quorvel/RenderCommand/extrude_rt"));
    EXPECT_EQ(trace.find("Quorvel/3D/quad"), std::string::npos) << "the slab replaces the layer's quad";
    // Removed from the layer, the prop drops its view and draws nothing more.
    ex->OnAddedOrRemoved(false);
    EXPECT_EQ(ex->View(), nullptr);
}

TEST_F(DrawTest, TheViewTakesThePropsAspectIn2DAndKeepsItsMeshForAnUnbuiltProp) {
    Quorvel::Data::DataMesh m(nullptr);
    m.OnAddedOrRemoved(true);
    auto* view = m.View();
    ASSERT_NE(view, nullptr);
    view->RefreshMesh(&m, false);
    EXPECT_EQ(view->Data(), &m);
    EXPECT_EQ(view->EngineMesh(), nullptr) << "no vertex list: nothing built";
    m.Vertices = std::vector<glm::vec3>{{0, 0, 0}, {1, 0, 0}, {1, 1, 0.2f}};
    m.Indices = {0, 1, 2};
    m.UVs = {{0, 0}, {1, 0}, {1, 1}};
    m.Width = 200;
    m.Height = 100;
    view->RefreshMesh(&m, false);
    ASSERT_NE(view->EngineMesh(), nullptr);
    const auto& b = view->EngineMesh()->GetBounds();
    // The corners' y of 0 to 1 is centred and scaled by height over width: (1 - 0.5) * 100 / 200 =
    // 0.25. Depth is not scaled, so z stays 0.2.
    EXPECT_FLOAT_EQ(b.min.y, -0.25f);
    EXPECT_FLOAT_EQ(b.max.y, 0.25f);
    EXPECT_FLOAT_EQ(b.max.z, 0.2f);
    EXPECT_TRUE(view->EngineMesh()->Colors().empty()) << "a prop without colours passes none";
    view->RefreshMesh(&m, true); // on the 3D layer plane of the project's 128 x 72
    // In 3D the prop's 200 x 100 no longer counts: each side is the project's divided by its
    // diagonal, about 146.86, giving half extents of 36 / 146.86 = 0.245 and 64 / 146.86 = 0.436.
    EXPECT_NEAR(view->EngineMesh()->GetBounds().max.y, 0.5f * 72 / std::sqrt(128.0f * 128 + 72 * 72), 1e-6);
    EXPECT_NEAR(view->EngineMesh()->GetBounds().max.x, 0.5f * 128 / std::sqrt(128.0f * 128 + 72 * 72), 1e-6);
    m.OnAddedOrRemoved(false);
    EXPECT_EQ(m.View(), nullptr);
}
