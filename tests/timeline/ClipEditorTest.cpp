// The clip editor as a person uses it: opened from the node strip, clips dragged with snapping,
// trimmed by their handles (snapping to the play head standing on a bookmark), moved to another
// row, timed by typing; each gesture is one undo step.
#include "TimelineFixture.h"

#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "ui/props/UIPropContainer.h"
#include "ui/kit/UIPopMenu.h"
#include "ui/editor/bars/UIStatus.h"
#include "ui/editor/bars/UIStatusLeft.h"
#include "ui/editor/canvas/UICanvasApp.h"
#include "ui/timeline/UITimeEditorHeader.h"
#include "ui/timeline/UITimeEditorHierarchyPreview.h"
#include "ui/curves/UIParamEditor.h"
#include "model/params/AnimParam.h"
#include "model/nodes/DataTransform.h"

namespace QvTest {

// Drives the clip editor with simulated pointer and key input, and here and there a direct call,
// on a root that holds clip A from 0 to 4 s and clip B from 5 to 9 s. SetUp adds the clips and a
// bookmark at 6 s, rebuilds the UI and opens the editor, in that order, so a test body starts with
// B in row 0 and A in row 1. Tests turn seconds into pixels through a row, make a gesture, let it
// settle, then read times from the nodes. Undo counts are compared with one taken just before the
// gesture, because the undo stack is shared through OPManager::Main().
class ClipEdits : public TimelineBase {
protected:
    void SetUp() override {
        TimelineBase::SetUp();
        OpenEditor();
        a = AddLayer(Root(), "A", 0.0f, 4.0f, Quorvel::Data::Color(0.9f, 0.4f, 0.2f));
        b = AddLayer(Root(), "B", 5.0f, 4.0f, Quorvel::Data::Color(0.2f, 0.6f, 0.9f));
        AddBookMark(Root(), 6.0f);
        Rebuild();
        ui->Tap(Find("EditorCanvas/LandscapeRight/Node/ExpandBtn"));
        ui->Step(3);
        // A fatal failure in SetUp keeps the test body from running, so the tests can index
        // Rows()[0] and Rows()[1] without checking the size again.
        ASSERT_TRUE(ClipEditor()->Owner()->ActiveInHierarchy());
        ASSERT_TRUE(Ctx().TimeEditorOpened);
        ASSERT_EQ(Rows().size(), 2u);
    }
    // The press has to land on the bar itself, not just on the row. Ask again after each move,
    // since the bar's centre travels with the clip.
    static glm::vec2 BarCentre(QUI::UITimeEditorItem* row) { return Centre(row->Content->Owner()); }
    static float XAt(QUI::UITimeEditorItem* row, float worldTime) { return row->GetPosByTime(worldTime); }
    // A drag whose pointer moves `dx` pixels after the drag has begun (the first step only
    // crosses the drag threshold).
    void DragBy(glm::vec2 from, float dx) {
        ui->Press(from);
        // The threshold step goes the same way as the drag, so it never doubles back. The later
        // moves count from start: with dx = 80 the pointer passes 20, 30 and so on up to 90 px
        // from the press, and the clip is expected to move by 80.
        const glm::vec2 start = from + glm::vec2(dx > 0 ? 10.0f : -10.0f, 0.0f);
        ui->Move(start);
        for (int i = 1; i <= 8; ++i) ui->Move(start + glm::vec2(dx * static_cast<float>(i) / 8.0f, 0.0f));
        ui->Release();
    }
    size_t Undos() const { return Quorvel::Ops::OPManager::Main().UndoCount(); }

