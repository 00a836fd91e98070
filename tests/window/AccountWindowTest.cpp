// The account screens in the real window: the project menu's entries open the share panel, the
// tutorial catalogue and the sign-in panel, each saying what it needs when the store and the
// account server are not configured, and the header or Escape takes the person back.
#include "WindowFixture.h"
#include "EditorMap.h"

#include <X11/keysym.h>

namespace QvTest {
namespace {

using namespace EditorMap;

class AccountWindow : public WindowTest {
protected:
    // Opens the project menu and picks the row at `rowY`; true once a full-screen panel shows.
    bool OpenFromProjectMenu(int rowY, const Picture& editor) {
        window->Click(kProjectMenuX, kProjectMenuY);
        window->WaitForStill(10.0);
        window->Click(kProjectMenuRowX, rowY);
        bool shown = false;
        window->WaitFor([&](const Picture& p) { return p.Differences(editor) > 300000; }, 15.0, &shown);
        window->WaitForStill(10.0);
        return shown;
    }
    bool BackToEditor(const Picture& editor) {
        bool back = false;
        window->WaitFor([&](const Picture& p) { return p.Differences(editor) < 5000; }, 10.0, &back);
        return back;
    }
};

TEST_F(AccountWindow, TheProjectMenuOpensTheSharePanelAndTheCatalogueAndTheHeaderClosesThem) {
    ASSERT_TRUE(StartEditor()) << editor->Log();
    SkipTutorial(6.0);
    const Picture start = window->WaitForStill(10.0);

    ASSERT_TRUE(OpenFromProjectMenu(kShareRowY, start)) << "the share panel covers the editor";
    Shot("share-panel-window");
    // Without the store's address the panel says so where the upload button would be.
    const Picture share = window->Capture();
    EXPECT_GT(share.Count([](Rgb c) { return c.r > 200 && c.g > 200 && c.b > 200; }, Area{440, 360, 400, 40}), 100)
        << "the missing setting is named";
    window->Click(kPanelBackX, kPanelBackY);
    EXPECT_TRUE(BackToEditor(start)) << "the header closes the share panel";

    ASSERT_TRUE(OpenFromProjectMenu(kTutorialsRowY, start)) << "the catalogue covers the editor";
    Shot("tutorials-window");
    window->Key(XK_Escape); // the dialog that names the missing setting
    window->WaitForStill(10.0);
    window->Key(XK_Escape); // the catalogue
    EXPECT_TRUE(BackToEditor(start)) << "Escape closes the dialog and then the catalogue";

    ASSERT_TRUE(OpenFromProjectMenu(kAccountRowY, start)) << "the account panel covers the editor";
    Shot("account-window");
    window->Key(XK_Escape);
    window->WaitForStill(10.0);
    window->Key(XK_Escape);
    EXPECT_TRUE(BackToEditor(start)) << "Escape closes the message and then the account panel";
}

} // namespace
} // namespace QvTest
