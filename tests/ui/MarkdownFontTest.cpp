// The Chinese face of markdown texts: built from the shipped font with the text's characters in
// its atlas and the theme's colour, a full atlas only warned about, and freed again.
#include "core/LogCapture.h"
#include "core/Env.h"
#include "editor/EditorFixture.h"
#include "engine/ui/Label.h"
#include "engine/ui/MarkdownText.h"
#include "engine/ui/UiControls.h"
#include "ui/kit/MarkdownFont.h"
#include "ui/kit/UIOverlay.h"
#include "ui/kit/UIStyle.h"

#include <filesystem>

namespace QvTest {
namespace {

using Quorvel::UI::MarkdownFont;

// Opens the editor and hangs a markdown text under the overlay, with its loader fetched but no
// font loaded: each test decides whether and with which settings to call LoadFont.
class MarkdownFontTest : public EditorTestBase {
protected:
    void SetUp() override {
        EditorTestBase::SetUp();
        ASSERT_NE(Open(), nullptr);
        ASSERT_TRUE(std::filesystem::exists(MarkdownFont::FontPath()))
            << "the start puts the Chinese font (or its stand-in) into the fonts folder";
        Engine::SceneObject* o = Engine::UI::CreateUiObject("Notice", Quorvel::UI::UIOverlay::Instance()->Owner());
        text = o->AddComponent<Engine::UI::MarkdownText>();
        // A heading and one paragraph give the two labels that the tests count; the bold run adds
        // none.
        text->SetMarkdown("# 公告\n\n新版本的**导出**更快了。");
        loader = MarkdownFont::Of(text);
    }
    // Collected anew on each call, so a check sees the labels the text has at that moment.
    std::vector<Engine::UI::Label*> Labels() const {
        return text->Owner()->GetComponentsInChildren<Engine::UI::Label>();
    }

    Engine::UI::MarkdownText* text = nullptr;
    MarkdownFont* loader = nullptr;
};

TEST_F(MarkdownFontTest, TheTextIsSetInTheLoadedFaceWithItsCharactersInTheAtlas) {
    EXPECT_EQ(MarkdownFont::Of(text), loader) << "one loader per text";
    // Starts before the load, so that the empty warning list below covers the load itself.
    LogCapture log;
    ASSERT_TRUE(loader->LoadFont());
    ASSERT_NE(loader->Asset(), nullptr);
    EXPECT_EQ(loader->Asset()->Settings().samplingPointSize, 71);
    EXPECT_EQ(loader->Asset()->Settings().padding, 9);
    EXPECT_EQ(loader->Asset()->Settings().atlasWidth, 1024);
    // The eleven characters of the heading and the paragraph, without the markup and the full
    // stop.
    for (char32_t c : std::u32string(U"公告新版本的导出更快了"))
        EXPECT_TRUE(loader->Asset()->HasCharacter(c)) << static_cast<int>(c);
    const auto labels = Labels();
    ASSERT_EQ(labels.size(), 2u);
    for (auto* l : labels) EXPECT_EQ(l->customFont, loader->Asset());
    EXPECT_EQ(text->textColor, Quorvel::UI::UIStyle::Instance().Front(0));
    EXPECT_TRUE(log.Of(Engine::LogType::Warning).empty());
    ui->Step(2);

    // Loaded again, the text takes the new asset.
    const auto first = loader->Asset();
    ASSERT_TRUE(loader->LoadFont());
    EXPECT_NE(loader->Asset(), first);
    for (auto* l : Labels()) EXPECT_EQ(l->customFont, loader->Asset());

    // Releasing clears the face in three places: the loader, the text and its labels.
    loader->ReleaseAsset();
    EXPECT_EQ(loader->Asset(), nullptr);
    EXPECT_EQ(text->font, nullptr);
    for (auto* l : Labels()) EXPECT_EQ(l->customFont, nullptr) << "back in the UI faces";
}

TEST_F(MarkdownFontTest, AFullAtlasIsWarnedAboutAndTheTextStillTakesTheFace) {
    Engine::FontAssetSettings tiny = MarkdownFont::AssetSettings();
    tiny.atlasWidth = tiny.atlasHeight = 128;
    // With further atlas pages ruled out, characters that don't fit into 128 by 128 have nowhere
    // to go, which brings on the warning.
    tiny.multiAtlas = false;
    LogCapture log;
    ASSERT_TRUE(loader->LoadFont(tiny));
    // Compared as literal text, so rewording the loader's message means changing this string too.
    EXPECT_TRUE(log.Contains("can't add characters, maybe texture altlas size is not enough?"));
    for (auto* l : Labels()) EXPECT_EQ(l->customFont, loader->Asset());
}

// SetUp fetched the loader but loaded nothing, so there is no asset to give back; the labels have
// to survive the call.
TEST_F(MarkdownFontTest, ReleasingWithoutALoadDoesNothing) {
    LogCapture log;
    loader->ReleaseAsset();
    EXPECT_EQ(loader->Asset(), nullptr);
    EXPECT_EQ(Labels().size(), 2u);
    EXPECT_TRUE(log.Errors().empty());
}

} // namespace
} // namespace QvTest
