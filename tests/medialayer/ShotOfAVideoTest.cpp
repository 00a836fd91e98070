// `quorvel PROJECT --shot` of a saved project whose only layer is a video: the picture waits for
// the clip's frame (not the missing-picture pattern) and for the loading cover to go.
#include "support/BuildPaths.h"
#include "MediaLayerFixture.h"

#include "core/Env.h"
#include "engine/resources/Resources.h"
#include "model/nodes/DataProjectSetting.h"
#include "project/FileManager.h"
#include "support/ScratchDataFolder.h"

using namespace QvTest;

namespace {

// Makes a project with one plain green clip, saves it, and has the real program render it to a PNG
// in a process of its own. The clip and the project must be on disk before that process starts, as
// it shares no memory with the test. The picture is then judged by counting green and magenta
// pixels.
class ShotOfAVideo : public MediaLayerTest {};

TEST_F(ShotOfAVideo, TheDefaultSingleFrameShowsTheClipAndNoLoadingCover) {
    // The media folder is made from this id before the project is saved, so ProjectGUID must be
    // set to the same value below.
    const std::string guid = "5a1e0000-0000-4000-8000-00000000a5b7";
    const fs::path medias = fs::path(Quorvel::Env::ProjectBaseDir()) / guid / "Medias";
    fs::create_directories(medias);
    const std::string clip = (medias / "green.mp4").string();
    ASSERT_TRUE(Ffmpeg("-f lavfi -i color=c=0x00ff00:s=640x360:r=30:d=3 -c:v libx264 -preset ultrafast -pix_fmt "
                       "yuv420p",
                       clip));
    ASSERT_TRUE(VideoLayer(*root, clip));
    auto settings = root->GetProp<Quorvel::Data::DataProjectSetting>();
    settings->ProjectName = "Green";
    settings->ProjectGUID = guid;
    ASSERT_TRUE(Quorvel::Project::FileManager::Main().SaveProject(false, false));

    const std::string png = ScratchFile("shot-of-a-video.png").string();
    // Starts as a failure, so a status that was never filled in cannot pass for success.
    int status = -1;
    // The data folder is handed on so that the child works in the test's own. Error output is
    // merged into the log, which is searched at the end.
    const std::string log = Shell("'" + std::string(QvTest::QuorvelBin()) + "' '" + settings->ProjectPath() +
                                      "' --shot '" + png + "' --size 640x400 --data-dir '" +
                                      std::getenv("QUORVEL_DATA_DIR") + "' 2>&1",
                                  &status);
    ASSERT_EQ(status, 0) << log;
    auto image = Engine::Resources::LoadImageFile(png);
    ASSERT_NE(image, nullptr);
    int green = 0, magenta = 0;
    for (int i = 0; i < image->width * image->height; ++i) {
        const std::uint8_t* p = &image->pixels[static_cast<size_t>(i) * 4];
        green += p[1] > 100 && p[0] < 40 && p[2] < 40; // dimmed where the first-run tutorial covers it
        magenta += p[0] > 200 && p[2] > 200 && p[1] < 60;
    }
    // One fortieth is enough, since the viewer is only part of the window: 6400 pixels at 640 x
    // 400.
    EXPECT_GT(green, image->width * image->height / 40) << "the clip's frame in the viewer";
    EXPECT_EQ(magenta, 0) << "no missing-picture pattern";
    EXPECT_EQ(log.find("the media did not load"), std::string::npos) << log;
}

} // namespace
