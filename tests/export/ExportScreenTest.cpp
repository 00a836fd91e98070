// The export screen as a person uses it from the editor: opened by the tool bar's export button,
// an export that writes the chosen settings, progress and the time left, pause and continue,
// stop and closing that leave no file, and the folder question on a desktop without one.
#include "ExportFixture.h"

#include "core/Context.h"
#include "core/Extension.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/Slider.h"
#include "ui/kit/files/UIFileChooser.h"
#include "ui/kit/UIDlg.h"
#include "ui/kit/UIInfo.h"
#include "ui/kit/UIOverlay.h"
#include "ui/kit/UIStyle.h"
#include "ui/editor/bars/UIStatus.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "ui/editor/UILayout.h"
#include "ui/viewport/UIViewContainer.h"
#include "ui/viewport/UIViewport.h"
#include "engine/gpu/RenderTexture.h"
#include "ui/editor/bars/UIStatusLeft.h"
#include "ui/editor/bars/UIToolBar.h"
#include "ui/hooks/EditorEvents.h"
#include "ui/editor/panels/UITip.h"
#include "ui/editor/panels/UITipManager.h"
#include "ui/UiShots.h"
#include "support/FileSizeLimit.h"
#include "model/nodes/DataProjectSetting.h"
#include "model/playback/FetchManager.h"
#include "model/playback/Frame.h"
#include "model/playback/PlaybackServices.h"
#include "model/nodes/Data3DSettings.h"
#include "model/params/GroupParam.h"
#include "ops/OPManager.h"
#include "ops/OPNewNode.h"

#include <fstream>

namespace QvTest {
namespace fs = std::filesystem;
using Quorvel::UI::UIExportEditor;

// Drives the export screen with taps, keys and stepped frames, then checks the widgets, the
// exporter's state and the video in outDir. A typical test opens a short project, taps the export
// button, steps until the screen has slid in, taps start and steps until the exporter reports
// Stopped. Stopped is also true before a start and after a failure or an abandoned run, so tests
// pair it with Succeeded, the probed video or a dialog. Tests that act on a running export use
// clips of 300 frames or more, because their next input must arrive before the last frame.
class ExportScreen : public ExportTestBase {};

// Fractions are cut off, not rounded, so 59.6 stays at 59 seconds. Hours are not wrapped into
// days: 3725 is 1 * 3600 + 2 * 60 + 5, and 360000 / 3600 gives a three-digit 100. The negative
// input gives question marks instead of a time.
TEST(ExportScreenTime, WholeSecondsAsHoursMinutesSeconds) {
    struct {
        double seconds;
        const char* text;
    } cases[] = {{-1, "??:??:??"}, {0, "00:00:00"},  {5, "00:00:05"},    {59.6, "00:00:59"},
                 {60, "00:01:00"}, {90, "00:01:30"}, {3725, "01:02:05"}, {360000, "100:00:00"}};
    for (const auto& c : cases) EXPECT_EQ(UIExportEditor::Time2Str(c.seconds), c.text) << c.seconds;
}

// Opening the screen changes three things together: the context's UI state, its
// ForceHighResolution flag and which button group the tool bar shows. The second half checks that
// going back undoes all three, since one left behind would put the editor in a mixed state.
TEST_F(ExportScreen, TheExportButtonOpensTheScreenAndBackClosesIt) {
    ASSERT_NE(OpenShort(), nullptr);
    // A reference to the project's own context pointer, so the checks after each tap read the live
    // state and not a copy taken before it.
    auto& context = Quorvel::OpenProject::Current().Context;
    TapExportButton();
    // The screen slides in over several frames. Thirty steps carry it past the end of the slide,
    // so the checks see the settled layout.
    ui->Step(30);
    ASSERT_TRUE(Screen()->Shown());
    EXPECT_EQ(context->UIState(), EUIState::Export);
    EXPECT_TRUE(context->ForceHighResolution);
    EXPECT_TRUE(Editor()->ToolBar->ExportBtns->ActiveSelf());
    EXPECT_FALSE(Editor()->ToolBar->PlayBtns->ActiveSelf());
    // In landscape the left pane's bar names the export screen and offers the way back.
    auto* title = Find("EditorCanvas/LandscapeLeft/StatusLeft/Label");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->GetComponent<Engine::UI::Label>()->Text(), Quorvel::Extension::LocString("_export"));
    // The settings of a desktop, in order, bound to the project.
    const std::vector<std::string> rows = {"_export_resolution_preset", "_fps",
                                           "_export_quality_preset",    "_export_location",
                                           "_audio_settings",           "_export_template_settings"};
    // The whole list is compared, so an added, missing or reordered settings row fails here.
    EXPECT_EQ(Screen()->Params->RowKeys(), rows);
    EXPECT_FALSE(Screen()->ProgressBar->Owner()->ActiveSelf()) << "no progress before an export";
    EXPECT_TRUE(ui->SavePng(ShotPath("export-screen.png")));

    TapPath("EditorCanvas/LandscapeLeft/StatusLeft/BackIcon");
    ui->Step(30);
    EXPECT_FALSE(Screen()->Shown());
    EXPECT_EQ(context->UIState(), EUIState::Prop);
    EXPECT_FALSE(context->ForceHighResolution);
    EXPECT_TRUE(Editor()->ToolBar->PlayBtns->ActiveSelf());
    EXPECT_FALSE(Editor()->ToolBar->ExportBtns->ActiveSelf());
}

// Escape goes back as the back arrow does; during an export (running or paused) it keeps the
// screen, since leaving drops the file, and goes back once the export has ended.
TEST_F(ExportScreen, EscapeGoesBackButNeverCutsAnExportShort) {
    // 40 s at 12 frames a second make 480 frames, enough for the export to be still running when
    // Escape arrives.
    ASSERT_NE(OpenShort(40.0f, 12.0f), nullptr);
    SetCustomSize(192, 108);
    TapExportButton();
    ui->Step(30);
    ASSERT_TRUE(Screen()->Shown());
    ui->Key(Engine::Key::Escape);
    ui->Step(30);
    EXPECT_FALSE(Screen()->Shown());
    EXPECT_EQ(Quorvel::OpenProject::Current().Context->UIState(), EUIState::Prop);

    TapExportButton();
    ui->Step(30);
    ASSERT_TRUE(Screen()->Shown());
    TapStart();
    ASSERT_TRUE(Exporter().Exporting());
    ui->Key(Engine::Key::Escape);
    // Only two steps, because the export has to be unfinished when the next lines look at it. A
    // long wait could let it end by itself and make the Stopped check fail for the wrong reason.
    ui->Step(2);
    EXPECT_TRUE(Screen()->Shown());
    EXPECT_FALSE(Exporter().Stopped()) << "a stray Escape does not throw the export away";
    // The export runs to its own end here, which also shows that the ignored Escape did not leave
    // it stuck.
    ASSERT_TRUE(StepUntil([&] { return Exporter().Stopped(); }));
    ui->Key(Engine::Key::Escape);
    ui->Step(30);
    EXPECT_FALSE(Screen()->Shown()) << "after the export, Escape goes back again";
}

