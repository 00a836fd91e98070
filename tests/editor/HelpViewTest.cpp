// The help panel's link scheme: which addresses load another help page, write to support, open
// the web site, the FAQ or an address in the browser, and which do nothing; the panel opens
// under its title bar and its close button hides it.
#include "EditorFixture.h"

#include "ui/hooks/AppHooks.h"

#include "app/App.h"
#include "core/URLManager.h"
#include "engine/platform/Platform.h"
#include "ui/UiShots.h"
#include "ui/editor/panels/ShellPanels.h"
#include "ui/editor/panels/UIWebview.h"

namespace QvTest {

using Quorvel::UI::UIWebview;

// Stands in for the browser: the fixture gives the platform a URL opener that stores each address,
// so a test can read what a link would have opened. The tests put the help panel on the editor's
// helper object, so Open() has to bring up the editor first. Links go straight into OnLoadUrl,
// while the layout and screen-turn tests show a page and step the UI before checking it. The
// opener captures the fixture, so TearDown removes it before the base class goes down.
class HelpView : public EditorTestBase {
protected:
    void SetUp() override {
        EditorTestBase::SetUp();
        Engine::Platform::SetURLOpener([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
    }
    void TearDown() override {
        Engine::Platform::SetURLOpener(nullptr);
        EditorTestBase::TearDown();
    }
    std::vector<std::string> opened;
};

TEST_F(HelpView, LinksBecomeTheirActions) {
    ASSERT_NE(Open(), nullptr);
    UIWebview* help = UIWebview::Open(Editor()->Helper->Owner());
    ASSERT_NE(help, nullptr);
    const std::string faq = Quorvel::App::URL()->Get("faq");
    ASSERT_FALSE(faq.empty());
    struct {
        const char* url;
        std::string opens; // "" for nothing; a leading "~" for "contains"
    } cases[] = {
        {"qv://JUMP?intro", "~/Html/English/intro.html"},
        {"qv://jump?intro", "~/Html/English/intro.html"},
        {"qv://open?myEmailPlease", "~mailto:support@quorvel.com?subject=Quorvel%207.7.1%20%28"},
        {"qv://open?FAQ", faq},
        {"qv://open?https://example.org/page", "https://example.org/page"},
        {"qv://open?rateus", ""},
        {"qv://somewhere?else", ""},
        {"https://example.org/no-query", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        // Emptied per case, so the size check below counts the addresses of this link alone.
        opened.clear();
        help->OnLoadUrl(c.url);
        if (c.opens.empty()) {
            EXPECT_TRUE(opened.empty());
            continue;
        }
        ASSERT_EQ(opened.size(), 1u);
        // substr(1) drops the "~" before the search; the mail link needs this, as its subject goes
        // on after the escaped "(" (%28).
        if (c.opens[0] == '~') EXPECT_NE(opened[0].find(c.opens.substr(1)), std::string::npos) << opened[0];
        else EXPECT_EQ(opened[0], c.opens);
    }
    // The mail body starts with an escaped CR LF.
    EXPECT_NE(UIWebview::SupportMailto().find("&body=%0d%0a"), std::string::npos) << UIWebview::SupportMailto();
    // A space becomes %20 and not "+", a real "+" is escaped too, and the hex digits are lower
    // case.
    EXPECT_EQ(UIWebview::MyEscapeURL("a b+c/d"), "a%20b%2bc%2fd");
}

TEST_F(HelpView, OpensBelowItsTitleBarAndCloses) {
    ASSERT_NE(Open(), nullptr);
    UIWebview* help = UIWebview::Open(Editor()->Helper->Owner());
    help->Show("", "/Html/English/index.html");
    ui->Step(2);
    ASSERT_TRUE(help->IsActive());
    // Laid-out header height over its design height, which turns the design constant into the
    // units TopOffset reports.
    const float scale = RectOf("EditorCanvas/Helper/Webview/Header").height / UIWebview::HeaderHeight;
    EXPECT_NEAR(help->TopOffset(), UIWebview::HeaderHeight * scale, 1.0f);
    EXPECT_TRUE(ui->SavePng(QvTest::ShotPath("editor-help.png")));
    ui->Tap(Find("EditorCanvas/Helper/Webview/Header/Close"));
    ui->Step();
    EXPECT_FALSE(help->IsActive());
}

TEST_F(HelpView, TurningTheScreenClosesIt) {
    ASSERT_NE(Open(), nullptr);
    Quorvel::UI::ShellPanels::Install(); // as the program start does
    auto& hooks = Quorvel::UI::AppHooks::Get();
    EXPECT_FALSE(hooks.WebViewOpen()) << "not made yet";
    UIWebview* help = UIWebview::Open(Editor()->Helper->Owner());
    EXPECT_FALSE(hooks.WebViewOpen()) << "made hidden";
    help->Show("", "/Html/English/index.html");
    ui->Step(2);
    ASSERT_TRUE(hooks.WebViewOpen());
    // Taller than wide, so the screen now counts as turned; the steps after it give the panel time
    // to react.
    ui->SetScreenSize(600, 1000);
    ui->Step(30);
    EXPECT_FALSE(help->IsActive());
    EXPECT_FALSE(hooks.WebViewOpen());
}

} // namespace QvTest
