// The 3D transform tool: the ground grid of the root's 3D settings and the move arrows of a 3D
// layer, drawn into the 3D picture (never while exporting), with the grid's spacing and fading.
#include "ToolFixture.h"
#include "draw/PictureCompare.h"

#include "engine/render3d/Camera.h"
#include "model/nodes/Data3DSettings.h"
#include "model/nodes/draw/NodeShapeKinds.h"
#include "ui/props/UIPropItem.h"
#include "ui/tools/UITransform.h"
#include "ui/tools/UITransform3D.h"

namespace QvTest {

using Quorvel::UI::UITransform3D;

class Transform3DTool : public ToolTest {};

TEST(Transform3DGrid, SpacingAndFadingFollowTheCameraHeight) {
    struct Case {
        float height;
        int digits;
        float fine, coarse;
    };
    for (const Case c : {Case{5.0f, 1, 1.0f - 4.0f / 9.0f, 40.0f / 90.0f}, Case{1.0f, 1, 1.0f, 0.0f},
                         Case{50.0f, 2, 1.0f - 40.0f / 90.0f, 400.0f / 900.0f}}) {
        SCOPED_TRACE(c.height);
        const int p = UITransform3D::CountOfDigits(c.height);
        EXPECT_EQ(p, c.digits);
        EXPECT_NEAR(UITransform3D::GetAlpha(0, c.height, p), c.fine, 1e-5f);
        EXPECT_NEAR(UITransform3D::GetAlpha(1, c.height, p), c.coarse, 1e-5f);
    }
    EXPECT_EQ(UITransform3D::CountOfDigits(0.0f), 1);
    Engine::Camera low;
    low.position = {0.0f, 0.3f, 0.0f};
    EXPECT_LT(UITransform3D::GetCameraOffset(low), 1.0f) << "the tool raises it to 1";
    low.orthographic = true;
    low.orthographicSize = 3.0f;
    EXPECT_EQ(UITransform3D::GetCameraOffset(low), 3.0f);
}

TEST_F(Transform3DTool, TheRootsSettingsShowTheGridAndA3DLayerItsArrows) {
    auto root = Project().Root;
    auto settings = root->GetProp<Quorvel::Data::Data3DSettings>();
    ASSERT_NE(settings, nullptr);
    ASSERT_NE(OpenRow(root, root->IndexOfProp(settings)), nullptr);
    UITransform3D* tool = View()->Trans3D;
    ASSERT_TRUE(tool->IsOn());
    // The tool follows the camera in whole cells, on the ground below it.
    Engine::Camera cam;
    cam.position = {2.7f, 5.0f, -1.2f};
    const glm::vec3 at = tool->GetGridPostion(cam, 1.0f);
    EXPECT_FLOAT_EQ(at.x, 2.5f);
    EXPECT_FLOAT_EQ(at.y, -0.1f);
    EXPECT_FLOAT_EQ(at.z, -1.5f);
    root->Draw(-1.0f, true);
    EXPECT_EQ(tool->LastDrawn(), 2) << "the grid is drawn with the root's 3D picture";
    EXPECT_TRUE(ui->SavePng(Shot("grid-3d.png")));

    NodePtr layer = Node::New<Quorvel::Logic::NodeShape>(Quorvel::Logic::NodeShape::EType::Polygon);
    layer->Transform()->Enable3D = true;
    Add(layer);
    ASSERT_NE(OpenRow(layer, layer->IndexOfProp(layer->Transform())), nullptr);
    ASSERT_TRUE(tool->IsOn()) << "a 3D layer's transform row takes the 3D tool";
    EXPECT_FALSE(View()->Trans->IsOn());
    layer->Draw(-1.0f, true);
    EXPECT_EQ(tool->LastDrawn(), 1) << "its arrows are drawn in the root's 3D picture";
    EXPECT_TRUE(ui->SavePng(Shot("gizmo-3d.png")));
    View()->DeactivateTool();
    EXPECT_FALSE(tool->IsOn());
}

// Turning a layer 3D from its transform row and undoing that shows its 2D picture again, without
// the 3D tool's arrows.
TEST_F(Transform3DTool, UndoingTheTurnTo3DTakesTheArrowsAway) {
    NodePtr layer = Node::New<Quorvel::Logic::NodeShape>(Quorvel::Logic::NodeShape::EType::Polygon);
    Add(layer);
    // As in the window: the layer's own prop row open, the transform row's 3D icon pressed.
    ASSERT_NE(OpenRow(layer, 0), nullptr);
    auto* row = RowOf(layer->Transform());
    ASSERT_NE(row, nullptr);
    const auto& root = Project().Root;
    root->Draw(-1.0f, true);
    const auto flat = root->RT->ReadRGBA8();
    row->OnClick3D();
    ui->Step(3);
    ASSERT_TRUE(layer->Is3DEnabled());
    UITransform3D* tool = View()->Trans3D;
    ASSERT_TRUE(tool->IsOn());
    root->Draw(-1.0f, true);
    ASSERT_EQ(tool->LastDrawn(), 1) << "the 3D layer shows its arrows";
    ASSERT_GT(QvTest::PixelsDiffering(flat, root->RT->ReadRGBA8(), 40), 0);
    Undo();
    ui->Step(3);
    ASSERT_FALSE(layer->Is3DEnabled());
    EXPECT_EQ(QvTest::PixelsDiffering(flat, root->RT->ReadRGBA8(), 40), 0) << "the 2D picture, no arrows";
    EXPECT_TRUE(ui->SavePng(Shot("gizmo-undone.png")));
}

// The camera at its default height stands just above the grid, looking along it: the line right
// below the lens stays a thin line (it used to widen into a wedge down the picture's middle), and
// the grid still shows, near the camera, fading towards the horizon.
TEST_F(Transform3DTool, TheGridSeenFromItsOwnHeightShowsThinLinesAndNoWedge) {
    auto root = Project().Root;
    auto settings = root->GetProp<Quorvel::Data::Data3DSettings>();
    ASSERT_NE(OpenRow(root, root->IndexOfProp(settings)), nullptr);
    ASSERT_TRUE(View()->Trans3D->IsOn());
    auto position = settings->Get<Quorvel::Data::PVector3>("_global_camera/_position");
    for (const float height : {0.0f, 0.5f, 1.0f}) {
        SCOPED_TRACE(height);
        position->Set(glm::vec3(0.0f, height, -1.0f));
        root->Draw(-1.0f, true);
        ASSERT_EQ(View()->Trans3D->LastDrawn(), 2);
        EXPECT_TRUE(ui->SavePng(Shot("grid-height-" + std::to_string(static_cast<int>(height * 10)) + ".png")));
        const auto px = root->RT->ReadRGBA8();
        const int w = root->RT->Width(), h = root->RT->Height();
        auto bright = [&](int x, int y) { return px[(static_cast<size_t>(y) * w + x) * 4] > 12; };
        int lit = 0, wedgeRows = 0;
        for (int y = 0; y < h / 2; ++y) {
            for (int x = 0; x < w; ++x) lit += bright(x, y);
            // The lit run through the middle column: a line along the view is a few pixels wide,
            // a line across it spans the picture; a wedge lies between.
            int left = w / 2, right = w / 2;
            while (left > 0 && bright(left - 1, y)) --left;
            while (right < w - 1 && bright(right + 1, y)) ++right;
            const int run = bright(w / 2, y) ? right - left + 1 : 0;
            wedgeRows += run > 4 && run < w / 8;
        }
        EXPECT_GT(lit, w / 2) << "the grid shows";
        EXPECT_EQ(wedgeRows, 0) << "no wedge below the camera";
    }
}

} // namespace QvTest
