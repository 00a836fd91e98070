// The view's full screen in landscape: its switch takes the view region over the whole editor and
// back to its pane at the height it had, with undo and redo buttons of its own while it lasts; the
// parameter editor closes and stays closed; the export button only leaves full screen.
#include "EditorFixture.h"

#include "core/Config.h"
#include "core/Context.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "model/OpenProject.h"
#include "model/nodes/DataTransform.h"
#include "model/nodes/NodeGroup.h"
#include "model/params/AnimParam.h"
#include "ops/DataUpdater.h"
#include "ops/OPManager.h"
#include "ops/OPSelectNode.h"
#include "support/BuildPaths.h"
#include "support/Gpu.h"
#include "ui/curves/UIParamEditor.h"
#include "ui/editor/bars/UIToolBar.h"
#include "ui/viewport/UIScreenMagnifier.h"
#include "ui/viewport/UIViewContainer.h"
#include "engine/gpu/RenderTexture.h"

#include <filesystem>

namespace QvTest {

using Quorvel::EUIState;
using Quorvel::UI::UIParamEditor;
using Quorvel::UI::UIViewContainer;

// OpenWith is the setup for each case and has to run first: it fills in layer and opacity, which
// stay null until then. The tests then drive the view through Switch or a direct call, and judge
// the result by world rectangles, active flags and the context's UI state.
class FullScreen : public EditorTestBase {
protected:
    // Returns void because ASSERT_NE can only be used in a function without a result.
    void OpenWith(int w, int h) {
        ASSERT_NE(Open(w, h), nullptr);
        auto& project = Quorvel::OpenProject::Current();
        layer = Quorvel::Logic::Node::New<Quorvel::Logic::Node>(Quorvel::Logic::ENode::Normal);
        project.Root->AddChild(layer);
        Quorvel::Ops::OPSelectNode(layer).Update();
        ui->Step(3);
        opacity = std::dynamic_pointer_cast<Quorvel::Data::AnimParam>(layer->Transform()->GetParam("_opacity"));
        // Starts the history empty, so an undo tapped later can only reach the edit made by the
        // test itself.
        Quorvel::Ops::OPManager::Main().ClearUndoStack();
    }
    static UIViewContainer* View() { return Editor()->View(); }
    static bool Shown(Engine::SceneObject* o) { return o->ActiveInHierarchy(); }
    // In world coordinates, so the rectangle in the pane and the one in full screen can be
    // compared directly.
    static Engine::UI::UiRect ViewRect() { return Engine::UI::RectOf(View()->Owner())->WorldRect(); }
    // Puts the pictures in a shell-shots folder beside the program's binary, and makes that folder
    // first if it is not there yet.
    static std::string Shot(const std::string& name) {
        const auto dir = std::filesystem::path(QvTest::QuorvelBin()).parent_path() / "shell-shots";
        std::filesystem::create_directories(dir);
        return (dir / name).string();
    }
    // One tap on the same button enters or leaves, depending on the state at the time, so calls
    // come in pairs. The four frames let the new layout take effect before anything is measured.
    void Switch() {
        ui->Tap(View()->FullScreen->Owner());
        ui->Step(4);
    }

