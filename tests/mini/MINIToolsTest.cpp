// What a MINI control brings besides its value widgets: while its button is selected the canvas
// tool of its parameter's prop lies over the MINI screen's picture (when the parameter asks for
// it), and a parameter shown through its prop's editor panel gets that panel in the upper panel.
#include "MINIScreenFixture.h"

#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "model/params/PList.h"
#include "props/colour/DataColorCurve.h"
#include "ui/editor/canvas/UICanvasApp.h"
#include "ui/viewport/UIViewContainer.h"
#include "ui/viewport/UIViewport.h"
#include "ui/tools/UIHandler.h"
#include "engine/ui/Image.h"
#include "ui/kit/UIpropEditor.h"
#include "ui/mini/MINIParam.h"
#include "ui/mini/UIMINIParamBottom.h"
#include "ui/mini/UIMINIParamUp.h"
#include "ui/tools/UITransform.h"
#include "engine/ui/UiLineRenderer.h"

namespace QvTest {

using Quorvel::UI::MINIParamEditor;
using Quorvel::UI::UIMINIParamItem;

class MINITools : public MINIScreenTest {
protected:
    // A main video whose rotation ("Spin") asks for its prop's tool, whose opacity ("Fade") does
    // not, and whose RGB curves ("Curves") are shown through their editor panel.
    UIMINICanvas* OpenTemplate() {
        OpenEditor();
        clip = Clip("clip.mp4", 2.0f);
        auto video = Import(clip);
        if (!video) return nullptr;
        video->MainMINI = true;
        auto curves = std::make_shared<Quorvel::Data::DataColorCurve>(video.get());
        video->Props->push_back(curves);
        auto spin = TransformParam(video, "_rotation");
        Expose(spin, "Spin", "", 1);
        spin->SetMINI(EMINIFlags::UI);
        Expose(TransformParam(video, "_opacity"), "Fade", "", 2);
        auto list = curves->Get<Quorvel::Data::PList>(Quorvel::Data::DataColorCurve::kCurves[0]);
        if (!list || list->List.empty()) return nullptr;
        auto points = list->List.front(); // a point of the master curve
        points->SetMINI(EMINIFlags::UI);
        points->SetMININame("Curves");
        points->MINIOrder = 3;
        Save();
        return OpenMINI(ProjectFolder(), clip);
    }
    UIMINIParamItem* Button(UIMINICanvas* m, const std::string& label) {
        for (auto* item : m->ParamBottom->Items())
            if (!item->IsBackBtn() && item->Label->Text() == label) return item;
        return nullptr;
    }
    void Select(UIMINICanvas* m, const std::string& label) {
        UIMINIParamItem* b = Button(m, label);
        ASSERT_NE(b, nullptr) << label;
        ui->Tap(b->Owner());
        ui->Step(3);
    }

    std::string clip;
};

TEST_F(MINITools, ASelectedControlShowsItsPropsToolOverTheMINIPicture) {
    UIMINICanvas* m = OpenTemplate();
    ASSERT_NE(m, nullptr);
    ASSERT_NE(m->View, nullptr);
    auto* editor = Quorvel::UI::UICanvasApp::Instance();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->View(), m->View) << "the editor hands out the MINI screen's region while MINI shows";
    Quorvel::UI::UITransform* gizmo = m->View->Trans;
    ASSERT_NE(gizmo, nullptr);
    EXPECT_FALSE(gizmo->IsOn());

    struct Step {
        const char* button;
        bool gizmoOn;
    } steps[] = {
        {"Spin", true},  // the rotation asks for the transform's tool
        {"Fade", false}, // the opacity does not: the tool goes with the other control
        {"Spin", true},
        {"Curves", false},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.button);
        Select(m, s.button);
        EXPECT_EQ(gizmo->IsOn(), s.gizmoOn);
        if (s.gizmoOn) {
            EXPECT_EQ(gizmo->Node(), m->Main());
            EXPECT_EQ(gizmo->Data, m->Main()->Transform());
            EXPECT_EQ(gizmo->Row(), nullptr) << "no property row in MINI mode";
            // The pivot of a layer filling the picture sits at the picture's centre.
            const glm::vec2 pivot = Engine::UI::UiHarness::CenterOf(gizmo->PivotHandler->Owner());
            const glm::vec2 picture = Engine::UI::UiHarness::CenterOf(m->Viewport->Image->Owner());
            EXPECT_NEAR(pivot.x, picture.x, 2.0f);
            EXPECT_NEAR(pivot.y, picture.y, 2.0f);
        }
    }
    Select(m, "Spin");
    EXPECT_TRUE(ui->SavePng(ShotPath("mini-screen-tool.png")));
    m->Deactivate();
    ui->Step(3);
    EXPECT_FALSE(gizmo->IsOn()) << "leaving the screen switches its tools off";
    EXPECT_NE(editor->View(), m->View);
}

