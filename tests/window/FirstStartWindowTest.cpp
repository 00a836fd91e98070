// The first start in the real window: the privacy agreement comes before anything else and
// nothing under it takes a click; a refusal keeps the program closed until the agreement is read
// again and is asked again at the next start; once agreed, later starts ask nothing.
#include "WindowFixture.h"
#include "HomeMap.h"

namespace QvTest {
namespace {

using namespace HomeMap;

bool AgreementShown(const Picture& p) { return p.Count(IsAccentBlue, kPrivacyAgree) > 5000; }
bool RefusalShown(const Picture& p) {
    return p.Count(IsAccentBlue, kPrivacyReadAgain) > 5000 && p.Count(IsAccentBlue, kPrivacyAgree) < 500;
}
bool HomeShown(const Picture& p) { return p.Count(IsHomeBlue, kNewProject) > 20000; }

class FirstStartWindow : public WindowTest {
protected:
    // Starts the program and waits until `test` holds for its window.
    bool Start(bool (*test)(const Picture&)) {
        if (!editor->Start({})) return false;
        const Window w = editor->WaitForWindow(60.0);
        if (w == None) return false;
        window = std::make_unique<WindowDriver>(display.X(), w);
        return WaitFor(test);
    }
    bool WaitFor(bool (*test)(const Picture&), double seconds = 60.0) {
        bool met = false;
        window->WaitFor(test, seconds, &met);
        window->WaitForStill(10.0);
        return met;
    }
};

} // namespace

TEST_F(FirstStartWindow, ThePrivacyAgreementComesFirstAndARefusalIsAskedAgain) {
    ASSERT_TRUE(Start(AgreementShown)) << editor->Log();
    Shot("privacy-first-start");
    EXPECT_FALSE(HomeShown(window->Capture())) << "the home screen lies dimmed under it";
    // The first run's mode choice under it takes no click.
    window->Click(kChoosePROX, kChoosePROY);
    window->WaitForStill(5.0);
    EXPECT_TRUE(AgreementShown(window->Capture()));

    window->Click(kPrivacyDisagreeX, kPrivacyDisagreeY);
    ASSERT_TRUE(WaitFor(RefusalShown, 10.0));
    Shot("privacy-refused");
    window->Click(kPrivacyReadAgainX, kPrivacyReadAgainY);
    ASSERT_TRUE(WaitFor(AgreementShown, 10.0));
    window->Click(kPrivacyDisagreeX, kPrivacyDisagreeY);
    ASSERT_TRUE(WaitFor(RefusalShown, 10.0));
    Quit();

    // Refused last time: asked again.
    ASSERT_TRUE(Start(AgreementShown)) << editor->Log();
    window->Click(kPrivacyAgreeX, kPrivacyAgreeY);
    ASSERT_TRUE(WaitFor(HomeShown, 20.0));
    EXPECT_FALSE(AgreementShown(window->Capture()));
    Quit();

    // Agreed: the next start goes straight to the home screen.
    ASSERT_TRUE(Start(HomeShown)) << editor->Log();
    EXPECT_FALSE(AgreementShown(window->Capture()));
    Quit();
}

} // namespace QvTest
