/*
 * Runs the shell's overlay widgets in simulated time: the loading screen, the UIPopup dialog and
 * toast, and the tag bar. A test starts a fade, dialog or tag list, moves the clock with ui->Step
 * (frames) or ui->Advance (seconds), and then reads alpha, texts and active flags. The order of
 * advances matters, since the checks sit just before and just after a fade, wait or toast ends.
 * Callbacks write to locals captured by reference, so those locals must outlive the frames that
 * run them.
 */
#include "ShellFixture.h"

#include "engine/scene/Templates.h"
#include "ui/kit/UILoading.h"
#include "ui/kit/UIPopup.h"
#include "ui/kit/UITag.h"

using Quorvel::UI::ELoadAnim;
using Quorvel::UI::UILoading;

namespace {

class LoadingTest : public QvTest::ShellTest {
protected:
    UILoading* L() { return overlay->Loading; }
    bool Visible(Engine::UI::RectTransform* r) { return r && r->Owner()->ActiveInHierarchy(); }
};

TEST_F(LoadingTest, LoadRunsTheActionOnceDarkThenFadesOutAndHides) {
    int ran = 0;
    // Starts at -1, which no fade reaches. The alpha is recorded inside the action because the
    // fade out changes it soon afterwards.
    float alphaWhenRun = -1;
    L()->Load(
        [&] {
            ++ran;
            alphaWhenRun = L()->Alpha();
        },
        0.9f, true, ELoadAnim::Bar, 0.25f);
    ui->Step();
    EXPECT_TRUE(L()->Shown());
    EXPECT_TRUE(Visible(L()->LoadingBar));
    EXPECT_FALSE(Visible(L()->LoadingCircle));
    ui->Advance(0.4); // faded in, inside the 0.3 s wait
    EXPECT_EQ(ran, 0);
    EXPECT_NEAR(L()->Alpha(), 0.9f, 1e-3f);
    // The clock now stands at about 0.65 s, past the 0.25 s fade and the 0.3 s wait (0.55 s), so
    // the action has run. The fade out ends near 0.8 s, which the next 0.4 s covers.
    ui->Advance(0.25);
    EXPECT_EQ(ran, 1);
    EXPECT_NEAR(alphaWhenRun, 0.9f, 1e-3f);
    ui->Advance(0.4);
    EXPECT_FALSE(L()->Shown());
    EXPECT_EQ(ran, 1);

    L()->Load([&] { ++ran; }, 1.0f, false, ELoadAnim::None, 0.1f);
    ui->Advance(1.0);
    EXPECT_EQ(ran, 2);
    EXPECT_TRUE(L()->Shown()) << "without fadeout the overlay stays dark";
}

TEST_F(LoadingTest, FadeInLeavesADarkOverlayUnlessInterrupting) {
    L()->FadeIn(0.9f, ELoadAnim::Circle, false, 0.25f);
    ui->Advance(0.5);
    EXPECT_NEAR(L()->Alpha(), 0.9f, 1e-3f);
    EXPECT_TRUE(Visible(L()->LoadingCircle));
    L()->FadeIn(0.5f, ELoadAnim::Bar, false, 0.25f);
    ui->Step();
    EXPECT_NEAR(L()->Alpha(), 0.9f, 1e-3f) << "already showing: nothing changes";
    EXPECT_TRUE(Visible(L()->LoadingCircle));
    // The overlay stood at 0.9, so an alpha under 0.5 after one frame shows that the fade began
    // again from zero instead of moving on from the old value.
    L()->FadeIn(0.5f, ELoadAnim::Bar, true, 0.25f);
    ui->Step();
    EXPECT_LT(L()->Alpha(), 0.5f) << "restarted from transparent";
    EXPECT_TRUE(Visible(L()->LoadingBar));
    // Checked without a frame in between: a negative duration sets the alpha inside the call.
    L()->FadeIn(0.7f, ELoadAnim::None, true, -1);
    EXPECT_NEAR(L()->Alpha(), 0.7f, 1e-5f) << "no duration: at once";
}

TEST_F(LoadingTest, ProgressTitleCounterAndPercentage) {
    // 0.456 must come out rounded as 46%, since cutting it off would give 45%.
    L()->ShowProgress("_export", 2, 3, 0.456f);
    ui->Step();
    EXPECT_EQ(L()->Title->Text(), "Export(2/3)");
    EXPECT_EQ(L()->Progress->Text(), "46%");
    EXPECT_FALSE(Visible(L()->LoadingCircle));
    EXPECT_TRUE(L()->HasTitle());
    // With a total of one the title drops its counter, and a negative progress hides the
    // percentage text.
    L()->ShowProgress("_export", 1, 1, -1);
    ui->Step();
    EXPECT_EQ(L()->Title->Text(), "Export");
    EXPECT_FALSE(L()->Progress->Owner()->ActiveSelf());
}

TEST_F(LoadingTest, FadeOutOfAHiddenOverlayDoesNothingAndCloseRunsItsCallback) {
    L()->FadeOut(0.25f);
    EXPECT_FALSE(L()->Shown());
    int closed = 0;
    L()->FadeIn(0.9f, ELoadAnim::Circle, true, 0);
    L()->SetClose([&] { ++closed; });
    ui->Step();
    ui->Tap(L()->CloseBtn->Owner());
    EXPECT_EQ(closed, 1);
    // The close button goes off within the call, while the overlay itself needs the 0.25 s.
    L()->FadeOut(0.25f);
    EXPECT_FALSE(L()->CloseBtn->Owner()->ActiveSelf());
    ui->Advance(0.3);
    EXPECT_FALSE(L()->Shown());
}

TEST_F(LoadingTest, PopupDialogAndToast) {
    Quorvel::UI::UIPopup* p = Quorvel::UI::UIPopup::Instance();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Owner()->Name(), "UIPopup");
    EXPECT_EQ(p->Owner()->Parent(), overlay->Owner());
    EXPECT_EQ(Quorvel::UI::UIPopup::Instance(), p) << "made once";
    p->ShowDlg("Sign in", "Your session ended.");
    ui->Step();
    EXPECT_FALSE(p->CancelText->Owner()->Parent()->ActiveSelf()) << "no callback: only the confirm button";
    // The background follows the message: the text's preferred height plus a fixed 215.
    EXPECT_NEAR(p->Bkg->Height(), p->Info->PreferredHeight() + 215, 0.01f);
    ui->Tap(p->ConfirmText->Owner()->Parent());
    EXPECT_FALSE(p->Owner()->ActiveSelf());
    p->ShowToast("Copied", 2);
    ui->Advance(1.9);
    EXPECT_TRUE(p->Owner()->ActiveSelf());
    // 1.9 + 0.15 = 2.05 s, just past the toast's 2 s.
    ui->Advance(0.15);
    EXPECT_FALSE(p->Owner()->ActiveSelf());
}

