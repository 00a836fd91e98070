// The batch exporter: a saved folder is read, loaded and exported while the open project steps
// aside, and comes back afterwards.
#include "MediaLayerFixture.h"

#include "app/App.h"
#include "project/BatchExporter.h"
#include "engine/gpu/GfxContext.h"
#include "media/export/Exporter.h"
#include "model/OpenProject.h"
#include "model/nodes/DataProjectSetting.h"
#include "project/FileManager.h"
#include "render/RenderManager.h"

using namespace QvTest;
using Quorvel::App;
using Quorvel::BatchExporter;

namespace {

// The fixture's root serves both as the project that gets saved and, unless a test opens another,
// as the project that must come back. A test saves a folder, makes a request with ExportByDir,
// then calls Run and reads the state the exporter settled in.
class BatchExport : public MediaLayerTest {
protected:
    void SetUp() override {
        MediaLayerTest::SetUp();
        gfx = Engine::GfxContext::CreateHeadless(false);
        // The skip returns from SetUp before the render manager starts. TearDown still runs after
        // a skip, hence its check of gfx before Stop.
        if (!gfx) GTEST_SKIP() << "no headless GL here";
        Quorvel::Renderer::RenderManager::Start();
        App::MakeExporter();
        batch.Start();
    }
    void TearDown() override {
        // The exporter is released first, while the render manager still runs and gfx still holds
        // the GL context.
        App::Exporter.reset();
        NodeServices::Reset();
        if (gfx) Quorvel::Renderer::RenderManager::Stop();
        MediaLayerTest::TearDown();
    }

    // Saves a 0.2 s project holding one still image as `name`; its folder.
    fs::path SaveProject(const TempDir& dir, const std::string& name, const std::string& guid) {
        const std::string still = dir.File("still.png");
        EXPECT_TRUE(Ffmpeg("-f lavfi -i color=c=blue:s=40x30 -frames:v 1", still));
        EXPECT_TRUE(ImageLayer(*root, still, 0.2f));
        root->DurationType = EDurationType::Fixed;
        // The length is fixed rather than taken from the layers: 0.2 s at 30 fps gives the 6
        // frames counted in the first test.
        root->FixedDuration = 0.2f;
        auto settings = root->GetProp<Quorvel::Data::DataProjectSetting>();
        settings->ProjectName = name;
        settings->ProjectGUID = guid;
        EXPECT_TRUE(Quorvel::Project::FileManager::Main().SaveProject(false, false));
        return settings->ProjectPath();
    }

    // Steps as the frame loop does until the batch exporter idles or fails (bounded).
    void Run() {
        auto& files = Quorvel::Project::FileManager::Main();
        // The state is read after the updates, so at least one pass always runs. Passing the bound
        // is a non-fatal failure, and the caller's own checks still report.
        for (int i = 0; i < 2000; ++i) {
            files.Update();
            batch.Update();
            App::Exporter->Update();
            if (batch.State() == BatchExporter::kNone || batch.State() == BatchExporter::kError) return;
        }
        ADD_FAILURE() << "still in " << batch.State();
    }

    std::shared_ptr<Engine::GfxContext> gfx;
    BatchExporter batch;
};

} // namespace

TEST_F(BatchExport, ExportsAFolderWhileTheOpenProjectStepsAside) {
    TempDir dir;
    const fs::path folder = SaveProject(dir, "Batch", "5a1e0000-0000-4000-8000-00000000ba01");
    // Another project is open in the editor.
    auto open = NodeGroup::CreateProjectRoot();
    // The new root becomes the only child of Output, so the pointer checks at the end can tell it
    // from the fixture's root, which was the one saved.
    Quorvel::OpenProject::Current().Output->ChildList->clear();
    Quorvel::OpenProject::Current().Output->AddChild(open);
    Quorvel::OpenProject::Current().Root = open;
    batch.SetOutputPath(dir.File("batch.mp4"));

    batch.ExportByDir(folder.string());
    // The request only sets the state; loading waits for the updates in Run.
    EXPECT_EQ(batch.State(), BatchExporter::kLoadProject);
    Run();
    EXPECT_EQ(batch.State(), BatchExporter::kNone) << batch.ErrorMsg();
    EXPECT_EQ(batch.ErrorMsg(), "");
    EXPECT_FLOAT_EQ(batch.ExportingProgress(), 1.0f);
    EXPECT_TRUE(App::Exporter->Succeeded());
    ASSERT_TRUE(fs::exists(dir.File("batch.mp4")));
    EXPECT_EQ(Probe("nb_read_frames", "v:0", dir.File("batch.mp4")), "nb_read_frames=6\n") << "0.2 s at 30 fps";
    EXPECT_EQ(Quorvel::OpenProject::Current().Root, open) << "the open project is back";
    // This one is fatal because front() on an empty list is undefined.
    ASSERT_EQ(Quorvel::OpenProject::Current().Output->ChildList->size(), 1u);
    EXPECT_EQ(Quorvel::OpenProject::Current().Output->ChildList->front(), open);
}

TEST_F(BatchExport, FailuresEndInTheErrorStateWithTheReason) {
    TempDir dir;
    fs::create_directories(dir.Path() / "empty");
    batch.ExportByDir(dir.File("empty"));
    Run();
    EXPECT_EQ(batch.State(), BatchExporter::kError);
    EXPECT_EQ(batch.ErrorMsg(), "can't load project:" + dir.File("empty"));
    EXPECT_EQ(Quorvel::OpenProject::Current().Root, root) << "nothing was swapped";

    const fs::path folder = SaveProject(dir, "NoEncoder", "5a1e0000-0000-4000-8000-00000000ba02");
    // The project itself loads, but the output's parent folder is never made, so this failure
    // comes later than the first one, at the encoder's start.
    batch.SetOutputPath(dir.File("missing-folder/x.mp4"));
    batch.ExportByDir(folder.string());
    Run();
    EXPECT_EQ(batch.State(), BatchExporter::kError);
    EXPECT_EQ(batch.ErrorMsg(), "can't init encoder, please check error log.");
    EXPECT_EQ(Quorvel::OpenProject::Current().Root, root) << "the open project is back after a failed start";
    EXPECT_FALSE(fs::exists(dir.File("missing-folder/x.mp4")));

    // A new request starts over.
    batch.SetOutputPath(dir.File("ok.mp4"));
    // The state is still kError from the last request. If ExportByDir left it so, Run could stop
    // on its first pass with no film written.
    batch.ExportByDir(folder.string());
    Run();
    EXPECT_EQ(batch.State(), BatchExporter::kNone) << batch.ErrorMsg();
    EXPECT_TRUE(fs::exists(dir.File("ok.mp4")));
}
