/*
 * Draws small layer trees with 3D switched on and checks which layers the 3D pass collects, where
 * their matrices put them, how their quads are built and what reaches the picture. The early tests
 * call the collection, matrix and quad methods directly. The later ones build the tree, call
 * Prepare, draw the root and then read pixels, a render trace or a pass counter. The 3D camera is
 * steered through the settings prop of the root or of a camera layer. Playback and exporting are
 * state shared beyond one test, so the test that changes them puts them back.
 */
#include "DrawFixture.h"

#include "engine/mesh/Mesh.h"
#include "model/nodes/draw/NodeCamera.h"
#include "model/playback/FetchManager.h"
#include "model/params/PList.h"
#include "render/GlobalCamera.h"
#include "model/nodes/Data3DSettings.h"

using namespace QvTest;
using Quorvel::Logic::NodeCamera;
using QvTest::ExpectPixelNear;

namespace {
// The position is written as well as the flag, so a call without one moves the layer to the
// origin.
void Enable3D(Node& n, glm::vec3 pos = glm::vec3(0.0f)) {
    n.Transform()->Enable3D = true;
    n.Transform()->Pos3D()->Set(pos);
}
// Makes `from` follow `to`. The link row holds the target's UID, not a pointer, and sits inside
// the `_3d_more` list, so it is looked up there by name.
void Link3D(Node& from, Node& to) {
    auto* link = dynamic_cast<Quorvel::Data::PEnum*>(
        from.Transform()->Get<Quorvel::Data::PList>("_3d_more")->Find("_link_with"));
    link->PickedID = to.UID;
}
// The w of 1 lets the matrix's translation through, so the result is where the layer's own origin
// lands.
glm::vec3 Origin(const glm::mat4& m) { return glm::vec3(m * glm::vec4(0, 0, 0, 1)); }
} // namespace

TEST_F(DrawTest, CollectionSkipsCameraSubtreesHiddenAndOutOfWindowLayers) {
    auto a = Fill(root, {1, 1, 1, 1}, "A");
    Enable3D(*a);
    auto flat = Fill(root, {1, 1, 1, 1}, "Flat");
    auto g = Group(root, "G");
    auto b = Fill(g, {1, 1, 1, 1}, "B");
    Enable3D(*b);
    auto camera = Node::New<NodeCamera>(ENode::Normal);
    root->AddChild(camera);
    auto c = Fill(camera, {1, 1, 1, 1}, "C");
    Enable3D(*c);
    std::vector<Node*> list;
    root->Get3DChildern(1.0f, list);
    // Flat is missing because it has no 3D flag, and C because it is under the camera; collecting
    // from the camera itself, below, finds C alone.
    EXPECT_EQ(list, (std::vector<Node*>{a.get(), b.get()})) << "post-order; the camera's layers are its own";
    list.clear();
    camera->Get3DChildern(1.0f, list);
    EXPECT_EQ(list, (std::vector<Node*>{c.get()}));

    // The changes act on the same tree one after another, so each needs an undo that brings B back
    // before the next case runs.
    struct Case {
        const char* what;
        std::function<void()> change, undo;
    };
    const Case cases[] = {
        {"a hidden group hides its 3D layers", [&] { g->Hided = true; }, [&] { g->Hided = false; }},
        {"hidden for solo", [&] { b->HideForSolo = true; }, [&] { b->HideForSolo = false; }},
        {"outside a fixed-duration group's window",
         [&] {
             // The collection asks for time 1, which lies past a duration of 0.5, so the group
             // drops out and takes B with it. The undo restores the type only; FixedDuration stays
             // at 0.5 for a case added after this one.
             g->DurationType = Quorvel::Logic::EDurationType::Fixed;
             g->FixedDuration = 0.5f;
         },
         [&] { g->DurationType = Quorvel::Logic::EDurationType::Freedom; }},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        k.change();
        list.clear();
        root->Get3DChildern(1.0f, list);
        // A hangs directly under the root, so it stays in the list whatever happens to G or B.
        EXPECT_EQ(list, (std::vector<Node*>{a.get()}));
        k.undo();
    }
    EXPECT_FALSE(flat->Is3DPipeline());
    EXPECT_FALSE(g->Is3DPipeline()) << "a group is 3D only with a ball-action prop";
}

