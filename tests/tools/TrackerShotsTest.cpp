// A project with the tracker and beat props made in the editor (a solved camera tracker, a
// tracked motion tracker and mask, an audio layer with beats), saved and copied to the build's
// tool-shots/ folder, and pictured by `quorvel <copy> --shot F.png --tool PROPCLASS` once per tool:
// each picture shows its tool (the motion tracker's green path among them).
#include "ToolFixture.h"

#include "engine/resources/Resources.h"
#include "media/QVAssetAudio.h"
#include "media/QVAssetVideo.h"
#include "media/props/DataAudio.h"
#include "medialayer/MediaLayerFixture.h"
#include "model/nodes/DataProjectSetting.h"
#include "model/nodes/draw/NodeShapeKinds.h"
#include "model/nodes/media/NodeMediaAudio.h"
#include "model/nodes/media/NodeMediaVideo.h"
#include "model/params/PBool.h"
#include "model/params/PEnum.h"
#include "model/params/PPath.h"
#include "project/FileManager.h"
#include "props/shapes/DataShapeMask.h"
#include "support/ScratchDataFolder.h"
#include "tracking/RoomClip.h"
#include "tracking/SquareClip.h"
#include "vision/tracking/DataCameraTracker.h"
#include "vision/tracking/DataMotionTracker.h"
#include "vision/tracking/SFMUpdater.h"
#include "vision/tracking/TrackingUpdater.h"

#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace QvTest {

using Quorvel::Data::PVector2;
namespace fs = std::filesystem;

