// The tool bar as a person uses it: the tips switch, key jumps that stop playback, and controls
// that sit side by side in both orientations.
#include "EditorFixture.h"
#include "model/OpenProject.h"

#include "engine/ui/Image.h"
#include "model/playback/FetchManager.h"
#include "ui/UiShots.h"
#include "ui/editor/bars/UIToolBar.h"

namespace QvTest {

class ToolBar : public EditorTestBase {
protected:
    void TapBar(const std::string& root, const std::string& path) {
        Engine::SceneObject* o = Find(root + "ToolBar/" + path);
        ASSERT_NE(o, nullptr) << path;
        ui->Tap(o);
        ui->Step(2);
    }
};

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
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pane);
        ASSERT_NE(Open(c.w, c.h), nullptr);
        const char* controls[] = {"BookMarkBtn",           "TipBtn",           "PlayBtns/ZoomSlider",
                                  "PlayBtns/JumpPrevIcon", "PlayBtns/PlayBtn", "PlayBtns/JumpNextIcon",
                                  "AudioMonitor",          "ExportBtn",        "HomeBtn"};
        std::vector<Engine::UI::UiRect> rects;
        for (const char* name : controls) {
            Engine::SceneObject* o = Find(std::string(c.pane) + "ToolBar/" + name);
            ASSERT_NE(o, nullptr) << name;
            rects.push_back(Engine::UI::RectOf(o)->WorldRect());
        }
        for (size_t i = 0; i < rects.size(); ++i)
            for (size_t j = i + 1; j < rects.size(); ++j)
                EXPECT_FALSE(rects[i].Overlaps(rects[j])) << controls[i] << " and " << controls[j];
        Quit();
    }
}

} // namespace QvTest
