// Switching an influence on from a row's tool menu and off again are edits: the editor that shows
// follows each edit, its undo and its redo. An undone value edit flashes the band and wiggle
// editor's rows as it flashes the property panel's.
#include "editor/EditorFixture.h"

#include "core/Context.h"
#include "core/Extension.h"
#include "engine/ui/Label.h"
#include "model/OpenProject.h"
#include "model/nodes/DataTransform.h"
#include "model/nodes/NodeGroup.h"
#include "model/params/AnimParam.h"
#include "model/params/GroupParam.h"
#include "ops/OPManager.h"
#include "ops/OPSelectNode.h"
#include "ui/curves/UIExpressionEditor.h"
#include "ui/curves/UIInfluencerEditor.h"
#include "ui/curves/UIParamEditor.h"
#include "ui/curves/UIParamHeader.h"
#include "ui/props/UIParamItemAnim.h"
#include "ui/props/UIPropContainer.h"
#include "ui/kit/GroupItem.h"
#include "ui/kit/UIPopMenu.h"

namespace {

using Quorvel::EUIState;
using Quorvel::Data::AnimParam;
using Quorvel::UI::UIParamEditor;
using Quorvel::UI::UIParamItemAnim;

// The tests run in the whole editor because an influence edit has to keep three things in step:
// the parameter's flag, the context's UI state and the curve editor's visibility. Edits are queued
// on the main operation manager, run, and then given frames to settle before anything is checked.
class InfluenceEdits : public QvTest::EditorTestBase {
protected:
    void SetUp() override {
        QvTest::EditorTestBase::SetUp();
        // A fatal failure in SetUp makes the test framework skip the test body, so the tests can
        // use the editor and the layer without checking them again.
        ASSERT_NE(Open(1800, 1000), nullptr);
        auto& project = Quorvel::OpenProject::Current();
        layer = Quorvel::Logic::Node::New<Quorvel::Logic::Node>(Quorvel::Logic::ENode::Normal);
        project.Root->AddChild(layer);
        // Selecting the layer brings up its transform rows in the property panel, where Row looks
        // for them.
        Quorvel::Ops::OPSelectNode(layer).Update();
        ui->Step(3);
        editor = UIParamEditor::Instance();
        ASSERT_NE(editor, nullptr);
        // Clearing comes last so that nothing done during set-up counts as an undo step in the
        // tests.
        Ops().ClearUndoStack();
    }
    static Quorvel::Ops::OPManager& Ops() { return Quorvel::Ops::OPManager::Main(); }
    static Quorvel::Context& Ctx() { return *Quorvel::OpenProject::Current().Context; }
    // Queued operations take effect in RunAll; the frames after it let the refresh and the layout
    // catch up. A test that looks at a short-lived state passes a smaller count.
    void Run(int frames = 30) {
        ASSERT_TRUE(Ops().RunAll());
        ui->Step(frames);
    }
    std::shared_ptr<AnimParam> Param(const char* name) const {
        return std::dynamic_pointer_cast<AnimParam>(layer->Transform()->GetParam(name));
    }
    // The property panel's row of `param` (the transform's rows show expanded).
    static UIParamItemAnim* Row(const std::shared_ptr<AnimParam>& param) {
        // The search covers the rows of the expanded prop, so the result is null when the
        // parameter's prop is collapsed or another layer is shown. Fetch the row again after an
        // edit, because a refresh may have replaced it.
        for (Quorvel::UI::UIParamItem* row : Quorvel::UI::UIPropContainer::Instance()->ExpandedRows())
            if (row->Param == param) return dynamic_cast<UIParamItemAnim*>(row);
        return nullptr;
    }
    // Opens the row's tool menu and taps the entry `key`.
    void TapMenuEntry(UIParamItemAnim* row, const char* key) {
        // The menu needs a couple of frames before its entries can be found and tapped.
        row->OnToolMenu();
        ui->Step(2);
        auto* menu = Editor()->Owner()->GetComponentInChildren<Quorvel::UI::UIPopMenu>();
        ASSERT_NE(menu, nullptr);
        // Entries are matched by their translated text, so the key must resolve to the same string
        // the menu displays; entries without a Text child are skipped.
        for (Quorvel::UI::GroupItem* item : menu->ItemList())
            if (auto* text = item->Owner()->FindChild("Text");
                text && text->GetComponent<Engine::UI::Label>()->Text() == Quorvel::Extension::LocString(key)) {
                ui->Tap(item->Owner());
                return;
            }
        FAIL() << "no menu entry " << key;
    }

