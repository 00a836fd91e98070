// The MINI screen through the UI harness: a template with exposed parameters and a main video
// opens in MINI mode, its bar follows the grouping, linked numbers move together on the wheel,
// a release near the start snaps, the trimmed range is what the export holds, and leaving the
// screen removes only the copy of the picked media.
#include "MINIScreenFixture.h"

#include <chrono>
#include <fstream>
#include "model/ProjectConfig.h"

#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "mini/MINIParamFloat.h"
#include "ops/OPManager.h"
#include "ops/OPNewNode.h"
#include "ui/mini/MINIParam.h"
#include "ui/mini/UIMINIParamBottom.h"
#include "ui/mini/UIMINIParamScroll.h"
#include "ui/mini/UIMINIParamUp.h"
#include "ui/mini/UIMINIPreview.h"
#include "ui/export/ExportStartChecks.h"
#include "ui/kit/UIDlg.h"
#include "ui/kit/UILoading.h"
#include "ui/kit/UIOverlay.h"
#include "ui/editor/canvas/UICanvasApp.h"
#include "ui/viewport/UIViewContainer.h"
#include "ui/viewport/UIViewport.h"

namespace QvTest {

using Quorvel::UI::MINIParamFloat;
using Quorvel::UI::UIMINIParamItem;
using Quorvel::UI::UIMINIParamScroll;

class MINIScreen : public MINIScreenTest {
protected:
    // A video (main layer) and an image: both rotations share the name "Spin" (1 and 5), the
    // image's opacity sits in the group "Look".
    void MakeTemplate(float seconds = 4.0f) {
        OpenEditor();
        clip = Clip("clip.mp4", seconds);
        const std::string still = Scratch("still.png");
        ASSERT_TRUE(Ffmpeg("-f lavfi -i color=c=red:size=64x64 -frames:v 1", still));
        video = Import(clip);
        image = Import(still);
        ASSERT_TRUE(video && image);
        video->MainMINI = true;
        spinVideo = std::dynamic_pointer_cast<Quorvel::Data::PFloat>(TransformParam(video, "_rotation"));
        spinImage = std::dynamic_pointer_cast<Quorvel::Data::PFloat>(TransformParam(image, "_rotation"));
        spinVideo->Value = 1.0f;
        spinImage->Value = 5.0f;
        Expose(spinVideo, "Spin");
        Expose(spinImage, "Spin");
        Expose(TransformParam(image, "_opacity"), "Fade", "Look");
        Save();
        folder = ProjectFolder();
    }
    std::vector<std::string> Buttons(UIMINICanvas* m) {
        std::vector<std::string> out;
        for (auto* item : m->ParamBottom->Items()) out.push_back(item->IsBackBtn() ? "<back>" : item->Label->Text());
        return out;
    }
    UIMINIParamScroll* Wheel(UIMINICanvas* m, int i = 0) {
        auto* f = dynamic_cast<MINIParamFloat*>(m->ParamUP->Param().get());
        return f && i < static_cast<int>(f->Wheels.size()) ? f->Wheels[i] : nullptr;
    }
    // A text layer added to the project's root as the new-layer menu adds it (null when none was).
    std::shared_ptr<Node> AddText() {
        auto& project = Quorvel::OpenProject::Current();
        project.Context->AddForGroup = project.Root;
        auto op = std::make_shared<Quorvel::Ops::OPNewNode>("_NewNode/_Text2");
        Quorvel::Ops::OPManager::Main().Enqueue(op);
        ui->Step(10);
        return op->Created();
    }
    // Current rotations of the template's layers as MINI shows them.
    float Rotation(const std::string& layerName) {
        for (const auto& p : Quorvel::OpenProject::Current().Root->GetAllParams(false))
            if (p->Name == "_rotation" && p->Prop && p->Prop->Node &&
                static_cast<Node*>(p->Prop->Node)->Name == layerName)
                return p->Value;
        return -1.0f;
    }

