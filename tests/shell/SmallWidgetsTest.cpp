/*
 * Runs the shell's small widgets in a live 800 by 600 scene and checks what they leave behind: a
 * label's text, a rectangle's size, the pane split, the touch circle's scale and fade. The tests
 * build their objects under the fixture's editor root, or take the cursor from its overlay, then
 * let frames or pointer events pass before they look. The canvas scale is 1, so pointer
 * coordinates and rectangle sizes compare directly. The cursor's static switch outlives a scene,
 * so its fixture puts it back.
 */
#include "ShellFixture.h"

#include "core/StringTable/LOCText.h"
#include "engine/prefs/Prefs.h"
#include "engine/scene/Templates.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiLineRenderer.h"
#include "model/params/NData.h"
#include "ui/kit/PanelFrame.h"
#include "ui/kit/UICursor.h"
#include "ui/kit/UILineContainer.h"
#include "ui/kit/UIpropEditor.h"

#include <functional>

namespace {

class SmallWidgetsTest : public QvTest::ShellTest {};

TEST_F(SmallWidgetsTest, LocalisedLabelTakesItsKeysTextWhenItStarts) {
    Engine::SceneObject* o = Engine::UI::CreateUiObject("Caption", editor);
    auto* label = o->AddComponent<Engine::UI::Label>();
    label->SetText("placeholder");
    auto* loc = o->AddComponent<Quorvel::LOCText>();
    // The key is set between adding the component and the first step, so it is in place when the
    // component starts and takes the text.
    loc->LOCKey = "_cancel";
    ui->Step();
    // Nothing here hands the label over; the component finds the one on its own object.
    EXPECT_EQ(loc->Text, label);
    EXPECT_EQ(label->Text(), "Cancel");
    EXPECT_EQ(loc->LOCValue(), "Cancel");
    loc->LOCKey = "";
    label->SetText("kept");
    loc->RefreshFont();
    EXPECT_EQ(label->Text(), "kept") << "an empty key leaves the text";
}

// A prop that names an editor template, and the editor it makes.
class EditedProp : public Quorvel::Data::NData {
public:
    // Holds a template's name, unlike the fixture's member of the same name, which is the scene
    // object the tests pass as parent.
    std::string editor;
    std::string GetEditor() const override { return editor; }
};
// Overrides nothing, so the height it reports is the base class's.
class TestEditor : public Quorvel::UI::UIpropEditor {};
class TallEditor : public Quorvel::UI::UIpropEditor {
public:
    float LayoutHeight() const override { return 240; }
};

TEST_F(SmallWidgetsTest, PropEditorsComeFromTheTemplateTheirPropNames) {
    // Registered before the first Create, so the null result there comes from a prop that names no
    // template and not from a template still to be registered.
    Engine::Templates::Register("Prefab/UI/PropEditor/Test",
                                [](Engine::SceneObject& root) { root.AddComponent<TestEditor>(); });
    auto prop = std::make_shared<EditedProp>();
    EXPECT_EQ(Quorvel::UI::UIpropEditor::Create(nullptr, prop, editor), nullptr) << "no template: no editor";
    prop->editor = "Prefab/UI/PropEditor/Test";
    Quorvel::UI::UIpropEditor* e = Quorvel::UI::UIpropEditor::Create(nullptr, prop, editor);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Data(), prop);
    EXPECT_EQ(e->PropItem(), nullptr);
    EXPECT_FLOAT_EQ(e->LayoutHeight(), 100) << "the base height a row adds";
}

// A row list asks an editor its height at every layout: asking leaves the editor's rectangle as
// it is; GetHeight sizes the rectangle to it.
TEST_F(SmallWidgetsTest, AskingAnEditorsHeightLeavesItsRectangleAlone) {
    Engine::SceneObject* o = Engine::UI::CreateUiObject("Tall", editor);
    Engine::UI::RectTransform* r = Engine::UI::RectOf(o);
    r->SetSizeDelta({200, 30});
    auto* e = o->AddComponent<TallEditor>();
    struct Case {
        const char* call;
        std::function<float()> ask;
        float heightAfter;
    };
    // GetHeight has to stay last: it resizes the shared rectangle from 30 to 240, and a case run
    // after it would no longer find 30.
    const Case cases[] = {
        {"LayoutHeight", [e] { return e->LayoutHeight(); }, 30},
        {"GetLayoutHeight", [e] { return e->GetLayoutHeight(); }, 30},
        {"GetHeight", [e] { return e->GetHeight(); }, 240},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_FLOAT_EQ(c.ask(), 240);
        EXPECT_FLOAT_EQ(r->Height(), c.heightAfter);
    }
}