// The progress fill is drawn in the colour theme of the moment the screen opens.
TEST_F(ExportScreen, TheProgressFillFollowsTheTheme) {
    const auto& style = Quorvel::UI::UIStyle::Instance();
    const int themes = static_cast<int>(style.GetThemeStrs().size());
    // The loop uses theme index 3, so at least four themes have to exist.
    ASSERT_GT(themes, 3);
    ASSERT_NE(OpenShort(), nullptr);
    for (int theme : {3, 0}) {
        SCOPED_TRACE(theme);
        // The theme changes while the screen is closed, so the fill can only match the new colour
        // if opening the screen applies it. The second round does the same with a screen that has
        // been open before.
        Quorvel::PlayerConfig::SetColorTheme(theme);
        TapExportButton();
        ui->Step(30);
        ASSERT_TRUE(Screen()->Shown());
        auto* fill = Screen()->ProgressBar->fillRect->Owner()->GetComponent<Engine::UI::Image>();
        ASSERT_NE(fill, nullptr);
        EXPECT_EQ(fill->color, style.FrameColor1());
        TapPath("EditorCanvas/LandscapeLeft/StatusLeft/BackIcon");
        ui->Step(30);
        ASSERT_FALSE(Screen()->Shown());
    }
    // If both themes had the same frame colour, the loop would pass even with a fill that kept its
    // first colour.
    EXPECT_NE(style.Themes[3].FrameColor1, style.Themes[0].FrameColor1);
}

// A text field ended by the tap on the export button finishes its edit after the screen opened,
// with the editor's context of before: the screen keeps its title, its way back and no undo.
TEST_F(ExportScreen, AnEditEndedByOpeningTheScreenLeavesItsBarsAsTheyAre) {
    ASSERT_NE(OpenShort(), nullptr);
    auto& context = Quorvel::OpenProject::Current().Context;
    // The copy is taken before the tap, so it still holds the UI state from before the export
    // screen. The live context cannot stand in for it, since the tap changes that one.
    const auto before = context->Clone();
    TapExportButton();
    ui->Step(30);
    ASSERT_TRUE(Screen()->Shown());
    // Raises the edit event late and by hand, with the old context. A handler that trusted the
    // state in that copy would set up the bars for the editor while the export screen is showing.
    Quorvel::UI::EditorEvents::RaiseEdited(before, true);
    ui->Step(5);
    EXPECT_EQ(context->UIState(), EUIState::Export);
    auto* title = Find("EditorCanvas/LandscapeLeft/StatusLeft/Label");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->GetComponent<Engine::UI::Label>()->Text(), Quorvel::Extension::LocString("_export"));
    auto* back = Find("EditorCanvas/LandscapeLeft/StatusLeft/BackIcon");
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->ActiveInHierarchy());
    ASSERT_NE(Editor()->Status->UndoIcon, nullptr);
    // The undo icon is checked on its own object, so it has to be switched off itself and not
    // merely sit under a hidden parent.
    EXPECT_FALSE(Editor()->Status->UndoIcon->Owner()->ActiveSelf());
}

// The clip has 40 * 12 = 480 frames, which is the frame count the probe expects. The project's own
// size of 192 by 108 also has to reach the video unchanged.
TEST_F(ExportScreen, AnExportWritesTheChosenSettingsWithProgressAndTimeLeft) {
    // Long enough for the labels' once-a-second refresh, small enough to be quick.
    ASSERT_NE(OpenShort(40.0f, 12.0f), nullptr);
    SetCustomSize(192, 108);
    TapExportButton();
    ui->Step(30);
    SetValue("_export_quality_preset", 0); // "_low"
    TapStart();
    ASSERT_TRUE(Exporter().Exporting());
    EXPECT_TRUE(Screen()->Blocker->Owner()->ActiveSelf()) << "the settings are covered while exporting";
    EXPECT_TRUE(Screen()->ProgressBar->Owner()->ActiveSelf());
    // The preference is 1 while an export runs and 0 once it has ended, checked here and again
    // after the finish. A value left at 1 would claim an export that is no longer there.
    EXPECT_EQ(Engine::Prefs::GetInt("ExportCheck"), 1);
    float seen = 0.0f;
    std::string timeLeft;
    // The readings are taken inside the wait because the bar is hidden once the export is over.
    // The maximum keeps the furthest progress seen, and the time left keeps its first text that is
    // not empty.
    ASSERT_TRUE(StepUntil([&] {
        seen = std::max(seen, Screen()->ProgressBar->Value());
        if (timeLeft.empty()) timeLeft = Screen()->TimeLeft->Text();
        return Exporter().Stopped();
    }));
    EXPECT_GT(seen, 0.2f) << "the progress bar moved";
    EXPECT_NE(timeLeft.find(": 00:00:"), std::string::npos) << timeLeft;
    EXPECT_NE(Screen()->TimeUsed->Text().find(": 00:00:"), std::string::npos);
    ASSERT_TRUE(Exporter().Succeeded());
    const fs::path file = outDir / "Untitled.mp4";
    // The project was not named, so the video takes the name "Untitled" in the chosen folder.
    EXPECT_EQ(Exporter().OutputPath(), file.string());
    EXPECT_EQ(ProbeVideo(file.string()),
              "codec_name=h264\nwidth=192\nheight=108\nr_frame_rate=12/1\nnb_read_frames=480\n");
    EXPECT_EQ(Engine::Prefs::GetInt("ExportCheck"), 0);
    // The cover and the bar are put away by the screen in a later frame, not at the moment the
    // exporter stops, so two steps come first.
    ui->Step(2);
    EXPECT_FALSE(Screen()->Blocker->Owner()->ActiveSelf()) << "the list is free again";
    EXPECT_FALSE(Screen()->ProgressBar->Owner()->ActiveSelf());
}

// The 3D settings' sky and lens flare are in the exported frames: blue above, red below, and
// the flare brightest at the sun.
TEST_F(ExportScreen, TheSkyAndTheLensFlareAreExported) {
    // 0.2 s at 10 frames a second make two frames. The picture read back at 0.1 s is the second of
    // them.
    ASSERT_NE(OpenShort(0.2f, 10.0f), nullptr);
    SetCustomSize(192, 108);
    auto settings = Quorvel::OpenProject::Current().Root->GetProp<Quorvel::Data::Data3DSettings>();
    ASSERT_NE(settings, nullptr);
    for (const char* key : {"_skybox2/_enable", "_skybox2/_type", "_lensflare/_enable"})
        settings->GetParam(key)->Set(1.0f, false);
    // The position is a fraction of the picture with y counted from the bottom. In the 20 by 10
    // sample, whose rows count from the top, the sun is due at x = 0.2 * 20 = 4 and y = 0.7 * 10 =
    // 7.
    settings->Get<Quorvel::Data::PVector2>("_lensflare/_sun_pos")->Set(glm::vec2(0.2f, 0.3f), false);
    TapExportButton();
    ui->Step(30);
    TapStart();
    ASSERT_TRUE(StepUntil([&] { return Exporter().Stopped(); }));
    ASSERT_TRUE(Exporter().Succeeded());
    constexpr int w = 20, h = 10;
    // The frame is sampled down to 20 by 10 pixels, which evens out compression noise and leaves
    // few values to search.
    const auto px = FrameAt((outDir / "Untitled.mp4").string(), 0.1f, w, h);
    ASSERT_FALSE(px.empty());
    // Rows follow each other with three bytes a pixel in the order red, green, blue. The pixel at
    // (18, 9) starts at byte (9 * 20 + 18) * 3 = 594.
    auto at = [&](int x, int y) { return &px[(static_cast<size_t>(y) * w + x) * 3]; };
    // Column 18 lies near the right edge, far from the sun at column 4, so the flare has little
    // influence on the sky colours compared here.
    const std::uint8_t* top = at(w - 2, 0);
    EXPECT_GT(top[2], top[0] + 60) << "blue above";
    const std::uint8_t* bottom = at(w - 2, h - 1);
    EXPECT_GT(bottom[0], bottom[2] + 60) << "red below";
    // Finds the pixel with the largest sum of red, green and blue. Starting at -1 lets even a
    // black picture yield a position, and of equal sums the first one in reading order is kept.
    int best = -1, bx = -1, by = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (const int sum = at(x, y)[0] + at(x, y)[1] + at(x, y)[2]; sum > best) best = sum, bx = x, by = y;
    EXPECT_NEAR(bx, 0.2f * w, 1.5f);
    EXPECT_NEAR(by, 0.7f * h, 1.5f) << "30 % up from the bottom";
    // Green tells the white sun from the sky, which is mainly red or blue. The comparison stays in
    // the same row, so the sky's change from top to bottom does not count.
    EXPECT_GT(at(bx, by)[1], at(w - 1, by)[1] + 60) << "a white sun in a red and blue sky";
}