    std::string clip, folder;
    std::shared_ptr<Node> video, image;
    std::shared_ptr<Quorvel::Data::PFloat> spinVideo, spinImage;
};

TEST_F(MINIScreen, ATemplateOpensWithItsControlsGroupedAndItsMediaPicked) {
    MakeTemplate();
    const std::string videoName = video->Name, imageName = image->Name;
    UIMINICanvas* m = OpenMINI(folder, clip);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(picks, 1) << "the main video's media is picked first";
    auto ctx = Quorvel::OpenProject::Current().Context;
    EXPECT_TRUE(ctx->IsMINI());
    ASSERT_NE(m->Main(), nullptr);
    EXPECT_EQ(m->Main()->Name, videoName);
    EXPECT_EQ(m->ExposedParams().size(), 3u);
    // Ungrouped first (the shared name is one control), then the group's button.
    EXPECT_EQ(Buttons(m), (std::vector<std::string>{"Spin", "Look"}));
    EXPECT_FLOAT_EQ(Quorvel::ProjectConfig::Instance().FPS(), 30.0f) << "the main video's rate";
    int w = 0, h = 0;
    Quorvel::ProjectConfig::Instance().GetRes(w, h, false);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 180);

    // The group opens a second level one frame later: a back button and its control.
    ui->Tap(m->ParamBottom->Items()[1]->Owner());
    ui->Step(2);
    EXPECT_EQ(Buttons(m), (std::vector<std::string>{"<back>", "Fade"}));
    EXPECT_NEAR(Engine::UI::RectOf(m->ParamBottom->Items()[0]->Owner())->Rect().width, UIMINIParamItem::BackWidth,
                0.5f);
    ui->Tap(m->ParamBottom->Items()[0]->Owner());
    ui->Step(2);
    EXPECT_EQ(Buttons(m), (std::vector<std::string>{"Spin", "Look"}));
    EXPECT_TRUE(ui->SavePng(ShotPath("mini-screen.png")));
    (void)imageName;
}

// Escape hides the shown control's panel, as a second tap on its button does; with no panel
// shown it leaves the screen as it is (leaving would drop what was changed).
TEST_F(MINIScreen, EscapeHidesTheShownControlsPanel) {
    MakeTemplate();
    UIMINICanvas* m = OpenMINI(folder, clip);
    ASSERT_NE(m, nullptr);
    ui->Tap(m->ParamBottom->Items()[0]->Owner());
    ui->Step(2);
    ASSERT_TRUE(m->ParamUP->Owner()->ActiveSelf());
    const float shown = m->ParamUP->GetLayoutHeight();
    EXPECT_GT(shown, 0.0f);
    ui->Key(Engine::Key::Escape);
    ui->Step(2);
    EXPECT_FALSE(m->ParamUP->Owner()->ActiveSelf());
    EXPECT_EQ(m->ParamUP->GetLayoutHeight(), 0.0f);
    ui->Key(Engine::Key::Escape);
    ui->Step(2);
    EXPECT_TRUE(m->Owner()->ActiveInHierarchy()) << "Escape alone never leaves the screen";
    EXPECT_TRUE(Quorvel::OpenProject::Current().Context->IsMINI());
    ui->Tap(m->ParamBottom->Items()[0]->Owner()); // the button shows it again
    ui->Step(2);
    EXPECT_TRUE(m->ParamUP->Owner()->ActiveSelf());
    EXPECT_EQ(m->ParamUP->GetLayoutHeight(), shown);
}

// The editor's zoom and pan live in the output group's transform, which MINI shares: a template
// opened after zooming out in the editor still shows its whole picture, centred.
TEST_F(MINIScreen, AnEditorZoomDoesNotCarryIntoTheMINIPicture) {
    MakeTemplate();
    Quorvel::UI::UIViewport* editorView = Editor()->View()->Viewport;
    editorView->RefreshCorners();
    editorView->Zoom({0.5f, 0.0f}, editorView->BL() + editorView->ScreenSize() * 0.8f, false);
    editorView->Move({40.0f, -30.0f});
    ASSERT_NE(editorView->CurrentZoom(), 1.0f);
    UIMINICanvas* m = OpenMINI(folder, clip);
    ASSERT_NE(m, nullptr);
    EXPECT_FLOAT_EQ(m->Viewport->CurrentZoom(), 1.0f);
    EXPECT_NEAR(m->Viewport->CurrentPan().x, 0.5f, 1e-5f);
    EXPECT_NEAR(m->Viewport->CurrentPan().y, 0.5f, 1e-5f);
}

