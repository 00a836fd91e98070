// The batch-export panel: a saved project folder exported with its settings list while the open
// project waits; a folder without a project closes it; and an export killed mid-way is re-run at
// the next start at half the export size with only the retry warning, the counter back at 0.
#include "support/FileSizeLimit.h"
#include "ExportFixture.h"

#include "engine/Spawn.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Label.h"
#include "model/nodes/draw/NodeFill.h"
#include "project/BatchExporter.h"
#include "project/FileManager.h"
#include "support/BuildPaths.h"
#include "ui/export/UIBatchExporter.h"
#include "ui/home/HomeServices.h"
#include "ui/home/UICanvasHome.h"
#include "ui/kit/ModalStack.h"
#include "ui/kit/UIDlg.h"
#include "ui/kit/files/UIFileChooser.h"
#include "ui/kit/UIOverlay.h"
#include "ui/props/UIWarningBox.h"

#include <csignal>
#include <thread>

namespace QvTest {
namespace fs = std::filesystem;
using Quorvel::UI::UIBatchExporter;

class BatchExport : public ExportTestBase {
protected:
    // Saves the open project (named `name`) and gives its folder.
    std::string SaveOpenProject(const std::string& name) {
        auto settings = Settings();
        settings->ProjectName = name;
        EXPECT_TRUE(Quorvel::Project::FileManager::Main().SaveProject(false, false));
        return settings->ProjectPath();
    }
    static UIBatchExporter* Panel() { return UIBatchExporter::Existing(); }
    void TapStartExport() {
        ASSERT_NE(Panel(), nullptr);
        ui->Tap(Panel()->StartExport->Owner());
        ui->Step(2);
    }
    // The editor's home button: the project closes and the home screen shows.
    void GoHome() {
        Quorvel::UI::HomeServices::Install();
        home = Quorvel::UI::UICanvasHome::Instance();
        ASSERT_NE(home, nullptr);
        AppHooks::Get().GoHome();
        ASSERT_TRUE(StepUntil([&] { return home->IsShown() && !Editor()->IsShown(); }, 200));
    }
    // A tile's "Export the video": the panel for `folder`, its loading overlay faded.
    void ActivatePanel(const std::string& folder) {
        AppHooks::Get().BatchExporterActivate(folder, false);
        ASSERT_TRUE(StepUntil([&] { return Panel()->StartExport->Owner()->ActiveSelf(); }, 200));
        ui->Step(30);
    }
    // Starts the export and waits until it has finished and the panel has closed.
    void ExportToTheEnd() {
        TapStartExport();
        ASSERT_TRUE(StepUntil([&] { return Panel()->InExporting(); }, 400));
        ASSERT_TRUE(StepUntil([&] { return !Panel()->Shown(); }));
    }
    Quorvel::UI::UICanvasHome* home = nullptr;
};

TEST_F(BatchExport, AFolderIsExportedWithItsSettingsWhileTheOpenProjectWaits) {
    ASSERT_NE(OpenShort(2.0f, 10.0f), nullptr);
    SetCustomSize(320, 180);
    const std::string folder = SaveOpenProject("Holiday");
    // A different project is open meanwhile.
    Quorvel::Project::FileManager::Main().CloseProject(false);
    App::Instance()->NewProject();
    const auto open = Quorvel::OpenProject::Current().Root;
    ASSERT_NE(open, nullptr);

    ASSERT_NO_FATAL_FAILURE(ActivatePanel(folder));
    EXPECT_TRUE(AppHooks::Get().BatchExportShown());
    EXPECT_TRUE(Quorvel::OpenProject::Current().Context->IsBatchExporting());
    EXPECT_EQ(Panel()->Title->Text(), "Holiday");
    EXPECT_NE(Quorvel::OpenProject::Current().Root, open) << "the read project stands in";
    EXPECT_EQ(Quorvel::OpenProject::Current().Root, Panel()->Engine()->Root())
        << "the tree shown and exported is the one the panel read, read once";
    EXPECT_EQ(Panel()->ExportParams->RowKeys().front(), "_resolution") << "its own custom size";
    EXPECT_EQ(Panel()->ExportParams->RetryWarning(), nullptr);
    EXPECT_EQ(Panel()->ProgressText->Text(), Quorvel::Extension::LocString("_start_exporting"));
    EXPECT_TRUE(ui->SavePng(ShotPath("batch-export.png")));

    TapStartExport();
    EXPECT_FALSE(Panel()->StartExport->Owner()->ActiveSelf()) << "hidden until the export begins";
    TapStartExport(); // a second press while waiting does nothing
    ASSERT_TRUE(StepUntil([&] { return Panel()->InExporting(); }, 400));
    EXPECT_EQ(Engine::Prefs::GetInt("ExportCheck"), 1);
    ASSERT_TRUE(StepUntil([&] { return !Panel()->Shown(); }));
    EXPECT_EQ(Engine::Prefs::GetInt("ExportCheck"), 0);
    EXPECT_EQ(Quorvel::OpenProject::Current().Root, open) << "the open project is back";
    EXPECT_FALSE(Quorvel::OpenProject::Current().Context->IsBatchExporting());
    EXPECT_EQ(ProbeVideo((outDir / "Holiday.mp4").string()),
              "codec_name=h264\nwidth=320\nheight=180\nr_frame_rate=10/1\nnb_read_frames=20\n");
}

TEST_F(BatchExport, OpenedFromTheHomeScreenItEndsOnTheHomeScreen) {
    ASSERT_NE(OpenShort(1.0f, 10.0f), nullptr);
    SetCustomSize(160, 90);
    const std::string folder = SaveOpenProject("Tile");
    // The state may still be the editor's while home shows (as at start), so both are tried.
    ASSERT_NO_FATAL_FAILURE(GoHome());
    ui->Step(20);
    for (bool editorState : {false, true}) {
        if (editorState) Quorvel::OpenProject::Current().Context->SetUIState(Quorvel::EUIState::Prop);

        ASSERT_NO_FATAL_FAILURE(ActivatePanel(folder));
        ASSERT_NO_FATAL_FAILURE(ExportToTheEnd());
        ui->Step(5);
        EXPECT_EQ(Quorvel::OpenProject::Current().Context->UIState(), Quorvel::EUIState::Home) << editorState;
        EXPECT_TRUE(home->IsShown()) << editorState;
        EXPECT_FALSE(Editor()->IsShown()) << editorState;
        EXPECT_TRUE(fs::exists(outDir / "Tile.mp4"));
        fs::remove(outDir / "Tile.mp4");
    }
}

TEST_F(BatchExport, ClosingThePanelDuringAnExportStopsItAndLeavesNoFile) {
    ASSERT_NE(OpenShort(30.0f, 30.0f), nullptr);
    SetCustomSize(160, 90);
    const std::string folder = SaveOpenProject("Long");
    ASSERT_NO_FATAL_FAILURE(GoHome());
    ui->Step(20);
    ASSERT_NO_FATAL_FAILURE(ActivatePanel(folder));
    TapStartExport();
    ASSERT_TRUE(StepUntil([&] { return Panel()->InExporting(); }, 400));
    ui->Step(5);
    ASSERT_TRUE(Exporter().Exporting());
    EXPECT_EQ(Engine::Prefs::GetInt("ExportCheck"), 1);
    Engine::SceneObject* close = Panel()->Header->Owner()->FindChild("CloseBtn");
    ASSERT_NE(close, nullptr);
    ui->Tap(close);
    ui->Step(5);
    EXPECT_FALSE(Panel()->Shown());
    EXPECT_TRUE(Exporter().Stopped());
    EXPECT_FALSE(Exporter().Succeeded());
    EXPECT_TRUE(FilesIn(outDir).empty()) << "no video and no partial file";
    EXPECT_EQ(Engine::Prefs::GetInt("ExportCheck"), 0);
    EXPECT_TRUE(home->IsShown());
}

TEST_F(BatchExport, EscapeLeavesThePanelButNotARunningExport) {
    ASSERT_NE(OpenShort(30.0f, 30.0f), nullptr);
    SetCustomSize(160, 90);
    const std::string folder = SaveOpenProject("Esc");
    ASSERT_NO_FATAL_FAILURE(GoHome());
    ui->Step(20);
    ASSERT_NO_FATAL_FAILURE(ActivatePanel(folder));
    ui->Key(Engine::Key::Escape);
    ui->Step(2);
    EXPECT_FALSE(Panel()->Shown());
    EXPECT_TRUE(home->IsShown());

    ASSERT_NO_FATAL_FAILURE(ActivatePanel(folder));
    TapStartExport();
    ASSERT_TRUE(StepUntil([&] { return Panel()->InExporting(); }, 400));
    for (int i = 0; i < 2; ++i) {
        ui->Key(Engine::Key::Escape);
        ui->Step(2);
        EXPECT_TRUE(Panel()->Shown()) << i;
        EXPECT_TRUE(Exporter().Exporting()) << "a stray Escape does not throw the export away: " << i;
        EXPECT_EQ(Quorvel::UI::ModalStack::Top(), Panel()) << "it waits for the next Escape, as the export screen does";
    }
    ASSERT_TRUE(StepUntil([&] { return !Panel()->Shown(); }));
    EXPECT_TRUE(fs::exists(outDir / "Esc.mp4"));
    EXPECT_FALSE(Quorvel::UI::ModalStack::Contains(Panel()));
}

TEST_F(BatchExport, SettingsChangedInThePanelAreKeptWithTheProject) {
    ASSERT_NE(OpenShort(1.0f, 10.0f), nullptr);
    SetCustomSize(160, 90);
    const std::string folder = SaveOpenProject("Kept");
    ASSERT_NO_FATAL_FAILURE(GoHome());
    ui->Step(20);
    const fs::path file = fs::path(folder) / "Kept.qv";
    auto fpsInFile = [&] {
        auto root = Quorvel::Project::FileManager::Main().LoadRootByDir(folder);
        auto settings = root ? root->GetProp<Quorvel::Data::DataProjectSetting>() : nullptr;
        auto fps = settings ? settings->Get<Quorvel::Data::BaseParam>("_fps") : nullptr;
        return fps ? fps->Value : -1.0f;
    };

    // Looked at and closed: the file stays as it was.
    ASSERT_NO_FATAL_FAILURE(ActivatePanel(folder));
    const auto written = fs::last_write_time(file);
    Panel()->Deactivate(false);
    ui->Step(2);
    EXPECT_EQ(fs::last_write_time(file), written);

    // Changed and closed, then changed and exported: both are the project's from then on.
    ASSERT_NO_FATAL_FAILURE(ActivatePanel(folder));
    SetValue("_fps", 12.0f);
    Panel()->Deactivate(false);
    ui->Step(2);
    EXPECT_EQ(fpsInFile(), 12.0f);
    ASSERT_NO_FATAL_FAILURE(ActivatePanel(folder));
    EXPECT_EQ(Settings()->Get<Quorvel::Data::BaseParam>("_fps")->Value, 12.0f) << "the list shows it again";
    SetValue("_fps", 15.0f);
    ASSERT_NO_FATAL_FAILURE(ExportToTheEnd());
    EXPECT_EQ(fpsInFile(), 15.0f);
    EXPECT_NE(ProbeVideo((outDir / "Kept.mp4").string()).find("r_frame_rate=15/1"), std::string::npos);
}

// A project opened in the editor and closed again leaves the output group at preview size; a
// tile's export afterwards still films the project's picture, not an empty frame.
TEST_F(BatchExport, AfterTheEditorClosedTheExportShowsThePicture) {
    ASSERT_NE(OpenShort(1.0f, 10.0f), nullptr);
    SetCustomSize(160, 90);
    auto fill = Quorvel::Logic::Node::New<Quorvel::Logic::NodeFill>(Quorvel::Logic::NodeFill::kSolidColor,
                                                                    Quorvel::Data::Color{1, 0, 0, 1});
    Quorvel::OpenProject::Current().Root->AddChild(fill);
    const std::string folder = SaveOpenProject("Red");
    ASSERT_NO_FATAL_FAILURE(GoHome());
    ui->Step(20);

    ASSERT_NO_FATAL_FAILURE(ActivatePanel(folder));
    ASSERT_NO_FATAL_FAILURE(ExportToTheEnd());
    const auto rgb = MeanColourAt((outDir / "Red.mp4").string(), 0.5f);
    EXPECT_GT(rgb[0], 200) << "red frame expected";
    EXPECT_LT(rgb[1], 60);
    EXPECT_LT(rgb[2], 60);
}

// From a tile too: a folder the encoder cannot write into is named in an error, and the start
// control comes back for another try.
TEST_F(BatchExport, AFolderThatCannotBeWrittenSaysSoAndOffersTheStartAgain) {
    ASSERT_NE(OpenShort(0.5f, 10.0f), nullptr);
    SetCustomSize(160, 90);
    const std::string folder = SaveOpenProject("Blocked");
    fs::create_directories(outDir / "Blocked.mp4.part" / "in-use");
    // From the home screen: no project is open behind the panel.
    ASSERT_NO_FATAL_FAILURE(GoHome());
    ASSERT_NO_FATAL_FAILURE(ActivatePanel(folder));
    TapStartExport();
    auto* dlg = Quorvel::UI::UIOverlay::Existing()->Dlg;
    ASSERT_TRUE(StepUntil([&] { return dlg->Shown(); }, 400)) << "the failure is shown, not only logged";
    EXPECT_EQ(dlg->Title->Text(), Quorvel::Extension::LocString("_export_start_failed_title"));
    EXPECT_NE(dlg->Info->Text().find(outDir.string()), std::string::npos) << "names the folder";
    dlg->OnOK();
    ASSERT_TRUE(StepUntil([&] { return Panel()->StartExport->Owner()->ActiveSelf(); }, 200))
        << "the start control is back";
    EXPECT_EQ(Panel()->Title->Text(), "Blocked");
    fs::remove_all(outDir / "Blocked.mp4.part");
    ui->Step(30);
    ASSERT_NO_FATAL_FAILURE(ExportToTheEnd());
    EXPECT_TRUE(fs::exists(outDir / "Blocked.mp4"));
}

// The disk fills up during a tile's export: the panel closes as after any end, and the user
// reads that the video could not be finished and where; no file is left under its name.
TEST_F(BatchExport, AnExportThatRunsOutOfRoomSaysSo) {
    ASSERT_NE(OpenShort(30.0f, 30.0f), nullptr);
    SetCustomSize(160, 90);
    const std::string folder = SaveOpenProject("Full");
    ASSERT_NO_FATAL_FAILURE(GoHome());
    ASSERT_NO_FATAL_FAILURE(ActivatePanel(folder));
    TapStartExport();
    ASSERT_TRUE(StepUntil([&] { return Panel()->InExporting(); }, 400));
    const fs::path file = outDir / "Full.mp4";
    {
        std::error_code ec;
        const auto written = fs::file_size(file.string() + ".part", ec);
        FileSizeLimit full((ec ? 0 : written) + 16);
        ASSERT_TRUE(StepUntil([&] { return !Panel()->Shown(); }));
    }
    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(fs::exists(file.string() + ".part"));
    auto* dlg = Quorvel::UI::UIOverlay::Existing()->Dlg;
    ASSERT_TRUE(dlg->Shown()) << "the failure is shown, not only logged";
    EXPECT_EQ(dlg->Title->Text(), Quorvel::Extension::LocString("_export_failed_title"));
    EXPECT_NE(dlg->Info->Text().find(outDir.string()), std::string::npos) << "names the folder";
}

// Over the home screen the export location's "Change" opens the folder chooser where it can be
// seen, and the chosen folder is the new location.
TEST_F(BatchExport, TheExportLocationCanBeChangedOverTheHomeScreen) {
    ASSERT_NE(OpenShort(0.5f, 10.0f), nullptr);
    const std::string folder = SaveOpenProject("Moved");
    ASSERT_NO_FATAL_FAILURE(GoHome());
    ASSERT_NO_FATAL_FAILURE(ActivatePanel(folder));
    Engine::SceneObject* change = nullptr;
    for (Engine::SceneObject* row : Panel()->ExportParams->Content()->Children())
        if (row->ActiveSelf() && (change = row->FindChild("Change"))) break;
    ASSERT_NE(change, nullptr);
    ui->Tap(change);
    ui->Step(2);
    Engine::SceneObject* shown = Engine::UI::UiHarness::Find("UIOverlay/FileChooser");
    ASSERT_NE(shown, nullptr) << "the chooser opens on the panel's own canvas";
    ASSERT_TRUE(shown->ActiveInHierarchy());
    auto* chooser = shown->GetComponent<Quorvel::UI::UIFileChooser>();
    ASSERT_NE(chooser, nullptr);
    const fs::path other = FreshFolder("other-exports");
    chooser->Navigate(other);
    chooser->OnOpen();
    ui->Step(2);
    EXPECT_EQ(Quorvel::PlayerConfig::ExportLocation(), other.string());
}

TEST_F(BatchExport, WholePercentagesOnTheProgressBar) {
    ASSERT_NE(Open(), nullptr);
    UIBatchExporter* panel = UIBatchExporter::Instance();
    ASSERT_NE(panel, nullptr);
    struct {
        float p;
        const char* text;
    } cases[] = {{0.456f, "46%"}, {0.0f, "0%"}, {1.0f, "100%"}, {0.004f, "0%"}};
    for (const auto& c : cases) {
        panel->ShowProgress(c.p, "");
        EXPECT_EQ(panel->ProgressText->Text(), c.text);
    }
    panel->ShowProgress(0.5f, "busy");
    EXPECT_EQ(panel->ProgressText->Text(), "busy");
}

TEST_F(BatchExport, AFolderWithoutAProjectClosesThePanel) {
    ASSERT_NE(Open(), nullptr);
    const auto open = Quorvel::OpenProject::Current().Root;
    Engine::Prefs::SetInt("ExportCheck", 1);
    const fs::path empty = FreshFolder("no-project");
    AppHooks::Get().BatchExporterActivate(empty.string(), true);
    ASSERT_TRUE(StepUntil([&] { return !Panel()->Shown(); }, 100));
    EXPECT_EQ(Engine::Prefs::GetInt("ExportCheck"), 0);
    EXPECT_EQ(Quorvel::OpenProject::Current().Root, open);
    EXPECT_TRUE(log->Contains("can't load project:")) << "logged, no dialog";
}

TEST_F(BatchExport, AKilledExportIsReRunAtHalfSizeAtTheNextStart) {
    ASSERT_NE(OpenShort(30.0f, 30.0f), nullptr);
    const std::string folder = SaveOpenProject("Long");
    const std::string guid = Settings()->ProjectGUID;
    Quit();
    ui.reset();

    // Another run of the program exports the folder and is killed mid-way.
    const fs::path film = outDir / "cut.mp4";
    Child child = Spawn(QuorvelBin(),
                        {"--headless", "--data-dir", Engine::Platform::PersistentDataPath(), "--export", folder,
                         "--out", film.string()},
                        {"QUORVEL_LOG_QUIET", "DISPLAY", "WAYLAND_DISPLAY"}, (outDir / "child.log").string());
    ASSERT_GT(child.pid, 0);
    // The settings store reads its file once when it opens: closed, it reads the other run's writes.
    // The run sets the mark, then the project's GUID: both are waited for, reading seldom enough
    // that the run's writes rarely find the file busy.
    auto started = [&] {
        Engine::Prefs::Close();
        return Engine::Prefs::GetInt("ExportCheck") == 1 && !Engine::Prefs::GetString("Export_PROJ_GUID").empty() &&
               fs::exists(film.string() + ".part");
    };
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!started() && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_EQ(Engine::Prefs::GetInt("ExportCheck"), 1) << child.Output();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    kill(child.pid, SIGKILL);
    EXPECT_EQ(child.Wait(), 128 + SIGKILL) << "killed mid-export: " << child.Output();
    EXPECT_FALSE(fs::exists(film)) << "no finished video";
    EXPECT_EQ(Engine::Prefs::GetString("Export_PROJ_GUID"), guid);

    // The next start offers the re-run.
    ASSERT_NE(Open(), nullptr);
    ASSERT_TRUE(StepUntil([&] { return Panel() && Panel()->StartExport->Owner()->ActiveSelf(); }, 300));
    EXPECT_TRUE(Panel()->Retrying);
    EXPECT_EQ(Panel()->Title->Text(), "Long");
    EXPECT_TRUE(Panel()->ExportParams->RowKeys().empty()) << "only the warning, no settings";
    ASSERT_NE(Panel()->ExportParams->RetryWarning(), nullptr);
    EXPECT_EQ(Panel()->ExportParams->RetryWarning()->Info->Text(),
              Quorvel::Extension::LocString("_retry_export_warning"));
    EXPECT_EQ(Panel()->ProgressText->Text(), Quorvel::Extension::LocString("_retry_exporting"));
    Panel()->ExportParams->ActivateExportRetry();
    int warnings = 0;
    for (Engine::SceneObject* c : Panel()->ExportParams->Content()->Children())
        if (c->ActiveSelf() && c->GetComponent<Quorvel::UI::UIWarningBox>()) ++warnings;
    EXPECT_EQ(warnings, 1) << "asked twice, one warning";
    EXPECT_TRUE(ui->SavePng(ShotPath("batch-export-retry.png")));

    TapStartExport();
    ASSERT_TRUE(StepUntil([&] { return Panel()->InExporting(); }, 400));
    EXPECT_EQ(Engine::Prefs::GetInt("ExportCheck"), 2) << "a retry that dies too ends in the question next time";
    ASSERT_TRUE(StepUntil([&] { return !Panel()->Shown(); }, 20000));
    EXPECT_EQ(Engine::Prefs::GetInt("ExportCheck"), 0);
    EXPECT_EQ(ProbeVideo((outDir / "Long.mp4").string()),
              "codec_name=h264\nwidth=640\nheight=360\nr_frame_rate=30/1\nnb_read_frames=900\n")
        << "half of 1280 x 720";
}

} // namespace QvTest