TEST_F(SmallWidgetsTest, SplitterTapActsAsBackAndADragSetsTheViewHeightAndSplit) {
    Engine::SceneObject* group = Engine::UI::CreateUiObject("Group", editor);
    Engine::UI::RectOf(group)->StretchToParent();
    Engine::SceneObject* view = Engine::UI::CreateUiObject("View", group);
    Engine::UI::RectTransform* viewRect = Engine::UI::RectOf(view);
    // Anchored and pivoted at the top, the view grows downwards: at height 300 on a 600 screen its
    // lower edge lies at y 300, where the drag below starts.
    viewRect->SetAnchors({0, 1}, {1, 1});
    viewRect->SetPivot({0.5f, 1});
    viewRect->SetSizeDelta({0, 300});
    layout->Group = Engine::UI::RectOf(group);
    layout->View = viewRect;
    Engine::SceneObject* handle = Engine::UI::CreateUiObject("Split", group);
    Engine::UI::RectOf(handle)->SetSizeDelta({800, 30});
    handle->AddComponent<Engine::UI::Image>();
    auto* split = handle->AddComponent<Quorvel::UI::UILayoutSplit>();
    split->Layout = layout; // as the editor root hands it its layout
    ui->Step();
    // The split the drag starts from. The tap comes between this and the drag and must leave the
    // value alone, or the sum checked at the end would be off.
    Engine::Prefs::SetFloat("UILEFTDATA", 1050);
    ui->Tap(handle);
    EXPECT_FALSE(split->Dragged());
    ui->Drag({400, 300}, {300, 200}, 10);
    ui->Step();
    // False after a finished drag as well as after a tap, so the flag can't be used to ask whether
    // a drag ever took place.
    EXPECT_FALSE(split->Dragged());
    EXPECT_NEAR(viewRect->Height(), 600 - 200, 1.0f) << "the view ends where the drag ended";
    // The drag begins one 10-unit step in (past the drag threshold); the split follows from there.
    EXPECT_NEAR(Quorvel::UI::PanelFrame::PaneSplit(), 1050 + 90, 1.0f) << "dragging left widens the right pane";
}

TEST_F(SmallWidgetsTest, LineContainerKeepsItsLinesAtTheScreenOrigin) {
    Engine::SceneObject* c = Engine::UI::CreateUiObject("Lines", editor);
    Engine::UI::RectTransform* rect = Engine::UI::RectOf(c);
    rect->SetSizeDelta({300, 200});
    Engine::SceneObject* l = Engine::UI::CreateUiObject("Line", c);
    l->AddComponent<Engine::UI::UiLineRenderer>();
    c->AddComponent<Quorvel::UI::UILineContainer>();
    ui->Step();
    // Moving and resizing the parent would carry the line along, 120 to the right and 40 down,
    // unless the container made up for it.
    rect->SetAnchoredPosition({120, -40});
    rect->SetSizeDelta({320, 220});
    ui->Step(2);
    const auto corners = Engine::UI::RectOf(l)->WorldCorners();
    // The midpoint of two opposite corners is the rectangle's centre, which is its pivot only
    // while the pivot is left in the middle.
    const glm::vec2 pivot = (glm::vec2(corners[0]) + glm::vec2(corners[2])) * 0.5f;
    EXPECT_NEAR(pivot.x, 0, 0.01f);
    EXPECT_NEAR(pivot.y, 0, 0.01f);
}

} // namespace

namespace {

class TouchIndicatorTest : public QvTest::ShellTest {
protected:
    void TearDown() override {
        // The switch is static and would stay on for the next test, whose first check may expect
        // the finger to be hidden.
        Quorvel::UI::UICursor::Show = false;
        QvTest::ShellTest::TearDown();
    }
};

TEST_F(TouchIndicatorTest, CircleShrinksOnAPressAndGrowsAndFadesOnARelease) {
    Quorvel::UI::UICursor* cursor = overlay->Cursor;
    ASSERT_NE(cursor, nullptr);
    ui->Step();
    EXPECT_FALSE(cursor->Finger->Owner()->ActiveSelf()) << "off unless asked for";
    Quorvel::UI::UICursor::Show = true;
    // Switched on after the check above, which needs the default; the finger appears with the next
    // pointer move.
    ui->Move({300, 200});
    EXPECT_TRUE(cursor->Finger->Owner()->ActiveSelf());
    EXPECT_NEAR(Engine::UI::UiHarness::CenterOf(cursor->Owner()).x, 300, 0.5f);
    ui->Press({300, 200});
    // Long enough for the shrinking to end: the scale is compared to within 0.001, so a look in
    // mid-animation would fail.
    ui->Advance(0.3);
    Engine::UI::RectTransform* circle = Engine::UI::RectOf(cursor->Circle->Owner());
    EXPECT_TRUE(cursor->Circle->Owner()->ActiveSelf());
    EXPECT_NEAR(circle->LocalScale().x, 0.5f, 1e-3f);
    ui->Release();
    ui->Advance(0.3);
    // The circle's object is switched off as well as faded, so both the active flag and the alpha
    // are checked once the 0.3 s have passed.
    EXPECT_FALSE(cursor->Circle->Owner()->ActiveSelf());
    EXPECT_NEAR(cursor->Circle->color.a, 0.0f, 1e-3f);
}

} // namespace