// Preset 1 has to give 1920 by 1080, and 0.5 s at 10 frames a second has to give 5 frames.
TEST_F(ExportScreen, The1080PChoiceExportsFullHd) {
    ASSERT_NE(OpenShort(0.5f, 10.0f), nullptr);
    TapExportButton();
    ui->Step(30);
    SetValue("_export_resolution_preset", 1);
    TapStart();
    ASSERT_TRUE(StepUntil([&] { return Exporter().Stopped(); }));
    EXPECT_EQ(ProbeVideo((outDir / "Untitled.mp4").string()),
              "codec_name=h264\nwidth=1920\nheight=1080\nr_frame_rate=10/1\nnb_read_frames=5\n");
    // The finished export says where its video is.
    ui->Step(3);
    // The notice belongs to the overlay and not to the export screen. It is fetched after the
    // export, when the overlay is sure to have been needed.
    Quorvel::UI::UIInfo* info = Quorvel::UI::UIOverlay::Existing()->Info;
    ASSERT_TRUE(info && info->Shown());
    EXPECT_EQ(info->Text->Text(),
              Quorvel::Extension::LocString("_export_finished_info") + "\n" + (outDir / "Untitled.mp4").string());
}

// The project's preset gives the shape and the export's preset the size: the same 9:16 or 1:1
// project changes its pixel count with the second number. The frame counts follow from length
// times rate, so 0.2 * 10 gives 2 and 0.1 * 10 gives the smallest video, with a single frame.
TEST_F(ExportScreen, TallSquareAndOddSizesAndAOneFrameProjectExportTheirFrames) {
    struct Case {
        const char* name;
        int preset, exportPreset;
        float w, h, seconds;
        const char* probe;
    } cases[] = {
        {"9:16 720P", 1, 0, 0, 0, 0.2f,
         "codec_name=h264\nwidth=720\nheight=1280\nr_frame_rate=10/1\nnb_read_frames=2\n"},
        {"1:1 1080P", 2, 1, 0, 0, 0.2f,
         "codec_name=h264\nwidth=1080\nheight=1080\nr_frame_rate=10/1\nnb_read_frames=2\n"},
        {"custom 250x142", 3, 0, 250, 142, 0.2f,
         "codec_name=h264\nwidth=250\nheight=142\nr_frame_rate=10/1\nnb_read_frames=2\n"},
        {"one frame", 3, 0, 160, 90, 0.1f,
         "codec_name=h264\nwidth=160\nheight=90\nr_frame_rate=10/1\nnb_read_frames=1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(OpenShort(c.seconds, 10.0f), nullptr);
        // Width and height count only for preset 3, the custom size. The other cases leave them at
        // 0 and pick the shape by its number.
        if (c.preset == 3) SetCustomSize(c.w, c.h);
        else SetValue("_resolution_preset", static_cast<float>(c.preset));
        // The project's shape is set before the screen opens, while the export preset is a row of
        // the screen and can be set only after it.
        TapExportButton();
        ui->Step(30);
        SetValue("_export_resolution_preset", static_cast<float>(c.exportPreset));
        TapStart();
        ASSERT_TRUE(StepUntil([&] { return Exporter().Stopped(); }));
        EXPECT_TRUE(Exporter().Succeeded());
        EXPECT_EQ(ProbeVideo((outDir / "Untitled.mp4").string()), c.probe);
        // Each case gets an application of its own. Closing it and dropping the harness keeps
        // settings and exporter state from reaching the next round.
        Quit();
        ui.reset();
    }
}

// One button serves three purposes: TapStart starts an export, pauses a running one and continues
// a paused one. The clip has 20 * 15 = 300 frames, so the pause falls well before the end.
TEST_F(ExportScreen, StartPausesAndContinuesFromTheSameFrame) {
    ASSERT_NE(OpenShort(20.0f, 15.0f), nullptr);
    SetCustomSize(160, 90);
    TapExportButton();
    ui->Step(30);
    TapStart();
    ui->Step(2);
    ASSERT_TRUE(Exporter().Exporting());
    // The stop icon shows its full colour while there is something to stop, paused included, and
    // half of that colour once the export is over.
    EXPECT_EQ(Screen()->StopIcon->color, Quorvel::UI::UIStyle::Instance().PaletteColor(3));
    TapStart(); // pause
    ui->Step(3);
    ASSERT_TRUE(Exporter().Paused());
    // The frame number is noted only after the pause has settled, since a frame already under way
    // may still be counted. Twenty idle steps then have to leave it unchanged.
    const auto frame = Exporter().CurrentFrame();
    ui->Step(20);
    EXPECT_EQ(Exporter().CurrentFrame(), frame) << "a paused export waits";
    EXPECT_TRUE(Screen()->ProgressBar->Owner()->ActiveSelf());
    EXPECT_EQ(Screen()->StopIcon->color, Quorvel::UI::UIStyle::Instance().PaletteColor(3))
        << "stop is live while paused";
    // The tool bar's export button continues a paused export, behind the loading overlay.
    TapExportButton();
    // Continuing takes some frames, so the test first waits until the exporter runs again, for at
    // most 200 steps, and only then for the end.
    ASSERT_TRUE(StepUntil([&] { return Exporter().Exporting(); }, 200));
    ASSERT_TRUE(StepUntil([&] { return Exporter().Stopped(); }));
    EXPECT_TRUE(Exporter().Succeeded());
    // 300 frames are expected. A frame skipped at the pause would give 299, and one written twice
    // would give 301.
    EXPECT_NE(ProbeVideo((outDir / "Untitled.mp4").string()).find("nb_read_frames=300"), std::string::npos)
        << "every frame once, none lost or doubled by the pause";
    EXPECT_EQ(Screen()->StopIcon->color, Quorvel::UI::UIStyle::Instance().PaletteColor(3) * 0.5f)
        << "dimmed when stopped";
}

// Pausing replaces the project's render target. A viewport that kept the earlier texture would
// show a picture that is no longer drawn to, so the two are compared while exporting, paused and
// continued.
TEST_F(ExportScreen, AfterAPauseTheViewportStillShowsTheFramesBeingExported) {
    ASSERT_NE(OpenShort(20.0f, 15.0f), nullptr);
    SetCustomSize(160, 90);
    TapExportButton();
    ui->Step(30);
    auto* viewport = Editor()->View()->Viewport;
    ASSERT_NE(viewport, nullptr);
    // The root is held, not its texture, so root->RT is read afresh in each check and follows the
    // change of targets.
    const auto& root = Quorvel::OpenProject::Current().Root;
    TapStart();
    ui->Step(2);
    ASSERT_TRUE(Exporter().Exporting());
    // Compares addresses, not pixels: the viewport has to show the very texture the root renders
    // to. The cast brings both sides to the base type.
    EXPECT_EQ(viewport->Image->texture.get(), static_cast<Engine::Texture*>(root->RT.get()));
    TapStart(); // pause: the targets are made anew
    ui->Step(3);
    ASSERT_TRUE(Exporter().Paused());
    EXPECT_EQ(viewport->Image->texture.get(), static_cast<Engine::Texture*>(root->RT.get()))
        << "the paused frame is the root's current picture";
    TapStart(); // continue
    ui->Step(3);
    ASSERT_TRUE(Exporter().Exporting());
    EXPECT_EQ(viewport->Image->texture.get(), static_cast<Engine::Texture*>(root->RT.get()))
        << "the viewport follows the export again";
    TapStop();
    ui->Step(2);
}

// 30 * 30 = 900 frames keep the export running while it is cut short. Three ways go through a
// button on the screen or the tool bar, and the back case calls the status bar's handler directly.
TEST_F(ExportScreen, StopAndClosingDuringAnExportLeaveNoFile) {
    for (const char* how : {"home button", "stop button", "tool bar stop", "back button"}) {
        SCOPED_TRACE(how);
        ASSERT_NE(OpenShort(30.0f, 30.0f), nullptr);
        SetCustomSize(160, 90);
        TapExportButton();
        ui->Step(30);
        TapStart();
        ui->Step(2);
        ASSERT_TRUE(Exporter().Exporting())
            << Exporter().StartError() << Exporter().State() << Exporter().CurrentFrame();
        EXPECT_EQ(Engine::Prefs::GetInt("ExportCheck"), 1);
        // As a std::string the name is compared by its characters. Comparing the char pointers
        // would compare addresses.
        const std::string what = how;
        if (what == "stop button") TapStop();
        else if (what == "tool bar stop") TapPath("EditorCanvas/LandscapeRight/ToolBar/ExportBtns/StopBtn");
        else if (what == "back button") Editor()->Status->OnBack();
        else TapPath("EditorCanvas/LandscapeRight/ToolBar/HomeBtn");
        // Thirty steps cover the ways that also close the screen, which takes longer than stopping
        // the exporter.
        ui->Step(30);
        EXPECT_TRUE(Exporter().Stopped());
        EXPECT_FALSE(Exporter().Succeeded());
        // The folder has to be wholly empty, so a partial file under another name would fail the
        // test too.
        EXPECT_TRUE(FilesIn(outDir).empty()) << "no video and no partial file";
        EXPECT_EQ(Engine::Prefs::GetInt("ExportCheck"), 0);
        // Both stop buttons end the export and leave the screen open, while home and back close it
        // as well.
        EXPECT_EQ(Screen()->Shown(), what == "stop button" || what == "tool bar stop");
        Quit();
        ui.reset();
    }
}

TEST_F(ExportScreen, WithoutAnExportFolderTheFirstStartAsksForOne) {
    ASSERT_NE(OpenShort(0.5f, 10.0f), nullptr);
    Quorvel::PlayerConfig::SetExportLocation("");
    TapExportButton();
    ui->Step(30);
    TapStart();
    // The chooser is looked up right after the tap with no steps between, so it has to be created
    // by the tap itself.
    auto* chooser = Engine::UI::UiHarness::Find("EditorCanvas/FileChooser");
    ASSERT_NE(chooser, nullptr) << "the folder chooser opens before anything else";
    EXPECT_TRUE(Exporter().Stopped());
    // Cancelling must leave both the exporter and the stored location untouched. Otherwise the
    // next start would not ask again, as the second half expects.
    chooser->GetComponent<Quorvel::UI::UIFileChooser>()->OnCancel();
    ui->Step(5);
    EXPECT_TRUE(Exporter().Stopped()) << "a cancelled question starts nothing";
    EXPECT_EQ(Quorvel::PlayerConfig::ExportLocation(), "");

    TapStart();
    // The chooser is searched for again so that the check proves a second question and does not
    // lean on the pointer to the one that was cancelled.
    chooser = Engine::UI::UiHarness::Find("EditorCanvas/FileChooser");
    ASSERT_NE(chooser, nullptr);
    auto* c = chooser->GetComponent<Quorvel::UI::UIFileChooser>();
    // The chooser first goes to the folder, and OnOpen then accepts the place it stands in.
    // Without the first step another folder would be stored.
    c->Navigate(outDir);
    c->OnOpen();
    ui->Step(2);
    EXPECT_EQ(Quorvel::PlayerConfig::ExportLocation(), outDir.string());
    // The clip has only 5 frames and may be finished after two steps, so both a running and a
    // completed export count as started.
    EXPECT_TRUE(Exporter().Exporting() || Exporter().Succeeded()) << "the export starts once the folder is chosen";
    ASSERT_TRUE(StepUntil([&] { return Exporter().Stopped(); }));
    EXPECT_TRUE(fs::exists(outDir / "Untitled.mp4"));
}

// A stopped export frees the settings list again, so that a setting can be changed before the
// next start.
TEST_F(ExportScreen, AStoppedExportFreesTheSettings) {
    // 900 frames make sure that the stop meets a running export, so the cover is removed by the
    // stop and not by a normal finish.
    ASSERT_NE(OpenShort(30.0f, 30.0f), nullptr);
    SetCustomSize(160, 90);
    TapExportButton();
    ui->Step(30);
    TapStart();
    ui->Step(2);
    ASSERT_TRUE(Exporter().Exporting());
    EXPECT_TRUE(Screen()->Blocker->Owner()->ActiveSelf());
    TapStop();
    ui->Step(5);
    EXPECT_TRUE(Exporter().Stopped());
    EXPECT_FALSE(Screen()->Blocker->Owner()->ActiveSelf()) << "the list is free after a stop";
    EXPECT_TRUE(Screen()->Shown());
}

// Every new project is "Untitled": a second export into the same folder asks before it replaces
// the video there, and a "no" leaves that video as it was.
TEST_F(ExportScreen, AVideoOfTheSameNameIsReplacedOnlyWhenTheUserAgrees) {
    ASSERT_NE(OpenShort(0.5f, 10.0f), nullptr);
    SetCustomSize(160, 90);
    const fs::path file = outDir / "Untitled.mp4";
    {
        // The inner block closes the stream, so the text is on disk before the export looks for a
        // file of that name.
        std::ofstream earlier(file, std::ios::binary);
        earlier << "an earlier project's video";
    }
    TapExportButton();
    ui->Step(30);
    auto* dlg = Quorvel::UI::UIOverlay::Existing()->Dlg;
    // The order matters: the refusal runs first, while the earlier file is still there to be kept.
    // After an agreement it would be gone.
    struct {
        bool agree;
        bool replaced;
    } cases[] = {{false, false}, {true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.agree);
        TapStart();
        // The dialog has to be up directly after the tap, and the exporter has to wait for its
        // answer.
        ASSERT_TRUE(dlg->Shown()) << "asked first";
        EXPECT_EQ(dlg->Title->Text(), Quorvel::Extension::LocString("_export_replace_title"));
        EXPECT_NE(dlg->Info->Text().find(file.string()), std::string::npos) << "names the file";
        EXPECT_TRUE(Exporter().Stopped()) << "nothing starts before the answer";
        if (c.agree) dlg->OnOK();
        else dlg->OnCancel();
        ui->Step(2);
        if (c.agree) {
            ASSERT_TRUE(StepUntil([&] { return Exporter().Stopped(); }));
            EXPECT_TRUE(Exporter().Succeeded());
        } else {
            EXPECT_TRUE(Exporter().Stopped());
        }
        // The earlier text is 26 bytes long and a real video far exceeds 1000, so the size tells
        // which of the two is there without reading it.
        EXPECT_EQ(fs::file_size(file) > 1000, c.replaced);
    }
    EXPECT_EQ(ProbeVideo(file.string()),
              "codec_name=h264\nwidth=160\nheight=90\nr_frame_rate=10/1\nnb_read_frames=5\n");
}

// The preview parks its frames in a file that an export starts afresh: after the export the
// preview shows its frame again instead of reading a parked frame that file no longer holds
// (which said the disk was full), however many exports ran.
TEST_F(ExportScreen, AfterAnExportThePreviewShowsItsFrameWithoutAStorageError) {
    ASSERT_NE(OpenShort(0.5f, 10.0f), nullptr);
    SetCustomSize(160, 90);
    ui->Step(30);
    // A reference to the project's own pointer, used to watch the preview's frames before and
    // after the exports.
    auto& fetch = Quorvel::OpenProject::Current().FetchMgr;
    ASSERT_NE(fetch, nullptr);
    fetch->ShowCurrentFrame(nullptr);
    // The test means something only if frame 0 already has its TexBridge when the export starts,
    // so it waits for that state. GetFrame can return null until then, which is why it is tested
    // first.
    ASSERT_TRUE(StepUntil([&] { return fetch->GetFrame(0) && fetch->GetFrame(0)->TexBridge; }, 200))
        << "the preview's frame is parked before the export";
    auto& services = Quorvel::Logic::PlaybackServices::Get();
    struct Restore {
        Quorvel::Logic::PlaybackServices& s;
        // Keeps the handler found at the start, and the destructor puts it back. A failed ASSERT
        // returns from the middle of the test, so a plain assignment at the end could be skipped
        // and leave the shared services with a lambda that refers to dead locals. The reference is
        // declared before this field because the initialiser reads it.
        decltype(s.ErrorDialog) kept = s.ErrorDialog;
        ~Restore() { s.ErrorDialog = kept; }
    } restore{services};
    std::vector<std::string> errors;
    // Collects the titles instead of showing dialogs, so an error raised during any later step is
    // noticed at the end.
    services.ErrorDialog = [&](const std::string& title, const std::string&, const std::string&) {
        errors.push_back(title);
    };
    TapExportButton();
    ui->Step(30);
    // Two runs, since the first export might leave the storage in a state that only a second one
    // runs into.
    for (int run = 0; run < 2; ++run) {
        TapStart();
        // The first run finds no video and asks nothing. The second finds the first one's video,
        // and the export would not start without this answer.
        if (auto* ask = Quorvel::UI::UIOverlay::Existing()->Dlg; ask->Shown()) ask->OnOK(); // replace
        ASSERT_TRUE(StepUntil([&] { return Exporter().Stopped(); }));
        ASSERT_TRUE(Exporter().Succeeded());
        ui->Step(30);
        // Makes the preview ask for the frame at the play head now, so that reading outdated
        // storage would show up within the following steps.
        fetch->DoSeekImmediately(Quorvel::OpenProject::Current().Root);
        ui->Step(30);
    }
    // The text after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(errors.empty()) << errors.front();
    ASSERT_NE(fetch->GetFrame(0), nullptr) << "the frame at the play head is made again";
    EXPECT_EQ(fetch->GetFrame(0)->State, Quorvel::Logic::Frame::EState::Finished);
}

// A folder the encoder cannot write into: the user reads where, and the settings stay free so
// that another export location can be chosen.
TEST_F(ExportScreen, AFolderThatCannotBeWrittenSaysSoAndStaysOpen) {
    ASSERT_NE(OpenShort(0.5f, 10.0f), nullptr);
    SetCustomSize(160, 90);
    // Where the encoder would create its file a folder with something in it stands, so the file
    // cannot be made.
    fs::create_directories(outDir / "Untitled.mp4.part" / "in-use");
    // The obstacle is in place before the start is tapped, so the failure happens at the start and
    // not in the middle of an export.
    TapExportButton();
    ui->Step(30);
    TapStart();
    ui->Step(2);
    // Two steps after the tap the exporter is already back at Stopped, so a failed start does not
    // hang in a running state.
    EXPECT_TRUE(Exporter().Stopped());
    auto* dlg = Quorvel::UI::UIOverlay::Existing()->Dlg;
    ASSERT_TRUE(dlg->Shown()) << "the failure is shown, not only logged";
    EXPECT_EQ(dlg->Title->Text(), Quorvel::Extension::LocString("_export_start_failed_title"));
    EXPECT_NE(dlg->Info->Text().find(outDir.string()), std::string::npos) << "names the folder";
    EXPECT_FALSE(Screen()->Blocker->Owner()->ActiveSelf()) << "the export location can be changed";
    dlg->OnOK();
    ui->Step(2);
    // With the obstacle gone the same screen is started again without being reopened, which shows
    // that the failed attempt left nothing behind in the exporter.
    fs::remove_all(outDir / "Untitled.mp4.part");
    TapStart();
    ASSERT_TRUE(StepUntil([&] { return Exporter().Stopped(); }));
    EXPECT_TRUE(Exporter().Succeeded()) << "a second start after the folder was mended works";
}

// The project is saved as the export starts, so an export taken up after a crash has these
// edits: a save that fails says so, and the export of the open project goes on.
TEST_F(ExportScreen, AProjectThatCannotBeSavedAtTheStartSaysSo) {
    ASSERT_NE(OpenShort(0.5f, 10.0f), nullptr);
    SetCustomSize(160, 90);
    const auto settings = Quorvel::OpenProject::Current().Root->GetProp<Quorvel::Data::DataProjectSetting>();
    ASSERT_NE(settings, nullptr);
    // An id is needed before the project's path is asked for, so one is filled in if the project
    // has none yet.
    if (settings->ProjectGUID.empty()) settings->ProjectGUID = "3d1f6a52-7c1e-4b2a-9e57-5a1c0de0e406";
    // A plain file where the project's folder goes: nothing can be written into it.
    const fs::path folder = settings->ProjectPath();
    // Whatever stands at the path is removed and the parent folder is made, so that the plain file
    // can be created there on the next line. A folder left from before would make that fail and
    // let the save succeed.
    fs::remove_all(folder);
    fs::create_directories(folder.parent_path());
    { std::ofstream(folder) << "in the way"; }
    TapExportButton();
    ui->Step(30);
    TapStart();
    ui->Step(2);
    auto* dlg = Quorvel::UI::UIOverlay::Existing()->Dlg;
    ASSERT_TRUE(dlg->Shown()) << "the failed save is shown, not only logged";
    EXPECT_EQ(dlg->Title->Text(), Quorvel::Extension::LocString("_save_failed"));
    EXPECT_EQ(dlg->Info->Text(), Quorvel::Extension::LocString("_save_failed_info"));
    // The dialog is dismissed before the wait. The save failure is a message to the user and must
    // not decide whether the export finishes.
    dlg->OnOK();
    ASSERT_TRUE(StepUntil([&] { return Exporter().Stopped(); }));
    EXPECT_TRUE(Exporter().Succeeded()) << "the export of the open project goes on";
    // Clears the plain file away, so that later tests can save a project at this path.
    fs::remove(folder);
}

// The disk fills up during an export: the user reads that the video could not be finished and
// where, nothing is left under the video's name, and the settings are free for another try.
TEST_F(ExportScreen, AnExportThatRunsOutOfRoomSaysSo) {
    ASSERT_NE(OpenShort(30.0f, 30.0f), nullptr);
    SetCustomSize(160, 90);
    TapExportButton();
    ui->Step(30);
    TapStart();
    // Checked right after the tap: the limit below has to strike an export under way, not one that
    // failed to start.
    ASSERT_TRUE(Exporter().Exporting());
    const fs::path file = outDir / "Untitled.mp4";
    {
        std::error_code ec;
        // The form with an error code does not throw if the partial file is missing, and the size
        // then counts as 0.
        const auto written = fs::file_size(file.string() + ".part", ec);
        // Leaves room for 16 more bytes: with 48 written the limit is 64, so the encoder soon
        // meets a failing write. The limit lasts until the end of this block, which has to come
        // before the second start below, as that one needs to write again.
        FileSizeLimit full((ec ? 0 : written) + 16);
        ASSERT_TRUE(StepUntil([&] { return Exporter().Stopped(); }));
        ui->Step(2);
    }
    EXPECT_FALSE(Exporter().Succeeded());
    EXPECT_FALSE(fs::exists(file));
    // The partial file has to be gone as well, or each failed try would leave its bytes on a disk
    // that is already full.
    EXPECT_FALSE(fs::exists(file.string() + ".part"));
    auto* dlg = Quorvel::UI::UIOverlay::Existing()->Dlg;
    ASSERT_TRUE(dlg->Shown()) << "the failure is shown, not only logged";
    EXPECT_EQ(dlg->Title->Text(), Quorvel::Extension::LocString("_export_failed_title"));
    // The text's natural width is compared with the width of its own box, so a longer wording that
    // would be cut off fails here.
    EXPECT_LE(dlg->Title->PreferredWidth(), Engine::UI::RectOf(dlg->Title->Owner())->Rect().width)
        << "the title fits its dialog";
    EXPECT_NE(dlg->Info->Text().find(outDir.string()), std::string::npos) << "names the folder";
    EXPECT_FALSE(Screen()->Blocker->Owner()->ActiveSelf()) << "the settings are free again";
    dlg->OnOK();
    ui->Step(2);
    // A stop by the user is no failure and asks nothing.
    TapStart();
    ui->Step(2);
    TapStop();
    ui->Step(5);
    EXPECT_TRUE(Exporter().Stopped());
    // The same dialog object served the failure above, so this shows that it was closed and that
    // the user's stop did not bring it back.
    EXPECT_FALSE(dlg->Shown());
}

} // namespace QvTest