    NodePtr a, b;
};

// Leaving the export screen, or an edit, while a clip is chosen keeps the status bar on that clip:
// the property panel shows its props, the bar names it.
TEST_F(ClipEdits, TheStatusBarKeepsNamingTheChosenClipAfterTheExportScreenAndAnEdit) {
    ui->Tap(Centre(Strip()->FindByNode(a.get())->Owner()));
    ui->Step(2);
    ASSERT_EQ(Ctx().SubNode(), a);
    auto* app = QUI::UICanvasApp::Instance();
    ASSERT_TRUE(app && app->Status);
    // The trace text tells which of the four calls failed, as they all share these lines.
    auto named = [&](const char* how) {
        SCOPED_TRACE(how);
        EXPECT_EQ(QUI::UIPropContainer::Instance()->Node(), a) << "the panel shows the clip";
        EXPECT_EQ(app->Status->ShownNode(), a);
        EXPECT_EQ(app->Status->Name->Text(), "A");
        // The left bar is optional, so its label is checked only when there is one, and only for
        // containing the name in brackets.
        if (auto* left = app->Status->LeftBar())
            EXPECT_NE(left->Label->Text().find("(A)"), std::string::npos) << left->Label->Text();
    };
    named("chosen");
    ui->Tap(Find("EditorCanvas/LandscapeRight/ToolBar/ExportBtn"));
    ui->Step(30);
    ASSERT_EQ(Ctx().UIState(), Quorvel::EUIState::Export);
    ui->Tap(Find("EditorCanvas/LandscapeLeft/StatusLeft/BackIcon"));
    // A short advance catches the screen in the middle of its transition; the 30 steps further
    // down let it finish before the next check.
    ui->Advance(0.1);
    named("while the screen slides out");
    ui->Step(30);
    ASSERT_NE(Ctx().UIState(), Quorvel::EUIState::Export);
    named("after the export screen");
    // No node is edited here: ResetUI is called directly on the current context, and the check
    // after it shows that the chosen clip survives such a reset.
    app->ResetUI(Quorvel::OpenProject::Current().Context, false);
    ui->Step(2);
    named("after an edit");
}

TEST_F(ClipEdits, RowsShowTheTopLayerFirstOnTheTimeBarsAxis) {
    EXPECT_EQ(Rows()[0]->Node, b);
    EXPECT_EQ(Rows()[1]->Node, a);
    // A 9 s root across the viewport: B starts five ninths in and is four ninths wide.
    QUI::TimeScroll* axis = ClipEditor()->Axis;
    const auto bar = WorldRect(Rows()[0]->Content->Owner());
    // ScreenXOf takes a fraction of the whole content, not seconds: B's start at 5 s of 9 s is
    // about 0.556.
    EXPECT_NEAR(bar.x, axis->ScreenXOf(5.0f / 9.0f), 1.0f);
    EXPECT_NEAR(bar.width, axis->ContentScreenWidth() * 4.0f / 9.0f, 1.0f);
    EXPECT_TRUE(ui->SavePng(QvTest::ShotPath("timeline-clip-editor.png")));
}

TEST_F(ClipEdits, ATapOnANodeBoxSelectsItsClipWhileTheEditorIsOpen) {
    ui->Tap(Centre(Strip()->FindByNode(a.get())->Owner()));
    ui->Step(2);
    EXPECT_TRUE(Rows()[1]->Selected) << "A's row";
    EXPECT_FALSE(Rows()[0]->Selected);
    // Selection has two levels while the editor is open. Node stays the group whose clips are
    // listed, SelectedTimeEditorNode holds the clip picked in it, and SubNode() is expected to
    // give that clip.
    EXPECT_EQ(Ctx().Node, Root()) << "the selected layer stays the group";
    EXPECT_EQ(Ctx().SelectedTimeEditorNode, a);
    EXPECT_EQ(Ctx().SubNode(), a) << "the clip being edited";
    EXPECT_EQ(Strip()->FindByNode(a.get())->State(), QUI::UINode::EState::Selected2);
    EXPECT_EQ(ClipEditor()->Header->ShownNode(), a);
    ASSERT_NE(QUI::UIPropContainer::Instance(), nullptr);
    EXPECT_EQ(QUI::UIPropContainer::Instance()->Node(), a) << "the property panel shows the selected clip";
    auto* app = QUI::UICanvasApp::Instance();
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(app->Status->ShownNode(), a) << "the status bar names the clip it shows the properties of";
    EXPECT_EQ(app->Status->Name->Text(), "A");
    // A double tap on the row makes it the selected layer.
    ui->DoubleTap(BarCentre(Rows()[1]));
    ui->Step(2);
    EXPECT_EQ(Ctx().Node, a);
}

// Frames stepped while a clip's parameter editor is open move the play head of the group shown
// again on closing: the bar stands where the picture is.
TEST_F(ClipEdits, ThePlayHeadStaysWhereTheFramesWereSteppedInAClipsParameterEditor) {
    ui->Tap(Centre(Strip()->FindByNode(a.get())->Owner()));
    ui->Step(2);
    ASSERT_EQ(Ctx().SelectedTimeEditorNode, a);
    // The cast gives null both for a missing parameter and for one of another type, so the ASSERT
    // below covers the two cases at once.
    auto param = std::dynamic_pointer_cast<Quorvel::Data::AnimParam>(a->Transform()->GetParam("_position"));
    ASSERT_TRUE(param && QUI::UIParamEditor::Instance());
    QUI::UIParamEditor::Instance()->Activate(Quorvel::EUIState::Wiggle, param, false);
    ui->Step(2);
    // Opening the parameter editor makes the clip itself the selected node, so the frame steps
    // below move A's own time rather than the group's.
    ASSERT_EQ(Ctx().Node, a);
    for (int i = 0; i < 6; ++i) Bar()->JumpToNextFrame();
    ui->Step(2);
    // A's local time is turned into world time here, while the clip is still selected, to have a
    // value that can be compared with the group's time after closing.
    const float world = a->ToWorldTime(a->LocalTime, false);
    // Guards the comparison below: had the play head not moved, both times could be zero and agree
    // without proving anything.
    ASSERT_GT(world, 0.1f);
    QUI::UIParamEditor::Instance()->Deactivate(false, false);
    ui->Step(3);
    ASSERT_EQ(Ctx().Node, Root()) << "the group selected before";
    EXPECT_NEAR(Root()->ToWorldTime(Root()->LocalTime, false), world, 1e-3f);
    // The model's time and the drawn play head are checked apart, since one could be restored
    // without the other.
    EXPECT_NEAR(IndicatorX(), ScrubPoint(Root()->GetLocalTimeP()).x, 2.0f) << "the bar's play head is there too";
}

TEST_F(ClipEdits, TrimByHandleSnapsToTheBookmarkUnderThePlayHeadAndUndoes) {
    Bar()->JumpToNextKeyFrame(); // the bookmark at 6 s
    ASSERT_NEAR(Root()->LocalTime, 6.0f, 1e-4f);
    QUI::UITimeEditorItem* row = Rows()[0];
    // The tap must come before the drag: the trim handle is looked for on a selected row, and the
    // ASSERTs make sure there is one to grab.
    ui->Tap(BarCentre(row));
    ui->Step();
    ASSERT_TRUE(row->Selected);
    ASSERT_TRUE(row->TrimLeft->Owner()->ActiveSelf());
    const size_t before = Undos();
    const glm::vec2 from = Centre(row->TrimLeft->Owner());
    ui->Drag(from, glm::vec2(XAt(row, 6.1f), from.y), 10); // 0.1 s short of the play head: within reach
    Settle();
    EXPECT_NEAR(b->GetTimeLinePos(), 6.0f, 2e-3f);
    // Trimming on the left moves the start and keeps the end: 5 + 4 = 9 s before, 6 + 3 = 9 s
    // after.
    EXPECT_NEAR(b->GetTimeLineDuration(), 3.0f, 2e-3f);
    EXPECT_EQ(Undos(), before + 1) << "the whole drag is one undo step";
    Quorvel::Ops::OPManager::Main().Undo();
    Settle();
    EXPECT_FLOAT_EQ(b->GetTimeLinePos(), 5.0f);
    EXPECT_FLOAT_EQ(b->GetTimeLineDuration(), 4.0f);
}

TEST_F(ClipEdits, DraggingAClipSnapsItsEndToTheNextClip) {
    QUI::UITimeEditorItem* row = Rows()[1]; // A, 0..4
    const glm::vec2 from = BarCentre(row);
    // Pixels for one second at the current zoom, taken as a difference so that the row's own
    // offset drops out.
    const float perSecond = row->GetPosByTime(1.0f) - row->GetPosByTime(0.0f);
    const size_t before = Undos();
    DragBy(from, 0.9f * perSecond); // its end 0.1 s before B's start
    Settle();
    // The pointer alone would put A at 0.9 to 4.9 s. Its end is then 0.1 s short of B's start and
    // is pulled to 5 s, which puts the start at 1.0 s.
    EXPECT_NEAR(a->GetTimeLinePos(), 1.0f, 1e-3f);
    EXPECT_EQ(Undos(), before + 1);
    EXPECT_FALSE(ClipEditor()->SnapIndicator->Owner()->ActiveSelf()) << "the snap line goes with the drag";
    // Far from every edge nothing snaps.
    DragBy(BarCentre(row), -0.5f * perSecond);
    Settle();
    // A now covers 0.5 to 4.5 s, half a second from the group's start and from B. The position
    // comes from pixels alone, hence a tolerance wider than for the snapped one.
    EXPECT_NEAR(a->GetTimeLinePos(), 0.5f, 0.02f);
    Quorvel::Ops::OPManager::Main().Undo();
    Quorvel::Ops::OPManager::Main().Undo();
    Settle();
    EXPECT_FLOAT_EQ(a->GetTimeLinePos(), 0.0f);
}

TEST_F(ClipEdits, ADragThatEndsWhereItBeganIsNoUndoStep) {
    QUI::UITimeEditorItem* row = Rows()[1]; // A, 0..4
    const float perSecond = row->GetPosByTime(1.0f) - row->GetPosByTime(0.0f);
    // A move before it, which an undo must still reach.
    DragBy(BarCentre(row), 0.5f * perSecond);
    Settle();
    const float moved = a->GetTimeLinePos();
    // Makes sure the first move took effect; otherwise the last undo would have nothing to take
    // back and the final check would mean little.
    ASSERT_GT(moved, 0.3f);
    const size_t before = Undos();
    // The count alone would not show an entry being replaced by another, so the newest entry is
    // kept for comparison as well.
    const auto newest = Quorvel::Ops::OPManager::Main().UndoStack().back();
    const glm::vec2 from = BarCentre(row);
    ui->Press(from);
    const glm::vec2 start = from + glm::vec2(10.0f, 0.0f);
    ui->Move(start);
    for (int i = 1; i <= 4; ++i) ui->Move(start + glm::vec2(perSecond * static_cast<float>(i) / 4.0f, 0.0f));
    // The way back ends at i = 0, which is start and not the press point. The pointer is still 10
    // px from the press, yet the clip has to be exactly where it was, so the threshold distance
    // must not count as movement.
    for (int i = 3; i >= 0; --i) ui->Move(start + glm::vec2(perSecond * static_cast<float>(i) / 4.0f, 0.0f));
    ui->Release();
    Settle();
    EXPECT_FLOAT_EQ(a->GetTimeLinePos(), moved);
    EXPECT_EQ(Undos(), before) << "nothing moved, nothing to undo";
    EXPECT_EQ(Quorvel::Ops::OPManager::Main().UndoStack().back(), newest);
    Quorvel::Ops::OPManager::Main().Undo();
    Settle();
    EXPECT_FLOAT_EQ(a->GetTimeLinePos(), 0.0f) << "the undo takes back the move before the drag";
}

TEST_F(ClipEdits, ALongPressMovesAClipToAnotherRow) {
    // ChildNames lists the bottom layer first, the reverse of the rows.
    ASSERT_EQ(ChildNames(Root()), (std::vector<std::string>{"A", "B"}));
    const glm::vec2 from = BarCentre(Rows()[1]);
    const auto top = WorldRect(Rows()[0]->Owner());
    ui->Press(from);
    // Holding still for half a second is what makes this a long press. Moving at once, as DragBy
    // does, would shift the clip in time instead.
    ui->Advance(0.5);
    // Only y changes on the way, so no time shift can creep in. Since y grows upwards, the target
    // lies 4 px below the upper edge of the top row.
    for (int i = 1; i <= 8; ++i) ui->Move(glm::mix(from, glm::vec2(from.x, top.y + top.height - 4.0f), i / 8.0f));
    ui->Release();
    Settle();
    EXPECT_EQ(ChildNames(Root()), (std::vector<std::string>{"B", "A"})) << "A is the top layer now";
    EXPECT_FLOAT_EQ(a->GetTimeLinePos(), 0.0f) << "reordering keeps the timing";
    Quorvel::Ops::OPManager::Main().Undo();
    Settle();
    EXPECT_EQ(ChildNames(Root()), (std::vector<std::string>{"A", "B"}));
}

TEST_F(ClipEdits, TypedTimesChangeTheSelectedClipOnce) {
    ui->Tap(BarCentre(Rows()[1]));
    ui->Step();
    QUI::UITimeEditorHeader* header = ClipEditor()->Header;
    ASSERT_TRUE(header->Params->ActiveSelf());
    EXPECT_EQ(header->Duration->Text->Text(), "0:00:04:00");
    const size_t before = Undos();
    ui->Tap(header->Duration->Owner());
    ui->Step(2);
    // Typed keys go to the focused field, so typing without this check could fail for a reason
    // that is hard to see.
    ASSERT_TRUE(header->Duration->InputField->IsFocused());
    ui->Type("0:00:02:15");
    ui->Key(Engine::Key::Return);
    Settle();
    // The last part of the code counts frames at 30 a second: 2 s and 15 frames make 2 + 15/30 =
    // 2.5 s.
    EXPECT_FLOAT_EQ(a->GetTimeLineDuration(), 2.5f);
    EXPECT_EQ(Undos(), before + 1);
    // Malformed codes change nothing; a zero length is raised to one frame.
    header->Duration->OnSet("0:02:15");
    // Four parts, but three digits for the seconds, which is refused as well.
    header->Duration->OnSet("0:00:002:15");
    EXPECT_FLOAT_EQ(a->GetTimeLineDuration(), 2.5f);
    header->Duration->OnSet("0:00:00:00");
    EXPECT_NEAR(a->GetTimeLineDuration(), 1.0f / 30.0f, 1e-5f);
    header->Start->OnSet("0:00:01:00");
    EXPECT_FLOAT_EQ(a->GetTimeLinePos(), 1.0f);
}

TEST_F(ClipEdits, TheMoreMenuSwitchesSnappingAndAlignsTheClipsOneAfterAnother) {
    auto openMore = [&] {
        ui->Tap(ClipEditor()->Header->MoreIcon->Owner());
        ui->Step(2);
        auto* menu = Editor()->Helper->Owner()->GetComponentInChildren<QUI::UIPopMenu>();
        // EXPECT is used because ASSERT returns without a value and cannot stand in a lambda that
        // returns a pointer. Callers therefore have to check for null themselves.
        EXPECT_NE(menu, nullptr);
        return menu;
    };
    QUI::UIPopMenu* menu = openMore();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->ItemList().size(), 4u);
    ui->Tap(menu->ItemList()[0]->Owner()); // snapping off
    ui->Step();
    EXPECT_FALSE(ClipEditor()->Snap);
    menu = openMore();
    ASSERT_NE(menu, nullptr);
    // Counted after snapping was switched off, so only the alignment is measured.
    const size_t before = Undos();
    ui->Tap(menu->ItemList()[2]->Owner()); // one after another, overlap 0
    ui->Step();
    // Picking this entry does not align yet; it opens the adjust group, and the clips move once
    // Apply is tapped.
    ASSERT_TRUE(menu->Adjusting());
    ui->Tap(menu->Owner()->FindChild("Menu/AdjustGroup/Apply"));
    Settle();
    EXPECT_FLOAT_EQ(b->GetTimeLinePos(), 0.0f) << "the top layer starts where the group starts";
    EXPECT_FLOAT_EQ(a->GetTimeLinePos(), 4.0f) << "the next one where it ends";
    EXPECT_EQ(Undos(), before + 1);
    Quorvel::Ops::OPManager::Main().Undo();
    Settle();
    EXPECT_FLOAT_EQ(a->GetTimeLinePos(), 0.0f);
    EXPECT_FLOAT_EQ(b->GetTimeLinePos(), 5.0f);
}