TEST_F(DrawTest, WorldMatricesStopAtTheRootAndAtCameras) {
    auto g = Group(root, "G");
    g->Transform()->Pos3D()->Set(glm::vec3(0.25f, 0.0f, 0.0f));
    root->Transform()->Pos3D()->Set(glm::vec3(0.0f, 9.0f, 0.0f)); // the root takes no part
    auto a = Fill(g, {1, 1, 1, 1}, "A");
    a->Transform()->Pos3D()->Set(glm::vec3(0.0f, 0.5f, 0.0f));
    // G gives 0.25 in x and A gives 0.5 in y. Had the root counted, y would be 9.5. The offsets
    // are exact in binary floating point, so the sums can be compared with ==.
    EXPECT_EQ(Origin(a->GetWorldTransMat3D(0.0f)), glm::vec3(0.25f, 0.5f, 0.0f));

    auto camera = Node::New<NodeCamera>(ENode::Normal);
    g->AddChild(camera);
    auto c = Fill(camera, {1, 1, 1, 1}, "C");
    c->Transform()->Pos3D()->Set(glm::vec3(0.0f, 0.0f, 0.5f));
    EXPECT_EQ(Origin(c->GetWorldTransMat3D(0.0f)), glm::vec3(0.0f, 0.0f, 0.5f)) << "nothing above the camera";
    EXPECT_EQ(camera->GetTransMat3D(0.0f, nullptr), glm::mat4(1.0f));

    // Two layers linked to each other: each follows the other once, also through the world matrix.
    auto b = Fill(g, {1, 1, 1, 1}, "B");
    b->Transform()->Pos3D()->Set(glm::vec3(0.0f, 0.0f, 0.125f));
    Link3D(*a, *b);
    Link3D(*b, *a);
    // G's 0.25, A's 0.5 and B's 0.125 each appear once. If the link brought in B's world matrix
    // instead of its own transform, G's offset would count twice and x would be 0.5.
    EXPECT_EQ(Origin(a->GetWorldTransMat3D(0.0f)), glm::vec3(0.25f, 0.5f, 0.125f));
    EXPECT_EQ(Origin(b->GetWorldTransMat3D(0.0f)), glm::vec3(0.25f, 0.5f, 0.125f));
}

TEST_F(DrawTest, TheQuadHasADiagonalOfOneAndTheBlendFactorsOfItsMode) {
    auto a = Fill(root, {1, 1, 1, 1}, "A");
    Enable3D(*a);
    Prepare();
    struct Case {
        int mode, src, dst;
    };
    for (const Case k : {Case{0, 5, 10}, Case{1, 1, 10}, Case{2, 1, 1}, Case{3, 4, 1}, Case{4, 2, 0}, Case{5, 2, 3}}) {
        a->Transform()->GetParam("_3d_more/_material/_3d_blend_mode")->Set(static_cast<float>(k.mode), false);
        root->ResetTimeData(0.0f);
        // Draw3D is called here without the root's draw around it, so the test opens and closes
        // the render itself.
        Quorvel::Renderer::RenderManager::BeginRender();
        a->Draw3D(0);
        Quorvel::Renderer::RenderManager::EndRender();
        ASSERT_TRUE(a->quadMat_);
        EXPECT_EQ(a->quadMat_->GetInt("SrcMode"), k.src) << k.mode;
        EXPECT_EQ(a->quadMat_->GetInt("DstMode"), k.dst) << k.mode;
    }
    const auto& v = a->quadMesh_->Vertices();
    ASSERT_EQ(v.size(), 4u);
    // The quad keeps the 64 to 36 shape, scaled to a diagonal of one: n is about 73.43, giving a
    // width of 0.872 and a height of 0.490. Vertices 0 and 3 are opposite corners, so their
    // difference is the full size.
    const float n = std::sqrt(64.0f * 64.0f + 36.0f * 36.0f);
    EXPECT_NEAR(v[3].x - v[0].x, 64.0f / n, 1e-5f);
    EXPECT_NEAR(v[3].y - v[0].y, 36.0f / n, 1e-5f);
    // The same two triangles come twice, the second time with their winding reversed (0,2,1 and
    // then 0,1,2), so the quad has a face on both sides.
    EXPECT_EQ(a->quadMesh_->Indices(), (std::vector<std::uint32_t>{0, 2, 1, 2, 3, 1, 0, 1, 2, 2, 1, 3}));
}

