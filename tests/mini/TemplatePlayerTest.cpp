// Templates through the harness: a project exported with the template switch on carries itself;
// the importer's panel reads the video back into a new project shown in the template player and
// into the open project as one group layer; in the player a 20 s clip replaces a 5 s slot
// through a window dragged to the middle (7.5 to 12.5 s), and the result exports.
#include "TemplatePlayerFixture.h"

#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "core/Env.h"
#include "core/Extension.h"
#include "model/params/ConstParams.h"
#include "ops/OPManager.h"
#include "ops/OPNewNode.h"
#include "engine/ui/InputField.h"
#include "ui/mini/TPAssetItem.h"
#include "ui/mini/UIMediaReplaceItem.h"
#include "ui/mini/UIMINIParamScroll.h"
#include "ui/mini/UITemplateImporter.h"
#include "ui/mini/UIMINIPreview.h"
#include "ui/kit/UILoading.h"
#include "ui/kit/UIOverlay.h"

#include "engine/gpu/ReadBack.h"
#include "media/QVAssetImage.h"
#include "project/ProjectHooks.h"
#include "ui/viewport/UIViewport.h"
#include "support/ScopedValue.h"

#include <algorithm>
#include <array>
#include <set>
#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

namespace QvTest {

using Quorvel::UI::UITemplateImporter;

// The library shows a template's new project with a picture, as it shows a saved project: a
// 64 x 64 PNG in its folder, written from its first drawn frame.
void ExpectLibraryPicture(Engine::UI::UiHarness& ui, const Quorvel::Logic::Node& root) {
    auto setting = root.GetProp<Quorvel::Data::DataProjectSetting>();
    ASSERT_NE(setting, nullptr);
    const fs::path thumb = fs::path(setting->ProjectPath()) / Quorvel::Env::ThumbFileName;
    for (int i = 0; i < 300 && !fs::exists(thumb); ++i) ui.Step();
    ASSERT_TRUE(fs::exists(thumb)) << thumb;
    std::ifstream in(thumb, std::ios::binary);
    const std::string png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GE(png.size(), 24u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    auto be32 = [&](size_t at) {
        return (unsigned(std::uint8_t(png[at])) << 24) | (unsigned(std::uint8_t(png[at + 1])) << 16) |
               (unsigned(std::uint8_t(png[at + 2])) << 8) | unsigned(std::uint8_t(png[at + 3]));
    };
    EXPECT_EQ(be32(16), 64u);
    EXPECT_EQ(be32(20), 64u);
}


// A template with a main layer becomes a project of its own and opens in MINI mode, which first
// asks for the person's media.
TEST_F(TemplatePlayer, AnExportedTemplateWithAMainLayerOpensInMINIMode) {
    OpenEditor();
    const std::string video = ExportTemplate(true);
    ASSERT_FALSE(video.empty());
    pickAnswer = Clip("mine.mp4", 2.0f);
    const int picksBefore = picks;
    UITemplateImporter::Instance()->Activate(video, UITemplateImporter::EMode::New);
    RunImporter();
    UIMINICanvas* m = nullptr;
    for (int i = 0; i < 600 && !((m = UIMINICanvas::Existing()) && m->IsShown() && m->Main()); ++i) ui->Step();
    if (!(m && m->IsShown()))
        for (auto type : {Engine::LogType::Error, Engine::LogType::Warning})
            for (const auto& line : log->Of(type)) std::fprintf(stderr, "log: %s\n", line.c_str());
    ASSERT_TRUE(m && m->IsShown());
    EXPECT_EQ(picks, picksBefore + 1) << "the main layer's media was asked for";
    EXPECT_FALSE(UITemplateImporter::Existing()->IsShown());
    EXPECT_TRUE(Quorvel::OpenProject::Current().Context->IsMINI());
    EXPECT_EQ(AppendSwitch(Quorvel::OpenProject::Current().Root), 0.0f);
    // Loaded as a MINI project opened from the library is: the overlay gone, the strip filled.
    WaitLoaded();
    for (int i = 0; i < 300 && m->Preview->ShownThumbnails() == 0; ++i) ui->Step();
    EXPECT_FALSE(Quorvel::Project::FileManager::Main().IsLoading());
    EXPECT_GT(m->Preview->ShownThumbnails(), 0);
    auto* loading = Quorvel::UI::UIOverlay::Existing()->Loading;
    EXPECT_TRUE(!loading || !loading->Shown()) << "the loading overlay went";
    ExpectLibraryPicture(*ui, *Quorvel::OpenProject::Current().Root);
}

// The importer reads one video frame per engine frame: its panel shows while it works, its bar
// moves through the search and through the reading of the code frames, and a new project is
// made from that one read (the video is not read again).
TEST_F(TemplatePlayer, TheImporterReadsAFramePerFrameShowingItsProgressAndReadsTheVideoOnce) {
    OpenEditor();
    const std::string video = ExportTemplate(true);
    ASSERT_FALSE(video.empty());
    pickAnswer = Clip("mine.mp4", 2.0f);
    UITemplateImporter* importer = UITemplateImporter::Instance();
    importer->Activate(video, UITemplateImporter::EMode::New);
    std::set<std::string> states;
    std::vector<float> reading; // the bar while the code frames are read
    int steps = 0;
    for (; steps < 6000 && importer->IsShown() && importer->State() != "_Finished"; ++steps) {
        ui->Step();
        states.insert(importer->State());
        if (importer->State() == "_Decode" || importer->State() == "_DecodeFetch")
            reading.push_back(importer->Progress());
        if (importer->State().ends_with("Fetch")) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(importer->State(), "_Finished");
    EXPECT_TRUE(importer->IsShown()) << "the panel shows while it reads";
    for (const char* s : {"_FindFirstFrame", "_Decode"}) EXPECT_TRUE(states.count(s)) << s;
    ASSERT_GT(reading.size(), 4u) << "a frame per step, not the whole video at once";
    EXPECT_LT(reading.front(), 0.5f);
    EXPECT_TRUE(std::is_sorted(reading.begin(), reading.end())) << "the bar only moves on";
    EXPECT_TRUE(std::any_of(reading.begin(), reading.end(), [](float p) { return p > 0.0f && p < 1.0f; }));
    EXPECT_FLOAT_EQ(importer->Progress(), 1.0f) << "every code frame read";

    // The code is read: the new project is made without the video.
    std::error_code ec;
    fs::rename(video, video + ".gone", ec);
    ASSERT_FALSE(ec) << ec.message();
    RunImporter();
    UIMINICanvas* m = nullptr;
    for (int i = 0; i < 600 && !((m = UIMINICanvas::Existing()) && m->IsShown() && m->Main()); ++i) ui->Step();
    ASSERT_TRUE(m && m->IsShown()) << "the template opened in MINI mode";
    EXPECT_EQ(importer->Result(), UITemplateImporter::EResult::Succeed);
}

TEST_F(TemplatePlayer, AnExportedTemplateOpensInThePlayerAndALongerClipFillsItsSlotFromTheMiddle) {
    OpenEditor();
    const std::string video = ExportTemplate();
    ASSERT_FALSE(video.empty());

    // Read back through the importer's panel: no main layer, so the template player opens.
    UITemplateImporter::Instance()->Activate(video, UITemplateImporter::EMode::New);
    EXPECT_TRUE(UITemplateImporter::Existing()->IsShown());
    RunImporter();
    for (int i = 0; i < 100 && !(UITP::Existing() && UITP::Existing()->IsShown()); ++i) ui->Step();
    UITP* tp = UITP::Existing();
    ASSERT_NE(tp, nullptr);
    ASSERT_TRUE(tp->IsShown());
    EXPECT_FALSE(UITemplateImporter::Existing()->IsShown());
    WaitLoaded();
    EXPECT_EQ(tp->Mode(), UITP::EMode::TemplateCode);
    ASSERT_NE(tp->Root(), nullptr);
    EXPECT_EQ(AppendSwitch(tp->Root()), 0.0f) << "the new project does not carry itself on";
    ExpectLibraryPicture(*ui, *tp->Root());
    EXPECT_TRUE(Quorvel::OpenProject::Current().Context->IsTP());
    ASSERT_EQ(tp->Videos().size(), 1u);
    EXPECT_EQ(tp->TagNames(), (std::vector<std::string>{"_video"}));
    ASSERT_EQ(tp->Items().size(), 1u);
    EXPECT_TRUE(tp->Items()[0]->Selected) << "the first slot is selected";
    auto slot = std::dynamic_pointer_cast<Quorvel::Logic::NodeMedia>(tp->Videos()[0]);
    const float worldStart = slot->GetTimeLinePos() + slot->GetTimeLineStart();
    EXPECT_NEAR(slot->GetTimeLineEnd() - slot->GetTimeLineStart(), 5.0f, 0.05f);

    // A tap on the strip picks a 20 s clip for the 5 s slot: the window covers a quarter.
    const std::string clip20 = Clip("long.mp4", 20.0f);
    pickAnswer = clip20;
    Quorvel::UI::UIMediaReplaceItem* editor = tp->MediaReplace;
    ui->Tap(editor->Strip->Owner());
    WaitLoaded();
    ASSERT_EQ(editor->PickedPath(), clip20);
    EXPECT_NEAR(editor->SrcDuration(), 20.0f, 0.05f);
    EXPECT_NEAR(editor->Window().Right - editor->Window().Left, 0.25f, 0.01f);
    EXPECT_NE(slot->GetAssetPath(), clip20) << "the project shows its own copy";
    EXPECT_TRUE(fs::exists(slot->GetAssetPath()));

    // Dragged to the middle: seconds 7.5 to 12.5 of the clip from the slot's world start.
    const Engine::UI::UiRect strip = Engine::UI::RectOf(editor->Strip->Owner())->WorldRect();
    const glm::vec2 from = Engine::UI::UiHarness::CenterOf(editor->Frame->Owner());
    ui->Drag(from, glm::vec2(strip.x + strip.width * 0.5f, from.y), 12);
    ui->Step(3);
    EXPECT_NEAR(editor->FrameLeftTime(), 7.5f, 0.1f);
    EXPECT_NEAR(editor->FrameRightTime(), 12.5f, 0.1f);
    EXPECT_NEAR(slot->TimeLine->Start, 7.5f, 0.1f);
    EXPECT_NEAR(slot->TimeLine->End, 12.5f, 0.1f);
    EXPECT_NEAR(slot->TimeLine->Duration, 20.0f, 0.05f);
    EXPECT_FLOAT_EQ(slot->TimeLine->Stretch, 1.0f);
    EXPECT_NEAR(slot->GetTimeLinePos() + slot->GetTimeLineStart(), worldStart, 1e-3f);
    EXPECT_TRUE(ui->SavePng(ShotPath("template-player-window.png")));

    // Export: the player closes when it ends; ffprobe reads the file.
    ui->Tap(tp->ExportButton->Owner());
    const std::string out = RunExport();
    ASSERT_FALSE(out.empty());
    EXPECT_GT(ProbedFrames(out), 100);
    ui->Step(5);
    EXPECT_FALSE(tp->IsShown());
    EXPECT_TRUE(fs::exists(clip20)) << "the person's clip stays";
}

TEST_F(TemplatePlayer, TheImporterAddsATemplateToTheOpenProjectAsOneGroupLayer) {
    OpenEditor();
    const std::string video = ExportTemplate();
    ASSERT_FALSE(video.empty());
    auto root = Quorvel::OpenProject::Current().Root;
    const size_t before = root->ChildList->size();
    UITemplateImporter::Instance()->Activate(video, UITemplateImporter::EMode::Import);
    RunImporter();
    WaitLoaded();
    for (int i = 0; i < 30; ++i) ui->Step();
    if (root->ChildList->size() != before + 1)
        for (auto type : {Engine::LogType::Error, Engine::LogType::Warning})
            for (const auto& line : log->Of(type)) std::fprintf(stderr, "log: %s\n", line.c_str());
    ASSERT_EQ(root->ChildList->size(), before + 1);
    auto group = std::dynamic_pointer_cast<NodeGroup>(root->ChildList->back());
    ASSERT_NE(group, nullptr);
    ASSERT_TRUE(group->ChildList && !group->ChildList->empty());
    EXPECT_NE(std::dynamic_pointer_cast<Quorvel::Logic::NodeMediaVideo>(group->ChildList->front()), nullptr);
}

TEST_F(TemplatePlayer, AVideoWithoutCodeAsksToPickAnother) {
    OpenEditor();
    const std::string plain = Clip("plain.mp4", 1.0f);
    std::string asked;
    AppHooks::Get().Ask = [&](bool, const std::string& title, const std::string&, const std::string&,
                              const std::string&, std::function<void()>) { asked = title; };
    UITemplateImporter::Instance()->Activate(plain, UITemplateImporter::EMode::New);
    RunImporter();
    EXPECT_EQ(asked, Quorvel::Extension::LocString("_template_decode_no_code_title"));
    EXPECT_EQ(UITemplateImporter::Existing()->Result(), UITemplateImporter::EResult::NoCode);
    EXPECT_FALSE(UITemplateImporter::Existing()->IsShown());
    EXPECT_TRUE(fs::exists(plain)) << "the picked video is the person's own";
}

// The brightest channel of the window's pixel at the centre of `o`, as the harness draws it.
static int ShownBrightness(Engine::UI::UiHarness& ui, const Engine::SceneObject* o) {
    std::vector<unsigned char> rgba;
    if (!ui.Capture(rgba)) return -1;
    const glm::vec2 c = Engine::UI::UiHarness::CenterOf(o);
    const int w = 1280, x = static_cast<int>(c.x), y = static_cast<int>(c.y);
    const size_t at = (static_cast<size_t>(y) * w + x) * 4; // the centre row reads the same both ways
    if (at + 3 >= rgba.size()) return -1;
    return std::max({rgba[at], rgba[at + 1], rgba[at + 2]});
}

TEST_F(TemplatePlayer, ThePreviewShowsTheTemplatesPictureInEveryWayItOpens) {
    OpenEditor();
    const std::string video = ExportTemplate(false, true);
    ASSERT_FALSE(video.empty());
    const std::string folder = ProjectFolder();
    struct Case {
        const char* how;
        std::function<void()> open;
        UITP::EMode mode;
    } cases[] = {
        {"from the template's video",
         [&] { UITemplateImporter::Instance()->Activate(video, UITemplateImporter::EMode::New); },
         UITP::EMode::TemplateCode},
        {"from the library", [&] { ASSERT_TRUE(UITP::OpenProject(folder)); }, UITP::EMode::Project},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        c.open();
        RunImporter();
        for (int i = 0; i < 100 && !(UITP::Existing() && UITP::Existing()->IsShown()); ++i) ui->Step();
        UITP* tp = UITP::Existing();
        ASSERT_TRUE(tp && tp->IsShown());
        WaitLoaded();
        // The first frame decodes in the background: on a busy machine it takes a while.
        for (int i = 0; i < 600 && tp->State() != "_Playing"; ++i) {
            ui->Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ui->Step(5);
        EXPECT_EQ(tp->Mode(), c.mode);
        ASSERT_EQ(tp->State(), "_Playing");
        // The test clip's bars are bright: a black or empty preview reads (near) 0.
        auto out = Engine::ReadBack::ToTexture2D(Quorvel::OpenProject::Current().Output->RT);
        ASSERT_NE(out, nullptr);
        // The player previews at its own scale of the project's size (sides kept even).
        int fullW = 0, fullH = 0;
        Quorvel::ProjectConfig::Instance().GetRes(fullW, fullH, true);
        auto scaled = [](int side) {
            const int s = static_cast<int>(static_cast<float>(side) * UITP::DownSampleFactor);
            return s + s % 2;
        };
        EXPECT_EQ(out->Width(), scaled(fullW)) << "of " << fullW;
        EXPECT_EQ(out->Height(), scaled(fullH)) << "of " << fullH;
        std::uint8_t px[4], other[4];
        out->GetPixel32(out->Width() / 4, out->Height() / 2, px);
        out->GetPixel32(out->Width() * 3 / 4, out->Height() / 2, other);
        EXPECT_GT(std::max({px[0], px[1], px[2]}), 100) << "the output holds the template's picture";
        EXPECT_FALSE(px[0] == other[0] && px[1] == other[1] && px[2] == other[2]) << "its bars, not a flat colour";
        EXPECT_GT(ShownBrightness(*ui, tp->View->Owner()), 60) << "the player's view shows it";
        if (c.mode == UITP::EMode::TemplateCode) EXPECT_TRUE(ui->SavePng(ShotPath("template-player.png")));
        tp->Deactivate();
        ui->Step(5);
    }
}

} // namespace QvTest

namespace QvTest {

TEST_F(TemplatePlayer, AReplacedPictureStartsUncroppedAndItsCropWheelsPauseThePlayer) {
    OpenEditor();
    auto layer = Import(Clip("slot.mp4", 5.0f));
    ASSERT_NE(layer, nullptr);
    auto range = layer->Transform()->GetParam("_more/_crop/_range");
    ASSERT_NE(range, nullptr);
    range->Set(0.5f, false);
    Save();
    ASSERT_TRUE(UITP::OpenProject(ProjectFolder()));
    UITP* tp = UITP::Existing();
    ASSERT_NE(tp, nullptr);
    WaitLoaded();
    EXPECT_FALSE(tp->CropWheels->ActiveSelf()) << "nothing picked for the slot yet";

    pickAnswer = Clip("long.mp4", 20.0f);
    ui->Tap(tp->MediaReplace->Strip->Owner());
    WaitLoaded();
    auto slot = tp->Videos().at(0);
    auto slotRange = slot->Transform()->GetParam("_more/_crop/_range");
    EXPECT_FLOAT_EQ(slotRange->Value, 1.0f) << "the crop was chosen for the picture it replaces";
    ASSERT_TRUE(tp->CropWheels->ActiveSelf());
    EXPECT_TRUE(ui->SavePng(ShotPath("template-player-crop.png")));
    // Each wheel's name fits beside its value, apart from it.
    for (auto* wheel : {tp->Crop, tp->OffsetX, tp->OffsetY}) {
        SCOPED_TRACE(wheel->Name->Text());
        const Engine::UI::UiRect name = Engine::UI::RectOf(wheel->Name->Owner())->WorldRect();
        const Engine::UI::UiRect value = Engine::UI::RectOf(wheel->ValueText->Owner())->WorldRect();
        const Engine::UI::UiRect cell = Engine::UI::RectOf(wheel->Owner())->WorldRect();
        const float scale = name.width / Engine::UI::RectOf(wheel->Name->Owner())->Rect().width;
        EXPECT_LE(wheel->Name->PreferredWidth() * scale, name.width + 0.5f);
        EXPECT_LE(name.x + name.width, value.x + 0.5f);
        EXPECT_LE(value.x + value.width, cell.x + cell.width + 0.5f);
        EXPECT_LE(wheel->ValueText->PreferredWidth() * scale, value.width + 0.5f);
    }

    // Turning the range wheel crops the new picture and holds the playback still.
    const glm::vec2 from = Engine::UI::UiHarness::CenterOf(tp->Crop->Owner());
    const float width = Engine::UI::RectOf(tp->Crop->Owner())->WorldRect().width;
    ui->Drag(from, from + glm::vec2(width * 0.25f, 0.0f), 8);
    ui->Step(2);
    EXPECT_LT(slotRange->Value, 0.9f);
    EXPECT_EQ(tp->State(), "_None");
    EXPECT_TRUE(tp->Pause->Owner()->ActiveSelf());
}

} // namespace QvTest

namespace QvTest {

TEST_F(TemplatePlayer, ATemplateFromANewerVersionOpensAfterSayingSo) {
    OpenEditor();
    ASSERT_NE(Import(Clip("slot.mp4", 1.0f)), nullptr);
    Save();
    const std::string folder = ProjectFolder();
    struct Case {
        Engine::Serial::Version made;
        bool told;
    } cases[] = {{{99, 0, 0}, true}, {Quorvel::Env::AppVersion, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.made.ToString());
        std::string title, text;
        AppHooks::Get().Info = [&](const std::string& t, const std::string& x, const std::string&) {
            title = t;
            text = x;
        };
        auto root = UITP::ReadProject(folder);
        ASSERT_NE(root, nullptr);
        root->GetProp<Quorvel::Data::DataProjectSetting>()->AppVersion = c.made;
        UITP::Instance()->Activate(UITP::EMode::Project, root, "", nullptr);
        WaitLoaded();
        EXPECT_TRUE(UITP::Existing()->IsShown()) << "the template opens either way";
        EXPECT_EQ(!title.empty(), c.told);
        if (c.told) {
            EXPECT_EQ(title, Quorvel::Extension::LocString("_info_version_not_compatible_title"));
            EXPECT_NE(text.find("99.0.0"), std::string::npos) << text;
        }
        UITP::Existing()->Deactivate();
        ui->Step(3);
    }
}

} // namespace QvTest

namespace QvTest {

// The selected slot's layer shows as it is and every other picture layer dims to half: the mark
// tints the layer's own picture (a flat fill would paint white and grey over it). It is hidden
// while exporting and never reaches the saved project.
TEST_F(TemplatePlayer, TheSelectedSlotsLayerShowsAsItIsAndTheOthersDimWithoutBeingSaved) {
    OpenEditor();
    const std::string still = Scratch("still.png");
    ASSERT_TRUE(Ffmpeg("-f lavfi -i color=c=0xC83C3C:size=64x64 -frames:v 1", still));
    auto video = Import(Clip("slot.mp4", 2.0f));
    auto image = Import(still);
    ASSERT_TRUE(video && image);
    Save();
    const std::string folder = ProjectFolder();
    ASSERT_TRUE(UITP::OpenProject(folder));
    UITP* tp = UITP::Existing();
    ASSERT_NE(tp, nullptr);
    WaitLoaded();
    ASSERT_EQ(tp->Highlights().size(), 2u) << "one mark per picture layer";
    auto imageLayer = tp->Images().at(0);
    // The image layer's own picture at its centre once the player has drawn a few frames.
    auto shown = [&] {
        for (int i = 0; i < 600 && tp->State() != "_Playing"; ++i) {
            ui->Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ui->Step(6);
        std::array<int, 3> rgb{-1, -1, -1};
        auto tex = imageLayer->RT ? Engine::ReadBack::ToTexture2D(imageLayer->RT) : nullptr;
        if (!tex) return rgb;
        std::uint8_t px[4];
        tex->GetPixel32(tex->Width() / 2, tex->Height() / 2, px);
        return std::array<int, 3>{px[0], px[1], px[2]};
    };
    struct Case {
        const char* tag;
        std::array<int, 3> expected;
    } cases[] = {
        {"_video", {100, 30, 30}}, // another slot is selected: the picture at half
        {"_image", {200, 60, 60}}, // its own slot: the picture untouched
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        tp->OnSelectTag(c.tag);
        const auto rgb = shown();
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(rgb[static_cast<size_t>(k)], c.expected[static_cast<size_t>(k)], 6) << k;
    }
    EXPECT_TRUE(ui->SavePng(ShotPath("template-player-highlight.png")));

    // Saved back into its folder: the project holds no trace of the marks.
    tp->OnSave();
    for (int i = 0; i < 300 && tp->IsShown(); ++i) ui->Step(); // the save runs once the overlay is dark
    WaitLoaded();
    EXPECT_TRUE(tp->Highlights().empty());
    std::string text;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().extension() == ".qv") {
            std::ifstream in(e.path());
            text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.find("_LayerStyles2"), std::string::npos);
}

} // namespace QvTest

namespace QvTest {

// Each text layer the new-layer menu makes is a text slot of the player, and its slot edits the
// layer's own text.
TEST_F(TemplatePlayer, EveryKindOfTextLayerIsATextSlot) {
    OpenEditor();
    ASSERT_NE(Import(Clip("slot.mp4", 2.0f)), nullptr);
    auto& project = Quorvel::OpenProject::Current();
    for (const char* key : {"_NewNode/_Text", "_NewNode/_Text2", "_NewNode/_Text3D"}) {
        project.Context->AddForGroup = project.Root;
        auto op = std::make_shared<Quorvel::Ops::OPNewNode>(key);
        Quorvel::Ops::OPManager::Main().Enqueue(op);
        ui->Step(10);
        ASSERT_NE(op->Created(), nullptr) << key;
    }
    Save();
    ASSERT_TRUE(UITP::OpenProject(ProjectFolder()));
    UITP* tp = UITP::Existing();
    ASSERT_NE(tp, nullptr);
    WaitLoaded();
    EXPECT_EQ(tp->TagNames(), (std::vector<std::string>{"_video", "_text"}));
    ASSERT_EQ(tp->Texts().size(), 3u);
    EXPECT_TRUE(tp->Tags->ActiveSelf()) << "two kinds of slot: the tag bar shows";

    tp->OnSelectTag("_text");
    ASSERT_EQ(tp->Items().size(), 3u);
    for (Quorvel::UI::TPAssetItem* item : tp->Items()) {
        SCOPED_TRACE(item->Data->_node->Name);
        tp->SelectItem(item);
        ui->Step(2);
        EXPECT_TRUE(tp->TextReplace->Owner()->ActiveSelf()) << "the text field shows for the slot";
    }
    tp->Deactivate();
    ui->Step(3);
}

} // namespace QvTest

namespace QvTest {

// A project with nothing to replace says so in words, and shows its layers as they are: no slot
// is chosen, so none is dimmed or tinted.
TEST_F(TemplatePlayer, AProjectWithNothingToReplaceSaysSoAndShowsItsLayersUntinted) {
    OpenEditor();
    auto& project = Quorvel::OpenProject::Current();
    project.Context->AddForGroup = project.Root;
    auto op = std::make_shared<Quorvel::Ops::OPNewNode>("_NewNode/_Fill"); // white
    Quorvel::Ops::OPManager::Main().Enqueue(op);
    ui->Step(10);
    ASSERT_NE(op->Created(), nullptr);
    Save();
    ASSERT_TRUE(UITP::OpenProject(ProjectFolder()));
    UITP* tp = UITP::Existing();
    ASSERT_NE(tp, nullptr);
    WaitLoaded();
    EXPECT_TRUE(tp->TagNames().empty());
    ASSERT_TRUE(tp->NoSlots->Owner()->ActiveInHierarchy());
    EXPECT_EQ(tp->NoSlots->Text(), Quorvel::Extension::LocString("_tp_no_slots"));
    EXPECT_NE(tp->NoSlots->Text().rfind('_', 0), 0u) << "in words";
    const auto* words = Engine::UI::RectOf(tp->NoSlots->Owner());
    EXPECT_TRUE(tp->NoSlots->wrap || tp->NoSlots->PreferredWidth() <= words->Rect().width) << "never past its edge";
    EXPECT_LE(tp->NoSlots->PreferredHeight(), words->Rect().height) << "wrapped inside its panel";
    EXPECT_LE(words->WorldRect().x + words->WorldRect().width,
              Engine::UI::RectOf(tp->Owner())->WorldRect().x + Engine::UI::RectOf(tp->Owner())->WorldRect().width);
    ASSERT_EQ(tp->Highlights().size(), 1u);
    auto fill = tp->Root()->ChildList->front();
    for (int i = 0; i < 600 && tp->State() != "_Playing"; ++i) {
        ui->Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ui->Step(6);
    auto tex = fill->RT ? Engine::ReadBack::ToTexture2D(fill->RT) : nullptr;
    ASSERT_NE(tex, nullptr);
    std::uint8_t px[4];
    tex->GetPixel32(tex->Width() / 2, tex->Height() / 2, px);
    for (int k = 0; k < 3; ++k) EXPECT_GE(px[k], 245) << "white stays white: " << k;
    EXPECT_TRUE(ui->SavePng(ShotPath("template-player-no-slots.png")));
    tp->Deactivate();
    ui->Step(3);
}

} // namespace QvTest

namespace QvTest {

// A template saved from the player shows in the library with the picture it was saved with (its
// replaced media), not with the first frame the player drew before anything was replaced.
// A template opened in the player whose folder has no library picture (the importer gives it the
// video's first frame; here that is gone) gets one from its first frame played, while the player
// marks its slots: the layers of the slots not selected (here the picture over the video, whose
// slot comes first) show in it as they are, not dimmed.
TEST_F(TemplatePlayer, TheLibraryPictureFromThePlayerShowsTheLayersWithoutTheSlotMarks) {
    OpenEditor();
    const std::string still = Scratch("cover.png");
    ASSERT_TRUE(Ffmpeg("-f lavfi -i color=c=0xC83C3C:size=320x180 -frames:v 1", still));
    const std::string video = ExportTemplate(false, true, still);
    ASSERT_FALSE(video.empty());
    UITemplateImporter::Instance()->Activate(video, UITemplateImporter::EMode::New);
    RunImporter();
    UITP* tp = UITP::Existing();
    ASSERT_TRUE(tp && tp->IsShown() && tp->Root());
    // Before the player's first frame: it is still loading the template's media.
    const fs::path thumb = fs::path(tp->Root()->GetProp<Quorvel::Data::DataProjectSetting>()->ProjectPath()) /
                           Quorvel::Env::ThumbFileName;
    ASSERT_TRUE(fs::remove(thumb)) << "the importer's picture";
    WaitLoaded();
    ASSERT_EQ(tp->Highlights().size(), 2u) << "the video's slot and the picture's";
    ExpectLibraryPicture(*ui, *tp->Root());
    Quorvel::Native::QVAssetImage image;
    ASSERT_TRUE(image.Init(thumb.string()));
    ASSERT_GE(image.Pixels().size(), 64u * 64u * 4u);
    const size_t at = (32u * 64u + 32u) * 4u;
    EXPECT_NEAR(image.Pixels()[at], 200, 12) << "the picture at full strength, not at half (100)";
    EXPECT_NEAR(image.Pixels()[at + 1], 60, 12);
    EXPECT_NEAR(image.Pixels()[at + 2], 60, 12);
}

TEST_F(TemplatePlayer, ATemplateSavedWithANewClipShowsThatClipInTheLibrary) {
    OpenEditor();
    const std::string video = ExportTemplate();
    ASSERT_FALSE(video.empty());
    // A template read from a video brings no media (here they are gone from this machine too):
    // opening it tells of nothing missing, the slots are there to fill.
    std::error_code ec;
    fs::remove(clip5, ec);
    fs::remove_all(fs::path(ProjectFolder()) / Quorvel::Env::LocalMediaFolderName, ec);
    auto& hook = Quorvel::Project::ProjectHooks::Get().ShowInfo;
    QvTest::ScopedValue restore(hook);
    auto told = std::make_shared<std::vector<std::string>>();
    hook = [told](const std::string& title, const std::string&) { told->push_back(title); };
    UITemplateImporter::Instance()->Activate(video, UITemplateImporter::EMode::New);
    RunImporter();
    for (int i = 0; i < 100 && !(UITP::Existing() && UITP::Existing()->IsShown()); ++i) ui->Step();
    UITP* tp = UITP::Existing();
    ASSERT_TRUE(tp && tp->IsShown());
    WaitLoaded();
    ASSERT_NE(tp->Root(), nullptr);
    auto root = tp->Root();
    ExpectLibraryPicture(*ui, *root);
    EXPECT_TRUE(told->empty()) << told->front();
    const fs::path thumb = fs::path(root->GetProp<Quorvel::Data::DataProjectSetting>()->ProjectPath()) /
                           Quorvel::Env::ThumbFileName;
    // The centre of the library picture: red, green, blue.
    auto centre = [&]() -> std::array<int, 3> {
        Quorvel::Native::QVAssetImage image;
        if (!image.Init(thumb.string()) || image.Pixels().size() < 64u * 64u * 4u) return {-1, -1, -1};
        const size_t at = (32u * 64u + 32u) * 4u;
        return {image.Pixels()[at], image.Pixels()[at + 1], image.Pixels()[at + 2]};
    };
    const auto before = centre();
    ASSERT_GE(before[0], 0);

    // A plain blue clip for the slot, then Save: the template becomes a project in the editor.
    const std::string blue = Scratch("blue.mp4");
    ASSERT_TRUE(Ffmpeg("-f lavfi -i color=c=blue:size=320x180:rate=30:duration=5 -pix_fmt yuv420p", blue));
    pickAnswer = blue;
    ui->Tap(tp->MediaReplace->Strip->Owner());
    WaitLoaded();
    ASSERT_EQ(tp->MediaReplace->PickedPath(), blue);
    tp->OnSave();
    for (int i = 0; i < 600 && (tp->IsShown() || Quorvel::Project::FileManager::Main().IsLoading()); ++i) ui->Step();
    ASSERT_EQ(Quorvel::OpenProject::Current().Root, root);
    ui->Step(30); // the editor draws the project with its new clip
    // The player's save runs before the media have loaded and writes no picture; a save while
    // the app pauses brings the file up to date, again without one.
    ASSERT_TRUE(Quorvel::Project::FileManager::Main().SaveProject(false, true));
    EXPECT_EQ(centre(), before) << "no picture yet";

    // Home: nothing edited since the save, so the file stays, but the picture is the new one.
    ASSERT_TRUE(Quorvel::Project::FileManager::Main().CloseProject(true));
    const auto after = centre();
    EXPECT_GT(after[2], 150) << after[0] << " " << after[1] << " " << after[2];
    EXPECT_LT(after[0], 80);
    EXPECT_LT(after[1], 80);
}

} // namespace QvTest
