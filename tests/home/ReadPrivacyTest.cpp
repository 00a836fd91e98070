// The privacy agreement at start: over every screen until the user agrees, its answer stored
// under "HaveReadPrivacyPolicy", its two pages opened as web pages, and a refusal that leaves the
// program unusable until the agreement is read again and accepted.
#include "HomeScreenFixture.h"

#include "core/AppServices.h"
#include "core/Extension.h"
#include "core/URLManager.h"
#include "engine/platform/Platform.h"
#include "support/ShownWords.h"
#include "support/Text.h"
#include "ui/home/UIReadPrivacy.h"

using Quorvel::UI::UIReadPrivacy;

namespace QvTest {
namespace {

// Opens the home screen with no mode chosen yet, as at a first start, and supplies the URL map
// that the panel's two pages are looked up in. Each test calls CheckAtStart itself.
class ReadPrivacyTest : public HomeScreenTest {
protected:
    void SetUp() override {
        HomeScreenTest::SetUp();
        urls_.Load();
        Quorvel::AppServices::Get().URL = [this] { return &urls_; };
        Open(Quorvel::EHomeMode::NotDetermined);
    }
    void TearDown() override {
        // The service's function holds this fixture's pointer, so it is replaced before the
        // fixture and its map go away.
        Quorvel::AppServices::Get().URL = [] { return static_cast<Quorvel::URLManager*>(nullptr); };
        HomeScreenTest::TearDown();
    }
    static Engine::SceneObject* Part(const std::string& path) {
        return Engine::UI::UiHarness::Find("ReadPrivacy/" + path);
    }
    // Existing() is tested first because there may be no panel before a check has made one.
    static bool PanelShown() { return UIReadPrivacy::Existing() && UIReadPrivacy::Existing()->IsShown(); }
    // Taps a part the user could really reach: it must exist and be active along with its parents.
    // A failed ASSERT here leaves only this helper; the calling test goes on.
    void Press(const std::string& path) {
        Engine::SceneObject* o = Part(path);
        ASSERT_NE(o, nullptr) << path;
        ASSERT_TRUE(o->ActiveInHierarchy()) << path;
        ui->Tap(o);
        ui->Step(2);
    }

    Quorvel::URLManager urls_;
};

} // namespace

TEST_F(ReadPrivacyTest, AFirstStartAsksBeforeAnythingElseAndAgreeingEndsIt) {
    UIReadPrivacy::CheckAtStart();
    ui->Step(2);
    ASSERT_TRUE(PanelShown());
    EXPECT_TRUE(Part("CenterObj")->ActiveInHierarchy());
    EXPECT_FALSE(Part("Refused")->ActiveSelf());
    // Its words, none a key.
    EXPECT_EQ(TextsNotInWords(Part("CenterObj")), "");
    const auto texts = ShownTexts(Part("CenterObj"));
    EXPECT_NE(std::find(texts.begin(), texts.end(), Quorvel::Extension::LocString("_agree")), texts.end());

    // The home screen's first-run choice under it takes no tap, and Escape gives no answer.
    ASSERT_TRUE(home->ChooseMINI->ActiveInHierarchy());
    // The choice is active under the panel, so only the panel can be what stops the tap. The mode
    // staying undetermined proves that it did.
    ui->Tap(home->ChooseMINI);
    ui->Step(2);
    EXPECT_EQ(Quorvel::PlayerConfig::HomeMode(), Quorvel::EHomeMode::NotDetermined);
    Quorvel::UI::ModalStack::CloseTop();
    EXPECT_TRUE(PanelShown());
    // No key at all differs from a stored refusal: an unanswered question must leave nothing
    // behind.
    EXPECT_FALSE(Engine::Prefs::HasKey(UIReadPrivacy::Key));

    Press("CenterObj/OK");
    EXPECT_FALSE(PanelShown());
    // The default of -1 keeps a missing answer apart from a stored 0, which means refused.
    EXPECT_EQ(Engine::Prefs::GetInt(UIReadPrivacy::Key, -1), 1);
    // The panel must also leave the modal stack, or it would go on counting as open after it is
    // hidden.
    EXPECT_EQ(Quorvel::UI::ModalStack::Count(), 0);
    // The next start asks nothing.
    UIReadPrivacy::CheckAtStart();
    EXPECT_FALSE(PanelShown());
}

TEST_F(ReadPrivacyTest, DisagreeingKeepsTheProgramClosedUntilTheAgreementIsReadAgain) {
    UIReadPrivacy::CheckAtStart();
    ui->Step(2);
    Press("CenterObj/Reject");
    EXPECT_TRUE(PanelShown()) << "a refusal leaves nothing usable behind";
    EXPECT_FALSE(Part("CenterObj")->ActiveSelf());
    EXPECT_TRUE(Part("Refused")->ActiveInHierarchy());
    EXPECT_EQ(TextsNotInWords(Part("Refused")), "");
    EXPECT_EQ(Engine::Prefs::GetInt(UIReadPrivacy::Key, -1), 0);

    Press("Refused/ReadAgain");
    EXPECT_TRUE(Part("CenterObj")->ActiveInHierarchy());
    EXPECT_FALSE(Part("Refused")->ActiveSelf());

    // Refused at an earlier start: asked again at this one.
    Press("CenterObj/Reject");
    // Hiding the panel by hand stands for ending the program: the stored 0 remains, and the next
    // check has to ask again.
    UIReadPrivacy::Existing()->Owner()->SetActive(false);
    UIReadPrivacy::CheckAtStart();
    ui->Step(2);
    ASSERT_TRUE(PanelShown());
    EXPECT_TRUE(Part("CenterObj")->ActiveInHierarchy()) << "the agreement itself, not the refusal";
    Press("CenterObj/OK");
    EXPECT_EQ(Engine::Prefs::GetInt(UIReadPrivacy::Key, -1), 1);
}

TEST_F(ReadPrivacyTest, ItsTwoPagesOpenAsWebPagesOfTheInterfaceLanguage) {
    UIReadPrivacy::CheckAtStart();
    ui->Step(2);
    std::vector<std::string> opened;
    Engine::Platform::SetURLOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    Press("CenterObj/Privacy");
    Press("CenterObj/Terms");
    // Removed before the assertions, because a failing ASSERT returns at once and would leave the
    // opener with a reference to a list that is gone.
    Engine::Platform::SetURLOpener(nullptr);
    Quorvel::URLManager* urls = Quorvel::AppServices::Get().URL();
    ASSERT_NE(urls, nullptr);
    ASSERT_EQ(opened.size(), 2u);
    // The order follows the two presses, privacy first and terms second.
    EXPECT_EQ(opened[0], urls->Get("privacy"));
    EXPECT_EQ(opened[1], urls->Get("terms"));
    EXPECT_TRUE(PanelShown()) << "reading a page answers nothing";
}

} // namespace QvTest