    std::shared_ptr<Quorvel::Logic::Node> layer;
    UIParamEditor* editor = nullptr;
};

TEST_F(InfluenceEdits, TheEditorFollowsSwitchingOnAndOffThroughUndoAndRedo) {
    // Member pointers let one loop body cover the three influences: the flag is read through the
    // parameter and the switch-off is called through its row.
    struct Case {
        const char* entry;
        EUIState state;
        bool AnimParam::*flag;
        void (UIParamItemAnim::*off)();
    } cases[] = {
        {"_editor_wiggle", EUIState::Wiggle, &AnimParam::WiggleEnabled, &UIParamItemAnim::DisableWiggle},
        {"_editor_spectrum", EUIState::Band, &AnimParam::BandEnabled, &UIParamItemAnim::DisableBand},
        {"_editor_expression", EUIState::Expression, &AnimParam::ExpressionEnabled,
         &UIParamItemAnim::DisableExpression},
    };
    const auto opacity = Param("_opacity");
    ASSERT_NE(opacity, nullptr);
    for (const Case& c : cases) {
        // With the stack emptied for each case, switching on and then off must leave exactly two
        // steps, whatever the previous case did.
        Ops().ClearUndoStack();
        UIParamItemAnim* row = Row(opacity);
        ASSERT_NE(row, nullptr) << c.entry;
        TapMenuEntry(row, c.entry);
        Run();
        ASSERT_TRUE(UIParamEditor::IsShown()) << c.entry << ": the edit's refresh keeps the editor it opened";
        EXPECT_EQ(Ctx().UIState(), c.state) << c.entry;
        EXPECT_TRUE((*opacity).*c.flag) << c.entry;

        // Switching off from the row closes the editor, and the refresh leaves it closed.
        (Row(opacity)->*c.off)();
        Run();
        EXPECT_FALSE(UIParamEditor::IsShown()) << c.entry;
        EXPECT_EQ(Ctx().UIState(), EUIState::Prop) << c.entry;
        EXPECT_FALSE((*opacity).*c.flag) << c.entry;
        EXPECT_EQ(Ops().UndoCount(), 2u) << c.entry << ": on and off, one edit each";

        // Undoing the switch-off brings back the influence and the editor that showed it.
        Ops().Undo();
        // After this first undo the flag, the editor, the UI state and the context's parameter
        // must all be back, because the editor has to reopen on the parameter it was showing.
        Run();
        EXPECT_TRUE((*opacity).*c.flag) << c.entry;
        EXPECT_TRUE(UIParamEditor::IsShown()) << c.entry;
        EXPECT_EQ(Ctx().UIState(), c.state) << c.entry;
        EXPECT_EQ(Ctx().Param, opacity) << c.entry;
        // Undoing the switch-on closes it again; redo opens it.
        Ops().Undo();
        Run();
        EXPECT_FALSE((*opacity).*c.flag) << c.entry;
        EXPECT_FALSE(UIParamEditor::IsShown()) << c.entry;
        EXPECT_EQ(Ctx().UIState(), EUIState::Prop) << c.entry;
        Ops().Redo();
        Run();
        EXPECT_TRUE((*opacity).*c.flag) << c.entry;
        EXPECT_TRUE(UIParamEditor::IsShown()) << c.entry;
        // The redo left the influence on and its editor open. Both are reset directly, without an
        // operation, so the next case starts from a parameter with no influence.
        editor->Deactivate(false, false);
        ui->Step(3);
        (*opacity).*c.flag = false;
    }
}

TEST_F(InfluenceEdits, SwitchingOffAnotherParametersInfluenceLeavesTheEditorAlone) {
    const auto opacity = Param("_opacity"), position = Param("_position");
    ASSERT_TRUE(opacity && position);
    UIParamItemAnim* row = Row(opacity);
    ASSERT_NE(row, nullptr);
    // The flag is set directly so that opacity has a wiggle to switch off without its own editor
    // ever opening.
    opacity->WiggleEnabled = true;
    // Nothing else in this test switches on the wiggle of position, so the last check also relies
    // on this activation doing it.
    editor->Activate(EUIState::Wiggle, position, false);
    ui->Step(3);
    // The wiggle editor is open, but for position. Closing it on the UI state alone, without
    // comparing the parameter, would fail here.
    row->DisableWiggle();
    Run();
    EXPECT_FALSE(opacity->WiggleEnabled);
    EXPECT_TRUE(UIParamEditor::IsShown()) << "the editor shows another parameter";
    EXPECT_TRUE(position->WiggleEnabled) << "and that parameter keeps its wiggle";
}

TEST_F(InfluenceEdits, AnUndoneValueEditFlashesTheBandEditorsRows) {
    auto position = std::dynamic_pointer_cast<Quorvel::Data::GroupParam>(Param("_position"));
    ASSERT_NE(position, nullptr);
    editor->Activate(EUIState::Band, position, false);
    ui->Step(5);
    Quorvel::UI::UIInfluencerEditor* bands = editor->InfluencerEditor;
    ASSERT_FALSE(bands->Rows.empty());
    Quorvel::UI::UIParamHeader* amp = nullptr;
    for (auto* r : bands->Rows)
        if (r->Param()->Name == "_band_amp") amp = r;
    ASSERT_NE(amp, nullptr);
    // The resting colour is stored by value now, because the row pointer is replaced later and the
    // fade has to end on this colour.
    const glm::vec4 rest = amp->Bkg->color;
    EXPECT_EQ(rest, amp->RestingColor());
    Ops().ClearUndoStack();
    const glm::vec2 at = Engine::UI::UiHarness::CenterOf(amp->Values[0]->Owner());
    ui->Drag(at, at + glm::vec2(80, 0), 8);
    // Two frames are enough to commit the drag, which must leave a single undo step although it
    // moved in eight stages.
    Run(2);
    ASSERT_EQ(Ops().UndoCount(), 1u);
    Ops().Undo();
    // RunAll is called without the frames that Run would add, so the flash is read at full
    // strength before any of its fade has played.
    ASSERT_TRUE(Ops().RunAll());
    // The refresh after the undo rebuilds the rows: the flash is on the row now showing.
    for (auto* r : bands->Rows)
        if (r->Param()->Name == "_band_amp") amp = r;
    EXPECT_EQ(amp->Bkg->color, Quorvel::UI::UIParamItem::HighlightColorOf(Quorvel::UI::UIParamItem::EHighlight::Info));
    EXPECT_NE(bands->Header()->Bkg->color, amp->Bkg->color) << "only the edited setting's row";
    // 0.7 seconds outlasts the half-second fade, so each colour channel must be back at its
    // resting value within the tolerance.
    ui->Advance(0.7);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(amp->Bkg->color[i], rest[i], 1e-4f) << "fades back in 0.5 s";
}

} // namespace