// The mouse wheel over a number's dial turns it a short tick (a twentieth of the range) per
// notch, up for more, and the linked number follows.
TEST_F(MINIScreen, TheMouseWheelTurnsANumbersDial) {
    MakeTemplate();
    const std::string videoName = video->Name, imageName = image->Name;
    UIMINICanvas* m = OpenMINI(folder, clip);
    ASSERT_NE(m, nullptr);
    ui->Tap(m->ParamBottom->Items()[0]->Owner());
    ui->Step(2);
    UIMINIParamScroll* wheel = Wheel(m);
    ASSERT_NE(wheel, nullptr);
    auto* control = dynamic_cast<MINIParamFloat*>(m->ParamUP->Param().get());
    ASSERT_NE(control, nullptr);
    const float range = control->Float->FloatParams[0]->Range();
    wheel->RefreshCorners();
    ui->Wheel(wheel->Center(), {0.0f, 2.0f});
    ui->Step(2);
    EXPECT_NEAR(Rotation(videoName), 1.0f + 2.0f * range / 20.0f, 1e-3f);
    EXPECT_NEAR(Rotation(imageName) - Rotation(videoName), 4.0f, 1e-3f);
    ui->Wheel(wheel->Center(), {0.0f, -3.0f});
    ui->Step(2);
    EXPECT_NEAR(Rotation(videoName), 1.0f - range / 20.0f, 1e-3f);
}

TEST_F(MINIScreen, LinkedNumbersMoveTogetherAndAReleaseNearTheStartSnaps) {
    MakeTemplate();
    const std::string videoName = video->Name, imageName = image->Name;
    UIMINICanvas* m = OpenMINI(folder, clip);
    ASSERT_NE(m, nullptr);
    ui->Tap(m->ParamBottom->Items()[0]->Owner());
    ui->Step(2);
    UIMINIParamScroll* wheel = Wheel(m);
    ASSERT_NE(wheel, nullptr);
    EXPECT_EQ(wheel->TickCount(), 60);
    auto* control = dynamic_cast<MINIParamFloat*>(m->ParamUP->Param().get());
    ASSERT_NE(control, nullptr);
    ASSERT_EQ(control->Float->FloatParams.size(), 1u);
    const float range = control->Float->FloatParams[0]->Range();
    wheel->RefreshCorners();
    const float width = wheel->Size().x;
    const glm::vec2 c = wheel->Center();
    // Leftwards raises the value, 0.8 x range per width: held two units up, the leader reads 3
    // and the follower 7.
    const float dx = 2.0f / (0.8f * range) * width;
    ui->Press(c);
    for (int i = 1; i <= 10; ++i) ui->Move(c - glm::vec2(dx * static_cast<float>(i) / 10.0f, 0.0f));
    EXPECT_NEAR(Rotation(videoName), 3.0f, 0.05f);
    EXPECT_NEAR(Rotation(imageName) - Rotation(videoName), 4.0f, 1e-3f);
    // Released there, within 1 % of the range from the start: both snap back onto their starts.
    ui->Release();
    ui->Step(2);
    EXPECT_FLOAT_EQ(Rotation(videoName), 1.0f);
    EXPECT_FLOAT_EQ(Rotation(imageName), 5.0f);
    EXPECT_FALSE(wheel->Flinging());

    // A longer drag stays where it is released; the follower keeps its distance.
    ui->Drag(c, c - glm::vec2(dx * 20.0f, 0.0f), 20);
    ui->Advance(1.0); // any fling settles
    EXPECT_GT(Rotation(videoName), 20.0f);
    EXPECT_NEAR(Rotation(imageName) - Rotation(videoName), 4.0f, 1e-3f);
    // Exactly: the leader set to 3 gives 7.
    control->Float->Update(3.0f, 0);
    EXPECT_FLOAT_EQ(Rotation(videoName), 3.0f);
    EXPECT_FLOAT_EQ(Rotation(imageName), 7.0f);
    // A double tap returns both to their starts.
    ui->DoubleTap(c);
    ui->Step(2);
    EXPECT_FLOAT_EQ(Rotation(videoName), 1.0f);
    EXPECT_FLOAT_EQ(Rotation(imageName), 5.0f);
    EXPECT_TRUE(ui->SavePng(ShotPath("mini-screen-wheel.png")));
}