namespace QvTest {

// The path is normalised first, so "a/../b" becomes "b", and then escaped byte by byte. Slashes,
// letters and the hyphen stay, a space becomes %20, # becomes %23, ? becomes %3F and ; becomes
// %3B. Unescaped, # and ? would cut the path short. Each of the two Chinese characters is three
// bytes in UTF-8 and so gives three escapes.
TEST(ExportReveal, TheVideosFolderOpensAsAnEscapedFileAddress) {
    struct {
        const char* folder;
        const char* url;
    } cases[] = {
        {"/home/ana/Videos", "file:///home/ana/Videos"},
        {"/home/ana/My Films #2?", "file:///home/ana/My%20Films%20%232%3F"},
        {"/home/ana/a/../b;rm -rf", "file:///home/ana/b%3Brm%20-rf"},
        {"/data/导出", "file:///data/%E5%AF%BC%E5%87%BA"},
    };
    std::vector<std::string> opened;
    // The replacement records the address and reports success, so no file manager opens during the
    // test.
    Engine::Platform::SetURLOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    for (const auto& c : cases) {
        EXPECT_TRUE(Engine::Platform::OpenFolder(c.folder));
        ASSERT_FALSE(opened.empty());
        EXPECT_EQ(opened.back(), c.url);
    }
    // The recorder holds a reference to the local list, so it is taken out before that list goes
    // away.
    Engine::Platform::SetURLOpener(nullptr);
}

} // namespace QvTest

