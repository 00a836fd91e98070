// The scene-cut panel from the status bar's tool menu on videos made here with known cuts: the
// cuts become bookmarks or split the layer, the analysis stops at the trim end, and the
// thinning keeps the strongest cuts at least 1.6 s apart.
#include "StatusBarFixture.h"

#include "model/nodes/media/NodeMediaVideo.h"
#include "model/params/NData.h"
#include "ops/OPManager.h"
#include "ui/UiShots.h"
#include "ui/editor/panels/UISceneEditDetection.h"
#include "ui/timeline/UITimeBar.h"
#include "ui/timeline/UITimeLine.h"

namespace QvTest {

using Quorvel::UI::UISceneEditDetection;
using Cut = UISceneEditDetection::CutPoint;
using Option = UISceneEditDetection::ECutOption;

// Checks scene-cut detection on clips whose cuts are known because they are built from plain
// colours of two seconds each. Scenes makes the clip, Import selects it as a layer, OpenPanel
// reaches the panel through the tool menu, and RunToEnd steps frames until the panel closes
// itself, which marks the end of the analysis. The outcome is then read from the layer's bookmarks
// or from the number of layers. The thinning of cuts is tested on its own by handing made-up cuts
// to SelectCuts.
class SceneCut : public StatusBar {
protected:
    // Solid colour scenes of two seconds each, at 10 frames a second.
    std::string Scenes(const std::vector<std::string>& colours) {
        std::string args, inputs;
        for (size_t i = 0; i < colours.size(); ++i) {
            args += "-f lavfi -i color=c=" + colours[i] + ":s=160x90:r=10:d=2 ";
            // Collects the input labels for the concat filter: three colours give "[0][1][2]",
            // matching the order of the -i arguments.
            inputs += "[" + std::to_string(i) + "]";
        }
        const std::string out = media.File("scenes" + std::to_string(colours.size()) + ".mp4");
        const bool ok = QvTest::Ffmpeg(args + "-filter_complex \"" + inputs +
                                           "concat=n=" + std::to_string(colours.size()) + ":v=1:a=0\" -pix_fmt yuv420p",
                                       out);
        // An empty path means ffmpeg failed; the tests assert on it before importing.
        return ok ? out : "";
    }
    UISceneEditDetection* OpenPanel() {
        TapIcon("ToolIcon");
        Choose("Other");
        Choose("Scene cut detection");
        Engine::SceneObject* o = Find("EditorCanvas/Helper/SceneEditDetection");
        return o ? o->GetComponent<UISceneEditDetection>() : nullptr;
    }
    void TapPanel(const std::string& path) { TapAt("EditorCanvas/Helper/SceneEditDetection/Panel/", path); }
    // Steps until the panel closes.
    bool RunToEnd(UISceneEditDetection* panel, int frames = 2000) {
        // Gives up after the given number of frames, so a hung analysis returns false rather than
        // blocking the run.
        for (int i = 0; i < frames && panel->IsShown(); ++i) StepWaiting();
        return !panel->IsShown();
    }
    static std::vector<float> MarkTimes(const Quorvel::Logic::Node& n) {
        std::vector<float> t;
        // The list pointer may be null; such a layer counts as having no marks.
        if (n.BookMarks)
            for (const auto& bm : *n.BookMarks) t.push_back(bm->LTime);
        return t;
    }
};

TEST_F(SceneCut, CutsBecomeBookmarksUpToTheTrimEnd) {
    const std::string clip = Scenes({"red", "green", "blue", "white"});
    ASSERT_FALSE(clip.empty());
    ASSERT_NE(Open(), nullptr);
    struct {
        float trimEnd; // 0: the whole clip
        std::vector<float> marks;
    } cases[] = {{0.0f, {2.0f, 4.0f, 6.0f}}, {5.0f, {2.0f, 4.0f}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.trimEnd);
        auto layer = Import(clip);
        ASSERT_NE(std::dynamic_pointer_cast<Quorvel::Logic::NodeMediaVideo>(layer), nullptr);
        // Set before the panel opens, so the analysis sees the trimmed layer: ending at 5 s leaves
        // out the cut at 6 s.
        if (c.trimEnd > 0.0f) layer->TimeLine->End = c.trimEnd;
        UISceneEditDetection* panel = OpenPanel();
        ASSERT_NE(panel, nullptr);
        ASSERT_TRUE(panel->IsShown());
        EXPECT_EQ(panel->CurOption, Option::CreateMaker);
        if (c.trimEnd == 0.0f) EXPECT_TRUE(ui->SavePng(QvTest::ShotPath("editor-scene-cut-options.png")));
        TapPanel("OptionGroup/Start");
        ui->Step(2);
        if (c.trimEnd == 0.0f) EXPECT_TRUE(ui->SavePng(QvTest::ShotPath("editor-scene-cut.png")));
        ASSERT_TRUE(RunToEnd(panel));
        const std::vector<float> marks = MarkTimes(*layer);
        // Fatal on a mismatch, because the loop below indexes both lists with the same i.
        ASSERT_EQ(marks.size(), c.marks.size());
        // The tolerance of 0.1 s is one frame at the clip's 10 frames a second.
        for (size_t i = 0; i < marks.size(); ++i) EXPECT_NEAR(marks[i], c.marks[i], 0.1f);
        // The time bar shows the layer's marks at once.
        Quorvel::UI::UITimeBar* bar = Quorvel::UI::UITimeBar::Instance();
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->Node(), layer);
        EXPECT_EQ(bar->TimeLine->BookMarks().size(), c.marks.size());
    }
}