TEST_F(MINIScreen, TheTrimmedRangeIsWhatTheExportHoldsAndLeavingKeepsThePersonsFile) {
    MakeTemplate(4.0f);
    UIMINICanvas* m = OpenMINI(folder, clip);
    ASSERT_NE(m, nullptr);
    auto* strip = m->Preview;
    ASSERT_NE(strip, nullptr);
    // The strip shows thumbnails of the main video, as many as fill its width.
    // (They are decoded in the background, in real time.)
    for (int i = 0; i < 1000 && strip->ShownThumbnails() == 0; ++i) {
        ui->Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_GT(strip->ThumbnailCount(), 3);
    EXPECT_EQ(strip->ShownThumbnails(), strip->ThumbnailCount());
    strip->RefreshCorners();
    // The left handle a quarter in, the right one a quarter back.
    auto handle = [](Quorvel::UI::UIMINIPreviewTrim* t) { return Engine::UI::UiHarness::CenterOf(t->Owner()); };
    const glm::vec2 bl = strip->Preview2Pos(0.0f, true), br = strip->Preview2Pos(1.0f, false);
    const float span = br.x - bl.x;
    ui->Drag(handle(strip->TrimLeftHandle), handle(strip->TrimLeftHandle) + glm::vec2(span * 0.25f, 0.0f), 10);
    ui->Drag(handle(strip->TrimRightHandle), handle(strip->TrimRightHandle) - glm::vec2(span * 0.25f, 0.0f), 10);
    ui->Step(5);
    const auto& line = *m->Main()->TimeLine;
    EXPECT_GT(line.Start, 0.5f);
    EXPECT_LT(line.End, 3.5f);
    EXPECT_GT(strip->TrimmedLook(), 0.99f) << "trimmed by more than 1 %: the outline shows";
    const float kept = line.End - line.Start;
    EXPECT_TRUE(ui->SavePng(ShotPath("mini-screen-trimmed.png")));

    ui->Tap(m->ExportButton->Owner());
    const std::string out = RunExport();
    ASSERT_FALSE(out.empty());
    // (End - Start) x fps frames, the last one started within the kept range.
    EXPECT_EQ(ProbedFrames(out), static_cast<int>(std::ceil(kept * 30.0f - 1.0f)) + 1) << kept * 30.0f;

    // The export's overlay goes once the screen has seen the export end.
    auto* loading = Quorvel::UI::UIOverlay::Existing()->Loading;
    for (int i = 0; i < 300 && loading->Shown(); ++i) ui->Step();
    EXPECT_FALSE(loading->Shown());

    // Leaving: the copy in the project's media folder goes, the person's file stays.
    const std::string copy = std::dynamic_pointer_cast<Quorvel::Logic::NodeMedia>(m->Main())->GetAssetPath();
    EXPECT_NE(copy, clip);
    EXPECT_TRUE(fs::exists(copy));
    ui->Tap(m->BackButton->Owner());
    ui->Step(5);
    EXPECT_FALSE(m->IsShown());
    EXPECT_FALSE(fs::exists(copy));
    EXPECT_TRUE(fs::exists(clip));
    EXPECT_FALSE(Quorvel::OpenProject::Current().Context->IsMINI());
}

} // namespace QvTest

