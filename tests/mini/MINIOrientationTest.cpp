// The MINI screen and the template player follow the screen's orientation: a tall window keeps
// their controls at their size, the player puts its picture above the controls instead of beside
// them, and an orientation change while MINI shows re-lays MINI without opening the editor.
#include "TemplatePlayerFixture.h"

#include "core/Context.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "ui/editor/canvas/UICanvasApp.h"
#include "ui/viewport/UIViewport.h"
#include "ui/hooks/AppHooks.h"

namespace QvTest {

using Engine::UI::UiRect;
using Quorvel::EOrientation;

// Each test opens its screen first and turns the window afterwards, since Turn picks what to lay
// out again from the open project's context. The checks then compare rectangles read through Area,
// so they test the finished layout and not the calls that made it.
class MINIOrientation : public TemplatePlayer {
protected:
    // The orientation is kept in the Config singleton and would carry over into later tests, so
    // landscape is put back while the fixture's ui still exists, before the base class tears down.
    void TearDown() override {
        Turn(1280, 720, EOrientation::Landscape);
        TemplatePlayer::TearDown();
    }
    // What the application does when the window's shape changes.
    void Turn(int w, int h, EOrientation o) {
        // TearDown comes through here as well, so a test that ends without a ui must pass
        // unharmed.
        if (!ui) return;
        ui->SetScreenSize(w, h);
        // The orientation is not worked out from w and h; the caller has to pass a pair that
        // agrees.
        Quorvel::Config::Instance().SetOrientation(o);
        auto& hooks = AppHooks::Get();
        const auto& ctx = Quorvel::OpenProject::Current().Context;
        // MINI and the player are laid out again in place. Only the other screens except home go
        // through ActivateEditor, which would otherwise bring up the editor while MINI shows.
        if (ctx && (ctx->IsTP() || ctx->IsMINI())) hooks.RelayoutMINI();
        else if (ctx && !ctx->IsHome()) hooks.ActivateEditor(false);
        ui->Step(4);
    }
    // x and y are the lower left corner and y grows upwards, so "above" is tested as a larger y.
    static UiRect Area(Engine::SceneObject* o) { return Engine::UI::RectOf(o)->WorldRect(); }
};

TEST_F(MINIOrientation, ThePlayerPutsItsPictureBesideTheControlsInLandscapeAndAboveThemInPortrait) {
    OpenEditor();
    ASSERT_NE(Import(Clip("slot.mp4", 2.0f)), nullptr);
    Save();
    ASSERT_TRUE(UITP::OpenProject(ProjectFolder()));
    UITP* tp = UITP::Existing();
    ASSERT_NE(tp, nullptr);
    WaitLoaded();
    struct Case {
        int w, h;
        EOrientation o;
        const char* shot;
    } cases[] = {{1280, 720, EOrientation::Landscape, "template-player-landscape.png"},
                 {720, 1280, EOrientation::Portrait, "template-player-portrait.png"}};
    // The same player is turned from one case to the next, so the second also covers the change
    // from landscape to portrait without reopening.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shot);
        Turn(c.w, c.h, c.o);
        const UiRect view = Area(tp->View->Owner()), controls = Area(tp->UIController), list = Area(tp->AssetList);
        EXPECT_NEAR(tp->Canvas->ScaleFactor(), 1.0f, 0.01f) << "the controls keep their size";
        EXPECT_GT(view.width, 100.0f);
        EXPECT_GT(view.height, 100.0f);
        if (c.o == EOrientation::Landscape) {
            EXPECT_LE(view.x + view.width, controls.x) << "the picture at the left";
            // The content stands in the middle of the controls' height.
            const float contentMiddle = Area(tp->UIController->Children().front()).y + UITP::ControlsHeight * 0.5f;
            // y is the content's lower edge, so half of ControlsHeight above it is the content's
            // middle.
            EXPECT_NEAR(contentMiddle, controls.y + controls.height * 0.5f, 1.0f);
        } else {
            EXPECT_GE(view.y, controls.y + controls.height) << "the picture above the controls";
            // In the 720 wide window this means controls 704 wide.
            EXPECT_NEAR(controls.width, static_cast<float>(c.w) - 16.0f, 1.0f);
            EXPECT_NEAR(list.x, controls.x + 8.0f, 1.0f) << "the content at the upper left";
        }
        EXPECT_GE(controls.y, 0.0f);
        EXPECT_LE(controls.y + controls.height, static_cast<float>(c.h));
        EXPECT_TRUE(ui->SavePng(ShotPath(c.shot)));
    }
}

TEST_F(MINIOrientation, TurningTheScreenWhileMINIShowsReLaysMINIAndLeavesTheEditorClosed) {
    OpenEditor();
    const std::string clip = Clip("clip.mp4", 2.0f);
    auto video = Import(clip);
    ASSERT_NE(video, nullptr);
    // The main mark and the exposed rotation are set before Save, because MINI is opened from the
    // saved folder.
    video->MainMINI = true;
    Expose(TransformParam(video, "_rotation"), "Spin");
    Save();
    UIMINICanvas* m = OpenMINI(ProjectFolder(), clip);
    ASSERT_NE(m, nullptr);
    Turn(720, 1280, EOrientation::Portrait);
    ui->Step(10);
    EXPECT_TRUE(m->IsShown());
    EXPECT_TRUE(Quorvel::OpenProject::Current().Context->IsMINI());
    EXPECT_FALSE(Quorvel::UI::UICanvasApp::Instance()->IsShown()) << "the editor stays behind MINI";
    EXPECT_NEAR(m->Canvas->ScaleFactor(), 1.0f, 0.01f) << "the controls keep their size";
    const UiRect picture = Area(m->Up), controls = Area(m->Bottom);
    EXPECT_GT(picture.height, picture.width) << "the picture takes the tall window's height";
    // One unit of overlap is allowed where the picture meets the controls.
    EXPECT_GE(picture.y, controls.y + controls.height - 1.0f);
    EXPECT_NEAR(controls.width, 720.0f, 1.0f);
    EXPECT_TRUE(ui->SavePng(ShotPath("mini-screen-portrait.png")));
}

} // namespace QvTest
