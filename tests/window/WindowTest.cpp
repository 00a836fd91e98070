// The editor's real window on an X server of the test's own, driven with the pointer and the
// keys through the server and with files dropped from a drag source, as a person uses it.
#include "WindowFixture.h"
#include "EditorMap.h"

#include <X11/keysym.h>

#include <fstream>
#include <sstream>

namespace QvTest {
namespace {

namespace fs = std::filesystem;
using namespace EditorMap;

bool ShowsTheTestImage(const Picture& p) { return p.Count(IsRed, kViewer) > 2000 && p.Count(IsBlue, kViewer) > 2000; }

// Few pixels changed: the window is back to what it showed (a button's state may differ).
bool LooksLike(const Picture& p, const Picture& before) { return p.Differences(before) < 3000; }

constexpr Area kPlayButton{kPlayX - 16, kPlayY - 16, 32, 32};

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class EditorWindow : public WindowTest {
protected:
    void OpenNewLayerMenu(int layers) {
        const Picture before = window->Capture();
        window->Click(AddLayerX(layers), kAddLayerY);
        bool shown = false;
        window->WaitFor([&](const Picture& p) { return p.Differences(before) > 20000; }, 10.0, &shown);
        ASSERT_TRUE(shown) << "the new-layer menu opens";
        window->WaitForStill(10.0);
    }
    void ClickRow(int row) {
        window->Click(kMenuRowX, MenuRowY(row));
        window->WaitForStill(10.0);
    }
    void Drop(const std::string& file) {
        DragSource drag(display.X());
        std::string error;
        ASSERT_TRUE(drag.Drop(window->Id(), 900, 150, {file}, &error)) << error;
        window->WaitForStill(30.0);
        SkipTutorial(6.0); // its next step comes with the first layer
    }
};

} // namespace

// A right press does what a long press does: it lifts a prop row, which follows the held button
// and lands where it is let go, as one undoable move.
TEST_F(EditorWindow, ARightPressLiftsAPropRowAndDragsItAsALongPressDoes) {
    ASSERT_TRUE(StartEditor()) << editor->Log();
    OpenNewLayerMenu(0);
    ClickRow(kFillRow);
    SkipTutorial(6.0);
    const auto swatchShown = [](const Picture& p) {
        return p.Count([](Rgb c) { return c.r > 240 && c.g > 240 && c.b > 240; }, kColourSwatch) > 3000;
    };
    bool shown = false;
    window->WaitFor(swatchShown, 20.0, &shown);
    ASSERT_TRUE(shown) << "the fill layer's colour row is open";
    window->WaitForStill(10.0);
    const Picture before = window->Capture();

    window->Press(kPropRowX, kTransformRowY, 3);
    Pause(0.3);
    for (int y = kTransformRowY - 12; y >= kTopRowY; y -= 12) window->MoveTo(kPropRowX, y);
    Pause(0.3);
    window->Release(3);
    window->WaitForStill(10.0);
    Shot("right-drag-prop-row");
    const Picture dragged = window->Capture();
    EXPECT_FALSE(swatchShown(dragged)) << "the transform row now leads, open";
    EXPECT_GT(dragged.Differences(before, kTopPropRow), 500);

    // Undone, the colour row leads again (the transform row stays the selected one).
    window->Key(XK_z, true);
    window->WaitForStill(10.0);
    const Picture undone = window->Capture();
    EXPECT_LT(undone.Differences(before, kTopPropRow), undone.Differences(dragged, kTopPropRow));
}

TEST_F(EditorWindow, ADroppedImageIsDrawnInTheViewer) {
    ASSERT_TRUE(StartEditor()) << editor->Log();
    const Picture before = window->Capture();
    EXPECT_LT(before.Count(IsRed, kViewer) + before.Count(IsBlue, kViewer), 100);
    const std::string image = MakeImage((editor->HomeDir() / "dropped.png").string(), 256, 256);
    DragSource drag(display.X());
    std::string error;
    ASSERT_TRUE(drag.Drop(window->Id(), 900, 150, {image}, &error)) << error;
    bool drawn = false;
    const Picture after = window->WaitFor(ShowsTheTestImage, 30.0, &drawn);
    Shot("dropped-image");
    ASSERT_TRUE(drawn) << "the dropped image shows in the viewer";
    // The right way round: red on the left of the viewer's middle, blue on the right.
    const Area left{kViewer.x, kViewer.y, kViewer.width / 2, kViewer.height};
    const Area right{kViewer.x + kViewer.width / 2, kViewer.y, kViewer.width / 2, kViewer.height};
    EXPECT_GT(after.Count(IsRed, left), after.Count(IsRed, right));
    EXPECT_GT(after.Count(IsBlue, right), after.Count(IsBlue, left));
}

TEST_F(EditorWindow, TheMediaMenusFileChooserTakesTheMouseOverTheLoadingOverlay) {
    // The chooser opens in the home folder; the picture is the only file there.
    ASSERT_TRUE(StartEditor()) << editor->Log();
    MakeImage((editor->HomeDir() / "picture.png").string(), 256, 256);
    const Picture start = window->Capture();
    OpenNewLayerMenu(0);
    ClickRow(kMediaRow);
    ClickRow(kImageRow);
    Shot("file-chooser");
    EXPECT_LT(window->Capture().MeanBrightness(), start.MeanBrightness() * 0.8) << "the chooser and its shade show";
    window->Click(kChooserFirstRowX, kChooserFirstRowY);
    window->Click(kChooserOpenX, kChooserOpenY);
    // The chooser and the loading overlay go, and the picked picture is drawn.
    bool cleared = false;
    window->WaitFor([&](const Picture& p) { return p.MeanBrightness() > start.MeanBrightness() * 0.8; }, 30.0,
                    &cleared);
    EXPECT_TRUE(cleared) << "the chooser and the loading overlay are gone";
    bool drawn = false;
    window->WaitFor(ShowsTheTestImage, 30.0, &drawn);
    Shot("file-chooser-picked");
    EXPECT_TRUE(drawn) << "the picked image shows in the viewer";
}

TEST_F(EditorWindow, APathTypedInTheFileChooserPicksItsFile) {
    ASSERT_TRUE(StartEditor()) << editor->Log();
    const fs::path folder = editor->HomeDir() / "far away" / "pictures";
    fs::create_directories(folder);
    const std::string image = MakeImage((folder / "picture.png").string(), 256, 256);
    OpenNewLayerMenu(0);
    ClickRow(kMediaRow);
    ClickRow(kImageRow);
    window->Click(kChooserPathX, kChooserPathY);
    window->Key(XK_a, true);
    window->Type(image);
    window->Key(XK_Return);
    bool drawn = false;
    window->WaitFor(ShowsTheTestImage, 30.0, &drawn);
    Shot("file-chooser-typed-path");
    EXPECT_TRUE(drawn) << "the file whose path was typed shows in the viewer";
}

TEST_F(EditorWindow, ATextLayerFromTheMenuShowsWhatIsTypedAndSpaceStaysInTheField) {
    ASSERT_TRUE(StartEditor()) << editor->Log();
    OpenNewLayerMenu(0);
    ClickRow(kTextRow);
    window->Click(kTextRowX, kTextRowY); // the Text row opens to its parameters
    window->WaitForStill(10.0);
    const Picture before = window->Capture();
    window->Click(kTextFieldX, kTextFieldY);
    window->QuickChord(XK_Control_L, XK_a);
    window->Type("HELLO WINDOW  ");
    window->Key(XK_Return);
    const Picture after = window->WaitForStill(20.0);
    Shot("text-typed");
    EXPECT_EQ(after.Differences(before, kPlayButton), 0) << "Space typed into the field does not start playing";
    EXPECT_GT(after.Differences(before, kViewer), 300) << "the typed text is drawn in the viewer";
    EXPECT_GT(after.Count([](Rgb p) { return p.r > 200 && p.g > 200 && p.b > 200; }, kViewer), 300);
}

TEST_F(EditorWindow, EscapeClosesEachMenuAndAQuickControlChordUndoes) {
    ASSERT_TRUE(StartEditor()) << editor->Log();
    const Picture start = window->Capture();
    bool back = false;

    OpenNewLayerMenu(0);
    ClickRow(kMediaRow); // a page inside the menu: Escape closes the whole menu
    window->Key(XK_Escape);
    window->WaitFor([&](const Picture& p) { return LooksLike(p, start); }, 10.0, &back);
    EXPECT_TRUE(back) << "Escape closes the new-layer menu";

    OpenNewLayerMenu(0);
    ClickRow(kMediaRow);
    ClickRow(kImageRow); // the file chooser over the loading overlay
    window->Key(XK_Escape);
    window->WaitFor([&](const Picture& p) { return LooksLike(p, start); }, 10.0, &back);
    EXPECT_TRUE(back) << "Escape cancels the file chooser and the loading overlay goes";

    Drop(MakeImage((editor->HomeDir() / "picture.png").string(), 64, 64));
    const Picture withLayer = window->Capture();
    EXPECT_FALSE(LooksLike(withLayer, start)) << "the dropped image's layer shows in the panel and the strip";
    window->Click(kAddPropX, kAddPropY);
    bool shown = false;
    window->WaitFor([&](const Picture& p) { return p.Differences(withLayer) > 20000; }, 10.0, &shown);
    EXPECT_TRUE(shown) << "the add-prop menu opens";
    const Picture menu = window->WaitForStill(10.0);
    window->Key(XK_Escape);
    // The panel below may have moved on (a row's state), but the menu is gone.
    window->WaitFor(
        [&](const Picture& p) {
            return p.Differences(menu) > 20000 && p.Differences(withLayer) * 4 < p.Differences(menu);
        },
        10.0, &back);
    EXPECT_TRUE(back) << "Escape closes the add-prop menu";

    // Control and Z pressed and let go at once, within one frame of the editor: the drop is undone.
    window->MoveTo(900, 500);
    window->QuickChord(XK_Control_L, XK_z);
    // The layer's box leaves the strip: its place and the add button's place after it change.
    const Area firstBox{AddLayerX(0) - 12, kAddLayerY - 12, 24, 24};
    const Area secondBox{AddLayerX(1) - 12, kAddLayerY - 12, 24, 24};
    window->WaitFor(
        [&](const Picture& p) {
            return p.Differences(withLayer, firstBox) > 20 && p.Differences(withLayer, secondBox) > 20;
        },
        10.0, &back);
    Shot("escape-and-undo");
    EXPECT_TRUE(back) << "the quick Ctrl+Z took the new layer's box out of the node strip";
}

// Closing the window when the project cannot be saved asks first: the window stays open, and
// closes (saving) once the folder can be written again.
TEST_F(EditorWindow, ClosingWhenTheProjectCannotBeSavedKeepsTheWindowOpen) {
    ASSERT_TRUE(StartEditor()) << editor->Log();
    Drop(MakeImage((editor->HomeDir() / "picture.png").string(), 128, 128));
    window->Key(XK_s, true);
    Pause(2.0);
    const auto saved = SavedProjects();
    ASSERT_EQ(saved.size(), 1u);
    // A plain file where the project's folder stands: nothing can be written into it.
    const fs::path folder = saved.front().parent_path(), kept = folder.string() + ".kept";
    fs::rename(folder, kept);
    { std::ofstream(folder) << "in the way"; }

    const Picture before = window->WaitForStill(10.0);
    EXPECT_EQ(editor->Close(5.0), -1) << "the window stays open";
    ASSERT_TRUE(editor->Running());
    bool asked = false;
    window->WaitFor([&](const Picture& p) { return p.Differences(before) > 20000; }, 10.0, &asked);
    Shot("close-unsaved");
    EXPECT_TRUE(asked) << "the question shows";
    window->Key(XK_Escape);
    window->WaitForStill(10.0);
    EXPECT_TRUE(editor->Running()) << "Escape keeps the window open";

    fs::remove(folder);
    fs::rename(kept, folder);
    Quit();
    EXPECT_NE(ReadAll(saved.front()).find("picture.png"), std::string::npos);
}

TEST_F(EditorWindow, QuitSavesAndARestartReopensTheProjectWhichPlays) {
    ASSERT_TRUE(StartEditor()) << editor->Log();
    Drop(MakeVideo((editor->HomeDir() / "clip.mp4").string(), 4.0));
    Drop(MakeImage((editor->HomeDir() / "picture.png").string(), 128, 128));
    Quit();
    const auto saved = SavedProjects();
    ASSERT_EQ(saved.size(), 1u) << "quitting saved the project in the data folder";
    const std::string project = ReadAll(saved.front());
    EXPECT_NE(project.find("clip.mp4"), std::string::npos);
    EXPECT_NE(project.find("picture.png"), std::string::npos);

    ASSERT_TRUE(StartEditor({saved.front().parent_path().string()})) << editor->Log();
    bool drawn = false;
    window->WaitFor(ShowsTheTestImage, 30.0, &drawn);
    Shot("reopened");
    ASSERT_TRUE(drawn) << "the reopened project shows its image";
    // The time line's tutorial step comes a while after a project with layers opens (when the
    // first run did not get to skip the tutorial).
    SkipTutorial(20.0);

    window->MoveTo(900, 500);
    const Picture stopped = window->WaitForStill(10.0);
    window->Key(XK_space);
    bool advanced = false;
    window->WaitFor([&](const Picture& p) { return p.Differences(stopped, kViewer) > 500; }, 20.0, &advanced);
    EXPECT_TRUE(advanced) << "playing moves the video on";
    const Picture playing = window->Capture();
    Shot("playing");
    EXPECT_GT(playing.Differences(stopped, kPlayButton), 0) << "the play button shows pause";
    window->Key(XK_space);
    bool still = false;
    window->WaitFor(
        [&](const Picture& p) {
            Pause(0.5);
            return window->Capture().Differences(p, kViewer) == 0;
        },
        10.0, &still);
    EXPECT_TRUE(still) << "Space stops playing";
    // The stop's last seek may still be drawing: the button turns once it has.
    bool turned = false;
    window->WaitFor([&](const Picture& p) { return p.Differences(playing, kPlayButton) > 0; }, 10.0, &turned);
    Shot("stopped");
    EXPECT_TRUE(turned) << "the play button shows play again";
    Quit();
}

TEST_F(EditorWindow, PlayedToTheEndThePictureAndThePlayHeadStayOnTheLastFrame) {
    ASSERT_TRUE(StartEditor()) << editor->Log();
    Drop(MakeVideo((editor->HomeDir() / "clip.mp4").string(), 1.0));
    window->MoveTo(900, 500);
    const Picture first = window->WaitForStill(10.0);
    window->Key(XK_space);
    bool advanced = false;
    window->WaitFor([&](const Picture& p) { return p.Differences(first, kViewer) > 500; }, 20.0, &advanced);
    ASSERT_TRUE(advanced) << "playing moves the video on";
    // A second's clip: once the picture holds still for a while, playback has stopped at the end.
    bool ended = false;
    window->WaitFor(
        [&](const Picture& p) {
            Pause(1.0);
            return window->Capture().Differences(p) == 0;
        },
        30.0, &ended);
    ASSERT_TRUE(ended) << "playback stops at the end";
    const Picture end = window->Capture();
    Shot("played-to-the-end");
    EXPECT_GT(end.Differences(first, kViewer), 500) << "the viewer keeps the last frame, not the first";
    // One frame back, then forward again: the steps go from the last frame, not from the first.
    window->Key(XK_Left);
    const Picture back = window->WaitForStill(10.0);
    EXPECT_GT(back.Differences(end, kViewer), 0) << "Left shows the frame before the last";
    EXPECT_GT(back.Differences(first, kViewer), 500) << "Left does not jump to the start";
    window->Key(XK_Right);
    const Picture forward = window->WaitForStill(10.0);
    EXPECT_EQ(forward.Differences(end, kViewer), 0) << "Right comes back to the last frame";
    Quit();
}

} // namespace QvTest
