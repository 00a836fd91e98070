// The tool bar as a person uses it: the tips switch, key jumps that stop playback, and controls
// that sit side by side in both orientations.
#include "EditorFixture.h"
#include "model/OpenProject.h"

#include "engine/ui/Image.h"
#include "model/playback/FetchManager.h"
#include "ui/UiShots.h"
#include "ui/editor/bars/UIToolBar.h"
#include "core/Context.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Label.h"
#include "model/nodes/NodeGroup.h"
#include "ui/timeline/UITimeEditorHeader.h"
#include "ui/timeline/layers/UILayerManager.h"

namespace QvTest {

// The two orientations have a bar each, so every tap names the pane it is meant for.
class ToolBar : public EditorTestBase {
protected:
    // The root must end in a slash, as the path is made by plain joining: "EditorCanvas/Portrait/"
    // + "ToolBar/" + "TipBtn". A missing control fails the test but only leaves this helper, so
    // the caller goes on.
    void TapBar(const std::string& root, const std::string& path) {
        Engine::SceneObject* o = Find(root + "ToolBar/" + path);
        ASSERT_NE(o, nullptr) << path;
        ui->Tap(o);
        ui->Step(2);
    }
};

// The switch is tapped twice to see both states, on the bar's own flag and on the icon's colour:
// opaque black while tips are on, anything else while they are off.
TEST_F(ToolBar, TipsSwitchAndKeyJumpsStopPlayback) {
    ASSERT_NE(Open(), nullptr);
    const std::string pane = "EditorCanvas/LandscapeRight/";
    Quorvel::UI::UIToolBar* bar = Editor()->ToolBar;
    TapBar(pane, "TipBtn");
    EXPECT_TRUE(bar->TipsOn());
    EXPECT_EQ(bar->TipIcon->color, glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_TRUE(ui->SavePng(QvTest::ShotPath("editor-tool-bar.png")));
    TapBar(pane, "TipBtn");
    EXPECT_FALSE(bar->TipsOn());
    EXPECT_NE(bar->TipIcon->color, glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));

    for (const char* jump : {"PlayBtns/JumpNextIcon", "PlayBtns/JumpPrevIcon"}) {
        TapBar(pane, "PlayBtns/PlayBtn");
        // Playback must really be running before the jump, or the check after it would pass
        // without the jump having stopped anything. The second round also shows that play works
        // again after a stop.
        ASSERT_TRUE(Quorvel::OpenProject::Current().FetchMgr->IsPlaying());
        TapBar(pane, jump);
        EXPECT_FALSE(Quorvel::OpenProject::Current().FetchMgr->IsPlaying()) << jump;
    }
}

TEST_F(ToolBar, ControlsDoNotOverlapInEitherOrientation) {
    struct {
        int w, h;
        const char* pane;
    } cases[] = {{1280, 800, "EditorCanvas/LandscapeRight/"}, {600, 1000, "EditorCanvas/Portrait/"}};
    // The window size decides the orientation, so each case opens the editor anew at its own size
    // and quits it at the end.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pane);
        ASSERT_NE(Open(c.w, c.h), nullptr);
        // The list is built anew for each case because landscape appends its own three controls to
        // these eleven.
        std::vector<std::string> controls = {"BookMarkBtn",
                                             "TipBtn",
                                             "PlayBtns/ZoomSlider",
                                             "PlayBtns/JumpPrevIcon",
                                             "PlayBtns/JumpPrevFrameIcon",
                                             "PlayBtns/PlayBtn",
                                             "PlayBtns/JumpNextFrameIcon",
                                             "PlayBtns/JumpNextIcon",
                                             "AudioMonitor",
                                             "ExportBtn",
                                             "HomeBtn"};
        const bool landscape = std::string(c.pane).find("Landscape") != std::string::npos;
        // Landscape adds the time field and the tool buttons; portrait shows neither.
        for (const char* name : {"PlayBtns/Time", "ToolsBtns/NewLayerBtn", "ToolsBtns/LayerManagerBtn"}) {
            Engine::SceneObject* o = Find(std::string(c.pane) + "ToolBar/" + name);
            ASSERT_NE(o, nullptr) << name;
            // The controls exist in both panes and differ only in being active, so portrait finds
            // them too but must find them hidden. Hidden ones stay out of the overlap check.
            EXPECT_EQ(o->ActiveInHierarchy(), landscape) << name;
            if (landscape) controls.push_back(name);
        }
        // Rectangles are kept in the order of the names, so one index serves both lists in the
        // failure message. World rectangles are needed because the controls have different
        // parents.
        std::vector<Engine::UI::UiRect> rects;
        for (const auto& name : controls) {
            Engine::SceneObject* o = Find(std::string(c.pane) + "ToolBar/" + name);
            ASSERT_NE(o, nullptr) << name;
            rects.push_back(Engine::UI::RectOf(o)->WorldRect());
        }
        // Starting j after i takes each pair once and never compares a control with itself: 55
        // pairs in portrait, 91 in landscape.
        for (size_t i = 0; i < rects.size(); ++i)
            for (size_t j = i + 1; j < rects.size(); ++j)
                EXPECT_FALSE(rects[i].Overlaps(rects[j])) << controls[i] << " and " << controls[j];
        Quit();
    }
}

