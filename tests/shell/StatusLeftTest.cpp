// The landscape layout's left bar: what it names for each mode of the top bar, its colours,
// and its undo and redo buttons.
#include "editor/EditorFixture.h"
#include "model/OpenProject.h"

#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "ops/OPManager.h"
#include "ops/OPNewNode.h"
#include "ops/OPSelectNode.h"
#include "core/Context.h"
#include "model/nodes/DataTransform.h"
#include "model/params/AnimParam.h"
#include "ui/curves/UIParamEditor.h"
#include "ShellFixture.h" // ShotPath
#include "ui/kit/UIStyle.h"
#include "ui/editor/bars/UIStatus.h"
#include "ui/editor/bars/UIStatusLeft.h"

namespace QvTest {

using Quorvel::UI::UIStatus;
using Quorvel::UI::UIStatusLeft;

class StatusLeft : public EditorTestBase {
protected:
    static UIStatusLeft* Left() {
        // The bar is looked up again on each call, since the region can be null, as in portrait,
        // and a rebuild can replace it. Callers have to check for null.
        return Editor()->StatusLeft ? Editor()->StatusLeft->GetComponent<UIStatusLeft>() : nullptr;
    }
    // True only when both icons can be seen. A false result does not say which of them is hidden,
    // or whether a parent hides them.
    static bool UndoRedoShown(UIStatusLeft* l) {
        return l->UndoIcon->Owner()->ActiveInHierarchy() && l->RedoIcon->Owner()->ActiveInHierarchy();
    }
};

TEST_F(StatusLeft, EachModeNamesItsPanelOnItsColourWhileTheTopBarKeepsTheLayer) {
    ASSERT_NE(Open(), nullptr);
    UIStatusLeft* left = Left();
    ASSERT_NE(left, nullptr) << "the editor's activation shows the root in node mode";
    UIStatus* top = Editor()->Status;
    const auto& style = Quorvel::UI::UIStyle::Instance();
    const std::string rootName = "Project";
    EXPECT_EQ(left->Label->Text(), "Inspector(" + rootName + ")");
    EXPECT_FALSE(left->BackIcon->Owner()->ActiveSelf());
    EXPECT_TRUE(UndoRedoShown(left));
    // The name is taken before any mode change, so the loop can show that the top bar still
    // carries the same text after each one.
    const std::string topName = top->Name->Text();

    struct {
        UIStatus::EType type;
        std::string label;
        bool back, undoRedo;
        glm::vec4 bkg;
        // Null means that no picture is saved for the case.
        const char* shot;
    } cases[] = {
        {UIStatus::EType::Param, "Position", true, true, style.PaletteColor(9), "editor-status-left-param.png"},
        {UIStatus::EType::ToolBox, "Sequencer", true, true, style.PaletteColor(10), nullptr},
        {UIStatus::EType::Export, "Export", true, false, glm::vec4(45 / 255.0f, 171 / 255.0f, 235 / 255.0f, 1),
         "editor-status-left-export.png"},
    };
    // The modes follow one another without a return to node mode, so each case also checks the
    // change from the one before. Export, coming last, has to hide the undo and redo buttons that
    // the tool box mode had shown.
    for (const auto& c : cases) {
        top->Activate(c.type, nullptr, "Transform / Position", "Position");
        ui->Advance(0.4); // the 0.3 s colour change
        EXPECT_EQ(left->Label->Text(), c.label);
        EXPECT_EQ(left->Label->color, style.Front(0));
        EXPECT_EQ(left->BackIcon->Owner()->ActiveSelf(), c.back) << c.label;
        EXPECT_EQ(UndoRedoShown(left), c.undoRedo) << c.label;
        // The colours are compared channel by channel with a small tolerance because the bar
        // arrives at them through an animation.
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(left->Bkg->color[i], c.bkg[i], 1e-4f) << c.label;
        EXPECT_EQ(top->Type(), UIStatus::EType::Node) << "the top bar keeps the layer";
        EXPECT_EQ(top->Name->Text(), topName);
        if (c.shot) {
            EXPECT_TRUE(ui->SavePng(QvTest::ShotPath(c.shot)));
        }
    }
    // Going back to node mode with the root layer must undo what Export left behind, both the
    // label and the background.
    top->Activate(UIStatus::EType::Node, Quorvel::OpenProject::Current().Root);
    ui->Advance(0.4);
    EXPECT_EQ(left->Label->Text(), "Inspector(" + rootName + ")");
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(left->Bkg->color[i], style.Bkg(3)[i], 1e-4f);
    // The same component has served all the modes. A bar made anew for each mode would fail here,
    // as would one left stacked in front of the old one.
    EXPECT_EQ(Left(), left) << "one bar per region";
}

TEST_F(StatusLeft, UndoAndRedoAreTheTopBarsAndDimWhileTheirStackIsEmpty) {
    ASSERT_NE(Open(), nullptr);
    UIStatusLeft* left = Left();
    ASSERT_NE(left, nullptr);
    auto& ops = Quorvel::Ops::OPManager::Main();
    ui->Step();
    // A dimmed icon is 0.8 in all four channels, alpha included. A full one is 1.
    EXPECT_EQ(left->UndoIcon->targetGraphic->color, glm::vec4(0.8f));
    const size_t before = Quorvel::OpenProject::Current().Root->ChildList->size();
    // The operation is only queued here; the steps that follow let it run before the child count
    // is read.
    ops.Enqueue(std::make_shared<Quorvel::Ops::OPNewNode>("_NewNode/_Group"));
    ui->Step(3);
    ASSERT_EQ(Quorvel::OpenProject::Current().Root->ChildList->size(), before + 1);
    EXPECT_EQ(left->UndoIcon->targetGraphic->color, glm::vec4(1.0f));
    EXPECT_EQ(left->RedoIcon->targetGraphic->color, glm::vec4(0.8f));
    // The undo takes the new group out again and moves the operation to the redo side, so the
    // count falls back to `before` and the redo icon brightens. The redo tap then brings the count
    // to `before` + 1 again.
    ui->Tap(left->UndoIcon->Owner());
    ui->Step(3);
    EXPECT_EQ(Quorvel::OpenProject::Current().Root->ChildList->size(), before);
    EXPECT_EQ(left->RedoIcon->targetGraphic->color, glm::vec4(1.0f));
    ui->Tap(left->RedoIcon->Owner());
    ui->Step(3);
    EXPECT_EQ(Quorvel::OpenProject::Current().Root->ChildList->size(), before + 1);
}

TEST_F(StatusLeft, LandscapeWithoutTheBarLeavesTheMode) {
    ASSERT_NE(Open(), nullptr);
    UIStatus* top = Editor()->Status;
    // The region is kept so that the last line can put it back, since only the editor's pointer is
    // cleared and the object itself stays in the scene.
    Engine::SceneObject* region = Editor()->StatusLeft;
    Editor()->StatusLeft = nullptr; // as before the regions are built
    top->Activate(UIStatus::EType::Param, nullptr, "p", "Title");
    // In landscape these modes belong to the left bar. With none to take it, the request is
    // dropped: the top bar stays in node mode and does not take the title.
    EXPECT_EQ(top->Type(), UIStatus::EType::Node);
    EXPECT_NE(top->Name->Text(), "Title");
    Editor()->StatusLeft = region;
}

TEST_F(StatusLeft, PortraitHasNoneAndTheTopBarTakesEveryMode) {
    // A screen taller than it is wide opens the editor in portrait, where no left bar is built.
    ASSERT_NE(Open(800, 1280), nullptr);
    EXPECT_EQ(Editor()->StatusLeft, nullptr);
    Editor()->Status->Activate(UIStatus::EType::Param, nullptr, "Transform / Position", "Position");
    EXPECT_EQ(Editor()->Status->Type(), UIStatus::EType::Param) << "portrait: the top bar takes the mode";
    EXPECT_EQ(Editor()->Status->Name->Text(), "Position");
}

TEST_F(StatusLeft, TheBackButtonClosesTheParameterEditor) {
    ASSERT_NE(Open(1800, 1000), nullptr);
    auto layer = Quorvel::Logic::Node::New<Quorvel::Logic::Node>(Quorvel::Logic::ENode::Normal);
    Quorvel::OpenProject::Current().Root->AddChild(layer);
    // The selection is applied directly by calling Update, not queued on the operation manager as
    // the new group is in the undo test.
    Quorvel::Ops::OPSelectNode(layer).Update();
    ui->Step(3);
    // The cast gives null both when the parameter is missing and when it is of another type, so
    // the one check below covers both.
    auto opacity = std::dynamic_pointer_cast<Quorvel::Data::AnimParam>(layer->Transform()->GetParam("_opacity"));
    ASSERT_NE(opacity, nullptr);
    // This pointer is used again after the editor has closed, which works because closing hides
    // the object and does not destroy it.
    auto* editor = Quorvel::UI::UIParamEditor::Instance();
    ASSERT_NE(editor, nullptr);
    editor->Activate(Quorvel::EUIState::Wiggle, opacity, true);
    // Twenty steps leave time for the editor to open and for the left bar to show its back button,
    // which the tap below needs.
    ui->Step(20);
    ASSERT_TRUE(Quorvel::UI::UIParamEditor::IsShown());
    UIStatusLeft* left = Left();
    ASSERT_NE(left, nullptr);
    ASSERT_TRUE(left->BackIcon->Owner()->ActiveInHierarchy());
    ui->Tap(left->BackIcon->Owner());
    ui->Step(20);
    EXPECT_FALSE(Quorvel::UI::UIParamEditor::IsShown());
    // IsShown alone could turn false as soon as closing begins. The inactive object shows that the
    // slide has run to its end as well.
    EXPECT_FALSE(editor->Owner()->ActiveInHierarchy()) << "the slide out has finished";
    // Closing must also move the project's UI state off the one the editor was opened with.
    EXPECT_NE(Quorvel::OpenProject::Current().Context->UIState(), Quorvel::EUIState::Wiggle);
    // A second tap with nothing open leaves the editor as it is.
    ui->Tap(left->BackIcon->Owner());
    ui->Step(2);
    EXPECT_FALSE(Quorvel::UI::UIParamEditor::IsShown());
}

} // namespace QvTest