namespace QvTest {

// The window is taller than wide, which gives the portrait layout. There the screen is a child of
// the property pane and has a start button of its own among its controls.
TEST_F(ExportScreen, InPortraitTheScreenTakesThePropertyPanelsPlace) {
    outDir = FreshFolder("exports");
    Quorvel::PlayerConfig::SetExportLocation(outDir.string());
    ASSERT_NE(Open(600, 1000), nullptr);
    // Length and end of the time line are set together. If only one were shortened they would
    // disagree about where the half second ends.
    Quorvel::OpenProject::Current().Root->TimeLine->Duration = Quorvel::OpenProject::Current().Root->TimeLine->End =
        0.5f;
    TapPath("EditorCanvas/Portrait/ToolBar/ExportBtn");
    ui->Step(30);
    ASSERT_NE(Screen(), nullptr);
    ASSERT_TRUE(Screen()->Shown());
    const auto screen = RectOf("EditorCanvas/Portrait/Prop/ExportScreen");
    const auto pane = RectOf("EditorCanvas/Portrait/Prop");
    // The screen has to fill the pane exactly, with one pixel of tolerance for rounding.
    ExpectRectNear(screen, pane.x, pane.y, pane.width, pane.height, 1.0f);
    EXPECT_TRUE(ui->SavePng(ShotPath("export-screen-portrait.png")));
    TapPath("EditorCanvas/Portrait/Prop/ExportScreen/Controls/StartBtn");
    ASSERT_TRUE(StepUntil([&] { return Exporter().Stopped(); }));
    EXPECT_TRUE(Exporter().Succeeded());
    EXPECT_TRUE(std::filesystem::exists(outDir / "Untitled.mp4"));
}

TEST_F(ExportScreen, TheTipsPointAtTheStartButtonAndTheWayBack) {
    ASSERT_NE(OpenShort(), nullptr);
    TapExportButton();
    ui->Step(30);
    ASSERT_TRUE(Screen()->Shown());
    // What the tool bar's tips button shows.
    Quorvel::UI::UITipManager* tips = Quorvel::UI::UITipManager::Instance();
    ASSERT_NE(tips, nullptr);
    // Activates the tips through their manager, and the following step gives them a frame to be
    // laid out before positions are read.
    tips->Activate();
    ui->Step();
    ASSERT_TRUE(tips->Shown());
    std::vector<std::string> texts;
    for (Quorvel::UI::UITip* t : tips->Tips()) texts.push_back(t->Info->Text());
    EXPECT_EQ(texts, (std::vector<std::string>{"Tap here to go back", "Start the export"})) << "shown reversed";
    // World coordinates are used because the tips and the buttons sit under different parents, so
    // their local positions could not be compared.
    auto centre = [](Engine::SceneObject* o) { return Engine::UI::RectOf(o)->WorldRect().Center(); };
    const glm::vec2 back = centre(Editor()->Status->LeftBar()->BackIcon->Owner());
    const glm::vec2 start = centre(Editor()->ToolBar->Owner()->FindChild("ExportBtn"));
    // The earlier comparison of texts does not end the test on a mismatch. This one does, before
    // the list is indexed.
    ASSERT_EQ(tips->Tips().size(), 2u);
    EXPECT_NEAR(tips->Tips()[0]->Tip().pos.x, back.x, 0.5f);
    EXPECT_NEAR(tips->Tips()[0]->Tip().pos.y, back.y, 0.5f);
    EXPECT_NEAR(tips->Tips()[1]->Tip().pos.x, start.x, 0.5f);
    EXPECT_NEAR(tips->Tips()[1]->Tip().pos.y, start.y, 0.5f);
    EXPECT_TRUE(ui->SavePng(ShotPath("export-screen-tips.png")));
}

TEST_F(ExportScreen, InLandscapeThePreviewGrowsOverTheStripsWhileTheScreenSlidesIn) {
    ASSERT_NE(OpenShort(), nullptr);
    auto height = [](Engine::SceneObject* o) { return Engine::UI::RectOf(o)->Height(); };
    Engine::SceneObject* view = Editor()->View()->Owner();
    Engine::SceneObject* toolBar = Editor()->ToolBar->Owner();
    // The heights are read before the tap, as the view and the tool bar change with the screen.
    // The view's value is needed again at the end to show that it returns to its old size.
    const float before = height(view);
    const float pane = height(Editor()->LandscapeRight->Owner());
    const float band = Editor()->Layout->BottomHeight();
    // The view needs more than 100 units to grow. The two checks during the slide each keep 10
    // units away from the start and end heights, and with little room no height could satisfy
    // both.
    ASSERT_LT(before, pane - band - 100.0f);
    TapExportButton();
    // Advances by half the slide's duration, so the height has to lie between its two ends. A jump
    // at the start or at the end would fail one of the two checks.
    ui->Advance(UIExportEditor::SlideSeconds / 2);
    EXPECT_GT(height(view), before + 10.0f) << "it grows during the slide";
    EXPECT_LT(height(view), pane - band - 10.0f);
    ui->Step(30);
    // The final height is the pane without the bottom band. With a pane of 800 and a band of 100
    // it would be 700.
    EXPECT_NEAR(height(view), pane - band, 1.0f) << "down to the bottom band";
    EXPECT_NEAR(height(toolBar), UICanvasApp::ExportToolBarHeight, 0.5f) << "the tool bar takes the band";
    EXPECT_FALSE(Editor()->View()->FullScreen->Owner()->ActiveSelf());
    EXPECT_FALSE(Editor()->Split->Owner()->ActiveSelf()) << "no height to drag meanwhile";
    EXPECT_TRUE(ui->SavePng(ShotPath("export-screen-landscape-layout.png")));

    TapPath("EditorCanvas/LandscapeLeft/StatusLeft/BackIcon");
    ui->Step(30);
    EXPECT_FALSE(Screen()->Shown());
    EXPECT_NEAR(height(view), before, 1.0f) << "the view's own height again";
    EXPECT_NEAR(height(toolBar), UICanvasApp::ToolBarHeight, 0.5f);
    EXPECT_TRUE(Editor()->View()->FullScreen->Owner()->ActiveSelf());
    EXPECT_TRUE(Editor()->Split->Owner()->ActiveSelf());
}

// In portrait the node strip fades instead of the view growing. The tool bar's height is noted
// first to show that it keeps it.
TEST_F(ExportScreen, InPortraitTheNodeStripFadesOutAndBackIn) {
    ASSERT_NE(Open(600, 1000), nullptr);
    Engine::SceneObject* strip = Editor()->NodeContainer;
    auto alpha = [strip] { return Engine::UI::CanvasGroup::AlphaOf(strip); };
    const float toolBar = Engine::UI::RectOf(Editor()->ToolBar->Owner())->Height();
    EXPECT_FLOAT_EQ(alpha(), 1.0f);
    TapPath("EditorCanvas/Portrait/ToolBar/ExportBtn");
    // Half way through, the opacity has to be clearly between 0 and 1, which proves a fade and not
    // a switch.
    ui->Advance(UIExportEditor::SlideSeconds / 2);
    EXPECT_GT(alpha(), 0.05f);
    EXPECT_LT(alpha(), 0.95f);
    ui->Step(30);
    ASSERT_TRUE(Screen()->Shown());
    EXPECT_FLOAT_EQ(alpha(), 0.0f);
    EXPECT_FLOAT_EQ(Engine::UI::RectOf(Editor()->ToolBar->Owner())->Height(), toolBar) << "only landscape grows it";
    // With true the closing is animated, so steps are needed before the strip is fully visible.
    Screen()->Deactivate(true);
    ui->Step(30);
    EXPECT_FLOAT_EQ(alpha(), 1.0f);
    // Closed at once, it is back at once.
    TapPath("EditorCanvas/Portrait/ToolBar/ExportBtn");
    ui->Step(30);
    // With false there is no animation. The next check follows without a step in between, so the
    // opacity has to be restored inside the call.
    Screen()->Deactivate(false);
    EXPECT_FLOAT_EQ(alpha(), 1.0f);
}

} // namespace QvTest