TEST_F(LoadingTest, TagBarReportsTheChosenTag) {
    Engine::SceneObject* o = Engine::Templates::Instantiate("Prefab/UI/TagBar", editor);
    auto* bar = o->GetComponent<Quorvel::UI::UITagContainer>();
    std::vector<std::string> reported;
    // The last argument is the tag chosen at the start, and it is reported without a tap.
    bar->Activate(
        {"_yes", "_no", "_cancel"}, [&](const std::string& t) { reported.push_back(t); }, "_no");
    ui->Step(3);
    EXPECT_EQ(reported, std::vector<std::string>{"_no"});
    auto items = bar->ItemList();
    ASSERT_EQ(items.size(), 3u);
    auto* yes = static_cast<Quorvel::UI::UITag*>(items[0]);
    EXPECT_EQ(yes->Text->Text(), "Yes");
    EXPECT_NEAR(yes->Rect()->Width(), 90, 0.01f) << "at least 70 + 20 wide";
    ui->Tap(items[2]->Owner());
    EXPECT_EQ(reported.back(), "_cancel");
    EXPECT_TRUE(static_cast<Quorvel::UI::UITag*>(items[2])->Text->bold);
    EXPECT_FALSE(static_cast<Quorvel::UI::UITag*>(items[1])->Text->bold);

    reported.clear();
    // "_missing" is not in the list, so the choice falls back to the first tag.
    bar->Activate(
        {"_yes"}, [&](const std::string& t) { reported.push_back(t); }, "_missing");
    EXPECT_EQ(reported, std::vector<std::string>{"_yes"}) << "one tag: no tab, still reported once";
    EXPECT_FALSE(bar->ItemList()[0]->Owner()->ActiveSelf());
}

} // namespace
