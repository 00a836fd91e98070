/*
 * Brings the real editor up on a private X server, takes it past its opening screens and gives
 * tests their material and their evidence. Set-up makes an empty scratch folder, the server and an
 * editor object that is not yet running; launching then starts the program, wraps its window in a
 * driver and waits on what the picture shows. Progress is judged by colour and brightness in known
 * areas, so the positions in the maps must match the screen size. The window driver exists only
 * between a launch and the quit or tear-down, and the helpers that click rely on it.
 */
#include "WindowFixture.h"

#include "EditorMap.h"
#include "HomeMap.h"

#include "engine/ui/PngFile.h"
#include "support/BuildPaths.h"

#include <cstdlib>
#include <iostream>

namespace QvTest {
namespace fs = std::filesystem;

void WindowTest::SetUp() {
    const char* base = std::getenv("QUORVEL_DATA_DIR"); // the test process's scratch folder
    ASSERT_NE(base, nullptr);
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    scratch = fs::path(base) / (std::string("window-") + info->name());
    // Leftovers of an earlier run would otherwise be found as saved projects, and the program
    // would not meet an empty data folder.
    fs::remove_all(scratch);
    fs::create_directories(scratch);
    std::string error;
    ASSERT_TRUE(display.Start(kScreenWidth, kScreenHeight, &error)) << error;
    editor = std::make_unique<EditorProcess>(display, scratch);
}

// GoogleTest runs this even after a fatal failure in SetUp, so window and editor may still be null
// here.
void WindowTest::TearDown() {
    if (HasFailure()) {
        // The picture must be taken before the editor is killed, while there is still a window to
        // capture.
        if (window) Shot(std::string("failed-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        if (editor) {
            editor->Kill();
            std::cerr << editor->Log();
        }
    }
    // The driver uses the display's connection and the editor runs on its server, so the display
    // goes last.
    window.reset();
    editor.reset();
    display.Stop();
}

WindowDriver* WindowTest::Launch(const std::vector<std::string>& args) {
    // The old driver names a window of the previous start. The pointer returned at the end is
    // owned by the fixture and holds until the next launch, Quit or TearDown.
    window.reset();
    if (!editor->Start(args)) return nullptr;
    const Window w = editor->WaitForWindow(60.0);
    if (w == None) return nullptr;
    window = std::make_unique<WindowDriver>(display.X(), w);
    // The agreement comes before anything else, so waiting for the home screen first would run
    // into the time limit.
    if (!AgreeToPrivacy()) return nullptr;
    // The program starts on the home screen: without a project its new-project button opens the
    // editor (choosing PRO on a first run); a project given opens by itself.
    auto homeShown = [](const Picture& p) { return p.Count(HomeMap::IsHomeBlue, HomeMap::kNewProject) > 20000; };
    if (args.empty()) {
        bool home = false;
        window->WaitFor(homeShown, 60.0, &home);
        if (!home) return nullptr;
        window->WaitForStill(10.0);
        window->Click(HomeMap::kNewProjectX, HomeMap::kNewProjectY);
    }
    // The editor is up once the home screen has gone, its panel's title bar shows through the
    // start cover and the picture stops changing.
    bool up = false;
    window->WaitFor([&](const Picture& p) { return !homeShown(p) && p.MeanBrightness(EditorMap::kPanelTitle) > 40.0; },
                    60.0, &up);
    // Only a missing editor is a failure; a picture that keeps changing merely uses up the wait
    // below.
    if (!up) return nullptr;
    window->WaitForStill(20.0);
    return window.get();
}

WindowDriver* WindowTest::StartEditor(const std::vector<std::string>& args) {
    WindowDriver* w = Launch(args);
    if (!w) return nullptr;
    // The result is ignored because the tutorial need not come; its absence costs the full ten
    // seconds.
    SkipTutorial(10.0);
    return w;
}

bool WindowTest::AgreeToPrivacy(double seconds) {
    // Later starts in the same data folder don't ask, so they return at once instead of waiting
    // for a dialog.
    if (editor->Starts() != 1) return true;
    const auto agreement = [](const Picture& p) {
        return p.Count(HomeMap::IsAccentBlue, HomeMap::kPrivacyAgree) > 5000;
    };
    bool shown = false;
    window->WaitFor(agreement, seconds, &shown);
    if (!shown) return false;
    window->Click(HomeMap::kPrivacyAgreeX, HomeMap::kPrivacyAgreeY);
    // Waiting until the button has gone keeps the caller's next click from landing on the
    // agreement. This wait has its own limit of 20 seconds, apart from the one passed in.
    bool gone = false;
    window->WaitFor([&](const Picture& p) { return !agreement(p); }, 20.0, &gone);
    return gone;
}

// The measured area of 80 by 16 pixels is centred on the point that is clicked.
bool WindowTest::SkipTutorial(double seconds) {
    // The tutorial comes a moment after the editor or the project, dimming the window, with its
    // skip button at the top right where the window is otherwise plain panel.
    const Area skip{EditorMap::kSkipTutorialX - 40, EditorMap::kSkipTutorialY - 8, 80, 16};
    bool shown = false;
    window->WaitFor([&](const Picture& p) { return p.MeanBrightness(skip) > 60.0; }, seconds, &shown);
    if (!shown) return false;
    window->Click(EditorMap::kSkipTutorialX, EditorMap::kSkipTutorialY);
    window->WaitForStill(20.0);
    return true;
}

void WindowTest::Quit() {
    // A failed ASSERT leaves only this function, not the test that called it. The editor object
    // stays after the quit, so its log and data folder can still be asked for.
    ASSERT_TRUE(window);
    EXPECT_EQ(editor->Close(60.0), 0) << "the editor should end cleanly when its window is closed";
    window.reset();
}

void WindowTest::Shot(const std::string& name) {
    // Without a window this does nothing, so it can be called at any stage. A shot of the same
    // name is replaced.
    if (!window) return;
    const fs::path dir = fs::path(QuorvelBin()).parent_path() / "window-shots";
    fs::create_directories(dir);
    window->Capture().SavePng((dir / (name + ".png")).string());
}

std::string WindowTest::MakeImage(const std::string& path, int width, int height) {
    std::vector<unsigned char> rgba(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            unsigned char* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
            // At width 256 columns 0 to 127 are red and 128 to 255 blue; an odd width gives blue
            // the extra column. Full channel values lie well inside the limits of IsRed and
            // IsBlue.
            const bool left = x < width / 2;
            p[0] = left ? 255 : 0;
            p[1] = 0;
            p[2] = left ? 0 : 255;
            p[3] = 255;
        }
    EXPECT_TRUE(Engine::UI::WritePngFile(path, width, height, rgba));
    return path;
}

std::string WindowTest::MakeVideo(const std::string& path, double seconds) {
    // Needs ffmpeg on the search path. The quotes allow spaces in the path, but it must not
    // contain a single quote itself. Two seconds at 30 frames a second give 60 frames.
    const std::string cmd = "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=320x180:rate=30:duration=" +
                            std::to_string(seconds) + " -pix_fmt yuv420p '" + path + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    return path;
}

bool WindowTest::ShippedSample(const fs::path& folder) {
    std::error_code ec;
    // A sample is known by an entry named official_mini in its folder. With the error code, a
    // folder that can't be read counts as no sample instead of throwing.
    return fs::exists(folder / "official_mini", ec);
}

std::vector<fs::path> WindowTest::SavedProjects() const {
    std::vector<fs::path> out;
    std::error_code ec;
    // An error ends the walk without throwing and keeps what was found so far, so a missing data
    // folder gives an empty list. The order is whatever the file system yields.
    for (auto it = fs::recursive_directory_iterator(editor->DataDir(), ec); !ec && it != fs::end(it); it.increment(ec))
        if (it->is_regular_file() && it->path().extension() == ".qv" && !ShippedSample(it->path().parent_path()))
            out.push_back(it->path());
    return out;
}

} // namespace QvTest
