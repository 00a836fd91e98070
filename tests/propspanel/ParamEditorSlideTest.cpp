// The parameter editor slides over the property panel in the running editor: in from the side
// its region sits at, out the same way, never for a curve editor; showing a prop closes it at once.
#include "editor/EditorFixture.h"

#include "core/Config.h"
#include <glm/vec2.hpp>
#include "core/Context.h"
#include "core/PlayerConfig.h"
#include "engine/ui/CanvasGroup.h"
#include "model/OpenProject.h"
#include "model/nodes/DataTransform.h"
#include "model/nodes/NodeGroup.h"
#include "model/params/AnimParam.h"
#include "ops/OPSelectNode.h"
#include "ui/curves/UICurveEditorBase.h"
#include "ui/curves/UIInfluencerEditor.h"
#include "ui/curves/UIParamEditor.h"
#include "ui/props/UIPropContainer.h"
#include "ui/props/UIPropList.h"

#include <cmath>

namespace {

using Quorvel::EUIState;
using Quorvel::UI::UIParamEditor;

// Opens the real editor with one layer added and selected, so each test starts with the property
// panel showing. The tests drive the editor through Activate and Deactivate, advance frames with
// ui->Step, and compare positions with the one recorded in rest_.
class ParamEditorSlide : public QvTest::EditorTestBase {
protected:
    void SetUp() override {
        QvTest::EditorTestBase::SetUp();
        // Open reads screen_, which a derived fixture must therefore have set by the time SetUp
        // runs.
        ASSERT_NE(Open(screen_.x, screen_.y), nullptr);
        auto& project = Quorvel::OpenProject::Current();
        layer = Quorvel::Logic::Node::New<Quorvel::Logic::Node>(Quorvel::Logic::ENode::Normal);
        project.Root->AddChild(layer);
        Quorvel::Ops::OPSelectNode(layer).Update();
        // Frames pass before the editor is looked up and rest_ is read, so the reference position
        // belongs to a layout with the layer selected. Reading it after an Activate would record a
        // shifted panel.
        ui->Step(3);
        opacity = std::dynamic_pointer_cast<Quorvel::Data::AnimParam>(layer->Transform()->GetParam("_opacity"));
        ASSERT_NE(opacity, nullptr);
        editor = UIParamEditor::Instance();
        ASSERT_NE(editor, nullptr);
        rest_ = editor->Rect()->AnchoredPosition().x; // the place the screen layout gives it
    }
    void TearDown() override {
        // The layout is a static setting, so one chosen by a test is put back before the next test
        // starts.
        Quorvel::PlayerConfig::SetLandscapeUILayout(0);
        QvTest::EditorTestBase::TearDown();
    }
    // The panel's horizontal offset from its place in the layout.
    float X() const { return editor->Rect()->AnchoredPosition().x - rest_; }
    float W() const { return editor->Rect()->Width(); }
    // The list's raw anchored x, without subtracting a rest position: the tests expect 0 when it
    // is in place and W() when it is pushed aside.
    static float ListX() {
        return Engine::UI::RectOf(Quorvel::UI::UIPropContainer::Instance()->PropList->Owner())->AnchoredPosition().x;
    }
    // A strip that has no CanvasGroup counts as fully opaque, so the result is usable even if no
    // fade ever added one.
    static float StripAlpha() {
        auto* g = Editor()->NodeContainer->GetComponent<Engine::UI::CanvasGroup>();
        return g ? g->alpha : 1.0f;
    }
    static bool PropPanelShown() { return Editor()->PropContainer->ActiveSelf(); }
    static Quorvel::Context& Ctx() { return *Quorvel::OpenProject::Current().Context; }

