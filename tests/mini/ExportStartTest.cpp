// The four screens that start an export (the export screen, the batch exporter, the template
// player, MINI) start it the same way: on the same saved project each makes the same job, each
// begins the frame cache afresh, and only the editor's open project is saved first.
#include "TemplatePlayerFixture.h"

#include "core/PlayerConfig.h"
#include "media/export/ExportRequest.h"
#include "media/export/RootFrameSource.h"
#include "model/playback/TexProxy.h"
#include "project/ExportStart.h"
#include "project/ProjectFiles.h"
#include "ui/export/UIBatchExporter.h"
#include "ui/export/UIExportEditor.h"
#include "ui/hooks/AppHooks.h"

#include <fstream>
#include <sstream>

namespace QvTest {
namespace {

namespace fs = std::filesystem;
using Quorvel::Logic::Exporter;
using Quorvel::UI::AppHooks;

// What the job makes of the file: where, how encoded, which frames and sound, what is appended.
std::string Describe(const Exporter::Job& j) {
    const auto& e = j.encoder;
    std::ostringstream o;
    o << "out=" << j.outputPath << "\nguid=" << j.projectGuid << "\nsize=" << e.width << "x" << e.height
      << " fps=" << e.fps << " codec=" << e.codec << " crf=" << e.crf << " mbps=" << e.bitrateMbps
      << " preset=" << e.preset << " profile=" << e.profile << " audio=" << e.audioRate << "/" << e.audioChannels << "/"
      << e.audioBitrate << " hw=" << e.hardware << "\ntemplate=" << j.appendTemplate << " " << j.templateFile
      << "\nopenFolder=" << j.openFolderWhenDone;
    if (auto* root = dynamic_cast<Quorvel::Logic::RootFrameSource*>(j.source.get()))
        o << "\nframes=" << root->FrameCount() << " from=" << root->FrameTime(0)
          << " audioFrom=" << root->AudioStartSample();
    else o << "\nno source";
    return o.str();
}

std::string Bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class ExportStartScreens : public TemplatePlayer {
protected:
    // The frame cache as a preview leaves it: slots written.
    static void FillFrameCache() { Quorvel::Logic::TexProxy::WritedIndex = 7; }
    static bool FrameCacheAfresh() { return Quorvel::Logic::TexProxy::WritedIndex == 0; }
    // The running export's job, described; the export is then stopped without a file.
    std::string TakeJob() {
        const auto& exporter = App::Exporter;
        if (!exporter || !exporter->Exporting()) return "not exporting";
        const std::string job = Describe(exporter->CurrentJob());
        exporter->Stop(false);
        ui->Step(2);
        return job;
    }
};

TEST_F(ExportStartScreens, TheFourScreensMakeTheSameJobForTheSameProject) {
    OpenEditor();
    const fs::path exports = ScratchFile("mini/exports/x").parent_path();
    fs::create_directories(exports);
    Quorvel::PlayerConfig::SetExportLocation(exports.string());
    // A 720 p clip: MINI's frame follows its media, the others the project's size.
    const std::string clipFile = Clip("clip.mp4", 1.0f, 1280, 720);
    auto clip = Import(clipFile);
    ASSERT_NE(clip, nullptr);
    clip->MainMINI = true;
    auto settings = Quorvel::OpenProject::Current().Root->GetProp<Quorvel::Data::DataProjectSetting>();
    Save();
    const std::string folder = ProjectFolder();
    const fs::path file = Quorvel::Project::ProjectFiles::FindProjectFile(folder, settings->ProjectName);
    ASSERT_TRUE(fs::exists(file));

    // The export screen: an edit not saved yet is saved first.
    clip->Name = "Renamed";
    const std::string before = Bytes(file);
    auto* screen = Quorvel::UI::UIExportEditor::Instance();
    ASSERT_NE(screen, nullptr);
    screen->Activate();
    ui->Step(30);
    FillFrameCache();
    screen->OnExport();
    ui->Step(2);
    EXPECT_TRUE(FrameCacheAfresh()) << "the export screen";
    const std::string fromScreen = TakeJob();
    ASSERT_NE(fromScreen, "not exporting");
    const fs::path& saved = file;
    EXPECT_NE(Bytes(saved), before) << "the open project is saved before its export";
    screen->Deactivate(false);
    ui->Step(30);
    const std::string savedBytes = Bytes(saved);

    // The batch-export panel reads the same folder.
    AppHooks::Get().BatchExporterActivate(folder, false);
    auto* panel = Quorvel::UI::UIBatchExporter::Existing();
    ASSERT_NE(panel, nullptr);
    for (int i = 0; i < 200 && !panel->StartExport->Owner()->ActiveSelf(); ++i) ui->Step();
    ui->Step(30);
    FillFrameCache();
    ui->Tap(panel->StartExport->Owner());
    for (int i = 0; i < 400 && !App::Exporter->Exporting(); ++i) ui->Step();
    EXPECT_TRUE(FrameCacheAfresh()) << "the batch exporter";
    EXPECT_EQ(TakeJob(), fromScreen) << "the batch exporter";
    for (int i = 0; i < 200 && panel->Shown(); ++i) ui->Step();
    if (panel->Shown()) AppHooks::Get().CloseBatchExporter();
    ui->Step(10);

    // The template player on the saved project.
    ASSERT_TRUE(UITP::OpenProject(folder));
    UITP* tp = UITP::Existing();
    ASSERT_NE(tp, nullptr);
    WaitLoaded();
    FillFrameCache();
    tp->OnExport();
    ui->Step(2);
    EXPECT_TRUE(FrameCacheAfresh()) << "the template player";
    EXPECT_EQ(TakeJob(), fromScreen) << "the template player";
    for (int i = 0; i < 60 && tp->IsShown(); ++i) ui->Step();
    tp->Deactivate();
    ui->Step(10);

    // MINI on the same project, its main layer (the same clip picked for it) covering the film.
    UIMINICanvas* m = OpenMINI(folder, clipFile);
    ASSERT_NE(m, nullptr);
    FillFrameCache();
    m->OnExport();
    ui->Step(2);
    EXPECT_TRUE(FrameCacheAfresh()) << "MINI";
    ASSERT_TRUE(App::Exporter->Exporting());
    EXPECT_TRUE(App::Exporter->CurrentJob().mini) << "MINI follows its layer's kept span";
    EXPECT_EQ(TakeJob(), fromScreen) << "MINI";
    m->StopExport();
    ui->Step(2);
    EXPECT_EQ(Bytes(saved), savedBytes) << "only the editor's open project is saved by an export";
}

// A request for a tree read from its folder neither saves nor looks for the open project's file:
// the template code frames carry the folder's file.
TEST_F(ExportStartScreens, ATreeReadFromItsFolderIsExportedAsSaved) {
    OpenEditor();
    ASSERT_NE(Import(Clip("clip.mp4", 1.0f)), nullptr);
    Save();
    auto settings = Quorvel::OpenProject::Current().Root->GetProp<Quorvel::Data::DataProjectSetting>();
    const fs::path file = Quorvel::Project::ProjectFiles::FindProjectFile(ProjectFolder(), settings->ProjectName);
    dynamic_cast<Quorvel::Data::ConstParam*>(settings->GetParam(kAppend).get())->Value = 1.0f;
    ASSERT_TRUE(Quorvel::ProjectConfig::Instance().AppednTemplate());
    Quorvel::OpenProject::Current().Root->ChildList->front()->Name = "Renamed";
    const std::string before = Bytes(file);
    Quorvel::Logic::ExportRequest request;
    request.tree = Quorvel::Logic::ExportRequest::Tree::ReadFromFolder;
    request.projectFile = Scratch("elsewhere/project.qv");
    request.outputPath = Scratch("read.mp4");
    const auto started = Quorvel::Project::ExportStart::Start(request);
    ASSERT_TRUE(started.started) << started.error;
    EXPECT_FALSE(started.saveFailed);
    EXPECT_EQ(App::Exporter->OutputPath(), request.outputPath);
    EXPECT_TRUE(App::Exporter->CurrentJob().appendTemplate);
    EXPECT_EQ(App::Exporter->CurrentJob().templateFile, request.projectFile) << "not the open project's file";
    EXPECT_EQ(TakeJob().find("not exporting"), std::string::npos);
    EXPECT_EQ(Bytes(file), before) << "nothing saved";

    // A second start while one runs is refused with its reason.
    ASSERT_TRUE(Quorvel::Project::ExportStart::Start(request).started);
    const auto again = Quorvel::Project::ExportStart::Start(request);
    EXPECT_FALSE(again.started);
    EXPECT_EQ(again.error, "an export is already running");
    App::Exporter->Stop(false);
}

} // namespace
} // namespace QvTest