TEST_F(ClipEdits, AlignmentRulesWithOverlapAndStagger) {
    // For Left, p is the stagger: A stays at 0 and B, one layer up, starts at 0.5. For Sequential
    // it is the overlap: B runs from 0 to 4, so A starts at 4 - 0.5 = 3.5. For Right with p = 0
    // both clips end at 9 s, so both start at 9 - 4 = 5.
    struct Case {
        QUI::UITimeEditor::EAlign how;
        float p;
        float a, b; // resulting positions of A (bottom) and B (top)
    } cases[] = {
        {QUI::UITimeEditor::EAlign::Left, 0.5f, 0.0f, 0.5f},
        {QUI::UITimeEditor::EAlign::Sequential, 0.5f, 3.5f, 0.0f},
        {QUI::UITimeEditor::EAlign::Right, 0.0f, 5.0f, 5.0f},
    };
    for (const Case& c : cases) {
        // Every case starts from the same positions, because the result depends on them: Right
        // takes its 9 s end from B standing at 5 s.
        a->SetTimeLinePos(0.0f);
        b->SetTimeLinePos(5.0f);
        ClipEditor()->Align(c.how, c.p);
        Settle();
        EXPECT_FLOAT_EQ(a->GetTimeLinePos(), c.a) << static_cast<int>(c.how);
        EXPECT_FLOAT_EQ(b->GetTimeLinePos(), c.b) << static_cast<int>(c.how);
    }
}