// A 3D layer is left out of the 2D walk and drawn by the root's 3D pass; a camera group's 3D layers
// are drawn once, by the camera.
TEST_F(DrawTest, ThreeDLayersRenderThroughTheCamera) {
    auto a = Fill(root, {1, 0, 0, 1}, "A");
    Enable3D(*a);
    a->Transform()->Scale3D()->Set(glm::vec3(0.7f, 0.7f, 1.0f)); // the camera frames the unscaled quad
    auto camera = Node::New<NodeCamera>(ENode::Normal);
    camera->Name = "Cam";
    root->AddChild(camera);
    auto c = Fill(camera, {0, 1, 0, 1}, "C");
    // The quad is about 0.49 high, so raising it by 0.2 leaves roughly the lowest 40 percent of
    // the camera's picture empty. That is why the bottom corner is black while the top edge is
    // green.
    Enable3D(*c, {0.0f, 0.2f, 0.0f});
    Prepare();
    Quorvel::Renderer::RenderTrace::Start();
    root->Draw(1.0f, false);
    const std::string trace = Quorvel::Renderer::RenderTrace::Stop();
    EXPECT_EQ(trace.find("Blit A -> Root"), std::string::npos) << "not composited in 2D";
    size_t draws = 0;
    for (size_t p = trace.find("DrawMesh"); p != std::string::npos; p = trace.find("DrawMesh", p + 1)) ++draws;
    // One draw is A's and one is C's; a third would mean the root had also collected the camera's
    // layer.
    EXPECT_EQ(draws, 2u) << trace;
    const auto out = Output();
    // The root's 3D layer lies over the camera group's picture; the corners stay black.
    ExpectPixelNear(QvTest::PixelAt(out, kW, kW / 2, kH / 2), {255, 0, 0, 255}, 2);
    ExpectPixelNear(QvTest::PixelAt(out, kW, 2, 2), {0, 0, 0, 255}, 2);
    // A at 0.7 of full size ends at 85 percent of the height, so near the top edge the camera
    // group's green shows past it.
    ExpectPixelNear(QvTest::PixelAt(out, kW, kW / 2, kH - 2), {0, 255, 0, 255}, 2);
    // The camera's layer sits above the centre, inside the camera group's picture.
    bool green = false;
    const auto cam = camera->RT->ReadRGBA8();
    for (int y = kH / 2; y < kH; ++y) green = green || QvTest::PixelAt(cam, kW, kW / 2, y)[1] > 200;
    EXPECT_TRUE(green);
}

TEST_F(DrawTest, MotionBlurIn3DRunsDepthMotionAndColourPasses) {
    auto a = Fill(root, {1, 0, 0, 1}, "A");
    Enable3D(*a);
    auto settings = root->GetProp<Quorvel::Data::Data3DSettings>();
    ASSERT_TRUE(settings->GetParam("_motion_blur/_enable"));
    settings->GetParam("_motion_blur/_enable")->Set(1.0f, false);
    Prepare();
    const std::string trace = TracedDraw();
    // A fatal check inside the helper only leaves the helper; this wrapper makes it end the test
    // too.
    ASSERT_NO_FATAL_FAILURE(ExpectMotionBlurPasses(trace, "Quorvel/3D/quad"));
    // The motion pass needs the previous matrix set before it draws. A matrix that was never set
    // gives npos, the largest value, and fails the comparison as well.
    EXPECT_LT(trace.find("SetGlobalMatrix _PreviousM"), trace.find("DrawMesh sub 0 mat Quorvel/3D/motion_vector"));
}

// While playing, the 3D scene is a draft (one sample); paused and exported frames are drawn in full.
TEST_F(DrawTest, PlayedFramesDrawTheThreeDSceneAsDraftsAndExportedOnesInFull) {
    auto a = Fill(root, {1, 0, 0, 1}, "A");
    Enable3D(*a);
    Prepare();
    auto& project = Quorvel::OpenProject::Current();
    auto& services = Quorvel::Logic::NodeServices::Get();
    const auto exporting = services.IsExporting;
    project.FetchMgr = std::make_shared<Quorvel::Logic::FetchManager>();
    using Quorvel::Renderer::GlobalCamera;
    struct Case {
        bool playing, exporting, draft;
    };
    // The order matters: Play is not undone between cases, so the case that is not playing comes
    // first and the last one is still playing while it exports.
    for (const Case c : {Case{false, false, false}, Case{true, false, true}, Case{true, true, false}}) {
        if (c.playing) project.FetchMgr->Play();
        services.IsExporting = [&c] { return c.exporting; };
        // The counter keeps running across draws, so only its growth over this one draw is
        // compared.
        const long long before = GlobalCamera::DraftPasses();
        root->Draw(1.0f, false);
        EXPECT_EQ(GlobalCamera::DraftPasses() - before, c.draft ? 1 : 0)
            << "playing " << c.playing << ", exporting " << c.exporting;
        ExpectPixelNear(QvTest::PixelAt(Output(), kW, kW / 2, kH / 2), {255, 0, 0, 255}, 2);
    }
    // The last handler refers to a loop variable that is gone by now, so the saved one goes back
    // before anything else is called.
    services.IsExporting = exporting;
    project.FetchMgr->StopPlaying(false);
    project.FetchMgr.reset();
}

