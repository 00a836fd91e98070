/*
 * Tests the shell overlay's modal dialog, its toast and the outlined frame widget by driving a
 * live UI. A dialog test activates the dialog with callbacks that count or log, steps the UI,
 * answers by tap or key, then checks what ran and whether the dialog is still shown. The dialog is
 * one object reused by successive activations, so counters carry over from one to the next within
 * a test. Two tests reach it through the installed hooks instead of calling it directly.
 */
#include "ShellFixture.h"

#include "core/Env.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/scene/Templates.h"
#include "app/ShellServices.h"
#include "project/ProjectHooks.h"
#include "support/Text.h"
#include "ui/editor/UIAdjust.h"
#include "ui/kit/UIDlg.h"
#include "ui/kit/UIPopup.h"
#include "ui/kit/UIFrame.h"
#include "ui/kit/UIInfo.h"
#include "ui/kit/UIStyle.h"

using Quorvel::UI::UIDlg;
using Quorvel::UI::UIFrame;
using Quorvel::UI::UIStyle;

namespace {

class DialogTest : public QvTest::ShellTest {
protected:
    UIDlg* Dlg() { return overlay->Dlg; }
    // Returns the object that owns the button, since taps and active checks work on scene objects,
    // not on the component.
    Engine::SceneObject* Ok() { return Dlg()->BtnOK->Owner(); }
    Engine::SceneObject* No() { return Dlg()->BtnNo->Owner(); }
};

TEST_F(DialogTest, AskRunsTheTappedButtonsCallbackBeforeClosing) {
    std::vector<std::string> calls;
    // The first argument picks the icon: true gives the warning, false the pass mark checked
    // further down. Captions starting with an underscore are keys, so "_delete" reads "Delete".
    Dlg()->ActivateAsk(
        true, "Delete layer", "The layer and its props go.", "_delete", "_cancel",
        [&] { calls.push_back(Dlg()->Shown() ? "ok while shown" : "ok after hide"); },
        [&] { calls.push_back("cancel"); });
    ui->Step();
    EXPECT_TRUE(Dlg()->Shown());
    EXPECT_EQ(Dlg()->TextOK->Text(), "Delete");
    EXPECT_EQ(Dlg()->TextNo->Text(), "Cancel");
    EXPECT_EQ(Dlg()->WarnIcon->IconPath(), "SVG/warning");
    EXPECT_EQ(Dlg()->WarnIcon->color, UIStyle::Instance().PaletteColor(7));
    ui->Tap(Ok());
    EXPECT_FALSE(Dlg()->Shown());
    // Comparing the whole list proves three things at once: the OK callback ran once, cancel did
    // not run, and the dialog was still shown during the call.
    EXPECT_EQ(calls, std::vector<std::string>{"ok while shown"});

    Dlg()->ActivateAsk(
        false, "Save", "Save the project?", "_yes", "_no", [&] { calls.push_back("ok"); },
        [&] { calls.push_back("cancel"); });
    ui->Step();
    EXPECT_EQ(Dlg()->WarnIcon->IconPath(), "SVG/pass");
    ui->Tap(No());
    EXPECT_FALSE(Dlg()->Shown());
    // The list still holds the first dialog's entry, so only its last element tells which button
    // answered this one.
    EXPECT_EQ(calls.back(), "cancel");
}

TEST_F(DialogTest, AskWithoutCancelCallbackOnlyCloses) {
    int ok = 0;
    // A null cancel callback is allowed: the button still closes the dialog, and OK's callback
    // must not run in its place.
    Dlg()->ActivateAsk(
        true, "t", "x", "OK", "_cancel", [&] { ++ok; }, nullptr);
    ui->Step();
    ui->Tap(No());
    EXPECT_FALSE(Dlg()->Shown());
    EXPECT_EQ(ok, 0);
}

TEST_F(DialogTest, ErrorAndInfoFormsShowOneButton) {
    int ok = 0;
    Dlg()->ActivateError("_info_load_file_failed_title", "_info_load_file_failed_info", "OK", [&] { ++ok; });
    ui->Step();
    EXPECT_FALSE(No()->ActiveSelf());
    EXPECT_TRUE(Dlg()->WarnIcon->Owner()->ActiveSelf());
    EXPECT_NE(Dlg()->Title->Text(), "_info_load_file_failed_title") << "keys are localised";
    // Activated while the error is still open and unanswered, so this also covers replacing a
    // shown dialog. The null callback must displace the error's one, or the tap below would raise
    // ok to 1.
    Dlg()->ActivatInfo("Notice", "Plain text", "OK", nullptr);
    ui->Step();
    EXPECT_FALSE(Dlg()->WarnIcon->Owner()->ActiveSelf());
    EXPECT_EQ(Dlg()->Info->Text(), "Plain text");
    ui->Tap(Ok());
    EXPECT_EQ(ok, 0) << "the new activation replaced the error's callback";
    EXPECT_FALSE(Dlg()->Shown());
}

// The callback runs before the dialog closes, and it reactivates the same object. Hiding
// unconditionally afterwards would take the new notice away, so the closing step has to notice the
// reactivation.
TEST_F(DialogTest, ACallbackThatOpensAFollowUpNoticeKeepsItShown) {
    Dlg()->ActivateAsk(
        true, "Export", "Stop?", "_yes", "_no",
        [&] { Dlg()->ActivatInfo("Stopped", "Export stopped.", "OK", nullptr); }, nullptr);
    ui->Step();
    ui->Tap(Ok());
    EXPECT_TRUE(Dlg()->Shown());
    EXPECT_EQ(Dlg()->Title->Text(), "Stopped");
}

TEST_F(DialogTest, EscapeAnswersTheTopDialogAsCancelOrItsOnlyButton) {
    int ok = 0, cancel = 0;
    Dlg()->ActivateAsk(
        true, "t", "x", "OK", "_cancel", [&] { ++ok; }, [&] { ++cancel; });
    ui->Step();
    ui->Key(Engine::Key::Escape);
    EXPECT_FALSE(Dlg()->Shown());
    EXPECT_EQ(cancel, 1);
    // With a single button there is no cancel to choose, so Escape runs that button's callback: ok
    // goes from 0 to 1 here, while the question above left it at 0.
    Dlg()->ActivateError("t", "x", "OK", [&] { ++ok; });
    ui->Step();
    ui->Key(Engine::Key::Escape);
    EXPECT_EQ(ok, 1);
    ui->Key(Engine::Key::Escape); // nothing open: nothing happens
    EXPECT_EQ(ok, 1);
}

TEST_F(DialogTest, EnterAnswersTheTopDialogWithItsMainButton) {
    int ok = 0, cancel = 0, pressed = 0;
    // The button that opened the dialog was pressed last: Enter is not its second press.
    Engine::SceneObject* opener = Engine::UI::CreateUiObject("Opener", Dlg()->Owner()->Parent());
    auto* button = opener->AddComponent<Engine::UI::Button>();
    button->onClick.AddListener([&] { ++pressed; });
    // Selecting the opener puts the event system in the state a real press leaves behind, in which
    // Return could click it again.
    Engine::UI::EventSystem::Current()->SetSelected(opener);
    Dlg()->ActivateAsk(
        true, "t", "x", "OK", "_cancel", [&] { ++ok; }, [&] { ++cancel; });
    ui->Step();
    ui->Key(Engine::Key::Return);
    EXPECT_FALSE(Dlg()->Shown());
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(cancel, 0);
    Dlg()->ActivateError("t", "x", "OK", [&] { ++ok; });
    ui->Step();
    ui->Key(Engine::Key::Return);
    EXPECT_EQ(ok, 2);
    ui->Key(Engine::Key::Return); // nothing open: nothing happens
    EXPECT_EQ(ok, 2);

    // The simple pop-up's question confirms the same way.
    int confirmed = 0;
    Quorvel::UI::UIPopup::Instance()->ShowDlg("_tip", "x", [&] { ++confirmed; });
    ui->Step();
    ui->Key(Engine::Key::Return);
    EXPECT_EQ(confirmed, 1);
    EXPECT_FALSE(Quorvel::UI::UIPopup::Instance()->Owner()->ActiveSelf());
    // Checked last so that it covers each Return above, including the one sent with no dialog
    // open.
    EXPECT_EQ(pressed, 0);
}

TEST_F(DialogTest, HooksReachTheDialog) {
    Quorvel::UI::ShellServices::Install();
    // Title and text go in as keys, and the title must come out localised: "_Error" reads "Error".
    Quorvel::UI::AppHooks::Get().Info("_Error", "_info_not_enough_memory", "OK");
    ui->Step();
    EXPECT_TRUE(Dlg()->Shown());
    EXPECT_EQ(Dlg()->Title->Text(), "Error");
    const Quorvel::Data::Color bkg = Quorvel::UI::AppHooks::Get().Bkg(2);
    EXPECT_FLOAT_EQ(bkg.r, UIStyle::Instance().Bkg(2).r);
}

// The notices the program's own parts raise through the shell name their one button in the
// interface language.
TEST_F(DialogTest, TheButtonOfEveryNoticeReadsInTheInterfaceLanguage) {
    Quorvel::UI::ShellServices::Install();
    const std::vector<std::pair<std::string, std::function<void()>>> notices = {
        {"project", [] { Quorvel::Project::ProjectHooks::Get().ShowInfo("_Error", "_info_not_enough_memory"); }},
    };
    // An ASSERT inside this lambda leaves only the lambda, so the second language is still tried
    // after a failure in the first. The closing tap makes each notice start from a hidden dialog.
    auto check = [&](const std::string& word) {
        for (const auto& [who, show] : notices) {
            show();
            ui->Step();
            ASSERT_TRUE(Dlg()->Shown()) << who;
            EXPECT_EQ(Dlg()->TextOK->Text(), word) << who;
            ui->Tap(Ok());
            ui->Step();
        }
    };
    check("OK");
    // The notices are raised again inside the language switch, so the caption has to be looked up
    // when the dialog is activated.
    QvTest::InChinese([&] { check("确定"); });
}

TEST_F(DialogTest, ToastHidesAfterItsRealTimeAndZeroMeansUntilHidden) {
    Quorvel::UI::UIInfo* info = overlay->Info;
    info->Activate({0, 100}, "Saved", 1.0f, false);
    ui->Step();
    EXPECT_TRUE(info->Shown());
    // Landscape: over the viewport pane's centre, 6% of the screen above the point.
    const glm::vec2 c = Engine::UI::UiHarness::CenterOf(info->Owner());
    // On the 600 high screen 6% is 36, so the toast given y = 100 is centred at 136. The x passed
    // in is 0, yet the centre is expected from the pane's width.
    EXPECT_NEAR(c.y, 100 + 0.06f * 600, 0.5f);
    EXPECT_NEAR(c.x, Quorvel::UI::UIAdjust::RIGHT_WIDTH() / 800 * 0.5f * 800, 0.5f);
    ui->Advance(0.9);
    EXPECT_TRUE(info->Shown());
    // 0.9 s stays below the 1 s duration, and the further 0.2 s brings the total to 1.1 s, past
    // it.
    ui->Advance(0.2);
    EXPECT_FALSE(info->Shown());

    info->Activate({0, 100}, "Stays", 0.0f, false);
    ui->Advance(5.0);
    EXPECT_TRUE(info->Shown());
    // Hidden first, so that the next check sees only what the new activation did. Its last
    // argument limits the toast to devices that are not PCs.
    info->Deactivate();
    info->Activate({0, 100}, "Phones only", 2.0f, true);
    EXPECT_EQ(info->Shown(), !Quorvel::Env::IsPC());
}

TEST_F(DialogTest, FrameOutlineKeepsItsThicknessAndFollowsItsSize) {
    Engine::SceneObject* f = Engine::Templates::Instantiate("Prefab/UI/Frame", editor);
    auto* frame = f->GetComponent<UIFrame>();
    Engine::UI::RectOf(f)->SetSizeDelta({100, 40});
    ui->Step();
    Engine::Material* m = frame->MaterialInstance();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->Name(), UIFrame::OutlineShader);
    EXPECT_FLOAT_EQ(m->GetFloat("_x_scale"), 100);
    EXPECT_FLOAT_EQ(m->GetFloat("_y_scale"), 40);
    EXPECT_FLOAT_EQ(m->GetFloat("_outline_size"), 4);
    EXPECT_FLOAT_EQ(m->GetFloat("_blur"), 0.02f);
    EXPECT_EQ(m->GetVector("_outline_color"), UIStyle::Instance().PaletteColor(0));
    // Resized by layout: the values follow in the next frame without a forced refresh.
    Engine::UI::RectOf(f)->SetSizeDelta({300, 60});
    ui->Step();
    // Read through the pointer fetched before the resize, so the frame must update its material in
    // place and not swap in another.
    EXPECT_FLOAT_EQ(m->GetFloat("_x_scale"), 300);
    // A frame of another image never shares the material copy.
    Engine::SceneObject* g = Engine::Templates::Instantiate("Prefab/UI/Frame", editor);
    ui->Step();
    EXPECT_NE(g->GetComponent<UIFrame>()->MaterialInstance(), m);
    frame->FrameColor = UIFrame::EColor::Yellow;
    frame->Style = UIFrame::EStyle::Top;
    // The fields are plain assignments, so a forced refresh brings them to the material at once,
    // with no step in between. Yellow moves the outline from palette entry 0 to 7, and Top sets
    // the style value to 1.
    frame->Refresh(true);
    EXPECT_EQ(m->GetVector("_outline_color"), UIStyle::Instance().PaletteColor(7));
    EXPECT_EQ(m->GetInt("_style"), 1);
}

} // namespace
