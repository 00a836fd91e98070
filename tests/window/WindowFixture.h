#pragma once
// Each test starts its own X server and the real editor on it, with a data folder and a home
// folder under the test's scratch folder, and drives it as a person does. A failing test leaves
// the last picture of the window in the build's window-shots/ and prints the editor's log.
// GoogleTest before Xlib, whose macros (None, Bool) would rewrite its templates.
#include <gtest/gtest.h>

#include "DragSource.h"
#include "EditorProcess.h"
#include "VirtualDisplay.h"
#include "WindowDriver.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace QvTest {

// Colours the tests' pictures are made of, recognised again in the window.
inline bool IsRed(Rgb p) { return p.r > 180 && p.g < 80 && p.b < 80; }
inline bool IsBlue(Rgb p) { return p.b > 180 && p.r < 80 && p.g < 90; }

class WindowTest : public ::testing::Test {
protected:
    static constexpr int kScreenWidth = 1600, kScreenHeight = 1000;

    void SetUp() override;
    void TearDown() override;

    // Starts the editor and waits until its window has settled; null when it shows none.
    WindowDriver* Launch(const std::vector<std::string>& args = {});
    // Launch, then skip the first-run tutorial when it shows.
    WindowDriver* StartEditor(const std::vector<std::string>& args = {});
    // At the editor's first start in the test's data folder: waits for the privacy agreement and
    // agrees, as a new user does before anything else; true when it was answered (or, at a later
    // start, asks nothing).
    bool AgreeToPrivacy(double seconds = 60.0);
    // Waits up to `seconds` for the tutorial and skips it; false when it did not show.
    bool SkipTutorial(double seconds);
    // Closes the window as a user does and expects a clean exit.
    void Quit();
    // Writes what the window shows now to the build's window-shots/NAME.png.
    void Shot(const std::string& name);

    // A PNG made for the test: the left half red, the right half blue.
    std::string MakeImage(const std::string& path, int width, int height);
    // A short video made for the test whose every frame differs from the one before.
    std::string MakeVideo(const std::string& path, double seconds);
    // The project files (.qv) the editor saved in its data folder; the MINI samples the program
    // copies in at its first start are not among them.
    std::vector<std::filesystem::path> SavedProjects() const;
    static bool ShippedSample(const std::filesystem::path& projectFolder);

    std::filesystem::path scratch;
    VirtualDisplay display;
    std::unique_ptr<EditorProcess> editor;
    std::unique_ptr<WindowDriver> window;
};

} // namespace QvTest
