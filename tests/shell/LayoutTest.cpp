/*
 * Checks how the editor's layout turns screen size, orientation, pane split and unsafe edges into
 * row heights and panel rectangles. The tests set these inputs first and then have the layout
 * recompute, and a Step follows before world rectangles are read. The inputs live in shared
 * configuration and preferences, so each test sets the ones it depends on. Two smaller checks
 * cover the on-screen size of a scaled rectangle and setting a slider without telling its
 * listeners.
 */
#include "ShellFixture.h"

#include "core/Extension.h"
#include "core/PlayerConfig.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiControls.h"
#include "ui/editor/UIAdjust.h"
#include "ui/kit/PanelFrame.h"
#include "ui/kit/UIDlg.h"

using Quorvel::EOrientation;
using Quorvel::UI::PanelFrame;
using Quorvel::UI::UIAdjust;

namespace {

class LayoutTest : public QvTest::ShellTest {
protected:
    // Screen size and orientation have to be in place before Reset, which computes the layout from
    // them.
    void LayOut(int w, int h, EOrientation o) {
        ui->SetScreenSize(w, h);
        Quorvel::Config::Instance().SetOrientation(o);
        layout->Reset();
    }
    // Makes a stand-alone rectangle that fills its parent, the editor by default, for the layout
    // to move; any change in its edges afterwards comes from the code under test.
    Engine::UI::RectTransform* Region(const std::string& name, Engine::SceneObject* parent = nullptr) {
        Engine::SceneObject* o = Engine::UI::CreateUiObject(name, parent ? parent : editor);
        Engine::UI::RectOf(o)->StretchToParent();
        return Engine::UI::RectOf(o);
    }
};

struct Case {
    int w, h;
    EOrientation orientation;
    float pram, time, header;
    int node;
};

TEST_F(LayoutTest, RowHeightsOnPhoneAndTabletScreens) {
    // Within one orientation the heights differ with the shape of the screen, not only its size:
    // 1920 x 1200 and 800 x 600 share one set of values, while the longer 2340 x 1080 has its own.
    const Case cases[] = {
        {1080, 2340, EOrientation::Portrait, 80, 65, 70, 115},
        {1200, 1920, EOrientation::Portrait, 64, 50, 54, 100},
        {2340, 1080, EOrientation::Landscape, 64.6f, 55.4f, 54.6f, 96},
        {1920, 1200, EOrientation::Landscape, 70, 60, 60, 105},
        {800, 600, EOrientation::Landscape, 70, 60, 60, 105},
    };
    for (const Case& c : cases) {
        LayOut(c.w, c.h, c.orientation);
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        EXPECT_NEAR(layout->PramItemHeight, c.pram, 0.05f);
        EXPECT_NEAR(layout->TimeItemHeight, c.time, 0.05f);
        EXPECT_NEAR(layout->PropHeaderHeight, c.header, 0.05f);
        EXPECT_EQ(layout->NodeHeight, c.node);
        EXPECT_FLOAT_EQ(layout->BottomOffset, 0) << "a desktop window has no unsafe bottom band";
        EXPECT_FLOAT_EQ(layout->StatusLeftHeight(), layout->TopOffset + 60);
        EXPECT_FLOAT_EQ(layout->BottomHeight(), layout->BottomOffset + 180);
    }
}

TEST_F(LayoutTest, SplitIsClampedPersistedAndZeroInPortrait) {
    // 300 is raised to the lower limit of 450 and 1500 is cut to 1420. The preference holds the
    // value after the cut, not the one asked for.
    PanelFrame::SetPaneSplit(300);
    EXPECT_FLOAT_EQ(PanelFrame::PaneSplit(), 450);
    PanelFrame::SetPaneSplit(1500);
    EXPECT_FLOAT_EQ(PanelFrame::PaneSplit(), 1420);
    EXPECT_FLOAT_EQ(Engine::Prefs::GetFloat("UILEFTDATA"), 1420);
    Quorvel::Config::Instance().SetOrientation(EOrientation::Portrait);
    EXPECT_FLOAT_EQ(PanelFrame::PaneSplit(), 0);
    EXPECT_FLOAT_EQ(UIAdjust::RIGHT_WIDTH(), Engine::UI::Canvas::ScreenSize().x) << "portrait: one full-width column";
}

TEST_F(LayoutTest, LandscapePanesSplitTheWidthOnEitherSide) {
    // The regions are handed over before LayOut, because Reset can only place those it already
    // has.
    layout->LandscapeLeft = Region("LandscapeLeft");
    layout->LandscapeRight = Region("LandscapeRight");
    layout->LineContainerLeft = Region("LineContainerLeft");
    layout->LineContainerRight = Region("LineContainerRight");
    PanelFrame::Get().PopupContainerNode = Region("PopupContainerNode");
    layout->ParamEditor = Region("ParamEditor");
    Engine::Prefs::SetFloat("UILEFTDATA", 1050);
    for (int side : {0, 1}) {
        Quorvel::PlayerConfig::SetLandscapeUILayout(side);
        LayOut(1800, 900, EOrientation::Landscape);
        ui->Step();
        const Engine::UI::UiRect left = layout->LandscapeLeft->WorldRect(), right = layout->LandscapeRight->WorldRect();
        SCOPED_TRACE(side);
        // RIGHT_WIDTH = 1800 x (1 - 1050/1800) = 750 for the left pane; the right pane 1050.
        EXPECT_NEAR(left.width, 750, 0.01f);
        EXPECT_NEAR(right.width, 1050, 0.01f);
        // With side 0 the left pane starts at x 0 and the right one at 750. With side 1 they
        // change places: the right pane starts at 0 and the left one at 1050.
        EXPECT_NEAR(side == 0 ? left.x : right.x, 0, 0.01f);
        // With side 0 the container is as wide as the left pane, 750. With side 1 it also takes in
        // the space before the pane, 750 + 1050 = 1800, the full width.
        EXPECT_NEAR(layout->LineContainerLeft->WorldRect().width, left.width + (side == 0 ? 0 : left.x), 0.01f);
        const Engine::UI::UiRect node = PanelFrame::Get().PopupContainerNode->WorldRect();
        EXPECT_NEAR(node.x, right.x, 0.01f);
        EXPECT_NEAR(node.width, right.width, 0.01f);
        // The parameter editor spans the left pane below the top bar and above the time bar band.
        const Engine::UI::UiRect param = layout->ParamEditor->WorldRect();
        EXPECT_NEAR(param.x, left.x, 0.01f);
        // y counts from the bottom: the editor starts above the 180 of the bottom band and ends 60
        // short of the top, so its height is 900 - 180 - 60 = 660.
        EXPECT_NEAR(param.y, 180, 0.01f);
        EXPECT_NEAR(param.height, 900 - 180 - 60, 0.01f);
    }
    LayOut(900, 1800, EOrientation::Portrait);
    ui->Step();
    EXPECT_FALSE(layout->LandscapeLeft->Owner()->ActiveSelf());
    EXPECT_NEAR(layout->ParamEditor->WorldRect().width, 900, 0.01f) << "portrait: pop-ups fill their parents";
    // The side is a player setting shared by all tests, so it goes back to 0 for those that run
    // later.
    Quorvel::PlayerConfig::SetLandscapeUILayout(0);
}

TEST_F(LayoutTest, ScreenSizeOfARectangleAndSlidersSetWithoutCallbacks) {
    Engine::UI::RectTransform* r = Region("Box");
    // Region stretches its rectangle; with both anchors at one point the size delta becomes the
    // size itself, 120 by 45. The scale then doubles the width alone, to 240.
    r->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    r->SetSizeDelta({120, 45});
    r->SetLocalScale({2, 1});
    ui->Step();
    const glm::vec2 size = Quorvel::Extension::GetScreenSize(r);
    EXPECT_FLOAT_EQ(size.x, 240);
    EXPECT_FLOAT_EQ(size.y, 45);

    Engine::UI::Slider* slider = Engine::UI::UiControls::CreateSlider(editor, "Slider", 0, 2);
    int calls = 0;
    slider->onValueChanged.AddListener([&](float) { ++calls; });
    Quorvel::Extension::SetValueNoCB(slider, 1.5f);
    EXPECT_FLOAT_EQ(slider->Value(), 1.5f);
    EXPECT_EQ(calls, 0);
    slider->SetValue(0.5f);
    EXPECT_EQ(calls, 1) << "the listeners stay attached";
}

} // namespace

namespace {

TEST_F(LayoutTest, RefreshInsetsTheEditorGroupAndTheOverlayDialog) {
    Engine::UI::RectTransform* group = Region("Group");
    layout->Group = group;
    layout->TopOffset = 30;
    layout->BottomOffset = 12;
    // The two offsets were set by hand just above, and this call has to use them as they stand.
    // The top edge moves down by 30, which is an OffsetMax of -30, and the bottom edge up by 12.
    layout->Refresh(false);
    ui->Step();
    for (Engine::UI::RectTransform* r : {group, overlay->Dlg->Rect()}) {
        EXPECT_FLOAT_EQ(r->OffsetMax().y, -30);
        EXPECT_FLOAT_EQ(r->OffsetMin().y, 12);
    }
}

} // namespace
