// A help article with a tutorial clip: the clip shows paused on its first frame at its own aspect
// ratio, a tap plays or pauses it, and releasing the article frees it.
#include "ShellFixture.h"
#include "TutorialClips.h"
#include "support/Gpu.h"

#include "engine/scene/Templates.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "ui/explorer/ExplorerData.h"
#include "ui/explorer/items/UIExplorerItemHelp.h"
#include "ui/kit/UITutorialVideo.h"

namespace {

using Quorvel::UI::UIExplorerItemHelp;

class HelpArticleTest : public QvTest::ShellTest {};

TEST_F(HelpArticleTest, ClipShowsPausedOnItsFirstFrameAndATapPlaysIt) {
    QvTest::SharedGfx();
    QvTest::TutorialClips clips;
    // The language folder has to match the one the article looks in, or VideoPath would not lead
    // to this clip.
    ASSERT_TRUE(clips.Add("Chinese", "edit_band")); // no application object: Chinese
    clips.Write("HelpCenter/bands.md", "# Bands\n\nA band follows the music.");
    // ExtraParam holds two names split by a bar: "bands" is the page written above as
    // HelpCenter/bands.md, and "edit_band" is the clip.
    auto leaf = Quorvel::UI::ExplorerData::FromJson(R"({"Name":"_bands","ExtraParam":"bands|edit_band"})");
    Engine::SceneObject* o = Engine::Templates::Instantiate("Prefab/UI/Explorer/Help", editor);
    auto* article = o ? o->GetComponent<UIExplorerItemHelp>() : nullptr;
    // A template that could not be instantiated leaves article null as well, so this one check
    // covers both failures before the pointer is used.
    ASSERT_NE(article, nullptr);
    article->Activate(nullptr, leaf, [](const std::string&) {});
    ui->Step();
    EXPECT_EQ(article->VideoPath(), "Video/Tutorial/Chinese/edit_band");
    ASSERT_TRUE(article->VideoBox->ActiveSelf());
    ASSERT_TRUE(article->VideoPlayer->IsOpen());
    EXPECT_FALSE(article->VideoPlayer->Playing());
    EXPECT_TRUE(article->VideoPaused->ActiveSelf());
    EXPECT_EQ(article->VideoPlayer->CurrentTime(), 0.0);
    // The clip's frames are 96 by 64, so the fitter has to hold 1.5 for the picture to keep its
    // shape.
    EXPECT_FLOAT_EQ(article->VideoFitter->aspectRatio, 96.0f / 64.0f);
    EXPECT_EQ(article->VideoCanvas->texture, article->VideoPlayer->Texture());
    ui->Advance(0.3);
    EXPECT_EQ(article->VideoPlayer->CurrentTime(), 0.0) << "paused until tapped";

    ui->Tap(article->VideoBox);
    EXPECT_TRUE(article->VideoPlayer->Playing());
    EXPECT_FALSE(article->VideoPaused->ActiveSelf());
    ui->Advance(0.5);
    // Half a second has passed on the clock; the lower bound of 0.3 leaves room for playback to
    // start late or move in whole frames.
    EXPECT_GT(article->VideoPlayer->CurrentTime(), 0.3);
    ui->Tap(article->VideoBox);
    EXPECT_FALSE(article->VideoPlayer->Playing());
    EXPECT_TRUE(article->VideoPaused->ActiveSelf());
    // The picture is only taken when there is a graphics device; the checks on the player's state
    // run either way.
    if (QvTest::SharedGfx()) {
        EXPECT_TRUE(ui->SavePng(QvTest::ShotPath("help-article-video.png"), glm::vec4(0.2f, 0.2f, 0.24f, 1.0f)));
    }

    article->OnRelease();
    EXPECT_FALSE(article->VideoPlayer->IsOpen());
}

} // namespace
