// The home screen in the real window: the first run's choice, a new project, back home from the
// editor, opening a project from its tile, and the tile menu's rename, duplicate and delete.
#include "WindowFixture.h"
#include "EditorMap.h"
#include "DragSource.h"
#include "HomeMap.h"
#include "project/ProjectArchive.h"

#include <X11/keysym.h>

#include <algorithm>

namespace QvTest {
namespace {

namespace fs = std::filesystem;
using namespace HomeMap;

bool HomeShown(const Picture& p) { return p.Count(IsHomeBlue, kNewProject) > 20000; }
bool EditorShown(const Picture& p) { return !HomeShown(p) && p.MeanBrightness(EditorMap::kPanelTitle) > 40.0; }
// A library row is lighter than the empty library behind it.
bool FirstRowShown(const Picture& p) { return p.MeanBrightness(kFirstRow) > 55.0; }

class HomeWindow : public WindowTest {
protected:
    // Starts the program and waits for its home screen.
    bool StartHome() {
        if (!editor->Start({})) return false;
        const Window w = editor->WaitForWindow(60.0);
        if (w == None) return false;
        window = std::make_unique<WindowDriver>(display.X(), w);
        if (!AgreeToPrivacy()) return false;
        bool shown = false;
        window->WaitFor(HomeShown, 60.0, &shown);
        window->WaitForStill(10.0);
        return shown;
    }
    bool WaitFor(bool (*test)(const Picture&), double seconds = 30.0) {
        bool met = false;
        window->WaitFor(test, seconds, &met);
        window->WaitForStill(10.0);
        return met;
    }
    void TileMenu(int row) {
        window->Click(kFirstRowMoreX, kFirstRowMoreY);
        window->WaitForStill(10.0);
        window->Click(kTileMenuX, TileMenuY(row));
        window->WaitForStill(10.0);
    }
    std::vector<std::string> ProjectFileNames() const {
        std::vector<std::string> names;
        for (const auto& f : SavedProjects()) names.push_back(f.filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // A picture dropped on home starts a project holding it; back home, it is in the library.
    bool MakeProjectByDrop() {
        const std::string image = MakeImage((editor->HomeDir() / "first.png").string(), 256, 256);
        std::string error;
        {
            DragSource drag(display.X());
            if (!drag.Drop(window->Id(), 640, 560, {image}, &error)) return false;
        }
        if (!WaitFor(EditorShown)) return false;
        SkipTutorial(10.0);
        window->Click(kEditorHomeX, kEditorHomeY);
        return WaitFor(HomeShown);
    }
    size_t ProjectFolders() const {
        std::error_code ec;
        size_t n = 0;
        for (const auto& e : fs::directory_iterator(editor->DataDir() / "Projects", ec))
            if (e.is_directory() && !ShippedSample(e.path())) ++n;
        return n;
    }
};

} // namespace

// Home's blue new-project button, wherever a resized layout put it.
bool HomeShownAnywhere(const Picture& p) { return p.Count(IsHomeBlue) > 10000; }

TEST_F(HomeWindow, AResizedWindowLaysHomeAndTheEditorOutAgain) {
    ASSERT_TRUE(StartHome()) << editor->Log();
    window->Click(kChoosePROX, kChoosePROY);
    window->WaitForStill(10.0);

    // Narrower and taller than wide: home stays home, laid out for the new shape.
    for (const auto& [w, h] : {std::pair{1000, 650}, std::pair{600, 700}, std::pair{1280, 720}}) {
        window->Resize(w, h);
        bool shown = false;
        const Picture p = window->WaitFor(
            [&](const Picture& q) { return q.width == w && q.height == h && HomeShownAnywhere(q); }, 30.0, &shown);
        EXPECT_TRUE(shown) << "home at " << w << "x" << h;
        window->WaitForStill(10.0);
        Shot("home-resized-" + std::to_string(w) + "x" + std::to_string(h));
    }

    window->Click(kNewProjectX, kNewProjectY);
    ASSERT_TRUE(WaitFor(EditorShown)) << "the new-project button opens the editor";
    SkipTutorial(10.0);
    window->Resize(1000, 650);
    bool laidOut = false;
    window->WaitFor([](const Picture& q) { return q.width == 1000 && EditorShown(q); }, 30.0, &laidOut);
    EXPECT_TRUE(laidOut) << "the editor at 1000x650";
    window->WaitForStill(10.0);
    Shot("editor-resized");
    Quit();
}

// Right after the start, before anything else was opened, Escape closes a page over the home
// screen: the settings page and the feedback view of the second layer.
TEST_F(HomeWindow, EscapeClosesThePagesOverHomeFromTheStart) {
    ASSERT_TRUE(StartHome()) << editor->Log();
    window->Click(kChoosePROX, kChoosePROY);
    const Picture home = window->WaitForStill(10.0);
    for (int x : {kSettingsX, kFeedbackViewX}) {
        SCOPED_TRACE(x == kSettingsX ? "settings page" : "feedback view");
        window->Click(x, kTopIconY);
        bool opened = false;
        window->WaitFor([&](const Picture& p) { return p.Differences(home) > 200000; }, 15.0, &opened);
        ASSERT_TRUE(opened) << "the page covers home";
        window->WaitForStill(10.0);
        window->Key(XK_Escape);
        bool back = false;
        window->WaitFor([&](const Picture& p) { return p.Differences(home) < 5000; }, 10.0, &back);
        EXPECT_TRUE(back) << "Escape closes it";
        window->WaitForStill(10.0);
    }
    Quit();
}

TEST_F(HomeWindow, ProjectsOpenFromTheLibraryAndComeBackHome) {
    ASSERT_TRUE(StartHome()) << editor->Log();
    Shot("home-first-run");
    window->Click(kChoosePROX, kChoosePROY);
    window->WaitForStill(10.0);

    window->Click(kNewProjectX, kNewProjectY);
    ASSERT_TRUE(WaitFor(EditorShown)) << "the new-project button opens the editor";
    SkipTutorial(10.0);
    window->Click(kEditorHomeX, kEditorHomeY);
    ASSERT_TRUE(WaitFor(HomeShown)) << "the editor's home button goes home";
    EXPECT_EQ(SavedProjects().size(), 0u) << "a new project left untouched leaves no empty tile";
    Shot("home-untouched-new-project-gone");

    ASSERT_TRUE(MakeProjectByDrop());
    EXPECT_TRUE(FirstRowShown(window->Capture())) << "the saved project is in the library";
    EXPECT_EQ(SavedProjects().size(), 1u);
    Shot("home-library");

    window->Click(kFirstRowX, kFirstRowY);
    ASSERT_TRUE(WaitFor(EditorShown)) << "a tile opens its project";
    window->Click(kEditorHomeX, kEditorHomeY);
    ASSERT_TRUE(WaitFor(HomeShown));

    TileMenu(kRenameRow);
    window->Key(XK_a, true);
    window->Type("Holiday");
    window->Key(XK_Return);
    window->WaitForStill(10.0);
    EXPECT_EQ(ProjectFileNames(), (std::vector<std::string>{"Holiday.qv"}));

    // Opened and closed again, the renamed project stays one file of that name.
    window->Click(kFirstRowX, kFirstRowY);
    ASSERT_TRUE(WaitFor(EditorShown));
    window->Click(kEditorHomeX, kEditorHomeY);
    ASSERT_TRUE(WaitFor(HomeShown));
    EXPECT_EQ(ProjectFileNames(), (std::vector<std::string>{"Holiday.qv"}));

    TileMenu(kDuplicateRow);
    Pause(1.0);
    window->WaitForStill(10.0);
    EXPECT_EQ(ProjectFolders(), 2u);

    TileMenu(kDeleteRow);
    window->Click(kConfirmX, kConfirmY);
    window->WaitForStill(10.0);
    EXPECT_EQ(ProjectFolders(), 1u) << "delete removes only that project's folder";
    EXPECT_EQ(ProjectFileNames(), (std::vector<std::string>{"Holiday.qv"}));
    Quit();
}

TEST_F(HomeWindow, ArchivesFromTheLoadMenuOrDroppedAndDroppedPictures) {
    ASSERT_TRUE(StartHome()) << editor->Log();
    window->Click(kChoosePROX, kChoosePROY);
    window->WaitForStill(10.0);
    ASSERT_TRUE(MakeProjectByDrop());
    ASSERT_EQ(SavedProjects().size(), 1u);

    // A project archive picked in the load menu's file chooser becomes a second project.
    const fs::path zip = editor->HomeDir() / "shared.zip";
    std::string error;
    ASSERT_TRUE(
        Quorvel::Project::ProjectArchive::Pack(SavedProjects().front().parent_path().string(), zip.string(), &error))
        << error;
    window->Click(kLoadX, kLoadY);
    window->WaitForStill(10.0);
    window->Click(kLoadArchiveX, kLoadArchiveY);
    Pause(0.5);
    window->WaitForStill(10.0);
    Shot("home-file-chooser");
    window->Click(kChooserRowX, kChooserRowY);
    window->WaitForStill(10.0);
    window->Click(kChooserOpenX, kChooserOpenY);
    Pause(1.0);
    window->WaitForStill(20.0);
    EXPECT_EQ(ProjectFolders(), 2u);

    // Dropped on the home screen, the same archive becomes a third.
    {
        DragSource drag(display.X());
        ASSERT_TRUE(drag.Drop(window->Id(), 640, 560, {zip.string()}, &error)) << error;
    }
    Pause(1.0);
    window->WaitForStill(20.0);
    EXPECT_EQ(ProjectFolders(), 3u);

    // A picture starts a new project that holds it.
    const std::string image = MakeImage((editor->HomeDir() / "dropped.png").string(), 256, 256);
    {
        DragSource drag(display.X());
        ASSERT_TRUE(drag.Drop(window->Id(), 640, 560, {image}, &error)) << error;
    }
    ASSERT_TRUE(WaitFor(EditorShown)) << "the editor opens on the new project";
    SkipTutorial(6.0);
    bool drawn = false;
    window->WaitFor(
        [](const Picture& p) {
            return p.Count(IsRed, EditorMap::kViewer) > 2000 && p.Count(IsBlue, EditorMap::kViewer) > 2000;
        },
        30.0, &drawn);
    EXPECT_TRUE(drawn) << "the dropped picture is the new project's layer";
    EXPECT_EQ(ProjectFolders(), 4u);
    Quit();
}

} // namespace QvTest
