// A canvas tool in the editor's real window: a dropped picture's transform row opened with a
// click, and its corner handle dragged with the real pointer (XTest button and motion events)
// shrinks the picture in the viewer; Ctrl+Z brings it back.
#include "WindowFixture.h"
#include "EditorMap.h"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <initializer_list>
#include <string>

namespace QvTest {
namespace {

using namespace EditorMap;

int TestColours(const Picture& p) { return p.Count(IsRed, kViewer) + p.Count(IsBlue, kViewer); }
bool IsWhite(Rgb p) { return p.r > 200 && p.g > 200 && p.b > 200; }
// The 3D tool's red and green arrows.
bool IsArrow(Rgb p) { return (p.r > 150 && p.g < 90 && p.b < 90) || (p.g > 150 && p.r < 90 && p.b < 90); }

// The light-blue corner (uniform scale) handle: the centre of its pixels in the viewer's lower half.
bool FindCornerHandle(const Picture& p, int* x, int* y) {
    long sx = 0, sy = 0, n = 0;
    for (int j = kViewer.y; j < kViewer.y + kViewer.height + 12 && j < p.height; ++j)
        for (int i = kViewer.x; i < kViewer.x + kViewer.width && i < p.width; ++i) {
            const Rgb c = p.At(i, j);
            if (c.r < 110 && c.g > 150 && c.b > 200) {
                sx += i;
                sy += j;
                ++n;
            }
        }
    if (n < 6) return false;
    *x = static_cast<int>(sx / n);
    *y = static_cast<int>(sy / n);
    return true;
}

class CanvasToolWindow : public WindowTest {
protected:
    // Presses the primary button at `from`, moves to `to` in `steps` and releases there.
    void DragWithPointer(int fx, int fy, int tx, int ty, int steps) {
        window->MoveTo(fx, fy);
        XTestFakeButtonEvent(window->X(), 1, True, CurrentTime);
        XFlush(window->X());
        Pause(0.1);
        for (int i = 1; i <= steps; ++i) window->MoveTo(fx + (tx - fx) * i / steps, fy + (ty - fy) * i / steps);
        Pause(0.1);
        XTestFakeButtonEvent(window->X(), 1, False, CurrentTime);
        XFlush(window->X());
        Pause(0.2);
    }
    // The first layer of a new project: the add button, then the new-layer menu's `rows` (a
    // folder's row, then a row of its page), then the tutorial skipped.
    void AddFirstLayer(std::initializer_list<int> rows) {
        const Picture empty = window->Capture();
        window->Click(AddLayerX(0), kAddLayerY);
        window->WaitFor([&](const Picture& p) { return p.Differences(empty) > 20000; }, 10.0);
        window->WaitForStill(10.0);
        for (int row : rows) {
            window->Click(kMenuRowX, MenuRowY(row));
            window->WaitForStill(20.0);
        }
        SkipTutorial(6.0);
    }
    // Clicks at (x, y) and keeps the still picture that follows as `shot`.
    Picture ClickAndShoot(int x, int y, const std::string& shot) {
        window->Click(x, y);
        const Picture still = window->WaitForStill(20.0);
        Shot(shot);
        return still;
    }
};

} // namespace

TEST_F(CanvasToolWindow, DraggingTheCornerHandleOfADroppedPictureScalesIt) {
    ASSERT_TRUE(StartEditor()) << editor->Log();
    const std::string image = MakeImage((editor->HomeDir() / "square.png").string(), 256, 256);
    DragSource drag(display.X());
    std::string error;
    ASSERT_TRUE(drag.Drop(window->Id(), 900, 150, {image}, &error)) << error;
    bool drawn = false;
    window->WaitFor([](const Picture& p) { return TestColours(p) > 4000; }, 30.0, &drawn);
    ASSERT_TRUE(drawn) << "the dropped picture shows";
    window->WaitForStill(10.0);
    SkipTutorial(4.0);
    // A new layer opens with its transform row: the gizmo is on.
    const Picture gizmo = window->WaitForStill(10.0);
    Shot("tool-gizmo");
    int hx = 0, hy = 0;
    ASSERT_TRUE(FindCornerHandle(gizmo, &hx, &hy)) << "the corner handle is drawn at the picture's bottom-left";

    // The square picture fills the viewer's height; its corner handle dragged a quarter of the
    // side towards the centre halves the picture's width and height.
    const int side = kViewer.height;
    const int before = TestColours(gizmo);
    DragWithPointer(hx, hy, hx + side / 4, hy - side / 4, 12);
    const Picture scaled = window->WaitForStill(10.0);
    Shot("tool-gizmo-scaled");
    const int after = TestColours(scaled);
    EXPECT_LT(after, before * 0.4) << "a quarter of the area shows";
    EXPECT_GT(after, before * 0.15);
    int sx = 0, sy = 0;
    ASSERT_TRUE(FindCornerHandle(scaled, &sx, &sy));
    EXPECT_NEAR(sx, hx + side / 4, 6) << "the handle follows the pointer";
    EXPECT_NEAR(sy, hy - side / 4, 6);

    window->QuickChord(XK_Control_L, XK_z);
    bool back = false;
    window->WaitFor([&](const Picture& p) { return TestColours(p) > before * 0.8; }, 10.0, &back);
    Shot("tool-gizmo-undone");
    EXPECT_TRUE(back) << "one undo step brings the size back";
}

// A text layer alone in its project turned 3D with its transform row's icon: the viewer shows it
// where and as large as before; the undo button turns it back without the 3D tool's arrows.
TEST_F(CanvasToolWindow, ATextLayerTurned3DAndBackLooksAsItDidFlat) {
    ASSERT_TRUE(StartEditor()) << editor->Log();
    AddFirstLayer({2}); // "Text"
    const Picture flat = window->WaitForStill(10.0);
    Shot("text-flat");
    const int ink = flat.Count(IsWhite, kViewer);
    ASSERT_GT(ink, 500) << "the text shows";

    const Picture turned = ClickAndShoot(k3DIconX, kTransformHeaderY, "text-3d");
    EXPECT_NEAR(turned.Count(IsWhite, kViewer), ink, ink * 0.15) << "as large as in 2D";
    EXPECT_LT(turned.Differences(flat, kTextArea), ink / 4) << "and where it was";
    EXPECT_GT(turned.Count(IsArrow, kViewer), 0) << "the 3D tool's arrows";

    const Picture back = ClickAndShoot(kPanelUndoX, kPanelUndoY, "text-3d-undone");
    EXPECT_EQ(back.Count(IsArrow, kViewer), 0) << "no arrows over the 2D layer";
    EXPECT_NEAR(back.Count(IsWhite, kViewer), ink, ink * 0.05);
}

// A vector-shape disc turned 3D with its transform row's icon: drawn where and as large as
// flat, its corners still cut out (not a full rectangle); with the 3D transform row open the 3D
// tool's arrows show, and the undo button takes them away with the 3D switch.
TEST_F(CanvasToolWindow, AVectorShapeTurned3DAndBackLooksAsItDidFlat) {
    ASSERT_TRUE(StartEditor()) << editor->Log();
    AddFirstLayer({kShapeFolderRow, kVectorShapeRow});
    const Picture flat = window->WaitForStill(10.0);
    Shot("vector-flat");
    const int ink = flat.Count(IsWhite, kViewer);
    ASSERT_GT(ink, 50000) << "the disc shows";
    ASSERT_LT(flat.MeanBrightness(kViewerCorner), 40.0) << "outside the disc is the dark background";

    const Picture turned = ClickAndShoot(k3DIconX, kShapeTransformHeaderY, "vector-3d");
    EXPECT_NEAR(turned.Count(IsWhite, kViewer), ink, ink * 0.05) << "as large as in 2D";
    EXPECT_LT(turned.Differences(flat, kViewer), ink / 20) << "and where it was";
    EXPECT_LT(turned.MeanBrightness(kViewerCorner), 40.0) << "the corners stay cut out";

    // The 3D transform row opened.
    const Picture tool = ClickAndShoot(kPropRowX, kShapeTransformHeaderY, "vector-3d-tool");
    EXPECT_GT(tool.Count(IsArrow, kViewerMiddle), 20) << "the 3D tool's arrows";

    const Picture back = ClickAndShoot(kPanelUndoX, kPanelUndoY, "vector-3d-undone");
    EXPECT_EQ(back.Count(IsArrow, kViewerMiddle), 0) << "no arrows over the 2D layer";
    EXPECT_NEAR(back.Count(IsWhite, kViewer), ink, ink * 0.05);
    EXPECT_LT(back.MeanBrightness(kViewerCorner), 40.0);
}

} // namespace QvTest