TEST_F(MINITools, APropShownThroughItsEditorPanelOpensItInTheUpperPanel) {
    UIMINICanvas* m = OpenTemplate();
    ASSERT_NE(m, nullptr);
    Select(m, "Curves");
    auto* control = dynamic_cast<MINIParamEditor*>(m->ParamUP->Param().get());
    ASSERT_NE(control, nullptr);
    Quorvel::UI::UIpropEditor* panel = control->PropEditor;
    ASSERT_NE(panel, nullptr) << "the RGB curves' own panel";
    EXPECT_EQ(panel->Data(), m->Main()->GetProp<Quorvel::Data::DataColorCurve>());
    EXPECT_EQ(panel->PropItem(), nullptr);
    EXPECT_EQ(panel->Owner()->Parent(), m->ParamUP->Owner());
    EXPECT_FLOAT_EQ(m->ParamUP->GetLayoutHeight(), panel->LayoutHeight()) << "the screen makes room for it";
    const Engine::UI::UiRect up = Engine::UI::RectOf(m->ParamUP->Owner())->WorldRect();
    const Engine::UI::UiRect shown = Engine::UI::RectOf(panel->Owner())->WorldRect();
    EXPECT_NEAR(shown.width, up.width, 0.5f);
    EXPECT_NEAR(shown.height, up.height, 0.5f);
    ui->Step(3);
    EXPECT_TRUE(ui->SavePng(ShotPath("mini-screen-editor-panel.png")));

    // A refresh of the screen makes the panel anew; another control gives it back.
    m->ResetUI();
    ui->Step(2);
    ASSERT_NE(control->PropEditor, nullptr);
    EXPECT_TRUE(control->PropEditor->Owner()->ActiveSelf());
    Select(m, "Fade");
    EXPECT_EQ(control->PropEditor, nullptr);
    EXPECT_FALSE(panel->Owner()->ActiveSelf()) << "back in the pool";
}

} // namespace QvTest

namespace QvTest {

// The guide lines of the tool over the MINI picture belong to the MINI screen: the editor's line
// layers are hidden behind it, so lines there would never show.
TEST_F(MINITools, TheToolsGuideLinesShowOverTheMINIPicture) {
    UIMINICanvas* m = OpenTemplate();
    ASSERT_NE(m, nullptr);
    auto* editor = Quorvel::UI::UICanvasApp::Instance();
    auto editorLines = [&] {
        size_t n = 0;
        for (auto* container : {editor->LineContainerLeft, editor->LineContainerRight, editor->LineContainerFull})
            n += container->Owner()->GetComponentsInChildren<Engine::UI::UiLineRenderer>(true).size();
        return n;
    };
    const size_t before = editorLines();
    Select(m, "Spin");
    ASSERT_TRUE(m->View->Trans->IsOn());
    ui->Step(3);
    ASSERT_NE(m->View->LineContainer, nullptr);
    const auto lines = m->View->LineContainer->GetComponentsInChildren<Engine::UI::UiLineRenderer>(false);
    ASSERT_FALSE(lines.empty()) << "the gizmo's outline and the bounds of its layer's group";
    for (const auto* line : lines) EXPECT_TRUE(line->Owner()->ActiveInHierarchy()) << line->Owner()->Name();
    EXPECT_EQ(editorLines(), before) << "none drawn where MINI cannot show them";
    // Drawn: the outline's pixels stand out from the picture's edge.
    const Engine::UI::UiRect picture = Engine::UI::RectOf(m->Viewport->Image->Owner())->WorldRect();
    int bright = 0;
    for (const auto* line : lines)
        for (const glm::vec2& p : line->Positions())
            if (p.x >= picture.x - 4.0f && p.x <= picture.x + picture.width + 4.0f && p.y >= picture.y - 4.0f &&
                p.y <= picture.y + picture.height + 4.0f)
                ++bright;
    EXPECT_GT(bright, 0) << "the lines lie over the picture";
    EXPECT_TRUE(ui->SavePng(ShotPath("mini-screen-tool-lines.png")));
}

} // namespace QvTest
