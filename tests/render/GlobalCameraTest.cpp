#include "RenderTestContext.h"

#include "engine/mesh/Mesh.h"
#include "render/GlobalCamera.h"
#include "render/RenderManager.h"

#include <glm/gtc/matrix_transform.hpp>

using namespace Engine;
using namespace Quorvel;
using namespace Quorvel::Renderer;
using QvTest::ExpectPixelNear;
using QvTest::PixelAt;
using QvTest::RenderTest;

namespace {
// A 3D layer: a red quad filling the view, recording which passes drew it.
struct QuadLayer {
    std::vector<ERenderMode> passes;
    std::shared_ptr<Mesh> mesh = Mesh::Quad();
    std::shared_ptr<RenderTexture> picture = QvTest::FilledTarget(4, 4, {1, 0, 0, 1});
    Material quad{*GlobalCamera::QuadMat()}; // the layer's own copy of the template
    Layer3D Make(float t) {
        quad.SetTexture("_MainTex", picture);
        return {t, [this](ERenderMode mode) {
                    passes.push_back(mode);
                    auto& cmd = *RenderManager::SharedCommandBuffer;
                    const glm::mat4 m = glm::scale(glm::mat4(1.0f), glm::vec3(40.0f, 40.0f, 1.0f));
                    if (mode == ERenderMode::Color) cmd.DrawMesh(mesh, m, quad);
                    else if (mode == ERenderMode::Depth) cmd.DrawMesh(mesh, m, *GlobalCamera::DepthMat());
                    else {
                        Material mv = *GlobalCamera::MotionVectorMat();
                        mv.SetMatrix("_CurM", m);
                        mv.SetMatrix("_PreviousM", m);
                        cmd.DrawMesh(mesh, m, mv);
                    }
                }};
    }
};

void ResetCamera() {
    GlobalCamera::Camera = Engine::Camera();
    GlobalCamera::Camera.position = {0, 0, -10};
}
} // namespace

TEST_F(RenderTest, ColorPassDrawsTheLayersAndBlendsIntoTheGroup) {
    ResetCamera();
    QuadLayer layer;
    auto group = QvTest::FilledTarget(QvTest::kRenderW, QvTest::kRenderH, {0, 0, 1, 1});
    GlobalCamera::RenderLayers({layer.Make(2.5f)}, Scene3DSettings{}, group, QvTest::kRenderW, QvTest::kRenderH, false);
    EXPECT_EQ(layer.passes, std::vector<ERenderMode>{ERenderMode::Color});
    ExpectPixelNear(PixelAt(group->ReadRGBA8(), QvTest::kRenderW, 8, 4), {255, 0, 0, 255});
    EXPECT_EQ(Globals::Properties().GetFloat("_cur_time"), 2.5f);
    ASSERT_NE(GlobalCamera::ColorBuffer(), nullptr);
    EXPECT_EQ(GlobalCamera::ColorBuffer()->Samples(), 4);
    EXPECT_EQ(GlobalCamera::ColorBuffer()->DepthBits(), 24);
    EXPECT_FLOAT_EQ(GlobalCamera::Camera.aspect, 2.0f);
    GlobalCamera::DestroyBuffers();
    EXPECT_EQ(GlobalCamera::ColorBuffer(), nullptr);
}

TEST_F(RenderTest, ADraftDrawsTheSamePictureWithOneSampleAndIsCounted) {
    ResetCamera();
    QuadLayer layer;
    auto full = QvTest::FilledTarget(QvTest::kRenderW, QvTest::kRenderH, {0, 0, 1, 1});
    auto draft = QvTest::FilledTarget(QvTest::kRenderW, QvTest::kRenderH, {0, 0, 1, 1});
    const long long before = GlobalCamera::DraftPasses();
    GlobalCamera::RenderLayers({layer.Make(0)}, Scene3DSettings{}, full, QvTest::kRenderW, QvTest::kRenderH, false);
    EXPECT_EQ(GlobalCamera::DraftPasses(), before) << "a full pass is no draft";
    Scene3DSettings s;
    s.draft = true;
    GlobalCamera::RenderLayers({layer.Make(0)}, s, draft, QvTest::kRenderW, QvTest::kRenderH, false);
    EXPECT_EQ(GlobalCamera::DraftPasses(), before + 1);
    ASSERT_NE(GlobalCamera::DraftColorBuffer(), nullptr);
    EXPECT_EQ(GlobalCamera::DraftColorBuffer()->Samples(), 1);
    EXPECT_EQ(GlobalCamera::DraftColorBuffer()->DepthBits(), 24);
    EXPECT_EQ(GlobalCamera::ColorBuffer()->Samples(), 4) << "the full buffer is kept for the next paused frame";
    // The quad fills the view: no edge, so the two pictures agree.
    ExpectPixelNear(PixelAt(draft->ReadRGBA8(), QvTest::kRenderW, 8, 4), {255, 0, 0, 255});
    ExpectPixelNear(PixelAt(full->ReadRGBA8(), QvTest::kRenderW, 8, 4), {255, 0, 0, 255});
    GlobalCamera::DestroyBuffers();
    EXPECT_EQ(GlobalCamera::DraftColorBuffer(), nullptr);
}