namespace QvTest {

// The overlay over a running export has a close button: it stops the export without a file and
// leaves the person on the MINI screen.
TEST_F(MINIScreen, TheExportOverlaysCloseButtonStopsTheExport) {
    MakeTemplate(4.0f);
    UIMINICanvas* m = OpenMINI(folder, clip);
    ASSERT_NE(m, nullptr);
    ui->Tap(m->ExportButton->Owner());
    ui->Step(2);
    ASSERT_TRUE(App::Exporter->Exporting());
    auto* loading = Quorvel::UI::UIOverlay::Existing()->Loading;
    ASSERT_TRUE(loading->Shown());
    ASSERT_TRUE(loading->CloseBtn->Owner()->ActiveSelf());
    ui->Tap(loading->CloseBtn->Owner());
    ui->Step(20);
    EXPECT_TRUE(App::Exporter->Stopped());
    EXPECT_FALSE(App::Exporter->Succeeded());
    // The kept start's frame is fetched again, then the player rests.
    for (int i = 0; i < 600 && m->PlayerState() != "_None"; ++i) {
        ui->Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(m->PlayerState(), "_None");
    EXPECT_TRUE(m->IsShown());
    EXPECT_FALSE(loading->Shown());
    EXPECT_NEAR(m->Main()->LocalTime, m->Main()->TimeLine->Start, 0.05f) << "the picture is back at the kept start";
}

} // namespace QvTest

namespace QvTest {

// A template with a text layer over its main video: the first opening settles by itself, without
// any input, with the loading overlay gone and the strip filled.
TEST_F(MINIScreen, ATemplateWithATextLayerSettlesWithoutInput) {
    MakeTemplate();
    ASSERT_NE(AddText(), nullptr);
    Save();
    const auto start = std::chrono::steady_clock::now();
    UIMINICanvas* m = OpenMINI(folder, clip);
    ASSERT_NE(m, nullptr);
    auto* loading = Quorvel::UI::UIOverlay::Existing()->Loading;
    int steps = 0;
    for (; steps < 600 && ((loading && loading->Shown()) || m->Preview->ShownThumbnails() == 0); ++steps) ui->Step();
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::fprintf(stderr, "log: settled after %d steps, %.2f s\n", steps, secs);
    EXPECT_TRUE(!loading || !loading->Shown()) << "the loading overlay went";
    EXPECT_GT(m->Preview->ShownThumbnails(), 0);
}

} // namespace QvTest

namespace QvTest {

// A file where the export would go (an earlier export, or the very video the template came from)
// is replaced only once the person agrees; saying no leaves it as it was.
TEST_F(MINIScreen, ExportAsksBeforeReplacingAFileOfTheSameName) {
    MakeTemplate(2.0f);
    UIMINICanvas* m = OpenMINI(folder, clip);
    ASSERT_NE(m, nullptr);
    const std::string planned = Quorvel::UI::ExportStartChecks::PlannedOutput();
    ASSERT_FALSE(planned.empty());
    fs::create_directories(fs::path(planned).parent_path());
    std::ofstream(planned) << "the person's own file";
    auto* dlg = Quorvel::UI::UIOverlay::Existing()->Dlg;
    ASSERT_NE(dlg, nullptr);

    ui->Tap(m->ExportButton->Owner());
    ui->Step(2);
    ASSERT_TRUE(dlg->Shown()) << "asked first";
    EXPECT_FALSE(App::Exporter->Exporting());
    ui->Tap(dlg->BtnNo->Owner());
    ui->Step(2);
    EXPECT_FALSE(App::Exporter->Exporting());
    EXPECT_EQ(fs::file_size(planned), std::string("the person's own file").size()) << "left as it was";

    ui->Tap(m->ExportButton->Owner());
    ui->Step(2);
    ASSERT_TRUE(dlg->Shown());
    ui->Tap(dlg->BtnOK->Owner());
    const std::string out = RunExport();
    EXPECT_EQ(out, planned);
    EXPECT_GT(ProbedFrames(out), 0) << "replaced by the export";
}

} // namespace QvTest

namespace QvTest {

// A main layer that is no media (a text) fills the strip with its own picture, the right way up:
// its render target is shown as the node strip shows it, not flipped as decoded frames are.
TEST_F(MINIScreen, AMainTextLayersStripShowsItsPictureTheRightWayUp) {
    OpenEditor();
    const auto text = AddText();
    ASSERT_NE(text, nullptr);
    text->MainMINI = true;
    Save();
    UIMINICanvas* m = OpenMINI(ProjectFolder(), "");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(picks, 0) << "a text asks for no media";
    for (int i = 0; i < 300 && m->Preview->ShownThumbnails() == 0; ++i) ui->Step();
    ASSERT_GT(m->Preview->ShownThumbnails(), 0);
    for (int i = 0; i < m->Preview->ThumbnailCount(); ++i) {
        auto* t = m->Preview->ThumbnailAt(i);
        if (!t->texture) continue;
        EXPECT_GT(t->uvRect.height, 0.0f) << i << ": upright";
    }
    EXPECT_TRUE(ui->SavePng(ShotPath("mini-screen-text-strip.png")));
}

} // namespace QvTest

namespace QvTest {

// A main text layer whose opacity rises over its ten seconds: each seek shows the picture of its
// own time, late seeks included, and a seek back to the start shows the first picture again.
TEST_F(MINIScreen, ASeekOnAMainTextLayerShowsThePictureOfThatTime) {
    OpenEditor();
    auto& project = Quorvel::OpenProject::Current();
    const auto text = AddText();
    ASSERT_NE(text, nullptr);
    text->MainMINI = true;
    auto opacity = std::dynamic_pointer_cast<Quorvel::Data::AnimParam>(text->Transform()->GetParam("_opacity"));
    ASSERT_NE(opacity, nullptr);
    opacity->Value = 0.0f;
    ASSERT_NE(opacity->ForceAddKeyFrame(0.0f), nullptr);
    opacity->Value = 1.0f;
    ASSERT_NE(opacity->ForceAddKeyFrame(1.0f), nullptr);
    Save();
    UIMINICanvas* m = OpenMINI(ProjectFolder(), "");
    ASSERT_NE(m, nullptr);
    for (int i = 0; i < 300 && m->Preview->ShownThumbnails() == 0; ++i) ui->Step();
    auto main = m->Main();
    ASSERT_NE(main, nullptr);
    const float d = main->GetTimeLineDuration();
    auto brightness = [&] {
        std::vector<unsigned char> px;
        if (!ui->Capture(px) || px.empty()) return -1.0;
        double sum = 0;
        for (size_t i = 0; i < px.size(); i += 4) sum += px[i];
        return sum / static_cast<double>(px.size() / 4);
    };
    double last = -1.0, first = -1.0;
    for (float t : {0.0f, 1.0f, 5.0f, 6.9f, 9.0f}) {
        SCOPED_TRACE(t);
        m->Seek(t / d);
        ui->Step(30);
        EXPECT_NEAR(project.Root->CCurTime, t, 1e-3f) << "the frame drawn is the frame of the seek";
        const double b = brightness();
        if (b < 0.0) GTEST_SKIP() << "no picture to read";
        EXPECT_GT(b, last) << "the text shows stronger later on";
        last = b;
        if (first < 0.0) first = b;
    }
    m->Seek(0.0f);
    ui->Step(30);
    EXPECT_DOUBLE_EQ(brightness(), first);
}

} // namespace QvTest

#include "mini/MINIHooks.h"

namespace QvTest {

// A panel of the screen (the face panel choosing another face) moves the preview's play
// indicator through the MINI hooks: it lands at that fraction of the strip.
TEST_F(MINIScreen, PanelsMoveThePreviewsPlayIndicatorThroughTheHooks) {
    MakeTemplate();
    UIMINICanvas* m = OpenMINI(folder, clip);
    ASSERT_NE(m, nullptr);
    ASSERT_NE(m->Preview, nullptr);
    auto& move = Quorvel::MINI::MINIHooks::Get().SetPreviewIndicator;
    ASSERT_TRUE(move);
    auto x = [&] { return Engine::UI::RectOf(m->Preview->Indicator->Owner())->AnchoredPosition().x; };
    move(0.0f);
    const float start = x();
    move(1.0f);
    const float end = x();
    ASSERT_GT(end, start);
    move(0.25f);
    EXPECT_NEAR(x(), start + 0.25f * (end - start), 0.5f);
    EXPECT_TRUE(m->Preview->Time->Owner()->ActiveSelf()) << "the time shows beside it";
}

} // namespace QvTest