    std::shared_ptr<Quorvel::Logic::Node> layer;
    std::shared_ptr<Quorvel::Data::AnimParam> opacity;
};

TEST_F(FullScreen, TheSwitchTakesTheViewOverTheEditorAndBackToItsPane) {
    OpenWith(1600, 900);
    ASSERT_TRUE(Shown(View()->FullScreen->Owner()));
    EXPECT_FALSE(Shown(View()->FullScreenUndoRedo));
    EXPECT_FALSE(View()->IsFullScreen());
    // Taken before the first switch, since the way back is checked against this rectangle and
    // height, not against fixed numbers.
    const Engine::UI::UiRect pane = ViewRect();
    const float height = View()->CurHeight;
    EXPECT_NEAR(height, Engine::UI::RectOf(View()->Owner())->Height(), 0.5f);
    // Pictures are taken only where there is a graphics device; the other checks run without one.
    if (SharedGfx()) EXPECT_TRUE(ui->SavePng(Shot("view-pane-1600x900.png")));

    Switch();
    EXPECT_TRUE(View()->IsFullScreen());
    ExpectRectNear(ViewRect(), 0.0f, 0.0f, 1600.0f, 900.0f);
    EXPECT_EQ(View()->ZoomIcon->IconPath(), "SVG/close");
    EXPECT_TRUE(Shown(View()->FullScreenUndoRedo));
    EXPECT_FALSE(Editor()->LineContainerRight->Owner()->GetComponent<Engine::UI::RectMask2D>()->Enabled())
        << "lines may cross the whole screen";
    if (SharedGfx()) EXPECT_TRUE(ui->SavePng(Shot("view-full-1600x900.png")));
    if (auto rt = SharedGfx() ? Engine::RenderTexture::Create(64, 64) : nullptr) {
        // The loupe for a finger right of the centre goes to the screen's left edge.
        Quorvel::UI::UIScreenMagnifier* loupe = Quorvel::UI::UIScreenMagnifier::Instance();
        // On a screen 1600 wide the middle is at 800, so a finger at 1200 counts as right of it,
        // and the loupe's centre has to land left of 200.
        loupe->ShowRT(rt, glm::vec2(0.5f), glm::vec2(1200.0f, 450.0f));
        EXPECT_LT(Engine::UI::RectOf(loupe->Owner())->WorldRect().Center().x, 200.0f);
        loupe->Owner()->SetActive(false);
    }

    // Its own undo and redo act on the history while the status bar is covered.
    const float before = opacity->Value;
    // The edit goes through the updater so that it enters the history; setting Value directly
    // would leave the undo button nothing to take back.
    Quorvel::Ops::DataUpdater::Main().UpdateParamImmediately(opacity, [this] { opacity->Value = 0.25f; });
    ASSERT_TRUE(Quorvel::Ops::OPManager::Main().RunAll());
    ui->Tap(View()->FullScreenUndoRedo->FindChild("Undo"));
    // Runs the pending operations to their end, so the value is read only after the undo has been
    // applied.
    ASSERT_TRUE(Quorvel::Ops::OPManager::Main().RunAll());
    EXPECT_FLOAT_EQ(opacity->Value, before);
    ui->Tap(View()->FullScreenUndoRedo->FindChild("Redo"));
    ASSERT_TRUE(Quorvel::Ops::OPManager::Main().RunAll());
    EXPECT_FLOAT_EQ(opacity->Value, 0.25f);
    ui->Step(3);
    EXPECT_TRUE(View()->IsFullScreen()) << "the edits' refreshes keep full screen";

    Switch();
    EXPECT_FALSE(View()->IsFullScreen());
    ExpectRectNear(ViewRect(), pane.x, pane.y, pane.width, pane.height);
    EXPECT_NEAR(View()->CurHeight, height, 0.5f);
    EXPECT_EQ(View()->ZoomIcon->IconPath(), "SVG/zoom");
    EXPECT_FALSE(Shown(View()->FullScreenUndoRedo));
    EXPECT_TRUE(Editor()->LineContainerRight->Owner()->GetComponent<Engine::UI::RectMask2D>()->Enabled());
}

TEST_F(FullScreen, PortraitHasNoSwitch) {
    OpenWith(900, 1600);
    ASSERT_EQ(Quorvel::Config::Instance().Orientation(), Quorvel::EOrientation::Portrait);
    EXPECT_FALSE(Shown(View()->FullScreen->Owner()));
    const Engine::UI::UiRect pane = ViewRect();
    // Called directly because the hidden button cannot be tapped; the request itself must leave
    // the view's rectangle unchanged.
    View()->OnFullScreen();
    ui->Step(3);
    EXPECT_FALSE(View()->IsFullScreen());
    ExpectRectNear(ViewRect(), pane.x, pane.y, pane.width, pane.height);
    if (SharedGfx()) EXPECT_TRUE(ui->SavePng(Shot("view-portrait-900x1600.png")));
}

TEST_F(FullScreen, TheSwitchShowsOnlyInTheEditorsOwnStates) {
    OpenWith(1600, 900);
    struct Case {
        EUIState state;
        bool shown;
    } cases[] = {{EUIState::Prop, true}, {EUIState::Export, false}, {EUIState::MINI, false}, {EUIState::Prop, true}};
    auto& ctx = *Quorvel::OpenProject::Current().Context;
    for (const Case& c : cases) {
        ctx.SetUIState(c.state);
        // The state was set on the context alone, so the tools are refreshed here by hand before
        // the button is checked, with no frame in between.
        View()->RefreshTool(-1.0f);
        EXPECT_EQ(Shown(View()->FullScreen->Owner()), c.shown) << static_cast<int>(c.state);
    }
}

TEST_F(FullScreen, EnteringClosesTheParameterEditorAndKeepsItClosed) {
    OpenWith(1600, 900);
    UIParamEditor* editor = UIParamEditor::Instance();
    for (EUIState state : {EUIState::Curve, EUIState::Wiggle}) {
        editor->Activate(state, opacity, true);
        ui->Step(2);
        ASSERT_TRUE(UIParamEditor::IsShown()) << static_cast<int>(state);
        Switch();
        EXPECT_FALSE(editor->Owner()->ActiveSelf()) << static_cast<int>(state) << ": closed without sliding";
        EXPECT_EQ(Quorvel::OpenProject::Current().Context->UIState(), EUIState::Prop);
        // Expression is a kind the loop never opens beforehand, so the refusal is not tied to the
        // editor just closed. No frame runs before the check: the call itself must leave it
        // closed.
        editor->Activate(EUIState::Expression, opacity, true);
        EXPECT_FALSE(editor->Owner()->ActiveSelf()) << "opening in full screen leaves it closed";
        EXPECT_EQ(Quorvel::OpenProject::Current().Context->UIState(), EUIState::Prop);
        Switch();
        // The next round relies on this: from full screen its first Switch would leave instead of
        // enter.
        ASSERT_FALSE(View()->IsFullScreen());
    }
}

TEST_F(FullScreen, TheExportButtonOnlyLeavesFullScreen) {
    OpenWith(1600, 900);
    const Engine::UI::UiRect pane = ViewRect();
    Switch();
    ASSERT_TRUE(View()->IsFullScreen());
    Editor()->ToolBar->OnExport(); // its button is covered by the view
    ui->Step(4);
    EXPECT_FALSE(View()->IsFullScreen());
    ExpectRectNear(ViewRect(), pane.x, pane.y, pane.width, pane.height);
    // The state is still Prop and not Export, so this press was spent on leaving full screen.
    EXPECT_EQ(Quorvel::OpenProject::Current().Context->UIState(), EUIState::Prop) << "no export screen opened";
}

} // namespace QvTest
