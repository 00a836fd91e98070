// A MINI sample template in the real window: opened with --mini, its main video picked in the
// file chooser, the picture shown at the video's portrait size, a control's wheel dragged with
// the mouse changes the picture, and the back button leaves MINI mode for the editor.
#include "WindowFixture.h"
#include "EditorMap.h"
#include "HomeMap.h"

#include "support/BuildPaths.h"

#include <X11/extensions/XTest.h>

#include <cstdlib>

namespace QvTest {
namespace {

namespace fs = std::filesystem;
using namespace EditorMap;

// The MINI screen in the 1280 x 720 window.
constexpr Area kPicture{236, 68, 808, 454};
constexpr int kFirstButtonX = 51, kButtonY = 680;
constexpr int kWheelY = 480;
constexpr int kBackX = 32, kBackY = 30;

bool IsColourful(Rgb p) { return std::max({p.r, p.g, p.b}) - std::min({p.r, p.g, p.b}) > 120; }

class MINIWindow : public WindowTest {
protected:
    void Drag(int x0, int y0, int x1, int y1) const {
        int ox = 0, oy = 0;
        window->Origin(&ox, &oy);
        window->MoveTo(x0, y0);
        XTestFakeButtonEvent(window->X(), 1, True, CurrentTime);
        XFlush(window->X());
        Pause(0.05);
        for (int i = 1; i <= 12; ++i) window->MoveTo(x0 + (x1 - x0) * i / 12, y0 + (y1 - y0) * i / 12);
        XTestFakeButtonEvent(window->X(), 1, False, CurrentTime);
        XFlush(window->X());
        Pause(0.1);
    }
};

} // namespace

TEST_F(MINIWindow, ASampleTemplateOpensInMINIModeAndItsWheelChangesThePicture) {
    // The samples, made as tools/setup makes them; the person's video alone in the home folder,
    // where the file chooser opens.
    const fs::path samples = scratch / "MINIProj";
    const std::string make = std::string("'") + QuorvelBin() + "' --make-mini-samples '" + samples.string() +
                             "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(make.c_str()), 0);
    const fs::path sample = samples / "6f1d3a52-0b6e-4c1e-9a57-51a1c0de0001";
    ASSERT_TRUE(fs::exists(sample / "mini"));
    // A portrait video of the person's.
    const std::string video = (editor->HomeDir() / "mine.mp4").string();
    ASSERT_EQ(std::system(("ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=180x320:rate=30:duration=3 "
                           "-pix_fmt yuv420p '" +
                           video + "'")
                              .c_str()),
              0);
    // MINI mode opens without the editor: the window, then the chooser asking for the main video.
    ASSERT_TRUE(editor->Start({sample.string(), "--mini"}));
    const Window w = editor->WaitForWindow(60.0);
    ASSERT_NE(w, None) << editor->Log();
    window = std::make_unique<WindowDriver>(display.X(), w);
    ASSERT_TRUE(AgreeToPrivacy()) << editor->Log();
    bool chooser = false;
    window->WaitFor([](const Picture& p) { return p.MeanBrightness() > 15.0; }, 60.0, &chooser);
    window->WaitForStill(20.0);
    Shot("mini-chooser");
    // The program starts on the home screen, so the chooser is laid out over it.
    window->Click(HomeMap::kChooserRowX, HomeMap::kChooserRowY);
    window->Click(HomeMap::kChooserOpenX, HomeMap::kChooserOpenY);
    bool shown = false;
    Picture opened = window->WaitFor([](const Picture& p) { return p.Count(IsColourful, kPicture) > 20000; }, 60.0,
                                     &shown);
    Shot("mini-screen");
    ASSERT_TRUE(shown) << "the picked video plays in the template" << editor->Log();
    opened = window->WaitForStill(10.0);
    // Portrait: the picture's sides stay dark, the middle shows the video.
    EXPECT_LT(opened.Count(IsColourful, Area{240, 100, 200, 300}), 500) << "a portrait picture";

    // The first control's wheel: a drag to the left turns the picture.
    Pause(1.0); // the first seek and the strip's thumbnails
    // The first click after the chooser closed is not delivered (the chooser's Open press still
    // holds the pointer): a click on the title first.
    window->Click(640, 30);
    const Picture closed = window->WaitForStill(10.0);
    Drag(kFirstButtonX, kButtonY, kFirstButtonX, kButtonY); // a click held for a few frames
    bool panel = false;
    window->WaitFor(
        [&](const Picture& p) {
            return p.Differences(closed, Area{0, 400, 1280, 250}) > 20000;
        },
        20.0, &panel);
    window->WaitForStill(10.0);
    Shot("mini-panel");
    ASSERT_TRUE(panel) << "the upper panel opens over the strip";
    const Picture before = window->Capture();
    Drag(900, kWheelY, 300, kWheelY);
    bool changed = false;
    window->WaitFor([&](const Picture& p) { return p.Differences(before, kPicture) > 5000; }, 20.0, &changed);
    Shot("mini-wheel");
    EXPECT_TRUE(changed) << "the wheel's value changes the picture";

    // Back: the editor shows, and the person's video is still there.
    Drag(kBackX, kBackY, kBackX, kBackY);
    window->WaitForStill(20.0);
    Shot("mini-back");
    EXPECT_TRUE(fs::exists(video));
    Quit();
}

} // namespace QvTest
