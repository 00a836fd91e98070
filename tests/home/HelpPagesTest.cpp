// The Help mode's browser over the shipped help tree: every page and tab reads in words, every
// article has its text, links inside articles reach an article, and the online entries open
// only their web page.
#include "HomeScreenFixture.h"
#include "support/Text.h"

#include "core/Extension.h"
#include "engine/platform/Platform.h"
#include "engine/resources/Resources.h"
#include "engine/ui/MarkdownText.h"
#include "ui/explorer/ExplorerData.h"
#include "ui/explorer/UIExplorer.h"
#include "ui/explorer/items/UIExplorerItemHelp.h"

#include <regex>

using Quorvel::EHomeMode;
using Quorvel::UI::ExplorerData;
using Quorvel::UI::UIExplorer;
using Quorvel::UI::UIExplorerItemHelp;

namespace QvTest {
namespace {

std::shared_ptr<ExplorerData> HelpTree() { return ExplorerData::FromResource("explorer/help"); }

// The articles of the tree: leaves below a help page.
std::vector<std::shared_ptr<ExplorerData>> Articles(ExplorerData& tree) {
    // Online entries are leaves too and are in this list; callers tell them apart by the "http" in
    // ExtraParam.
    std::vector<std::shared_ptr<ExplorerData>> out;
    for (const auto& leaf : tree.GetAllLeaves())
        if (leaf->IsLeaf()) out.push_back(leaf);
    return out;
}

// Each test starts in the Help mode, reached by tapping the Help button from PRO. Addresses that
// would go to the web browser are collected in opened.
class HelpPagesTest : public HomeScreenTest {
protected:
    void SetUp() override {
        HomeScreenTest::SetUp();
        // Installed before the screen opens, so no address can get past it. The lambda holds this,
        // so TearDown has to remove it.
        Engine::Platform::SetURLOpener([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
        Open(EHomeMode::PRO);
        Tap(Find("Top/HelpBtn"));
        ui->Step(3);
    }
    void TearDown() override {
        Engine::Platform::SetURLOpener(nullptr);
        HomeScreenTest::TearDown();
    }
    // Looks the browser up on each call, so that a rebuilt one is found; null if the Explorer
    // object is not there.
    UIExplorer* Browser() const {
        Engine::SceneObject* o = Find("ManagerRect/Explorer");
        return o ? o->GetComponent<UIExplorer>() : nullptr;
    }
    // The shown rows' and tabs' texts.
    std::vector<std::string> ShownTexts() const {
        std::vector<std::string> out;
        // The Explorer object has to exist, as the result of Find is used directly. Labels that
        // are hidden or empty are left out.
        for (Engine::UI::Label* l : Find("ManagerRect/Explorer")->GetComponentsInChildren<Engine::UI::Label>())
            if (l->Owner()->ActiveInHierarchy() && !l->Text().empty()) out.push_back(l->Text());
        return out;
    }
    bool TapText(const std::string& text) {
        // Taps the first visible label whose whole text matches and returns at once, because the
        // tap may replace the rows that the loop walks over. False means that no such label is
        // shown.
        for (Engine::UI::Label* l : Find("ManagerRect/Explorer")->GetComponentsInChildren<Engine::UI::Label>())
            if (l->Text() == text && l->Owner()->ActiveInHierarchy()) {
                ui->Tap(l->Owner());
                ui->Step(3);
                return true;
            }
        return false;
    }
    // Null while a list of entries is shown, since only an active article counts.
    UIExplorerItemHelp* ShownArticle() const {
        for (auto* a : Find("ManagerRect/Explorer")->GetComponentsInChildren<UIExplorerItemHelp>())
            if (a->Owner()->ActiveInHierarchy()) return a;
        return nullptr;
    }
    bool Shows(const std::string& text) const {
        // Whole texts are compared: a label that merely contains the words is no match.
        const auto texts = ShownTexts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }

    std::vector<std::string> opened;
};

} // namespace

TEST(HelpTree, EveryPageAndTabReadsInWordsAndEveryArticleHasItsText) {
    // This test has no fixture, so it makes the string table itself unless an earlier test has.
    // The static keeps it alive for the tests after this one.
    if (!Quorvel::StringTable::Instance()) static Quorvel::StringTable table(Quorvel::ELanguage::English);
    auto tree = HelpTree();
    ASSERT_NE(tree, nullptr);
    int articles = 0, links = 0;
    // A key without words is expected to come back from LocString unchanged, so equal strings mean
    // a missing text.
    for (const auto& page : tree->GetAllPages())
        EXPECT_NE(Quorvel::Extension::LocString(page->Name), page->Name) << "no words for " << page->Path();
    for (const auto& article : Articles(*tree)) {
        const std::string& param = article->ExtraParam;
        // Any mention of "http" puts an entry in this branch, where it then has to be a web
        // address as a whole and begin with https.
        if (param.find("http") != std::string::npos) {
            EXPECT_TRUE(Engine::Platform::IsWebAddress(param)) << article->Path();
            // rfind with position 0 looks at the start alone and gives 0 exactly when the text
            // begins with the prefix. The same idiom is used for the titles and raw keys below.
            EXPECT_EQ(param.rfind("https://", 0), 0u) << "an online entry is a secure page: " << param;
            ++links;
            continue;
        }
        ++articles;
        const auto text = Engine::Resources::LoadText("HelpCenter/" + param);
        // Fatal, because the optional is dereferenced right after.
        ASSERT_TRUE(text.has_value()) << "HelpCenter/" << param;
        EXPECT_EQ(text->rfind("# ", 0), 0u) << param << " starts with its title";
        // The Chinese interface's article: a title of its own and the same links.
        const auto chinese = Engine::Resources::LoadText("HelpCenter/zh/" + param);
        ASSERT_TRUE(chinese.has_value()) << "HelpCenter/zh/" << param;
        EXPECT_EQ(chinese->rfind("# ", 0), 0u) << param;
        // Compares the first lines, which hold the titles. Without a line break find gives npos
        // and substr takes the whole text.
        EXPECT_NE(chinese->substr(0, chinese->find('\n')), text->substr(0, text->find('\n'))) << param;
        auto targets = [](const std::string& t) {
            // Captures what stands between the brackets after "](": for "[Library](library)" the
            // target is "library".
            static const std::regex target(R"(\]\(([^)]+)\))");
            std::vector<std::string> all;
            for (std::sregex_iterator it(t.begin(), t.end(), target), end; it != end; ++it) all.push_back((*it)[1]);
            return all;
        };
        // The lists are compared in order and with repeats, so a link that is moved, dropped or
        // doubled in one language is noticed.
        EXPECT_EQ(targets(*chinese), targets(*text)) << param;
        // Every link of an article jumps to an article of the tree.
        static const std::regex link(R"(\]\(([^)]+)\))");
        // A target must equal the ExtraParam of a tree entry character for character; a different
        // case or a path in front would fail.
        for (std::sregex_iterator it(text->begin(), text->end(), link), end; it != end; ++it) {
            const std::string target = (*it)[1];
            const auto all = Articles(*tree);
            EXPECT_TRUE(std::any_of(all.begin(), all.end(), [&](const auto& a) { return a->ExtraParam == target; }))
                << param << " links to " << target;
        }
    }
    // Lower bounds, because the loops above would pass without a single check on an empty tree.
    EXPECT_GE(articles, 5);
    EXPECT_GE(links, 1);
}

TEST_F(HelpPagesTest, TheHelpModeListsThePagesAndAPageShowsItsArticle) {
    ASSERT_NE(Browser(), nullptr);
    EXPECT_FALSE(Library()->IsShown());
    for (const char* row :
         {"Getting started", "Editing", "Exporting", "MINI mode and templates", "Backup and restore", "Online help"})
        EXPECT_TRUE(Shows(row)) << row;
    // String keys begin with an underscore, such as "_help_online", so a label that does so was
    // not put into words.
    for (const std::string& text : ShownTexts()) EXPECT_NE(text.rfind("_", 0), 0u) << "a raw key: " << text;

    ASSERT_TRUE(TapText("Getting started"));
    EXPECT_TRUE(Shows("Home screen")) << "the page's tabs";
    EXPECT_TRUE(Shows("Project library"));
    // No tab was tapped: the page opens on the article of its first tab.
    UIExplorerItemHelp* article = ShownArticle();
    ASSERT_NE(article, nullptr);
    EXPECT_EQ(article->TextPath(), "HelpCenter/home");
    EXPECT_NE(article->MarkdownRenderer->Markdown().find("# The home screen"), std::string::npos);

    // A link of the article jumps to the article it names.
    article->ClickLink("library");
    ui->Step(3);
    // Fetched anew instead of reusing article, since the jump may have replaced the item.
    ASSERT_NE(ShownArticle(), nullptr);
    EXPECT_TRUE(Shows("Home screen")) << "the library article lives on the same page";
    ASSERT_TRUE(TapText("Project library"));
    ASSERT_NE(ShownArticle(), nullptr);
    EXPECT_EQ(ShownArticle()->TextPath(), "HelpCenter/library");
    // Links between articles stay inside the browser and reach no web page.
    EXPECT_TRUE(opened.empty());
}

// An article taller than the help area: the wheel and a drag bring its last lines into view.
TEST_F(HelpPagesTest, ALongArticleScrollsToItsLastLines) {
    ASSERT_NE(Browser(), nullptr);
    ASSERT_TRUE(TapText("Getting started"));
    ui->Step(3);
    UIExplorerItemHelp* article = ShownArticle();
    ASSERT_NE(article, nullptr);
    Engine::UI::RectTransform* text = Engine::UI::RectOf(article->MarkdownRenderer->Owner());
    Engine::UI::RectTransform* viewport = Engine::UI::RectOf(
        Find("ManagerRect/Explorer/Content/Preview/Group/Viewport"));
    ASSERT_NE(viewport, nullptr);
    // World y grows upwards, so the y of a rect is its bottom edge and a smaller value lies lower
    // on the screen.
    auto bottomOf = [](Engine::UI::RectTransform* r) { return r->WorldRect().y; };
    const float textHeight = article->GetPreferredSize().y;
    // Without this there would be nothing to scroll, and the checks below would prove nothing.
    ASSERT_GT(textHeight, viewport->Height()) << "the article is taller than the area";
    EXPECT_GE(article->Rect()->Height() + 0.5f, textHeight) << "the article's box holds all its text";
    EXPECT_LT(bottomOf(text) + 1.0f, bottomOf(viewport)) << "the last lines start out of view";

    const glm::vec2 inside = Engine::UI::UiHarness::CenterOf(viewport->Owner());
    // Each turn of the wheel gets a frame of its own, so that the turns are handled one by one.
    for (int i = 0; i < 40; ++i) {
        ui->Wheel(inside, glm::vec2(0.0f, -3.0f));
        ui->Step();
    }
    // Gives any movement that is still going on time to settle before the position is measured.
    ui->Step(30);
    EXPECT_GE(bottomOf(text) + 1.0f, bottomOf(viewport)) << "the wheel reaches the last line";

    // Back to the top by dragging the text down, then on again by dragging it up.
    for (int i = 0; i < 4; ++i) ui->Drag(inside + glm::vec2(0, 100), inside + glm::vec2(0, -100));
    // Four drags of 200 units each were made, up to 800 together, because a single drag moves the
    // text by a limited distance.
    ui->Step(60);
    const float top = bottomOf(text);
    EXPECT_LT(top + 1.0f, bottomOf(viewport)) << "back at the top";
    ui->Drag(inside + glm::vec2(0, -100), inside + glm::vec2(0, 100));
    ui->Step(60);
    // The drag covers 200 units and 50 are asked for, so the check does not depend on the exact
    // travel.
    EXPECT_GT(bottomOf(text), top + 50.0f) << "a drag moves the text";
}

TEST_F(HelpPagesTest, TheChineseInterfaceShowsTheChineseArticle) {
    ASSERT_NE(Browser(), nullptr);
    QvTest::InChinese([&] {
        // The row was made in SetUp, before the language changed, so it is found by its English
        // text. A failed ASSERT here leaves the lambda, not the test.
        ASSERT_TRUE(TapText("Getting started"));
        UIExplorerItemHelp* article = ShownArticle();
        ASSERT_NE(article, nullptr);
        EXPECT_EQ(article->TextPath(), "HelpCenter/zh/home");
        EXPECT_EQ(article->MarkdownRenderer->Markdown().rfind("# 首页", 0), 0u);
    });
}

TEST_F(HelpPagesTest, AnOnlineEntryOpensItsWebPageAndGoesBack) {
    // The last row lies below the fold of a 720-line screen: shown as its tap would show it.
    auto online = Browser()->CurrentPage()->FindSubByName("_help_online");
    ASSERT_NE(online, nullptr);
    Browser()->Activate(online, [this](const std::string& p) { home->OnClickTut(p); });
    ui->Step(3);
    ASSERT_TRUE(TapText("Frequently asked questions"));
    ui->Step(3);
    // Comparing the whole list also proves that the page was opened once and not twice.
    EXPECT_EQ(opened, (std::vector<std::string>{"https://www.quorvel.com/en/faq/"}));
    ASSERT_NE(Browser(), nullptr);
    ASSERT_NE(Browser()->CurrentPage(), nullptr);
    EXPECT_EQ(Browser()->CurrentPage()->Name, "_help_online") << "back on the list of online entries";
}

TEST_F(HelpPagesTest, AHelpEntryThatOnlyMentionsAnAddressOpensNothing) {
    // The raw strings use the delimiter j because the JSON holds a bracket followed by a quote,
    // which would end a plain raw string. The two adjacent literals join into one text.
    auto tree = ExplorerData::FromJson(
        R"j({"Name":"_help","Subs":[{"Name":"_help_faq","PageType":8,"Subs":[{"Name":"_help_faq",)j"
        R"j("Subs":[{"Name":"x","ExtraParam":"javascript:open('http://x')"}]}]}]})j");
    ASSERT_NE(tree, nullptr);
    // The empty callback leaves the URL opener as the one place where an opened address would
    // show.
    Browser()->Activate(tree->Subs[0], [](const std::string&) {});
    ui->Step(3);
    EXPECT_TRUE(opened.empty());
}

} // namespace QvTest