TEST_F(RenderTest, MotionBlurRunsDepthThenMotionThenColorAndComposites) {
    ResetCamera();
    QuadLayer a, b;
    auto group = QvTest::FilledTarget(QvTest::kRenderW, QvTest::kRenderH, {0, 0, 0, 1});
    Scene3DSettings s;
    s.motionBlur = true;
    GlobalCamera::RenderLayers({a.Make(1), b.Make(2)}, s, group, QvTest::kRenderW, QvTest::kRenderH, false);
    const std::vector<ERenderMode> order{ERenderMode::Depth, ERenderMode::Motion, ERenderMode::Color};
    EXPECT_EQ(a.passes, order);
    EXPECT_EQ(b.passes, order);
    const std::string run = RenderManager::SharedCommandBuffer->LastRun();
    const size_t depth = run.find("SetRenderTarget 3d_depth"), motion = run.find("SetRenderTarget 3d_motion"),
                 color = run.find("SetRenderTarget 3d_color"), blur = run.find("mat Quorvel/3D/motion_blur");
    ASSERT_NE(depth, std::string::npos) << run;
    EXPECT_LT(depth, motion);
    EXPECT_LT(motion, color);
    EXPECT_LT(color, blur);
    ExpectPixelNear(PixelAt(group->ReadRGBA8(), QvTest::kRenderW, 8, 4), {255, 0, 0, 255});
    // Depth pass wrote the distance along the view (10) where the quad is.
    auto d = GlobalCamera::DepthBuffer()->ReadRGBAFloat();
    EXPECT_NEAR(d[(4 * QvTest::kRenderW + 8) * 4], 10.0f, 1e-3f);
    GlobalCamera::DestroyBuffers();
}

TEST_F(RenderTest, NothingIsRecordedWithoutLayersOrSky) {
    auto group = QvTest::FilledTarget(4, 4, {0, 1, 0, 1});
    RenderManager::BeginRender();
    GlobalCamera::RenderLayers({}, Scene3DSettings{}, group, 4, 4, true);
    EXPECT_TRUE(RenderManager::SharedCommandBuffer->Empty());
    Scene3DSettings sky;
    sky.skybox = true;
    sky.sky.type = SceneSky::Gradient;
    sky.sky.color1 = sky.sky.color2 = {0, 0, 1, 1};
    GlobalCamera::RenderLayers({}, sky, group, 4, 4, true); // inside the caller's bracket
    EXPECT_FALSE(RenderManager::SharedCommandBuffer->Empty());
    RenderManager::EndRender();
    ExpectPixelNear(PixelAt(group->ReadRGBA8(), 4, 1, 1), {0, 0, 255, 255});
    GlobalCamera::DestroyBuffers();
}

TEST_F(RenderTest, SolvedCameraIsPhysicalAndWorldPointsMapOntoTheViewport) {
    ResetCamera();
    GlobalCamera::ApplySfmData2Camera(36, 20.25f, 35);
    EXPECT_TRUE(GlobalCamera::Camera.usePhysicalProperties);
    EXPECT_EQ(GlobalCamera::Camera.gateFit, GateFit::None);
    EXPECT_EQ(GlobalCamera::Camera.lensShift, glm::vec2(0));
    const glm::vec2 c = GlobalCamera::World2View({0, 0, 0}, 1920, 1080, {800, 450});
    EXPECT_NEAR(c.x, 400.0f, 1e-3f);
    EXPECT_NEAR(c.y, 225.0f, 1e-3f);
    EXPECT_EQ(GlobalCamera::World2View({0, 0, -10}, 1920, 1080, {800, 450}), glm::vec2(0)); // on the camera plane
    ResetCamera();
}