namespace QvTest {

// The window turned while the screen shows: the editor closes it and builds its regions for the
// new shape, whichever way it turned.
class ExportScreenTurned : public ExportScreen {
protected:
    // Opens the editor in one shape, shows the screen, changes the window's size and waits for the
    // other layout. The button's path belongs to the old shape, builtProp to the new one, so
    // finding builtProp proves the rebuild.
    void TurnWhileShown(glm::ivec2 from, glm::ivec2 to, const std::string& button, const std::string& builtProp) {
        ASSERT_NE(Open(from.x, from.y), nullptr);
        TapPath(button);
        ui->Step(30);
        ASSERT_TRUE(Screen()->Shown());
        ui->SetScreenSize(to.x, to.y);
        // Waits until the new pane exists and the editor's cover is hidden, whichever comes last,
        // and gives up after 90 steps. The checks below then report what is missing instead of the
        // test hanging.
        for (int i = 0; i < 90 && !(Find(builtProp) && !Editor()->Cover->Owner()->ActiveSelf()); ++i) ui->Step();
        ui->Step(3);
        ASSERT_NE(Find(builtProp), nullptr) << "the regions of the new shape";
        EXPECT_TRUE(Editor()->IsShown());
        // The rebuild may leave no screen at all, so a null pointer counts as closed.
        EXPECT_FALSE(Screen() && Screen()->Shown());
        // The screen fades the node strip out while it shows. Closing through the turn must
        // restore it as well, or the strip would stay invisible in the new layout.
        EXPECT_FLOAT_EQ(Engine::UI::CanvasGroup::AlphaOf(Editor()->NodeContainer), 1.0f);
    }
};

// Starts at 600 by 1000 and turns to 1280 by 800, where the property pane is found under the left
// half.
TEST_F(ExportScreenTurned, FromPortraitToLandscape) {
    TurnWhileShown({600, 1000}, {1280, 800}, "EditorCanvas/Portrait/ToolBar/ExportBtn",
                   "EditorCanvas/LandscapeLeft/Prop");
}

// The opposite turn: the export button is in the right half of the landscape layout, and the
// single portrait column has to replace both halves.
TEST_F(ExportScreenTurned, FromLandscapeToPortrait) {
    TurnWhileShown({1280, 800}, {600, 1000}, "EditorCanvas/LandscapeRight/ToolBar/ExportBtn",
                   "EditorCanvas/Portrait/Prop");
}

} // namespace QvTest

