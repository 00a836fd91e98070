// Pictures of the editor with each canvas tool on, in a landscape and a 9:16 project, for a
// person to look at; each also checks that the tool's handles lie inside the view region.
#include "ToolFixture.h"

#include "model/nodes/DataProjectSetting.h"
#include "model/nodes/draw/NodeShapeKinds.h"
#include "model/params/PEnum.h"
#include "model/params/PList.h"
#include "model/params/PPath.h"
#include "props/mesh/DataMeshWarp.h"
#include "props/shapes/DataShape.h"
#include "ui/tools/UIMeshWarp.h"
#include "ui/tools/UIPathEditor.h"
#include "ui/tools/UIPathHandler.h"
#include "ui/tools/UITransform.h"

namespace QvTest {

// Each test builds its layers in code, opens the prop row that switches a tool on, checks the
// handle positions against the view's rectangle and ends in a saved PNG. A preset has to be
// applied before shapes are added and handles read, because it changes the picture's proportions
// and with them the viewport. The checks cover only where the handles lie; how the tools look is
// left to whoever opens the pictures.
class ToolShots : public ToolTest {
protected:
    NodePtr Shape(int type) {
        auto n = Node::New<Quorvel::Logic::NodeShape>(Quorvel::Logic::NodeShape::EType::Polygon);
        n->Name = "Shape";
        Add(n);
        auto shape = n->GetProp<Quorvel::Data::DataShape>();
        shape->Get<Quorvel::Data::PEnum>("_shape_type")->Set(static_cast<float>(type), false);
        return n;
    }
    bool Inside(glm::vec2 p) const {
        // The borders count as inside, so a handle exactly on the edge of the view passes.
        const auto r = Engine::UI::RectOf(View()->Owner())->WorldRect();
        return p.x >= r.x && p.y >= r.y && p.x <= r.x + r.width && p.y <= r.y + r.height;
    }
    void Take(const std::string& name) {
        ui->Step(3);
        EXPECT_TRUE(ui->SavePng(Shot(name)));
    }
    // The project's shape: 0 landscape 16:9, 1 portrait 9:16.
    void Preset(int preset) {
        auto setting = Project().Root->GetProp<Quorvel::Data::DataProjectSetting>();
        ASSERT_NE(setting, nullptr);
        setting->GetParam("_resolution_preset")->Set(static_cast<float>(preset), false);
        ui->Step(4);
        // The viewport is reset only after some frames under the new resolution, and its corners
        // are refreshed last, once the reset has had frames of its own.
        View()->Viewport->Reset();
        ui->Step(4);
        View()->Viewport->RefreshCorners();
    }
};

TEST_F(ToolShots, TransformGizmoAndPathEditorInBothShapes) {
    for (int preset : {0, 1}) {
        SCOPED_TRACE(preset);
        Preset(preset);
        NodePtr n = Shape(1); // a rectangle
        n->Transform()->Scale()->Set(glm::vec2(0.5f, 0.4f), false);
        n->Transform()->Rot()->Set(15.0f, false);
        n->Transform()->Pos()->Set(glm::vec2(0.55f, 0.5f), false);
        // The row is named by index because OpenRow would otherwise open the layer's last prop,
        // which need not be the transform.
        ASSERT_NE(OpenRow(n, n->IndexOfProp(n->Transform())), nullptr);
        auto* g = View()->Trans;
        ASSERT_TRUE(g->IsOn());
        for (auto* h : {g->RotHandler, g->ScaleSyncHandler, g->PivotHandler, g->ScaleTopHandler})
            EXPECT_TRUE(Inside(h->Position()));
        EXPECT_LT(glm::distance(g->RotHandler->Position(), n->Transform()->WTR()), 0.5f);
        Take(preset == 0 ? "transform-gizmo.png" : "transform-gizmo-9x16.png");

        NodePtr pen = Shape(4);
        auto shape = pen->GetProp<Quorvel::Data::DataShape>();
        auto path = shape->Get<Quorvel::Data::PPath>("_shape_path");
        path->Reset();
        path->MakeCircle();
        ASSERT_NE(OpenRow(pen, pen->IndexOfProp(shape)), nullptr);
        ASSERT_TRUE(View()->PathEditor->IsOn());
        // The menu call gets an option but no point, so the tap on the second handle comes first
        // to choose one.
        ui->Tap(View()->PathEditor->Handlers()[1]->Position());
        View()->PathEditor->OnClickHandleMenu(Quorvel::UI::UIPathEditor::kTypeBase + 1);
        for (auto* h : View()->PathEditor->Handlers()) EXPECT_TRUE(Inside(h->Position()));
        Take(preset == 0 ? "path-editor.png" : "path-editor-9x16.png");
        // Both presets run in one project, so the layers go before the next round.
        Project().Root->ChildList->clear();
    }
}

TEST_F(ToolShots, MeshWarpGrid) {
    auto warp = std::make_shared<Quorvel::Data::DataMeshWarp>(nullptr);
    NodePtr n = Shape(0);
    n->Props->push_back(warp);
    warp->OnFixRef(n.get());
    // The grid is set before the row opens, so the tool's handles start from 3 columns and 2 rows.
    warp->GetParam("_cols")->Set(3.0f, false);
    warp->GetParam("_rows")->Set(2.0f, false);
    ASSERT_NE(OpenRow(n), nullptr);
    auto* tool = View()->MeshWarp;
    ASSERT_TRUE(tool->IsOn());
    ui->Drag(tool->Handlers()[5]->Position(), tool->Handlers()[5]->Position() + glm::vec2(40.0f, 30.0f), 8);
    // The drag's queued operations run before the handles are checked.
    RunOps();
    for (auto* h : tool->Handlers()) EXPECT_TRUE(Inside(h->Position()));
    Take("mesh-warp.png");
}

} // namespace QvTest