// Landscape's time field shows the play head's world time and takes a typed one; its tool
// buttons open the new-layer menu and the layer manager, and make way for the export buttons.
TEST_F(ToolBar, TheLandscapeTimeFieldFollowsThePlayHeadAndItsToolsOpenTheirPanels) {
    ASSERT_NE(Open(), nullptr);
    const std::string pane = "EditorCanvas/LandscapeRight/";
    Quorvel::UI::UIToolBar* bar = Editor()->ToolBar;
    ASSERT_NE(bar->Time, nullptr);
    ASSERT_TRUE(bar->Time->Owner()->ActiveInHierarchy());
    auto root = Quorvel::OpenProject::Current().Root;
    ASSERT_NE(root, nullptr);
    // The last group counts frames and not hundredths, so three frame steps lead to "0:00:00:03".
    EXPECT_EQ(bar->Time->Text->Text(), "0:00:00:00");
    for (int i = 0; i < 3; ++i) TapBar(pane, "PlayBtns/JumpNextFrameIcon");
    EXPECT_EQ(bar->Time->Text->Text(), "0:00:00:03") << "three frames on";

    // A typed time moves the play head there (and the time line's own field with it).
    ui->Tap(bar->Time->Owner());
    ui->Step();
    // The input field becomes active only through the tap, and keys typed before that would not
    // reach it.
    ASSERT_TRUE(bar->Time->InputField->Owner()->ActiveSelf());
    ui->Key(Engine::Key::A, true);
    ui->Type("0:00:04:15");
    ui->Key(Engine::Key::Return);
    ui->Step(3);
    // At 30 frames a second, 0:00:04:15 is 4 + 15/30 = 4.5 s. The tolerance is half a frame, so
    // landing on a neighbouring frame fails.
    EXPECT_NEAR(root->LocalTime, 4.5f, 0.5f / 30.0f);
    EXPECT_EQ(bar->Time->Text->Text(), "0:00:04:15");
    EXPECT_TRUE(ui->SavePng(QvTest::ShotPath("editor-tool-bar-landscape.png")));

    TapBar(pane, "ToolsBtns/NewLayerBtn");
    ASSERT_NE(Editor()->NodeMenu(), nullptr) << "the new-layer menu";
    // Opening the menu from the tool bar makes the root the group that is to take the new layer.
    EXPECT_EQ(Quorvel::OpenProject::Current().Context->AddForGroup, root);
    // Escape closes the menu, and it must be gone before the next tool button is tapped.
    ui->Key(Engine::Key::Escape);
    ui->Step(3);
    EXPECT_EQ(Editor()->NodeMenu(), nullptr);
    TapBar(pane, "ToolsBtns/LayerManagerBtn");
    Quorvel::UI::UILayerManager* manager = Editor()->LayerManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(manager->IsOpen());
    manager->Deactivate();
    ui->Step(3);

    bar->SetExport(true);
    // ActiveSelf reads the group's own switch, which SetExport turns, whatever its parents are
    // doing.
    EXPECT_FALSE(bar->ToolsBtns->ActiveSelf());
    bar->SetExport(false);
    EXPECT_TRUE(bar->ToolsBtns->ActiveSelf()) << "back in landscape after the export screen";
}

} // namespace QvTest
