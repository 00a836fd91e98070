// Media stay with their project in the real window: a picture picked through the file chooser is
// copied into the project, so the project's archive carries it to another data folder (another
// computer), where the project opens with its picture drawn although the original is gone.
#include "WindowFixture.h"
#include "EditorMap.h"
#include "HomeMap.h"

#include <X11/keysym.h>

#include <algorithm>
#include <fstream>

namespace QvTest {
namespace {

namespace fs = std::filesystem;

bool HomeShown(const Picture& p) { return p.Count(HomeMap::IsHomeBlue, HomeMap::kNewProject) > 20000; }
bool EditorShown(const Picture& p) { return !HomeShown(p) && p.MeanBrightness(EditorMap::kPanelTitle) > 40.0; }
bool ShowsTheTestImage(const Picture& p) {
    return p.Count(IsRed, EditorMap::kViewer) > 2000 && p.Count(IsBlue, EditorMap::kViewer) > 2000;
}

// The archives the program wrote below a data folder.
std::vector<fs::path> ArchivesIn(const fs::path& data) {
    std::vector<fs::path> out;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(data, ec); !ec && it != fs::end(it); it.increment(ec))
        if (it->is_regular_file() && it->path().extension() == ".zip" &&
            it->path().parent_path().filename() == "QV_Exported_Projects")
            out.push_back(it->path());
    return out;
}

class MediaKeptWindow : public WindowTest {
protected:
    bool WaitFor(bool (*test)(const Picture&), double seconds = 30.0) {
        bool met = false;
        window->WaitFor(test, seconds, &met);
        window->WaitForStill(10.0);
        return met;
    }
    // Starts the program on its home screen and chooses PRO, as on a first run.
    void StartAtHome() {
        ASSERT_TRUE(editor->Start({})) << editor->Log();
        const Window w = editor->WaitForWindow(60.0);
        ASSERT_NE(w, None);
        window = std::make_unique<WindowDriver>(display.X(), w);
        ASSERT_TRUE(AgreeToPrivacy()) << editor->Log();
        ASSERT_TRUE(WaitFor(HomeShown, 60.0));
        window->Click(HomeMap::kChoosePROX, HomeMap::kChoosePROY);
        window->WaitForStill(10.0);
    }
};

} // namespace

TEST_F(MediaKeptWindow, APickedPictureTravelsInTheProjectArchiveToAnotherDataFolder) {
    using namespace EditorMap;
    ASSERT_TRUE(StartEditor()) << editor->Log();
    const fs::path picture = MakeImage((editor->HomeDir() / "picture.png").string(), 256, 256);
    window->Click(AddLayerX(0), kAddLayerY);
    window->WaitForStill(10.0);
    window->Click(kMenuRowX, MenuRowY(kMediaRow));
    window->WaitForStill(10.0);
    window->Click(kMenuRowX, MenuRowY(kImageRow));
    window->WaitForStill(10.0);
    window->Click(kChooserFirstRowX, kChooserFirstRowY);
    window->Click(kChooserOpenX, kChooserOpenY);
    ASSERT_TRUE(WaitFor(ShowsTheTestImage)) << "the picked picture is drawn";
    SkipTutorial(6.0);

    // The project holds a copy of its own: the person's file may go.
    fs::remove(picture);
    window->Click(HomeMap::kEditorHomeX, HomeMap::kEditorHomeY);
    ASSERT_TRUE(WaitFor(HomeShown)) << "the editor's home button goes home";
    ASSERT_EQ(SavedProjects().size(), 1u);
    const fs::path medias = SavedProjects().front().parent_path() / "Medias";
    EXPECT_TRUE(fs::is_regular_file(medias / "picture.png")) << "the picture is copied into the project";

    window->Click(HomeMap::kFirstRowMoreX, HomeMap::kFirstRowMoreY);
    window->WaitForStill(10.0);
    Shot("media-kept-tile-menu");
    window->Click(HomeMap::kTileMenuX, HomeMap::TileMenuY(2)); // Export Project Archive
    Pause(1.0);
    window->WaitForStill(20.0);
    const auto archives = ArchivesIn(editor->DataDir());
    ASSERT_EQ(archives.size(), 1u) << "the archive is written";
    const fs::path zip = editor->HomeDir() / "carried.zip";
    fs::copy_file(archives.front(), zip);
    Quit();

    // Another data folder, as on another computer: the archive dropped on its home screen joins
    // its library, and the project opens with its picture.
    editor = std::make_unique<EditorProcess>(display, scratch / "elsewhere");
    window.reset();
    ASSERT_NO_FATAL_FAILURE(StartAtHome());
    {
        DragSource drag(display.X());
        std::string error;
        ASSERT_TRUE(drag.Drop(window->Id(), 640, 560, {zip.string()}, &error)) << error;
    }
    Pause(1.0);
    window->WaitForStill(20.0);
    ASSERT_EQ(SavedProjects().size(), 1u) << "the archive becomes a project here";
    const fs::path here = SavedProjects().front().parent_path();
    EXPECT_TRUE(fs::is_regular_file(here / "Medias" / "picture.png")) << "the archive carried the picture";
    Shot("media-kept-elsewhere-library");
    window->Click(HomeMap::kFirstRowX, HomeMap::kFirstRowY);
    ASSERT_TRUE(WaitFor(EditorShown)) << "the tile opens the project";
    SkipTutorial(6.0);
    bool drawn = false;
    window->WaitFor(ShowsTheTestImage, 30.0, &drawn);
    Shot("media-kept-elsewhere-editor");
    EXPECT_TRUE(drawn) << "the project's picture is drawn from its own copy";
    EXPECT_EQ(editor->Log().find("media not found"), std::string::npos) << editor->Log();
    Quit();
}

// A picture dropped while a notice is open starts nothing behind it: a toast says why and the
// notice stays as it was; once it is answered, the same drop starts a new project holding it.
TEST_F(MediaKeptWindow, ADropWhileANoticeIsOpenIsRefusedWithAWord) {
    ASSERT_NO_FATAL_FAILURE(StartAtHome());
    const fs::path notes = editor->HomeDir() / "notes.txt";
    std::ofstream(notes) << "not a picture";
    const std::string image = MakeImage((editor->HomeDir() / "dropped.png").string(), 256, 256);
    auto drop = [&](const std::string& file) {
        DragSource drag(display.X());
        std::string error;
        EXPECT_TRUE(drag.Drop(window->Id(), 640, 560, {file}, &error)) << error;
        Pause(1.0);
        window->WaitForStill(20.0);
    };
    drop(notes.string()); // named in a notice
    const Picture notice = window->Capture();
    Shot("drop-notice");
    drop(image);
    Shot("drop-refused");
    EXPECT_TRUE(SavedProjects().empty()) << "no project started behind the notice";
    EXPECT_GT(window->Capture().Differences(notice), 0) << "a word says why";
    // Enter answers the notice; the picture dropped again opens in a new project.
    window->Key(XK_Return);
    window->WaitForStill(10.0);
    drop(image);
    ASSERT_TRUE(WaitFor(EditorShown)) << "the editor opens on the new project";
    SkipTutorial(6.0);
    bool drawn = false;
    window->WaitFor(ShowsTheTestImage, 30.0, &drawn);
    EXPECT_TRUE(drawn);
    EXPECT_EQ(SavedProjects().size(), 1u);
    Quit();
}

} // namespace QvTest
