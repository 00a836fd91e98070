// The parameter editor inside the running editor: re-showing the panels in the curve state opens
// it over the property pane, for the layer and parameter the editor context names.
#include "editor/EditorFixture.h"

#include "core/Context.h"
#include "core/PlayerConfig.h"
#include "model/OpenProject.h"
#include "ops/OPManager.h"
#include "ui/curves/UICurveHandler.h"
#include "model/nodes/DataTransform.h"
#include "model/params/GroupParam.h"
#include "support/BuildPaths.h"
#include "ui/curves/RegisterCurveTemplates.h"
#include "ui/curves/UICurveEditor.h"
#include "ui/curves/UIParamEditor.h"

#include <filesystem>

namespace QvTest {

using Quorvel::Data::PKeyFrame;

class CurvePanelInEditor : public EditorTestBase {};

TEST_F(CurvePanelInEditor, CurveStateOpensTheGraphOverThePropertyPane) {
    Quorvel::UI::RegisterCurveTemplates(); // as the program's shell services do
    UICanvasApp* editor = Open(1280, 800);
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(editor->ParamEditor, nullptr);
    auto& project = Quorvel::OpenProject::Current();
    auto layer = Quorvel::Logic::Node::New<Quorvel::Logic::Node>(Quorvel::Logic::ENode::Normal);
    project.Root->AddChild(layer);
    auto position = std::dynamic_pointer_cast<Quorvel::Data::GroupParam>(layer->Transform()->GetParam("_position"));
    for (float x : {0.1f, 0.7f})
        for (size_t i = 0; i < position->Params.size(); ++i) {
            auto k = std::make_shared<PKeyFrame>(x, position->Params[i].get());
            k->y_ = x * (i == 0 ? 1.0f : 0.5f) + 0.2f;
            position->Params[i]->KeyFrames.push_back(k);
        }
    Quorvel::PlayerConfig::SetCurveEditorMode(Quorvel::ECurveEditorMode::Full);
    auto ctx = project.Context;
    ctx->Node = layer;
    ctx->Param = position;
    ctx->SetUIState(Quorvel::EUIState::Curve);
    editor->ResetUI(ctx, false);
    ui->Step(6);
    ASSERT_TRUE(Quorvel::UI::UIParamEditor::IsShown());
    EXPECT_FALSE(editor->PropContainer->ActiveSelf()) << "the panel takes the property pane's place";
    const auto pane = Engine::UI::RectOf(editor->PropContainer)->WorldRect();
    const auto panel = Engine::UI::RectOf(editor->ParamEditor->Owner())->WorldRect();
    ExpectRectNear(panel, pane.x, pane.y, pane.width, pane.height);
    EXPECT_EQ(editor->ParamEditor->_CurveEditor->CurveHandlers.size(), 2u);

    const auto dir = std::filesystem::path(QvTest::QuorvelBin()).parent_path() / "curves-shots";
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(ui->SavePng((dir / "editor-with-curve-editor.png").string()));

    // A key drag in the graph, then undo: one step back, and the graph shows the restored keys.
    auto* graph = editor->ParamEditor->_CurveEditor;
    const glm::vec2 from = (*graph->CurveHandlers[0])[1]->ScreenPos();
    const size_t undos = Quorvel::Ops::OPManager::Main().UndoCount();
    ui->Drag(from, from + glm::vec2(0.0f, -60.0f), 10);
    ui->Step(3);
    EXPECT_EQ(Quorvel::Ops::OPManager::Main().UndoCount(), undos + 1);
    EXPECT_LT(position->Params[0]->KeyFrames[1]->Y(), 0.9f - 0.01f);
    Quorvel::Ops::OPManager::Main().Undo(); // what Ctrl+Z runs (the shortcut reads the keyboard state)
    ui->Step(6);
    EXPECT_FLOAT_EQ(position->Params[0]->KeyFrames[1]->Y(), 0.9f);
    EXPECT_TRUE(Quorvel::UI::UIParamEditor::IsShown()) << "undo re-shows the editor it was made in";
    ASSERT_EQ(graph->CurveHandlers.at(0)->size(), 2u);
    EXPECT_EQ((*graph->CurveHandlers[0])[1]->KeyFrame, position->Params[0]->KeyFrames[1]) << "rebuilt on the live keys";

    editor->ParamEditor->Deactivate(false, false);
    EXPECT_TRUE(editor->PropContainer->ActiveSelf());
    EXPECT_EQ(ctx->UIState(), Quorvel::EUIState::Prop);
    Quorvel::PlayerConfig::SetCurveEditorMode(Quorvel::ECurveEditorMode::Easy);
}

} // namespace QvTest
