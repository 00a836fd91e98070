// What the account dialog, the tutorial catalogue and the share panel show in the English
// interface: words of its table only, no Chinese, no text key and no name of a setting. Each is
// reached as a user of a build without the servers' settings reaches it.
#include "account/store/OSSManager.h"
#include "account/web/WebClient.h"
#include "core/Extension.h"
#include "core/PlayerConfig.h"
#include "core/StringTable/StringTable.h"
#include "editor/EditorFixture.h"
#include "engine/ui/Label.h"
#include "support/ShownWords.h"
#include "ui/account/AccountScreens.h"
#include "ui/account/UIProjectShare.h"
#include "ui/account/UITutorialManager.h"
#include "ui/account/UIWeb.h"
#include "ui/kit/UIDlg.h"
#include "ui/kit/UIOverlay.h"
#include "ui/kit/UIPopup.h"

namespace QvTest {
namespace {

using namespace Quorvel;

// Code points of the CJK ideographs and of the full-width punctuation Chinese texts use.
bool HasChinese(const std::string& text) {
    // Walks the text sequence by sequence, not byte by byte, so in well-formed UTF-8 a
    // continuation byte is not taken for a lead byte.
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // The lead byte gives the sequence's length: below 0x80 one byte, below 0xE0 two, below
        // 0xF0 three, otherwise four.
        const int len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        // The ranges tested below all lie within what three UTF-8 bytes encode, so other lengths
        // are skipped. The bound keeps a text cut off in the middle of a sequence from being read
        // past its end.
        if (len == 3 && i + 2 < text.size()) {
            // Four bits come from the lead byte and six from each of the other two: E4 B8 AD gives
            // 0x4000 | 0xE00 | 0x2D = 0x4E2D, which is inside the ideograph range.
            const unsigned cp = ((c & 0x0F) << 12) | ((static_cast<unsigned char>(text[i + 1]) & 0x3F) << 6) |
                                (static_cast<unsigned char>(text[i + 2]) & 0x3F);
            if ((cp >= 0x4E00 && cp <= 0x9FFF) || (cp >= 0x3000 && cp <= 0x303F) || (cp >= 0xFF00 && cp <= 0xFFEF))
                return true;
        }
        i += static_cast<size_t>(len);
    }
    return false;
}

// The texts of `root` a user of the English interface should not see.
std::string Unreadable(const Engine::SceneObject* root) {
    // Findings are appended to one string rather than stopping at the first, so a failed
    // comparison with "" prints them all.
    std::string out = TextsNotInWords(root);
    for (const std::string& t : ShownTexts(root)) {
        if (HasChinese(t)) out += " Chinese: \"" + t + "\"";
        for (const char* setting : {"QVWebKey", "QVWebURL", "OSSEndPoint", "AccessKeyId", "AccessKeySecret",
                                    "ProjBucketName", "TutBucketName"})
            if (t.find(setting) != std::string::npos) out += " a setting's name: \"" + t + "\"";
    }
    return out;
}

// Fixture in which the web address, the KIP value and the storage end point are all empty, so the
// screens take their paths for missing settings.
class AccountShownTexts : public EditorTestBase {
protected:
    void SetUp() override {
        EditorTestBase::SetUp();
        // Being static, the table is built at the first SetUp and lives until the process ends;
        // later tests do not build another.
        static StringTable english(ELanguage::English);
        // The settings are emptied before the project opens and the account screens are installed.
        PlayerConfig::SetQVWebURL("");
        Web::WebClient::SetKIP("");
        Account::OSSManager::SetEndPoint("");
        ASSERT_NE(Open(), nullptr);
        UI::InstallAccountScreens();
    }
    void TearDown() override {
        Account::OSSManager::SetEndPoint("");
        EditorTestBase::TearDown();
    }
    // Steps before it asks, so `done` is first evaluated after one frame. The limit counts frames,
    // and running out returns false instead of hanging the test.
    bool StepUntil(const std::function<bool()>& done, int frames = 200) {
        for (int i = 0; i < frames; ++i) {
            ui->Step();
            if (done()) return true;
        }
        return false;
    }
    static UI::UIPopup* Popup() { return UI::UIPopup::Instance(); }
};

} // namespace

TEST_F(AccountShownTexts, TheAccountDialogOfABuildWithoutTheServer) {
    // The first pass has no address; the second has one but still the empty KIP value from SetUp.
    // Both must end in a readable popup.
    for (const bool noAddress : {true, false}) {
        SCOPED_TRACE(noAddress ? "no address" : "no signing key");
        PlayerConfig::SetQVWebURL(noAddress ? "" : "https://accounts.example.org");
        UI::OpenAccount();
        ASSERT_TRUE(StepUntil([] { return Popup() && Popup()->Owner()->ActiveSelf(); }));
        EXPECT_FALSE(Popup()->Info->Text().empty());
        EXPECT_EQ(Unreadable(Popup()->Owner()), "");
        ASSERT_NE(Web::UIWeb::Instance(), nullptr);
        EXPECT_EQ(Unreadable(Web::UIWeb::Instance()->Owner()), "");
        // Confirmed and given two frames before the next pass, because a popup still active would
        // satisfy that pass's wait at its first frame.
        Popup()->OnClickConfirm();
        ui->Step(2);
    }
}

TEST_F(AccountShownTexts, TheTutorialCatalogueAndItsNoNewsDialog) {
    UI::OpenTutorials();
    UI::UITutorialManager* tut = UI::UITutorialManager::Instance();
    ASSERT_NE(tut, nullptr);
    UI::UIDlg* dlg = UI::UIOverlay::Instance()->Dlg;
    ASSERT_TRUE(StepUntil([&] { return dlg->Shown(); }));
    EXPECT_EQ(dlg->Title->Text(), Extension::LocString("_tut_no_news_title"));
    EXPECT_EQ(Unreadable(dlg->Owner()), "");
    EXPECT_EQ(Unreadable(tut->Owner()), "");
    // The dialog's title is compared with the table's entry, while this literal pins the English
    // wording itself.
    EXPECT_EQ(tut->Title->Text(), "Tutorials");
    dlg->OnOK();
    tut->Deactivate();
}

TEST_F(AccountShownTexts, TheSharePanelAndItsNote) {
    UI::ShareOpenProject();
    UI::UIProjectShare* share = UI::UIProjectShare::Instance();
    ASSERT_NE(share, nullptr);
    // Both the panel and its expiration text must be active, since the checks below read only what
    // is shown by then.
    ASSERT_TRUE(
        StepUntil([&] { return share->Owner()->ActiveSelf() && share->ExpirationText->Owner()->ActiveSelf(); }));
    EXPECT_EQ(share->ExpirationText->Text(), Extension::LocString("_info_unset_OSSEndPoint"));
    // If the text key itself were shown, Unreadable would report it, as "OSSEndPoint" is part of
    // the key.
    EXPECT_EQ(Unreadable(share->Owner()), "");
    const auto texts = ShownTexts(share->Owner());
    EXPECT_NE(std::find(texts.begin(), texts.end(), Extension::LocString("_share_note")), texts.end());
    share->Deactivate();
}

} // namespace QvTest