// The camera rows of the 3D settings pose the 3D camera: at their defaults it frames the layer
// plane; the position counts in that framing distance, the rotation in turns, a narrower view
// zooms in, and a linked layer carries the camera. A camera layer's own rows pose its camera.
TEST_F(DrawTest, TheCameraRowsMoveTurnAndZoomThe3DCamera) {
    auto a = Fill(root, {1, 0, 0, 1}, "A");
    Enable3D(*a);
    a->Transform()->Scale3D()->Set(glm::vec3(0.5f)); // the middle half of the picture
    auto b = Fill(root, {0, 0, 1, 1}, "B");
    b->Transform()->Pos3D()->Set(glm::vec3(1.0f, 0.0f, 0.0f)); // 2D: only its transform is read
    auto settings = root->GetProp<Quorvel::Data::Data3DSettings>();
    auto* position = settings->Get<Quorvel::Data::PVector3>("_global_camera/_position").get();
    auto* rotation = settings->Get<Quorvel::Data::PVector3>("_global_camera/_rotation").get();
    auto* fov = settings->Get<Quorvel::Data::PFloat>("_global_camera/_field_of_view").get();
    auto* link = settings->Get<Quorvel::Data::PEnum>("_global_camera/_link_with").get();
    Prepare();
    // At the defaults the half-size layer covers the middle from a quarter to three quarters. A
    // view of 20 degrees instead of 60 enlarges by tan 30 / tan 10, about 3.3, so the layer passes
    // the corners. At three times the distance it shrinks to a sixth of the picture and misses the
    // left sample.
    const struct {
        const char* what;
        glm::vec3 position, turns;
        float fov;
        bool linked;
        bool centre, corner, left; // red at the centre, at a corner, a quarter in from the left
    } cases[] = {
        {"the defaults frame the plane", {0, 0, -1}, {0, 0, 0}, 60, false, true, false, true},
        {"a narrow view zooms in", {0, 0, -1}, {0, 0, 0}, 20, false, true, true, true},
        {"moved right, the layer shows on the left", {0.75f, 0, -1}, {0, 0, 0}, 60, false, false, false, true},
        {"turned half round, it looks away", {0, 0, -1}, {0, 0.5f, 0}, 60, false, false, false, false},
        {"further back, the layer shrinks", {0, 0, -3}, {0, 0, 0}, 60, false, true, false, false},
        {"a linked layer moved right carries it", {0, 0, -1}, {0, 0, 0}, 60, true, false, false, false},
    };
    for (const auto& c : cases) {
        // Each case writes all four rows, the link included, so no pose carries over from the case
        // before.
        position->Set(c.position);
        rotation->Set(c.turns);
        fov->Set(c.fov, false);
        link->PickedID = c.linked ? b->UID : std::string();
        root->Draw(1.0f, false);
        const auto out = Output();
        auto red = [&](int x, int y) { return QvTest::PixelAt(out, kW, x, y)[0] > 200; };
        EXPECT_EQ(red(kW / 2, kH / 2), c.centre) << c.what;
        EXPECT_EQ(red(2, 2), c.corner) << c.what;
        // The layer's left edge falls at a quarter of the width; two pixels further in keeps the
        // sample off the edge itself.
        EXPECT_EQ(red(kW / 4 + 2, kH / 2), c.left) << c.what;
    }

    auto camera = Node::New<NodeCamera>(ENode::Normal);
    root->AddChild(camera);
    auto g = Fill(camera, {0, 1, 0, 1}, "G");
    Enable3D(*g);
    g->Transform()->Scale3D()->Set(glm::vec3(0.5f));
    Prepare();
    // Reads the camera layer's own target, not the output, so the red layer A drawn by the root
    // cannot affect the result.
    auto greenCorner = [&] {
        root->Draw(1.0f, false);
        return QvTest::PixelAt(camera->RT->ReadRGBA8(), kW, 2, 2)[1] > 200;
    };
    EXPECT_FALSE(greenCorner());
    camera->GetProp<Quorvel::Data::Data3DSettings>()
        ->Get<Quorvel::Data::PFloat>("_global_camera/_field_of_view")
        ->Set(20.0f, false);
    EXPECT_TRUE(greenCorner()) << "the camera layer's own view zooms its picture";
}

// A layer brought most of the way to the camera, which stands under half a unit from the plane,
// is still drawn, and larger.
TEST_F(DrawTest, ALayerBroughtCloseToTheCameraIsStillDrawn) {
    auto a = Fill(root, {1, 0, 0, 1}, "A");
    // The default camera stands about 0.42 in front of the plane (half of 0.49 divided by tan 30),
    // so this layer is only about 0.12 away from it. It appears some 3.4 times larger: a tenth of
    // the picture becomes about a third.
    Enable3D(*a, {0.0f, 0.0f, -0.3f});
    a->Transform()->Scale3D()->Set(glm::vec3(0.1f));
    Prepare();
    root->Draw(1.0f, false);
    ExpectPixelNear(QvTest::PixelAt(Output(), kW, kW / 2, kH / 2), {255, 0, 0, 255}, 2);
    ExpectPixelNear(QvTest::PixelAt(Output(), kW, kW / 2 + 8, kH / 2), {255, 0, 0, 255}, 2);
}
