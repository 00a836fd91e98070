// The export screen in the real window: opened by the tool bar's export button, a setting chosen
// from its list, the folder picked in the chooser, an export cancelled half-way that leaves no
// file, and a full export that writes the video with the chosen size.
#include "WindowFixture.h"
#include "EditorMap.h"

#include <array>
#include <cstdio>

namespace QvTest {
namespace {

namespace fs = std::filesystem;
using namespace EditorMap;

constexpr int kExportBtnX = 1208, kExportBtnY = 691;
constexpr int kExportResolutionX = 339, kExportResolutionY = 68; // the first row's choice
constexpr int kOption1080pX = 80, kOption1080pY = 168;           // second option of its page
constexpr int kStartX = 232, kStopX = 302, kStartY = 555;
constexpr int kChooseFolderX = 1154, kChooseFolderY = 661;
constexpr Area kProgressBar{21, 488, 490, 9};
constexpr Area kHeader{10, 5, 400, 30};

bool IsAccent(Rgb p) { return p.b > 200 && p.r < 110 && p.g > 100 && p.g < 200; }

std::string Probe(const fs::path& file) {
    std::string out;
    const std::string cmd = "ffprobe -v error -select_streams v:0 -show_entries stream=width,height,nb_frames "
                            "-of default=noprint_wrappers=1 '" +
                            file.string() + "' 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    std::array<char, 256> buf{};
    while (fgets(buf.data(), static_cast<int>(buf.size()), p)) out += buf.data();
    pclose(p);
    return out;
}

std::vector<std::string> VideosIn(const fs::path& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        const std::string ext = e.path().extension().string();
        if (ext == ".mp4" || ext == ".part") names.push_back(e.path().filename().string());
    }
    return names;
}

class ExportWindow : public WindowTest {};

} // namespace

TEST_F(ExportWindow, ExportFromTheEditorCancelThenExportAgain) {
    ASSERT_TRUE(StartEditor()) << editor->Log();
    const Picture editorPicture = window->Capture();

    // The export button slides the export screen in over the property panel.
    window->Click(kExportBtnX, kExportBtnY);
    bool opened = false;
    window->WaitFor([](const Picture& p) { return p.Count(IsAccent, kHeader) > 3000; }, 10.0, &opened);
    window->WaitForStill(10.0);
    Shot("export-screen");
    ASSERT_TRUE(opened) << "the left bar names the export screen";

    // 1080P from the resolution row's choices.
    Picture before = window->Capture();
    window->Click(kExportResolutionX, kExportResolutionY);
    bool picker = false;
    window->WaitFor([&](const Picture& p) { return p.Differences(before) > 20000; }, 10.0, &picker);
    window->WaitForStill(10.0);
    ASSERT_TRUE(picker) << "the choices open";
    window->Click(kOption1080pX, kOption1080pY);
    window->WaitForStill(10.0);

    // The first start asks where videos go; the chooser opens in the home folder.
    before = window->Capture();
    window->Click(kStartX, kStartY);
    bool chooser = false;
    window->WaitFor([&](const Picture& p) { return p.Differences(before) > 100000; }, 10.0, &chooser);
    window->WaitForStill(10.0);
    Shot("export-folder-chooser");
    ASSERT_TRUE(chooser) << "the folder chooser opens";
    window->Click(kChooseFolderX, kChooseFolderY);

    // The export runs: the progress bar fills; the stop button ends it half-way.
    bool running = false;
    window->WaitFor([](const Picture& p) { return p.Count(IsAccent, kProgressBar) > 200; }, 20.0, &running);
    Shot("export-running");
    ASSERT_TRUE(running) << "progress shows" << editor->Log();
    window->Click(kStopX, kStartY);
    window->WaitFor([](const Picture& p) { return p.Count(IsAccent, kProgressBar) == 0; }, 20.0);
    window->WaitForStill(10.0);
    EXPECT_TRUE(VideosIn(editor->HomeDir()).empty()) << "a cancelled export leaves no file";

    // Again, to the end.
    window->Click(kStartX, kStartY);
    const fs::path video = editor->HomeDir() / "Untitled.mp4";
    bool written = false;
    for (int i = 0; i < 600 && !written; ++i) {
        written = fs::exists(video);
        window->WaitForStill(0.1);
    }
    ASSERT_TRUE(written) << editor->Log();
    window->WaitFor([](const Picture& p) { return p.Count(IsAccent, kProgressBar) == 0; }, 20.0);
    EXPECT_EQ(Probe(video), "width=1920\nheight=1080\nnb_frames=300\n");
    EXPECT_EQ(VideosIn(editor->HomeDir()), std::vector<std::string>{"Untitled.mp4"}) << "no partial file left";

    // The back arrow of the left bar closes the screen: the property panel is back.
    window->Click(22, 21);
    window->WaitForStill(10.0);
    Shot("export-closed");
    EXPECT_LT(window->Capture().Count(IsAccent, kHeader), 500);
    (void)editorPicture;
    Quit();
}

} // namespace QvTest