namespace QvTest {

// In portrait the status bar is the screen's only bar: it carries the way back, which closes the
// screen, and hides it again for the layer.
TEST_F(ExportScreen, InPortraitTheStatusBarsBackButtonClosesTheScreen) {
    ASSERT_NE(Open(600, 1000), nullptr);
    Engine::SceneObject* back = Find("EditorCanvas/Portrait/Status/OnBackExtend");
    // The button exists from the start and is merely inactive, so the same pointer can be used
    // before, during and after the screen.
    ASSERT_NE(back, nullptr);
    EXPECT_FALSE(back->ActiveInHierarchy()) << "no way back from the layer";
    TapPath("EditorCanvas/Portrait/ToolBar/ExportBtn");
    ui->Step(30);
    ASSERT_TRUE(Screen()->Shown());
    ASSERT_TRUE(back->ActiveInHierarchy());
    const auto name = Engine::UI::RectOf(Editor()->Status->Name->Owner())->WorldRect();
    // The title's left edge must not lie left of the button's right edge, give or take half a
    // unit, or the two would overlap.
    EXPECT_GE(name.x, Engine::UI::RectOf(back)->WorldRect().Max().x - 0.5f) << "the title follows the button";
    TapPath("EditorCanvas/Portrait/Status/OnBackExtend");
    ui->Step(30);
    EXPECT_FALSE(Screen()->Shown());
    EXPECT_FALSE(back->ActiveInHierarchy());
}

} // namespace QvTest

