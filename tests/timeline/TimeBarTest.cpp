// The time bar as a person uses it: taps and drags place the play head, the wheel zooms keeping
// the play head where it is and the ruler relabels, the right button pans, the arrows step
// frames, two fingers pinch, and bookmarks light up and are jumped to.
#include "TimelineFixture.h"

#include "ui/hooks/AppHooks.h"
#include "core/Util.h"
#include "engine/input/Input.h"
#include "engine/scene/Scene.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Slider.h"
#include "ui/editor/bars/UIToolBar.h"
#include "ui/editor/canvas/UICanvasApp.h"
#include "ui/timeline/UITimeEditorHeader.h"
#include "model/playback/FetchManager.h"
#include "model/playback/PlaybackServices.h"
#include "model/nodes/DataTransform.h"
#include "model/params/PFloat.h"
#include "model/params/PKeyFrame.h"

#include <cmath>

namespace QvTest {

// Shared start for the tests below: the root is shown with a 10 s range, so a bar fraction q
// stands for q x 10 s and one frame at 30 fps is 1/300 of the bar. ScrubPoint and SetIndicatorPos
// are given such fractions, and the expected times follow from them.
class TimeBar : public TimelineBase {
protected:
    void SetUp() override {
        TimelineBase::SetUp();
        OpenEditor();
        // A runs from 0 to 10 s and B from 2 to 6 s, so A alone sets the length of the root.
        // Changing A's length changes nearly every number expected in this file.
        AddLayer(Root(), "A", 0.0f, 10.0f);
        AddLayer(Root(), "B", 2.0f, 4.0f);
        Rebuild();
        // Stops a test early when the range is not 10 s, since the fractions used later would then
        // mean other times.
        ASSERT_FLOAT_EQ(Root()->GetTimeLineDuration(), 10.0f);
    }
};

TEST_F(TimeBar, WheelZoomKeepsThePlayHeadAndTheRulerRelabels) {
    // Zoom 1 has 20 segments of 0.5 s and a label on each fifth one, hence 2.5 s between labels;
    // 2.5 s reads as 2 seconds and 15 frames.
    EXPECT_EQ(RulerLabels(),
              (std::vector<std::string>{"0:00:00:00", "0:00:02:15", "0:00:05:00", "0:00:07:15", "0:00:10:00"}));
    ui->Tap(ScrubPoint(0.5f));
    EXPECT_NEAR(Root()->LocalTime, 5.0f, 0.02f);
    const float before = IndicatorX();
    ui->Wheel(Centre(Bar()->Owner()), glm::vec2(0.0f, 4.0f)); // four steps of a quarter each: zoom 2
    EXPECT_FLOAT_EQ(QUI::UIStyle::Instance().TimeLineZoom, 2.0f);
    // The view has to scroll while it zooms for this to hold. The play head is in the middle of
    // the bar, so the labels below spread evenly around 5 s. 3.75 s is 3 s and 22.5 frames and
    // reads 22: the half frame is dropped, as it is for 6.25 s, which reads 07.
    EXPECT_NEAR(IndicatorX(), before, 1.0f);
    EXPECT_EQ(Bar()->TimeScale->Segments(), 40);
    // 1.25 s between labels, around the play head in the middle.
    EXPECT_EQ(RulerLabels(),
              (std::vector<std::string>{"0:00:02:15", "0:00:03:22", "0:00:05:00", "0:00:06:07", "0:00:07:15"}));
    EXPECT_TRUE(ui->SavePng(QvTest::ShotPath("timeline-zoomed.png")));
    // Zooming out is clamped at 1 and the whole range is back.
    ui->Wheel(Centre(Bar()->Owner()), glm::vec2(0.0f, -20.0f));
    // Twenty steps down from 2 would give 2 - 20 x 0.25 = -3, so this value can only come from the
    // clamp.
    EXPECT_FLOAT_EQ(QUI::UIStyle::Instance().TimeLineZoom, 1.0f);
    EXPECT_EQ(RulerLabels().front(), "0:00:00:00");
}

TEST_F(TimeBar, EveryPlayHeadMoveRefreshesTheCanvasHandles) {
    auto& playback = Quorvel::Logic::PlaybackServices::Get();
    // The services are shared by the whole program, and the replacement below captures a local
    // vector by reference. The installed hook is therefore kept and put back before that vector
    // goes away.
    const auto installed = playback.RefreshTool;
    std::vector<float> refreshed;
    playback.RefreshTool = [&](float t) { refreshed.push_back(t); };
    ui->Tap(ScrubPoint(0.5f));
    // Comparing the whole vector checks two things at once: the hook ran exactly once, and its
    // argument was -1.
    EXPECT_EQ(refreshed, std::vector<float>{-1.0f}) << "a tap on the bar";
    refreshed.clear();
    ui->Drag(ScrubPoint(0.1f), ScrubPoint(0.3f), 8);
    // The number of refreshes in a scrub depends on how many steps the drag takes, so only their
    // presence is checked.
    EXPECT_FALSE(refreshed.empty()) << "a scrub";
    refreshed.clear();
    Bar()->SetIndicatorPos(0.7f, false);
    EXPECT_EQ(refreshed, std::vector<float>{-1.0f}) << "a jump to a fraction";
    refreshed.clear();
    ui->Key(Engine::Key::Right);
    EXPECT_EQ(refreshed, std::vector<float>{-1.0f}) << "a frame step";
    playback.RefreshTool = installed;
}

TEST_F(TimeBar, AtTheMaximumZoomTapsLandOnFrameTicks) {
    Bar()->OnZoom(1.0f); // p cubed times the maximum: 30 fps x 10 s / 20 = 15
    EXPECT_FLOAT_EQ(QUI::UIStyle::Instance().TimeLineZoom, 15.0f);
    // 20 segments x 15 = 300, which is 10 s x 30 fps: one tick for each frame.
    EXPECT_EQ(Bar()->TimeScale->Segments(), 300);
    // The odd offset in pixels is not chosen to match a tick, so a whole frame number afterwards
    // shows that the tap was moved to one.
    ui->Tap(glm::vec2(Bar()->TimeLine->Scroll->ViewLeft() + 123.4f, ScrubPoint(0.0f).y));
    const float frames = Root()->LocalTime * 30.0f;
    EXPECT_NEAR(frames, std::round(frames), 1e-3f);
}

TEST_F(TimeBar, DraggingScrubsAndTheRightButtonPans) {
    ui->Drag(ScrubPoint(0.1f), ScrubPoint(0.3f), 8);
    // The drag ends at fraction 0.3 of 10 s. The margin of 0.05 s allows for the width of a pixel
    // and for ticks.
    EXPECT_NEAR(Root()->LocalTime, 3.0f, 0.05f);
    EXPECT_FALSE(Bar()->TimeLine->Dragging);
    ui->Wheel(Centre(Bar()->Owner()), glm::vec2(0.0f, 12.0f)); // zoom 4
    // Both values are read after the zoom, because zooming itself scrolls the view; what changes
    // from here on is due to the pan.
    const float scroll = Bar()->TimeLine->Scroll->Normalized();
    const float time = Root()->LocalTime;
    QUI::TimeScroll* s = Bar()->TimeLine->Scroll;
    const glm::vec2 mid((s->ViewLeft() + s->ViewRight()) * 0.5f, ScrubPoint(0.0f).y);
    ui->Drag(mid, mid + glm::vec2(-200.0f, 0.0f), 8, 1);
    EXPECT_GT(Bar()->TimeLine->Scroll->Normalized(), scroll) << "dragging left shows later times";
    EXPECT_FLOAT_EQ(Root()->LocalTime, time) << "the right button does not move the play head";
    // The status strip and the ruler have scroll rects of their own, which must follow the scrub
    // line's or the labels and cells would no longer stand under the times they belong to.
    EXPECT_FLOAT_EQ(Bar()->Status->ScrollRect->Normalized(), Bar()->TimeLine->Scroll->Normalized());
    EXPECT_FLOAT_EQ(Bar()->TimeScale->ScrollRect->Normalized(), Bar()->TimeLine->Scroll->Normalized());
    // The scroll bar shows while the content is wider than the view, and moves every panel.
    ASSERT_TRUE(Bar()->TimeLine->ScrollBar->Owner()->ActiveInHierarchy());
    // The handle covers the visible share of the content: at zoom 4 that is 1/4.
    EXPECT_NEAR(Bar()->TimeLine->ScrollBar->Size(), 0.25f, 1e-3f);
    Bar()->TimeLine->ScrollBar->SetValue(1.0f);
    EXPECT_FLOAT_EQ(Bar()->TimeLine->Scroll->Normalized(), 1.0f);
    EXPECT_FLOAT_EQ(Bar()->Status->ScrollRect->Normalized(), 1.0f);
    // At the far right the last label is the end of the range, so the ruler has redrawn its labels
    // for the new scroll position.
    EXPECT_EQ(RulerLabels().back(), "0:00:10:00");
    // Forty steps down are 10 units of zoom, far more than the 4 in use, so the zoom ends at its
    // lower limit of 1.
    ui->Wheel(Centre(Bar()->Owner()), glm::vec2(0.0f, -40.0f));
    EXPECT_FALSE(Bar()->TimeLine->ScrollBar->Owner()->ActiveInHierarchy()) << "zoom 1: nothing to scroll";
}

TEST_F(TimeBar, ExpandingOpensTheUpperAreaAboveTheRulerAndShortensTheClipEditor) {
    Strip()->OnExpand();
    ui->Step(2);
    ASSERT_TRUE(ClipEditor()->Owner()->ActiveInHierarchy());
    // These rectangles are taken before the bar expands and are the reference for everything
    // below, including the return to the closed state.
    const auto ruler = WorldRect(Bar()->TimeScale->Owner());
    const auto bar = WorldRect(Bar()->Owner());
    const auto clips = WorldRect(ClipEditor()->Owner());
    EXPECT_NEAR(clips.y, bar.y + bar.height, 0.5f) << "the clip rows end on the bar's top edge";
    Bar()->OnExpand();
    ui->Step(2);
    EXPECT_TRUE(Bar()->Up->ActiveSelf());
    EXPECT_FLOAT_EQ(Engine::UI::RectOf(Bar()->Owner())->Height(), Bar()->UpperHeight + QUI::UITimeBar::Height);
    // WorldRect measures on the screen while Height and UpperHeight are in the layout's own units.
    // This ratio converts between them, so the checks hold at whatever scale the canvas has.
    const float scale = WorldRect(Bar()->Owner()).height / Engine::UI::RectOf(Bar()->Owner())->Height();
    // The bar stands on the tool bar and grows upwards: the ruler stays, the clip editor gives way.
    EXPECT_NEAR(WorldRect(Bar()->Owner()).y, bar.y, 0.5f);
    EXPECT_NEAR(WorldRect(Bar()->TimeScale->Owner()).y, ruler.y, 0.5f);
    EXPECT_NEAR(WorldRect(Bar()->Up).y, ruler.y + ruler.height, 0.5f);
    EXPECT_NEAR(WorldRect(ClipEditor()->Owner()).height, clips.height - Bar()->UpperHeight * scale, 0.5f);
    EXPECT_NEAR(WorldRect(ClipEditor()->Owner()).y, WorldRect(Bar()->Owner()).y + WorldRect(Bar()->Owner()).height,
                0.5f);
    // The same call closes the area again, and the clip editor must get back the full height it
    // had before.
    Bar()->OnExpand();
    ui->Step(2);
    EXPECT_FALSE(Bar()->Up->ActiveSelf());
    EXPECT_NEAR(WorldRect(ClipEditor()->Owner()).height, clips.height, 0.5f);
}

TEST_F(TimeBar, PinchZoomsAroundThePlayHead) {
    ui->Pinch(Centre(Bar()->Owner()), 100.0f, 300.0f, 6);
    // The fingers go from 100 to 300 apart, a ratio of 3, which multiplies the starting zoom of 1.
    // The result is well below the maximum of 15, so no clamp takes part.
    EXPECT_NEAR(QUI::UIStyle::Instance().TimeLineZoom, 3.0f, 0.05f);
}

TEST_F(TimeBar, ArrowKeysStepOneFrameAndStopAtTheEnd) {
    // The editor's shortcuts are the event system's: a press in one frame, the release in the next.
    auto key = [this](Engine::Key k) { ui->Key(k); };
    key(Engine::Key::Right);
    EXPECT_NEAR(Root()->LocalTime, 1.0f / 30.0f, 1e-4f);
    key(Engine::Key::Left);
    // The first Left returns from frame 1 to 0; the second would give -1/30 s and must stay at 0.
    key(Engine::Key::Left);
    EXPECT_NEAR(Root()->LocalTime, 0.0f, 1e-4f);
    Root()->LocalTime = 10.0f;
    key(Engine::Key::Right);
    EXPECT_NEAR(Root()->LocalTime, 10.0f, 1e-4f) << "frame steps at the end stay at the end";
}

TEST_F(TimeBar, HomeAndEndGoToTheStartAndTheEndOfTheShownPart) {
    // Moves the play head away from both ends first, so that each key has a distance to cover.
    ui->Tap(ScrubPoint(0.4f));
    ui->Key(Engine::Key::End);
    EXPECT_NEAR(Root()->LocalTime, 10.0f, 1e-4f);
    ui->Key(Engine::Key::Home);
    EXPECT_NEAR(Root()->LocalTime, 0.0f, 1e-4f);
    // A trimmed layer's bar shows its kept part: the keys go to its trim points.
    NodePtr clip = AddLayer(Root(), "Kept", 1.0f, 10.0f);
    // Start and End are in the layer's local time, as are the values expected below. The layer's
    // place at world 1 s does not enter into them.
    clip->TimeLine->Start = 2.0f;
    clip->TimeLine->End = 8.0f;
    clip->TimeLine->Trimed = true;
    Rebuild(clip);
    ui->Key(Engine::Key::End);
    EXPECT_NEAR(clip->LocalTime, 8.0f, 1e-4f);
    ui->Key(Engine::Key::Home);
    EXPECT_NEAR(clip->LocalTime, 2.0f, 1e-4f);
}

TEST_F(TimeBar, AJumpShowsTheValuesAtItsNewTimeAtOnce) {
    const NodePtr a = Root()->Children()[0];
    auto opacity = static_cast<Quorvel::Data::PFloat*>(a->Transform()->GetParam("_opacity").get());
    // Key positions are fractions of the layer's length, not seconds: the value falls from 1 at
    // the start of the 10 s layer to 0 at its end.
    opacity->ForceAddKeyFrame(0.0f)->y_ = 1.0f;
    opacity->ForceAddKeyFrame(1.0f)->y_ = 0.0f;
    Rebuild(a);
    // The panel's texts and the canvas handles read the values when the jump refreshes them.
    auto& playback = Quorvel::Logic::PlaybackServices::Get();
    const auto installed = playback.RefreshTool;
    std::vector<float> seen;
    // The value is read inside the hook, at the moment of the refresh. Reading it after the key
    // press would miss a refresh that came before the values were brought up to date.
    playback.RefreshTool = [&](float) { seen.push_back(opacity->UIFloat()); };
    // The order matters, as each jump starts where the last one ended. Right follows Home, so it
    // moves from 0 to 1/30 s, which is 1/300 of the layer, and the value drops from 1 to about
    // 0.9967.
    const struct {
        Engine::Key key;
        float opacity;
    } jumps[] = {{Engine::Key::End, 0.0f}, {Engine::Key::Home, 1.0f}, {Engine::Key::Right, 1.0f - 1.0f / 300.0f}};
    for (const auto& j : jumps) {
        seen.clear();
        ui->Key(j.key);
        ASSERT_FALSE(seen.empty());
        // The first value seen counts: a later refresh with the right value must not hide an early
        // one with the old value.
        EXPECT_NEAR(seen.front(), j.opacity, 1e-4f) << static_cast<int>(j.key);
    }
    playback.RefreshTool = installed;
}

TEST_F(TimeBar, BookmarksLightUpWithinReachAndAreJumpTargets) {
    AddBookMark(Root(), 3.0f);
    Rebuild();
    ASSERT_EQ(Bar()->TimeLine->BookMarks().size(), 1u);
    Bar()->JumpToNextKeyFrame(); // from 0: the bookmark comes before the end of the layer
    EXPECT_NEAR(Root()->LocalTime, 3.0f, 1e-4f);
    const glm::vec4 lit = QUI::UIStyle::Instance().PaletteColor(7);
    EXPECT_EQ(Bar()->TimeLine->BookMarks()[0]->Image->color, lit);
    EXPECT_EQ(Bar()->TimeLine->Indicator->color, lit);
    // 0.1 s reach at zoom 1 for a 10 s range: the line sits on the bookmark.
    Bar()->SetIndicatorPos(3.08f / 10.0f, false);
    // The middle of the mark is its left corner plus half its width on the screen.
    const float mark = Engine::UI::RectOf(Bar()->TimeLine->BookMarks()[0]->Owner())->WorldCorners()[0].x +
                       Engine::UI::RectOf(Bar()->TimeLine->BookMarks()[0]->Owner())->WorldRect().width * 0.5f;
    // 3.08 s is 0.08 s from the mark and within reach, so the line is drawn at 3 s. Without that
    // it would stand 0.8% of the bar's width to the right.
    EXPECT_NEAR(IndicatorX(), mark, 1.5f);
    Bar()->SetIndicatorPos(3.2f / 10.0f, false);
    // 3.2 s is 0.2 s away, twice the reach, so the line is white again.
    EXPECT_EQ(Bar()->TimeLine->Indicator->color, glm::vec4(1.0f));
    Bar()->JumpToNextKeyFrame();
    EXPECT_NEAR(Root()->LocalTime, 10.0f, 1e-4f) << "the end of the selected layer";
    Bar()->JumpToPrevKeyFrame();
    // Going back from 10 s the bookmark at 3 s is the nearest target; the place the play head was
    // put at by hand, 3.2 s, is none.
    EXPECT_NEAR(Root()->LocalTime, 3.0f, 1e-4f);
}

// The bookmark button finds the mark under the play head with the time line's own reach (0.1 s
// for a 10 s range at zoom 1, more than a frame), and deleting all marks takes them off the bar.
TEST_F(TimeBar, TheBookmarkButtonUsesTheTimeLinesReachAndDeletingAllClearsTheBar) {
    AddBookMark(Root(), 3.0f);
    Rebuild();
    QUI::UIToolBar* toolBar = QUI::UICanvasApp::Instance()->ToolBar;
    ASSERT_NE(toolBar, nullptr);
    // 0.08 s is more than two frames (0.033 s each) but less than 0.1 s. A button with a reach of
    // one frame would add a second mark here instead of removing the first.
    Root()->LocalTime = Root()->CCurTime = 3.08f;
    toolBar->OnAddBookMark();
    EXPECT_TRUE(Root()->BookMarks->empty()) << "the mark 0.08 s away is under the play head: removed";
    EXPECT_TRUE(Bar()->TimeLine->BookMarks().empty());
    toolBar->OnAddBookMark();
    ASSERT_EQ(Root()->BookMarks->size(), 1u) << "a tap where no mark is adds one";
    // The new mark stands at the play head's own time, not at the 3 s of the one just removed.
    EXPECT_NEAR(Root()->BookMarks->front()->LTime, 3.08f, 1e-4f);
    Root()->LocalTime = Root()->CCurTime = 6.0f;
    toolBar->OnAddBookMark();
    ASSERT_EQ(Bar()->TimeLine->BookMarks().size(), 2u);

    // A reference, so assigning to it replaces the installed hook. The replacement agrees at once
    // by calling ok, and the deletion runs without a dialog to answer.
    auto& ask = Quorvel::UI::AppHooks::Get().Ask;
    const auto saved = ask;
    ask = [](bool, const std::string&, const std::string&, const std::string&, const std::string&,
             std::function<void()> ok) { ok(); };
    toolBar->OnDeleteAllBookmarks();
    ask = saved;
    EXPECT_TRUE(Root()->BookMarks->empty());
    EXPECT_TRUE(Bar()->TimeLine->BookMarks().empty()) << "the bar shows no mark";
}

TEST_F(TimeBar, TheToolBarsKeyButtonsAndZoomSliderDriveTheBar) {
    AddBookMark(Root(), 3.0f);
    Rebuild();
    const std::string bar = "EditorCanvas/LandscapeRight/ToolBar/PlayBtns/";
    Engine::SceneObject* next = Find(bar + "JumpNextIcon");
    Engine::SceneObject* prev = Find(bar + "JumpPrevIcon");
    ASSERT_NE(next, nullptr);
    ASSERT_NE(prev, nullptr);
    // Each tap starts from the time the last one left, so the rows cannot be reordered. The third
    // tap finds nothing after 10 s and stays, and the last one shows that the start of the layer
    // is a target too.
    struct {
        Engine::SceneObject* button;
        float expected;
    } taps[] = {{next, 3.0f}, {next, 10.0f}, {next, 10.0f}, {prev, 3.0f}, {prev, 0.0f}};
    for (const auto& t : taps) {
        ui->Tap(t.button);
        ui->Step(2);
        EXPECT_NEAR(Root()->LocalTime, t.expected, 1e-4f) << t.button->Name();
    }
    // The slider's value p zooms the bar to p cubed times its deepest zoom (15 here).
    Engine::SceneObject* o = Find(bar + "ZoomSlider");
    ASSERT_NE(o, nullptr);
    auto* slider = o->GetComponent<Engine::UI::Slider>();
    ASSERT_NE(slider, nullptr);
    const auto r = WorldRect(o);
    ui->Tap(glm::vec2(r.x + r.width * 0.9f, r.y + r.height * 0.5f));
    ui->Step(2);
    // The value is read back from the slider rather than taken as 0.9, so the check does not
    // depend on how the slider maps a tap to its value.
    const float p = slider->Value();
    // Makes the last check of this test meaningful: 0.7 cubed x 15 is about 5.1, and 20 segments
    // times that is already over 100.
    ASSERT_GT(p, 0.7f);
    EXPECT_NEAR(QUI::UIStyle::Instance().TimeLineZoom, p * p * p * 15.0f, 1e-3f);
    EXPECT_GT(Bar()->TimeScale->Segments(), 100);
}

TEST_F(TimeBar, ATrimmedLayerShowsItsKeptPartAndTakesATypedWorldTime) {
    NodePtr clip = AddLayer(Root(), "Kept", 1.0f, 10.0f);
    clip->TimeLine->Start = 2.0f;
    clip->TimeLine->End = 8.0f;
    clip->TimeLine->Trimed = true;
    Rebuild(clip);
    // The layer stands at world 1 s and its kept part begins at local 2 s, giving 3 s. The kept
    // part is 8 - 2 = 6 s long, so the bar ends at world 9 s.
    EXPECT_FLOAT_EQ(Bar()->TimeScale->Start(), 3.0f) << "world start of the kept part";
    EXPECT_FLOAT_EQ(Bar()->TimeScale->Duration(), 6.0f);
    // One pixel left of the end, so that the tap still falls on the bar.
    ui->Tap(ScrubPoint(1.0f) - glm::vec2(1.0f, 0.0f));
    EXPECT_NEAR(clip->LocalTime, 8.0f, 0.02f) << "the right end of the bar is the end of the kept part";
    ui->Tap(Bar()->TimeLine->Time->Owner());
    ui->Step(2);
    ASSERT_TRUE(Bar()->TimeLine->Time->InputField->IsFocused());
    ui->Type("0:00:06:00");
    ui->Key(Engine::Key::Return);
    ui->Step();
    EXPECT_NEAR(clip->LocalTime, 5.0f, 1e-3f) << "world 6 s is local 5 s";
    // The field goes on showing world time after the entry, although the layer's own time is 5 s.
    EXPECT_EQ(Bar()->TimeLine->Time->Text->Text(), "0:00:06:00");
}

TEST_F(TimeBar, TheTimeFieldFollowsThePlayHeadWhilePlayingAndStaysWherePlaybackStops) {
    auto& playback = Quorvel::Logic::PlaybackServices::Get();
    const auto show = playback.ShowPlayIndicator;
    float head = -1.0f; // the play head's fraction of the project, as playback last placed it
    // Wraps the installed hook instead of replacing it, so the bar still gets its calls. Only
    // active calls are noted, which keeps the last position when playback hides the indicator.
    playback.ShowPlayIndicator = [&head, show](bool active, float p) {
        if (active) head = p;
        if (show) show(active, p);
    };
    const Engine::UI::Label* field = Bar()->TimeLine->Time->Text;
    EXPECT_EQ(field->Text(), "0:00:00:00");
    auto fetch = Quorvel::OpenProject::Current().FetchMgr;
    fetch->Play();
    std::vector<std::string> shown;
    for (int i = 0; i < 120 && fetch->IsPlaying(); ++i) {
        ui->Step();
        // Until playback has placed the head for the first time there is no time to compare the
        // field with.
        if (head < 0.0f) continue;
        EXPECT_EQ(field->Text(), Quorvel::Util::Time2Str(head * 10.0f, true)) << "frame " << i;
        // Only changes are kept, so steps that show the same frame again do not count towards the
        // number checked below.
        if (shown.empty() || shown.back() != field->Text()) shown.push_back(field->Text());
    }
    EXPECT_GT(shown.size(), 10u) << "the field moves on with the frames";
    ASSERT_TRUE(fetch->IsPlaying());
    fetch->StopPlaying(true);
    ui->Step();
    EXPECT_GT(Root()->LocalTime, 0.0f);
    EXPECT_EQ(field->Text(), Quorvel::Util::Time2Str(Root()->LocalTime, true))
        << "the play head stays where it stopped";
    playback.ShowPlayIndicator = show;
}

TEST_F(TimeBar, TheCacheStripShowsPendingAndCachedFramesAndLeavesTheRestTransparent) {
    auto& playback = Quorvel::Logic::PlaybackServices::Get();
    // Two colours are enough to tell the cells apart: index 4 gives red, which the pending cell is
    // expected to take, and any other index gives green.
    playback.Palette = [](int i) {
        return i == 4 ? Quorvel::Data::Color(1, 0, 0, 1) : Quorvel::Data::Color(0, 1, 0, 1);
    };
    auto fetch = Quorvel::OpenProject::Current().FetchMgr;
    // 301 cells (10 s at 30 fps and one more): cached, then nothing, then one pending among cached.
    fetch->StatusData.assign(301, 'n');
    for (int i = 0; i < 100; ++i) fetch->StatusData[static_cast<size_t>(i)] = 'f';
    for (int i = 200; i < 301; ++i) fetch->StatusData[static_cast<size_t>(i)] = 'f';
    fetch->StatusData[250] = 'p';
    Bar()->Status->Refresh();
    const auto& px = Bar()->Status->Pixels();
    ASSERT_EQ(px.size(), 128u * 4u) << "300 visible frames in 128 pixels";
    auto at = [&](int cell) {
        // Turns a cell into its pixel with 300/128, about 2.34, cells to a pixel: cell 20 goes to
        // pixel 9, 150 to 64 and 250 to 107. Each pixel has four bytes, the last being alpha.
        const int i = static_cast<int>(std::lround(cell * 128.0 / 300.0));
        return glm::ivec4(px[i * 4], px[i * 4 + 1], px[i * 4 + 2], px[i * 4 + 3]);
    };
    EXPECT_EQ(at(20), glm::ivec4(0, 255, 0, 255));
    EXPECT_EQ(at(150).a, 0) << "no status stays transparent";
    EXPECT_EQ(at(250), glm::ivec4(255, 0, 0, 255)) << "a pending frame wins over cached ones in its pixel";
    Quorvel::Logic::PlaybackServices::Reset();
}

} // namespace QvTest