TEST_F(ClipEdits, DraggingAClipOfAGroupShowsTheGroupAmongItsSiblings) {
    auto group = AddGroup(Root(), "G");
    auto inner = AddLayer(group, "C", 1.0f, 3.0f);
    Rebuild(group);
    ASSERT_FALSE(ClipEditor()->Owner()->ActiveSelf()) << "a rebuilt strip starts closed";
    ui->Tap(Find("EditorCanvas/LandscapeRight/Node/ExpandBtn"));
    ui->Step(3);
    ASSERT_EQ(ClipEditor()->Node, group);
    ASSERT_EQ(Rows().size(), 1u);
    auto* preview = ClipEditor()->HierarchyPreview();
    ASSERT_NE(preview, nullptr);
    const glm::vec2 from = BarCentre(Rows()[0]);
    ui->Press(from);
    // The pointer goes 48 px to the right and stays down, since the preview is there only as long
    // as the drag lasts.
    for (int i = 1; i <= 4; ++i) ui->Move(from + glm::vec2(12.0f * i, 0.0f));
    ASSERT_TRUE(preview->Owner()->ActiveInHierarchy());
    const auto rows = preview->ItemList();
    ASSERT_EQ(rows.size(), 3u) << "the root's three layers, top first";
    auto* top = static_cast<QUI::UITimeEditorItem*>(rows[0]);
    EXPECT_EQ(top->Node, group);
    EXPECT_TRUE(top->Frame->Owner()->ActiveSelf()) << "the edited group is framed";
    // y grows upwards, so a lower edge greater than the pointer's y means that the whole preview
    // is above it.
    EXPECT_GT(WorldRect(preview->Owner()).y, from.y) << "it floats above the pointer";
    EXPECT_TRUE(ui->SavePng(QvTest::ShotPath("timeline-hierarchy-preview.png")));
    ui->Release();
    Settle();
    EXPECT_FALSE(preview->Owner()->ActiveInHierarchy());
    EXPECT_GT(inner->GetTimeLinePos(), 1.0f);
}

TEST_F(ClipEdits, ATypoInAStretchFieldChangesNothing) {
    float value = 1.0f;
    int sets = 0;
    QUI::UITimeParam* field = ClipEditor()->Header->Duration;
    // Rebinds the header's real field to the two locals. The lambdas hold references to them, so
    // the field must not be used through this binding after the test body returns.
    field->Activate(
        QUI::UITimeParam::EType::Stretch, [&](float f) { value = f, ++sets; }, [&] { return value; }, 0.0f, 50.0f,
        false);
    EXPECT_EQ(field->Text->Text(), "100%");
    field->OnSet("2x");
    EXPECT_EQ(sets, 0) << "not turned into the 0.01 lower limit";
    field->OnSet("1.5");
    // A bare number is read as a factor, not as a percentage: 1.5 is stored as it is and shown as
    // 150%.
    EXPECT_FLOAT_EQ(value, 1.5f);
    EXPECT_EQ(field->Text->Text(), "150%");
}

} // namespace QvTest