TEST_F(SceneCut, SplittingMakesOneLayerPerSceneAndAPlainVideoChangesNothing) {
    const std::string clip = Scenes({"red", "green", "blue"}), plain = Scenes({"gray"});
    ASSERT_FALSE(clip.empty());
    ASSERT_FALSE(plain.empty());
    ASSERT_NE(Open(), nullptr);

    auto still = Import(plain);
    UISceneEditDetection* panel = OpenPanel();
    ASSERT_NE(panel, nullptr);
    TapPanel("OptionGroup/Start");
    ASSERT_TRUE(RunToEnd(panel));
    // A single colour has no cut, so the run ends without marks and without a new layer.
    EXPECT_TRUE(MarkTimes(*still).empty());
    EXPECT_EQ(Layers(), 1u);

    Import(clip);
    // Opened afresh, because the first run closed the panel and the selected layer is now another
    // one.
    panel = OpenPanel();
    TapPanel("OptionGroup/OptionSplitLayer");
    EXPECT_EQ(panel->CurOption, Option::SplitLayer);
    TapPanel("OptionGroup/Start");
    ASSERT_TRUE(RunToEnd(panel));
    EXPECT_EQ(Layers(), 4u) << "the plain video and three pieces of the cut one";
    Quorvel::Ops::OPManager::Main().Undo();
    ui->Step(5);
    // One undo joins the three pieces again, leaving the plain video and the whole clip.
    EXPECT_EQ(Layers(), 2u) << "the split is one undoable step";
}

TEST_F(SceneCut, CloseCutsAreThinnedToTheStrongerAndTheMostAreKept) {
    auto times = [](std::vector<Cut> cuts, Option o) { return UISceneEditDetection::SelectCuts(std::move(cuts), o); };
    // 10.0 and 11.2 lie 0.5 s and 0.7 s from the strongest cut at 10.5, so both give way to it.
    EXPECT_EQ(times({{10.0, 40}, {10.5, 80}, {11.2, 50}}, Option::CreateMaker), std::vector<float>{10.5f});
    // 1.7 s apart is far enough, so both stay whatever their strength.
    EXPECT_EQ(times({{1.0, 40}, {2.7, 50}}, Option::CreateMaker), (std::vector<float>{1.0f, 2.7f}));
    // The gap has to be more than 1.6 s: at exactly that distance the weaker cut, 50 against 60,
    // is dropped.
    EXPECT_EQ(times({{1.0, 60}, {2.6, 50}}, Option::CreateMaker), std::vector<float>{1.0f}) << "exactly 1.6 apart";

    // Forty cuts two seconds apart with differences 31..70: the strongest thirty (or fifteen).
    std::vector<Cut> forty;
    // Two seconds between cuts is beyond the thinning distance, so the limit on the count alone
    // decides what is dropped.
    for (int i = 0; i < 40; ++i) forty.push_back({2.0 * i, 31.0f + static_cast<float>(i)});
    for (auto [option, kept] : {std::pair{Option::CreateMaker, 30}, std::pair{Option::SplitLayer, 15}}) {
        const std::vector<float> t = times(forty, option);
        ASSERT_EQ(t.size(), static_cast<size_t>(kept));
        // Strength grows with time here, so the earliest cuts go: keeping 30 drops ten and starts
        // at 20 s, keeping 15 drops 25 and starts at 50 s.
        EXPECT_FLOAT_EQ(t.front(), 2.0f * (40 - kept));
        // The cuts are picked by strength but must come back in order of time.
        EXPECT_TRUE(std::is_sorted(t.begin(), t.end()));
    }
}

} // namespace QvTest
