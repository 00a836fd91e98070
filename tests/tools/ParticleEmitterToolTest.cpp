// The particle emitter's tool in the running editor: a path emitter's row opens the path editor
// on the emitter's path, where taps draw it point by point and a drag moves a point, each one undo
// step; the other emitter kinds leave the path editor off, and closing the row switches it off.
#include "ToolFixture.h"

#include "model/params/PBool.h"
#include "model/params/PList.h"
#include "model/params/PPath.h"
#include "props/models/DataParticulate.h"
#include "ui/tools/UIPathEditor.h"
#include "ui/tools/UIPathHandler.h"
#include "ui/tools/UIShape2.h"

namespace QvTest {

using Quorvel::Data::DataParticulate;
using Quorvel::Data::PPath;
using Quorvel::Data::PVector2;

class ParticleEmitterTool : public ToolTest {
protected:
    // A layer whose emitter is of `type` ("_Cube" 0, "_Path" 1, "_Alpha" 2, "_Luminosity" 3),
    // with an empty emitter path, and its row open.
    void Start(int type) {
        prop = std::make_shared<DataParticulate>(nullptr);
        prop->GetParam("_emitter/_type")->Set(static_cast<float>(type), false);
        path = prop->Get<PPath>("_emitter/_shape_path");
        ASSERT_NE(path, nullptr);
        path->Reset();
        layer = AddLayer(prop);
        row = OpenRow(layer);
        ASSERT_NE(row, nullptr);
        ASSERT_TRUE(View()->ThreeDParticle->IsOn()) << "the particle prop's row takes the emitter tool";
    }
    static Quorvel::UI::UIPathEditor* PathEditor_() { return View()->PathEditor; }
    glm::vec2 Point(size_t i) const { return std::dynamic_pointer_cast<PVector2>(path->P0s->List[i])->EvalVec2(); }
    void TapAndSettle(glm::vec2 p) {
        ui->Tap(p);
        RunOps();
    }

    NodePtr layer;
    std::shared_ptr<DataParticulate> prop;
    std::shared_ptr<PPath> path;
    UIPropItem* row = nullptr;
};

TEST_F(ParticleEmitterTool, APathEmitterIsDrawnTapByTapOnItsPath) {
    Start(1);
    ASSERT_TRUE(PathEditor_()->IsOn()) << "a path emitter edits its path on the canvas";
    const std::string before = SavedText();
    const glm::vec2 taps[] = {At({0.25f, 0.3f}), At({0.4f, 0.75f}), At({0.7f, 0.7f}), At({0.75f, 0.35f})};
    for (glm::vec2 p : taps) TapAndSettle(p);
    ASSERT_EQ(path->P0s->Count(), 4u);
    EXPECT_EQ(UndoCount(), 4u) << "each tap one undo step";
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // The stored point is the tap in the path's own frame: back on screen it is the tap.
        EXPECT_LT(glm::distance(PathEditor_()->PointToScreen(Point(i)), taps[i]), 0.5f);
    }
    ASSERT_EQ(PathEditor_()->Handlers().size(), 4u);
    TapAndSettle(PathEditor_()->Handlers()[0]->Position());
    EXPECT_TRUE(path->Closed->Boolean()) << "a tap on the first point closes the emitter's path";
    EXPECT_EQ(UndoCount(), 5u);
    EXPECT_TRUE(ui->SavePng(Shot("particle-emitter-path.png")));
    for (int i = 0; i < 5; ++i) Undo();
    ExpectSavedText(before);
}

TEST_F(ParticleEmitterTool, DraggingAPointOfTheEmitterPathIsOneUndoStep) {
    Start(1);
    for (glm::vec2 p : {At({0.3f, 0.3f}), At({0.5f, 0.7f}), At({0.7f, 0.3f})}) TapAndSettle(p);
    // Selected first (the selection is the editor's, kept on the point, not an edit).
    ui->Tap(PathEditor_()->Handlers()[1]->Position());
    ui->Advance(0.6);
    RunOps();
    Quorvel::Ops::OPManager::Main().ClearUndoStack();
    const std::string before = SavedText();
    const glm::vec2 from = PathEditor_()->Handlers()[1]->Position(), to = At({0.55f, 0.8f});
    ui->Drag(from, to, 10);
    RunOps();
    EXPECT_EQ(UndoCount(), 1u) << "the whole drag is one step";
    EXPECT_LT(glm::distance(PathEditor_()->PointToScreen(Point(1)), to), 0.6f);
    EXPECT_LT(glm::distance(PathEditor_()->Handlers()[1]->Position(), to), 0.6f);
    EXPECT_EQ(path->P0s->Count(), 3u) << "a drag adds no point";
    Undo();
    ExpectSavedText(before);
}

TEST_F(ParticleEmitterTool, OtherEmittersLeaveThePathEditorOffAndClosingTheRowSwitchesItOff) {
    for (int type : {0, 2, 3}) {
        SCOPED_TRACE(type);
        Start(type);
        EXPECT_FALSE(PathEditor_()->IsOn());
        const std::string before = SavedText();
        ui->Tap(At({0.4f, 0.4f}));
        RunOps();
        EXPECT_EQ(UndoCount(), 0u) << "a tap on the canvas edits nothing";
        ExpectSavedText(before);
        Project().Root->ChildList->clear();
        ResetUIAndSettle();
    }
    Start(1);
    ASSERT_TRUE(PathEditor_()->IsOn());
    ui->Tap(Engine::UI::UiHarness::CenterOf(row->Header->Owner()) + glm::vec2(-60, 0));
    ui->Step(3);
    EXPECT_FALSE(row->Expanded());
    EXPECT_FALSE(View()->ThreeDParticle->IsOn());
    EXPECT_FALSE(PathEditor_()->IsOn()) << "the row closed takes the path editor with it";
}

} // namespace QvTest