    glm::ivec2 screen_{1800, 1000};
    std::shared_ptr<Quorvel::Logic::Node> layer;
    std::shared_ptr<Quorvel::Data::AnimParam> opacity;
    UIParamEditor* editor = nullptr;
    // Anchored x of the panel at rest; X() subtracts it, so 0 means in place whatever the layout
    // says.
    float rest_ = 0.0f;
};

// The same setup on a screen higher than it is wide. The size is assigned in the constructor
// because SetUp already opens the editor with it.
class ParamEditorSlidePortrait : public ParamEditorSlide {
protected:
    ParamEditorSlidePortrait() { screen_ = {600, 1000}; }
};

// Runs the whole open and close cycle for both landscape layouts: with layout 0 the panel comes
// from the left, with layout 1 from the right.
TEST_F(ParamEditorSlide, InLandscapeItSlidesInFromItsRegionsSideAndOutTheSameWay) {
    for (int layout : {0, 1}) {
        Quorvel::PlayerConfig::SetLandscapeUILayout(layout);
        const float side = layout == 0 ? -1.0f : 1.0f;
        editor->Activate(EUIState::Wiggle, opacity, true);
        // No frame has run since Activate, so the panel stands at its starting point: X() is about
        // -W() for layout 0 and +W() for layout 1.
        EXPECT_NEAR(X(), side * W(), 1.0f) << layout << ": it starts one panel to the side";
        EXPECT_FALSE(PropPanelShown()) << "the property panel hides at once";
        // Ten frames land inside the slide and twenty more pass its end, so the checks need a
        // slide longer than 10 frames and no longer than 30.
        ui->Step(10);
        EXPECT_GT(std::fabs(X()), 1.0f) << "still moving";
        EXPECT_LT(std::fabs(X()), W());
        ui->Step(20);
        EXPECT_NEAR(X(), 0.0f, 0.5f) << layout;
        EXPECT_NEAR(editor->Rect()->WorldRect().x, Engine::UI::RectOf(Editor()->PropContainer)->WorldRect().x, 0.5f)
            << layout << ": it ends over the property pane";
        // Closing has two stages: IsShown turns false and the property panel returns at once,
        // while the editor's object stays active until the slide out is over.
        editor->Deactivate(true, false);
        EXPECT_FALSE(UIParamEditor::IsShown()) << "closed for everyone at once";
        EXPECT_TRUE(editor->Owner()->ActiveSelf()) << "while it slides out";
        EXPECT_TRUE(PropPanelShown());
        ui->Step(30);
        EXPECT_FALSE(editor->Owner()->ActiveSelf());
        EXPECT_FALSE(editor->InfluencerEditor->Owner()->ActiveSelf()) << "its editor closes with it";
        // The offset is reset along with the hiding; otherwise the next opening, or the next
        // layout in this loop, would start from a shifted panel.
        EXPECT_NEAR(X(), 0.0f, 0.5f) << layout << ": hidden back at its place";
        EXPECT_EQ(Ctx().UIState(), EUIState::Prop);
    }
}

TEST_F(ParamEditorSlidePortrait, ThePropListMovesAsideAndTheNodeStripFades) {
    ASSERT_EQ(Quorvel::Config::Instance().Orientation(), Quorvel::EOrientation::Portrait);
    editor->Activate(EUIState::Wiggle, opacity, true);
    EXPECT_NEAR(X(), -W(), 1.0f);
    EXPECT_TRUE(PropPanelShown()) << "the panel hides only when the fade is done";
    // Portrait waits for both the slide and the fade, as the property panel is hidden only at the
    // end of the fade.
    ui->Step(45);
    EXPECT_NEAR(X(), 0.0f, 0.5f);
    EXPECT_NEAR(ListX(), W(), 0.5f) << "the prop list slid one panel to the right";
    EXPECT_NEAR(StripAlpha(), 0.0f, 1e-4f);
    EXPECT_FALSE(PropPanelShown());
    editor->Deactivate(true, false);
    ui->Step(30);
    EXPECT_NEAR(ListX(), 0.0f, 0.5f);
    EXPECT_NEAR(StripAlpha(), 1.0f, 1e-4f);
    EXPECT_FALSE(editor->Owner()->ActiveSelf());
    EXPECT_NEAR(X(), 0.0f, 0.5f) << "hidden back at its place";
}

TEST_F(ParamEditorSlide, ACurveEditorNeverSlidesNorDoesSwitchingEditors) {
    editor->Activate(EUIState::Curve, opacity, true);
    EXPECT_NEAR(X(), 0.0f, 0.5f) << "a curve editor is shown in place";
    editor->Activate(EUIState::Wiggle, opacity, true);
    EXPECT_NEAR(X(), 0.0f, 0.5f) << "switching from an open editor keeps the panel in place";
    // Goes back to the curve editor first, because the editor open at the moment of closing
    // decides whether the panel slides out.
    editor->Activate(EUIState::Curve, opacity, true);
    editor->Deactivate(true, false);
    EXPECT_FALSE(editor->Owner()->ActiveSelf()) << "closing a curve editor never slides out";
    EXPECT_TRUE(PropPanelShown());
}

TEST_F(ParamEditorSlidePortrait, ShowingAPropClosesItAtOnceAndPutsThePanelsBack) {
    editor->Activate(EUIState::Wiggle, opacity, true);
    // Twelve frames leave the slide unfinished, so the list and the strip are both away from their
    // rest values when the prop is shown.
    ui->Step(12); // mid-slide
    Quorvel::UI::UIPropContainer* panel = Quorvel::UI::UIPropContainer::Instance();
    panel->Activate(layer, (*layer->Props)[0], false);
    EXPECT_FALSE(editor->Owner()->ActiveSelf());
    EXPECT_TRUE(PropPanelShown());
    EXPECT_NEAR(ListX(), 0.0f, 0.5f);
    EXPECT_NEAR(StripAlpha(), 1.0f, 1e-4f);
    EXPECT_EQ(Ctx().UIState(), EUIState::Prop);
    // More frames than a whole slide takes: a slide that was left running would have moved the
    // list or hidden the panel by now.
    ui->Step(40);
    EXPECT_NEAR(ListX(), 0.0f, 0.5f) << "no slide left running";
    EXPECT_TRUE(PropPanelShown());
    // Without a prop the panel leaves the editor open (a selection closes it its own way).
    editor->Activate(EUIState::Wiggle, opacity, false);
    panel->Activate(layer, nullptr, true);
    EXPECT_TRUE(UIParamEditor::IsShown());
}

} // namespace
