/*
 * Checks what panels learn through PanelFrame's shared state: row metrics, and the object a pop-up
 * opens under. The tests fill PanelFrame::Get() by hand, ask, then destroy the editor object and
 * ask again to see the fallbacks. The layout goes with the editor, so the fixture's layout pointer
 * is cleared right after each destruction.
 */
#include "ShellFixture.h"

#include "ui/kit/PanelFrame.h"

using Quorvel::UI::PanelFrame;

namespace {

class PanelFrameTest : public QvTest::ShellTest {
protected:
    Engine::SceneObject* Child(const std::string& name, Engine::SceneObject* parent) {
        Engine::SceneObject* o = Engine::UI::CreateUiObject(name, parent);
        Engine::UI::RectOf(o)->StretchToParent();
        return o;
    }
};

// The panels read the layout's row heights while it lives, and the defaults before and after it.
TEST_F(PanelFrameTest, MetricsAreTheLayoutsWhileItLivesAndTheDefaultsOtherwise) {
    ASSERT_TRUE(PanelFrame::HasLayout());
    EXPECT_FLOAT_EQ(PanelFrame::Metrics().PramItemHeight, 70.0f) << "a landscape 800 x 600 screen";
    EXPECT_FLOAT_EQ(PanelFrame::Metrics().PramItemHeight, layout->PramItemHeight);
    EXPECT_EQ(PanelFrame::Metrics().NodeHeight, layout->NodeHeight);
    PanelFrame::Get().PopupContainerProp = Engine::UI::RectOf(Child("PopupContainerProp", editor));

    // Destroys at once, so the next line already sees no layout.
    Engine::SceneObject::DestroyImmediate(editor);
    layout = nullptr;
    EXPECT_FALSE(PanelFrame::HasLayout());
    const Quorvel::UI::PanelMetrics defaults;
    EXPECT_FLOAT_EQ(PanelFrame::Metrics().PramItemHeight, defaults.PramItemHeight);
    EXPECT_FLOAT_EQ(PanelFrame::Metrics().TimeItemHeight, defaults.TimeItemHeight);
    EXPECT_EQ(PanelFrame::Metrics().NodeHeight, defaults.NodeHeight);
    EXPECT_EQ(PanelFrame::Get().PopupContainerProp.Get(), nullptr) << "the layout's containers go with it";
}

// A pop-up opens over the root's pop-up layer while the root shows, else at its own canvas's root.
TEST_F(PanelFrameTest, PopupsOpenOverTheRootsLayerOnlyWhileTheRootShows) {
    Engine::SceneObject* other = Engine::UI::CreateUiObject("OtherCanvas", nullptr);
    other->AddComponent<Engine::UI::Canvas>();
    // The row sits two levels below its canvas, so the lookup has to climb past the panel to reach
    // it.
    Engine::SceneObject* row = Child("Row", Child("Panel", other));
    EXPECT_EQ(PanelFrame::PopupLayer(row), other) << "no root";
    EXPECT_EQ(PanelFrame::PropPopupParent(row), other);

    Engine::SceneObject* helper = Child("Helper", editor);
    PanelFrame::Get().Root = editor;
    PanelFrame::Get().Helper = Engine::UI::RectOf(helper);
    // The row belongs to another canvas, yet the shown root's layer wins.
    EXPECT_EQ(PanelFrame::PopupLayer(row), helper);
    EXPECT_EQ(PanelFrame::ShownRoot(), editor);
    // The root stays registered and is only inactive, so this fallback depends on visibility and
    // not on a null pointer.
    editor->SetActive(false);
    EXPECT_EQ(PanelFrame::PopupLayer(row), other) << "the root hidden (home shows)";
    EXPECT_EQ(PanelFrame::ShownRoot(), nullptr);

    Engine::SceneObject::DestroyImmediate(editor);
    layout = nullptr;
    EXPECT_EQ(PanelFrame::Get().Root.Get(), nullptr) << "the root's layers go with it";
    EXPECT_EQ(PanelFrame::PopupLayer(row), other);
}

} // namespace
