// `quorvel FOLDER --headless --frames N` on a project with a video layer plays N frames, however
// many engine frames opening and decoding the video takes.
#include "support/BuildPaths.h"
#include "MediaLayerFixture.h"

#include "core/Env.h"
#include "engine/Spawn.h"
#include "model/nodes/DataProjectSetting.h"
#include "project/FileManager.h"

using namespace QvTest;

namespace {

// Runs the built program on a saved project and checks that it plays the number of frames asked
// for. The test makes a clip, puts it on a layer, saves the project and starts a child process on
// its path, so the child sees just what was saved. Success needs both a zero exit status and the
// line that reports the frames.
class HeadlessVideo : public MediaLayerTest {};

TEST_F(HeadlessVideo, PlaysTheAskedFramesOfAVideoProject) {
    const std::string guid = "5a1e0000-0000-4000-8000-00000000e2f1";
    // The folder is named by the same GUID that the settings get below, so the clip lies inside
    // the project's own folder.
    const fs::path medias = fs::path(Quorvel::Env::ProjectBaseDir()) / guid / "Medias";
    fs::create_directories(medias);
    const std::string clip = (medias / "clip.mp4").string();
    ASSERT_TRUE(Ffmpeg("-f lavfi -i testsrc=s=640x360:r=30:d=2 -c:v libx264 -preset ultrafast -pix_fmt yuv420p", clip));
    ASSERT_TRUE(VideoLayer(*root, clip)->AssetVideo->Handle());
    auto settings = root->GetProp<Quorvel::Data::DataProjectSetting>();
    settings->ProjectName = "Clip";
    settings->ProjectGUID = guid;
    // Saving comes after the layer, name and GUID are set, because the child works from the saved
    // project.
    ASSERT_TRUE(Quorvel::Project::FileManager::Main().SaveProject(false, false));

    auto child = QvTest::Spawn(QvTest::QuorvelBin(), {settings->ProjectPath(), "--headless", "--frames", "30"},
                               {"QUORVEL_LOG_QUIET", "DISPLAY", "WAYLAND_DISPLAY"},
                               (fs::path(Quorvel::Env::ProjectBaseDir()) / "run.log").string());
    ASSERT_EQ(child.Wait(std::chrono::seconds(240)), 0) << child.Output();
    // The exit status alone would not tell how many frames were played.
    EXPECT_NE(child.Output().find("preview: 30 frames played"), std::string::npos) << child.Output();
}

} // namespace