namespace QvTest {

// The way back sits in another place in portrait: the tip has to point at the status bar's own
// button, where landscape uses the icon of the left bar.
TEST_F(ExportScreen, InPortraitTheWayBackTipPointsAtTheBackButton) {
    ASSERT_NE(Open(600, 1000), nullptr);
    TapPath("EditorCanvas/Portrait/ToolBar/ExportBtn");
    ui->Step(30);
    ASSERT_TRUE(Screen()->Shown());
    Quorvel::UI::UITipManager* tips = Quorvel::UI::UITipManager::Instance();
    ASSERT_NE(tips, nullptr);
    tips->Activate();
    ui->Step();
    // Ends the test if a tip is missing, as the lines below index the list.
    ASSERT_EQ(tips->Tips().size(), 2u);
    const glm::vec2 back = Engine::UI::RectOf(Editor()->Status->OnBackExtend->Owner())->WorldRect().Center();
    EXPECT_EQ(tips->Tips()[0]->Info->Text(), "Tap here to go back");
    EXPECT_NEAR(tips->Tips()[0]->Tip().pos.x, back.x, 0.5f);
    EXPECT_NEAR(tips->Tips()[0]->Tip().pos.y, back.y, 0.5f);
}

} // namespace QvTest

namespace QvTest {

// The screen lays texts out for the export size; a settings change there (the template switch,
// the quality) draws the picture again, and the text must stay where the editor showed it, not
// scaled up into a corner.
TEST_F(ExportScreen, ASettingChangedOnTheScreenKeepsTheTextInPlace) {
    ASSERT_NE(OpenShort(1.0f, 10.0f), nullptr);
    // The operation is queued and not run at once, so the steps that follow are needed before the
    // node exists. The check for exactly one child makes sure that any lit pixels come from this
    // text.
    Quorvel::Ops::OPManager::Main().Enqueue(std::make_shared<Quorvel::Ops::OPNewNode>("_NewNode/_Text"));
    ui->Step(30);
    auto& project = Quorvel::OpenProject::Current();
    ASSERT_EQ(project.Root->Children().size(), 1u);
    // The lit pixels of the output picture: how many, and their mean x and y as fractions.
    auto lit = [&](float& cx, float& cy) {
        // The target is fetched anew on every call, because its size differs between the export
        // screen and the editor.
        const auto& rt = project.Output->RT;
        const int w = rt->Width(), h = rt->Height();
        std::vector<unsigned char> px(static_cast<size_t>(w) * h * 4);
        if (!rt->ReadPixels(0, 0, w, h, Engine::TextureFormat::RGBA8, px.data())) return 0;
        double sx = 0, sy = 0;
        int n = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (px[(static_cast<size_t>(y) * w + x) * 4] > 128) {
                    sx += x;
                    sy += y;
                    ++n;
                }
        cx = n ? static_cast<float>(sx / n / w) : -1.0f;
        cy = n ? static_cast<float>(sy / n / h) : -1.0f;
        return n;
    };
    // Seeking makes the frame anew. Without it the old picture could be measured and the changed
    // setting would have no effect on the result.
    auto redraw = [&] {
        project.FetchMgr->DoSeekImmediately(project.Root);
        ui->Step(30);
    };
    TapExportButton();
    ui->Step(30);
    ASSERT_TRUE(Screen()->Shown());
    // The first key reaches into a group by its path, the second is a row of its own. Both changes
    // are made on the same open screen, so the second round runs with the first setting still in
    // force.
    for (const char* key : {"_export_template_settings/_export_append_template", "_export_quality_preset"}) {
        SetValue(key, 1.0f);
        redraw();
        float cx = 0, cy = 0;
        // The count has to be checked too, since a few stray pixels around the middle would also
        // give a mean near 0.5.
        EXPECT_GT(lit(cx, cy), 100) << key << ": the text shows";
        // The text has to stay centred within 8 % of the width and height. Scaled up into a corner
        // its mean would move well beyond that.
        EXPECT_NEAR(cx, 0.5f, 0.08f) << key;
        EXPECT_NEAR(cy, 0.5f, 0.08f) << key;
    }
    EXPECT_TRUE(ui->SavePng(ShotPath("export-screen-text-after-change.png")));
    // Back in the editor the text is drawn at the preview size in the same place.
    TapPath("EditorCanvas/LandscapeLeft/StatusLeft/BackIcon");
    ui->Step(30);
    redraw();
    float cx = 0, cy = 0;
    // The number of lit pixels depends on the picture's size, so the bound is lower here than at
    // the export size, while the expected centre stays the same.
    EXPECT_GT(lit(cx, cy), 50);
    EXPECT_NEAR(cx, 0.5f, 0.08f);
    EXPECT_NEAR(cy, 0.5f, 0.08f);
}

} // namespace QvTest