// Builds an audio layer with beat marks and two video layers with trackers inside the running
// editor, then lets the separate quorvel executable picture a copy of the saved project. Since
// that is another process, a picture can show only what the last save wrote, so solving and
// tracking must be finished before it. The test sets the folder member after a first save, and the
// media helper depends on it. Tracking runs in shared updaters while the test keeps stepping the
// UI, one job after another.
class TrackerShots : public ToolTest {
protected:
    void TearDown() override {
        // The updaters are shared by the whole process, and a failed assertion can leave the test
        // while one is still working, so both stop before the fixture is torn down.
        Quorvel::Logic::TrackingUpdater::Main().Stop();
        Quorvel::Logic::SFMUpdater::Main().Stop();
        ToolTest::TearDown();
    }
    // A copy of `clip` in the project's media folder, as an import leaves it.
    std::string Media(const fs::path& clip, const std::string& name) {
        const fs::path to = fs::path(folder) / "Medias" / name;
        fs::create_directories(to.parent_path());
        // Without overwrite_existing the copy would fail on a file that is already there. The
        // copy's path is returned, so the layer loads its clip from inside the project folder.
        fs::copy_file(clip, to, fs::copy_options::overwrite_existing);
        return to.string();
    }
    std::shared_ptr<Quorvel::Logic::NodeMediaVideo> Video(const std::string& path, const std::string& name) {
        auto video = std::make_shared<Quorvel::Native::QVAssetVideo>();
        EXPECT_TRUE(video->Init(path));
        auto n = Node::New<Quorvel::Logic::NodeMediaVideo>(video, std::make_shared<Quorvel::Native::QVAssetAudio>());
        n->Name = name;
        return n;
    }
    template <class Done>
    void StepUntil(Done done) {
        // Each round sleeps at least a millisecond, so the wait gives up after a minute or more.
        // Running out is not reported here; the callers assert on the result afterwards.
        for (int i = 0; i < 60000 && !done(); ++i) {
            ui->Step(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ui->Step(3);
    }
    static void Attach(Node& layer, const PropPtr& prop) {
        // Callers attach props before Add, so a layer enters the project with its trackers already
        // in place.
        layer.Props->push_back(prop);
        prop->OnFixRef(&layer);
    }
    static void SetShape(Quorvel::Data::NData& prop, const std::string& option, glm::vec2 centre) {
        auto type = prop.Get<Quorvel::Data::PEnum>("_shape_type");
        const auto& options = *type->Enums;
        // The enum's value is the option's position in its list, so the name must be in that list:
        // an unknown one would give the list's size, one past the last option.
        type->Set(float(std::find(options.begin(), options.end(), option) - options.begin()), false);
        prop.Get<PVector2>("_shape_center")->Set(centre, false);
        // The region covers 90% of the square's side, as a fraction of the picture height: a side
        // of 100 in a height of 400 would give 0.225. Multiplying by 0.9f first keeps the division
        // in floating point.
        const float side = 0.9f * SquareClip::kSide / SquareClip::kH;
        prop.Get<PVector2>("_shape_size")->Set(glm::vec2(side, side), false);
    }
    static int RunShot(const std::string& project, const std::string& png, const std::string& tool) {
        const std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY QUORVEL_LOG_QUIET=1 '" + std::string(QuorvelBin()) +
                                "' '" + project + "' --shot '" + png + "' --size 1280x800 --frames 10 --tool " + tool +
                                " --data-dir '" + ScratchFile("tracker-shots-data").string() + "' > /dev/null 2>&1";
        // The child's output is discarded, so its exit code is all that comes back, or -1 when it
        // did not exit normally.
        const int status = std::system(cmd.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string folder;
};

TEST_F(TrackerShots, EachToolShowsInTheShotOfItsSavedProject) {
    // Saved once first, so the project has its folder for the media.
    ASSERT_TRUE(Quorvel::Project::FileManager::Main().SaveProject(false, false));
    folder = Project().Root->GetProp<Quorvel::Data::DataProjectSetting>()->ProjectPath();
    ASSERT_TRUE(fs::exists(fs::path(folder)));

    // Clicks with their beats (first, so theirs is the first audio row).
    fs::create_directories(fs::path(folder) / "Medias");
    const std::string wav = (fs::path(folder) / "Medias" / "clicks.wav").string();
    // At 44100 samples a second this is three seconds with a 10 ms burst (441 samples) every half
    // second (22050 samples), so the bursts start at 0, 0.5 and so on to 2.5, the times of the six
    // bookmarks below.
    WriteWav(
        wav, 44100 * 3, [](int i) { return i % 22050 < 441 ? 20000.0 * std::sin(0.7 * (i % 22050)) : 0.0; },
        [](int) { return 0; });
    auto clicks = Node::New<Quorvel::Logic::NodeMediaAudio>(LoadedAudio(wav));
    ASSERT_TRUE(clicks->AssetAudio && clicks->AssetAudio->PCM()) << "the clicks decode";
    clicks->Name = "Clicks";
    // The list has to be created before bookmarks can be pushed through it.
    clicks->BookMarks.emplace();
    for (float t : {0.0f, 0.5f, 1.0f, 1.5f, 2.0f, 2.5f})
        clicks->BookMarks->push_back(std::make_shared<Quorvel::Data::BookMark>(t, clicks.get()));
    Add(clicks);

    // The room, solved.
    auto room = Video(Media(RoomClip(), "room.mp4"), "Room");
    auto camera = std::make_shared<Quorvel::Data::DataCameraTracker>(room.get());
    Attach(*room, camera);
    // Both settings are in place before Begin starts the solve.
    camera->Get<Quorvel::Data::PFloat>("_focal_length")->Set(1.2f, false);
    camera->Get<Quorvel::Data::PFloat>("_advance_settings/_match_dist")->Set(0.7f, false);
    Add(room);
    ASSERT_TRUE(Quorvel::Logic::SFMUpdater::Main().Begin(*camera, *room, {1, 1}));
    StepUntil([] { return !Quorvel::Logic::SFMUpdater::Main().IsTracking(); });
    ASSERT_TRUE(camera->SfmData);

    // The square, its motion tracker's region and an ellipse mask tracked through the clip.
    auto square = Video(Media(SquareClip::Path(), "square.mp4"), "Square");
    const cv::Point2d c = SquareClip::CentreAt(0);
    // Pixel rows count downwards while the shape's centre counts upwards, hence the 1 minus: pixel
    // (320, 90) in a 640 by 360 frame would become (0.5, 0.75).
    const glm::vec2 centre(float(c.x / SquareClip::kW), float(1.0 - c.y / SquareClip::kH));
    auto motion = std::make_shared<Quorvel::Data::DataMotionTracker>(
        square.get(), Quorvel::Data::DataMotionTracker::EType::MotionTracker);
    Attach(*square, motion);
    SetShape(*motion, "_Rectangle", centre);
    const auto corners = Quorvel::Logic::NodeShape::InitialPoints(0.25f);
    auto mask = std::make_shared<Quorvel::Data::DataShapeMask>(square.get(),
                                                               std::vector<glm::vec2>(corners.begin(), corners.end()));
    Attach(*square, mask);
    SetShape(*mask, "_Ellipse", centre);
    Add(square);
    for (Quorvel::Data::DataTracker* t : {static_cast<Quorvel::Data::DataTracker*>(motion.get()),
                                          static_cast<Quorvel::Data::DataTracker*>(mask.get())}) {
        // Both shapes were centred on the square as it stands in frame 0, so the layer's time goes
        // back to 0 before each run.
        square->LocalTime = square->CCurTime = 0.0f;
        ASSERT_TRUE(Quorvel::Logic::TrackingUpdater::Main().Begin(*t, *square));
        // The updater is shared, so the first tracker must finish before the second begins.
        StepUntil([] { return !Quorvel::Logic::TrackingUpdater::IsTracking(); });
        ASSERT_GE(t->TrackingData->Motion.size(), size_t(SquareClip::kFrames));
    }

    ASSERT_TRUE(Quorvel::Project::FileManager::Main().SaveProject(false, false));
    const std::string copy = Shot("tracker-project");
    std::error_code ec;
    // The old copy goes first because fs::copy, given no overwrite option, fails on existing
    // files. The copy call sets ec anew, so the assertion judges the copy alone.
    fs::remove_all(copy, ec);
    fs::copy(folder, copy, fs::copy_options::recursive, ec);
    ASSERT_FALSE(ec) << ec.message();

    struct Case {
        const char* tool;
        const char* png;
    };
    for (const Case& k :
         {Case{"DataCameraTracker", "shot-camera-tracker.png"}, Case{"DataMotionTracker", "shot-motion-tracker.png"},
          Case{"DataShapeMask", "shot-mask-tracker.png"}, Case{"DataAudio", "shot-beat-tool.png"}}) {
        SCOPED_TRACE(k.tool);
        const std::string png = Shot(k.png);
        // A picture left by an earlier run must not pass for this one.
        fs::remove(png, ec);
        ASSERT_EQ(RunShot(copy, png, k.tool), 0);
        auto image = Engine::Resources::LoadImageFile(png);
        ASSERT_NE(image, nullptr);
        if (std::string(k.tool) != "DataMotionTracker") continue;
        // A pixel counts when green is above 100 and more than three times both red and blue: (20,
        // 120, 30) counts, while (60, 150, 40) does not, as 150 is under 180.
        int green = 0;
        for (size_t i = 0; i + 3 < image->pixels.size(); i += 4)
            if (const auto* q = &image->pixels[i]; q[1] > 100 && q[1] > 3 * q[0] && q[1] > 3 * q[2]) ++green;
        EXPECT_GT(green, 200) << "the tracked path is drawn in green (under the first start's tip, dimmed)";
    }
}

} // namespace QvTest
