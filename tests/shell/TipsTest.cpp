// The tips overlay: tip colours, where a tip's box goes, tutorial clips played into a texture and
// the video box following the chosen tip; help mode and tutorial steps over the editor are in
// EditorTipsTest.
#include "ShellFixture.h"
#include "TutorialClips.h"
#include "support/Gpu.h"

#include "engine/gpu/Texture.h"
#include "engine/resources/Resources.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "ui/editor/panels/UITip.h"
#include "ui/editor/panels/UITipManager.h"
#include "ui/kit/UITutorialVideo.h"


namespace {

using Quorvel::UI::TipInfo;
using Quorvel::UI::UITip;
using Quorvel::UI::UITipManager;

TEST(TipColours, HuesSpreadOverTheListIndex) {
    struct {
        int index;
        float hue;
    } cases[] = {{0, 0.0f},   {1, 0.2f},   {4, 0.8f},   {5, 0.1f},  {6, 0.3f}, {9, 0.9f},
                 {10, 0.05f}, {11, 0.15f}, {19, 0.95f}, {20, 0.0f}, {33, 0.0f}};
    for (const auto& c : cases) EXPECT_NEAR(TipInfo::HueOf(c.index), c.hue, 1e-5f) << c.index;
    // Index 2 has hue 0.4, which at full saturation has no red, full green and some blue; blue is
    // therefore left unchecked.
    const glm::vec4 red = TipInfo::ColorOf(0), green = TipInfo::ColorOf(2);
    EXPECT_NEAR(red.r, 1.0f, 1e-4f);
    EXPECT_NEAR(red.g, 0.0f, 1e-4f);
    EXPECT_NEAR(green.g, 1.0f, 1e-4f) << "hue 0.4 is mostly green";
    EXPECT_NEAR(green.r, 0.0f, 1e-4f);
    EXPECT_EQ(red.a, 1.0f);
}

class TipsTest : public QvTest::ShellTest {
protected:
    // The manager is looked up after the base set-up. If it is null, the fatal check keeps the
    // test body from running.
    void SetUp() override {
        ShellTest::SetUp();
        tips = UITipManager::Instance();
        ASSERT_NE(tips, nullptr);
    }
    // Shows `list` as the overlay's tips, coloured by index.
    std::vector<UITip*> Show(std::vector<TipInfo> list) {
        tips->Owner()->SetActive(true);
        tips->SkipTutorialBtn->Owner()->SetActive(false); // help mode
        // `list` is this function's own copy, so colouring it leaves the caller's tips alone. The
        // callback holds it by reference and must not be used after Show returns. The cast is
        // unchecked, so the group's items have to be UITip objects.
        tips->Reset(static_cast<int>(list.size()), [&](int i, Quorvel::UI::GroupItem* item) {
            list[static_cast<size_t>(i)].frameColor = TipInfo::ColorOf(i);
            static_cast<UITip*>(item)->Activate(tips, list[static_cast<size_t>(i)]);
        });
        // One UI step runs before the tips are handed out, so tests read their rectangles after
        // it.
        ui->Step();
        return tips->Tips();
    }
    // `pos` is the point on the control and `Pos` the side the box goes to; `arrow` ends up in
    // `height`, the distance from that point.
    static TipInfo Tip(glm::vec2 pos, TipInfo::EPos at, float arrow = 50, const std::string& video = "") {
        TipInfo t;
        t.pos = pos;
        t.Pos = at;
        t.height = arrow;
        t.text = "Undo the last step";
        t.video = video;
        return t;
    }
    static Engine::UI::UiRect BoxRect(UITip* t) { return Engine::UI::RectOf(t->Box->Owner())->WorldRect(); }

    UITipManager* tips = nullptr;
};

TEST_F(TipsTest, BoxesSitAboveBelowOrOnTheControlAndStayOnScreen) {
    // The screen is 800 wide: a control at the right edge gets a box ending at it, at the left
    // edge one starting at it.
    auto shown = Show({Tip({800, 300}, TipInfo::EPos::Up, 50), Tip({0, 300}, TipInfo::EPos::Bottom, 120),
                       Tip({400, 300}, TipInfo::EPos::Center, 30, "edit_timeline")});
    ASSERT_EQ(shown.size(), 3u);
    const Engine::UI::UiRect up = BoxRect(shown[0]), bottom = BoxRect(shown[1]), centre = BoxRect(shown[2]);
    // A box centred on x = 800 would run off the screen, so it is moved left until its right edge
    // is at 800.
    EXPECT_NEAR(up.Max().x, 800, 0.5f);
    EXPECT_NEAR(up.y, 350, 0.5f) << "Up: the box's lower edge at the arrow's end";
    EXPECT_NEAR(up.height, UITip::BoxHeight, 0.5f);
    EXPECT_NEAR(up.width, shown[0]->Info->PreferredWidth() + 2 * UITip::TextInset, 0.5f);
    EXPECT_NEAR(bottom.x, 0, 0.5f);
    // y grows upwards: the control is at 300 and the arrow 120 long, so the upper edge lies at 300
    // - 120 = 180.
    EXPECT_NEAR(bottom.Max().y, 180, 0.5f) << "Bottom: the box's upper edge the arrow's length below";
    EXPECT_TRUE(shown[1]->Arrow->Owner()->ActiveSelf());
    EXPECT_NEAR(centre.Center().x, 400, 0.5f);
    // A centred tip is still raised by its height: 300 + 30 = 330.
    EXPECT_NEAR(centre.Center().y, 330, 0.5f);
    EXPECT_FALSE(shown[2]->Arrow->Owner()->ActiveSelf()) << "a centred tip has no arrow";
    EXPECT_NEAR(centre.width, shown[2]->Info->PreferredWidth() + 2 * UITip::TextInset + 50, 0.5f)
        << "room for the play icon";
    EXPECT_TRUE(shown[2]->PlayBtn->ActiveSelf());
    EXPECT_FALSE(shown[0]->PlayBtn->ActiveSelf());
    EXPECT_EQ(shown[1]->Arrow->color, TipInfo::ColorOf(1));
    // The box colour tells tips with a clip from plain text ones.
    EXPECT_EQ(shown[2]->Box->color, shown[2]->ColorVideo);
    EXPECT_EQ(shown[0]->Box->color, shown[0]->ColorInfo);
}

TEST_F(TipsTest, ChosenTipPlaysItsClipAndAnotherTipTakesOver) {
    QvTest::SharedGfx();         // before the clips' textures are made, so they are uploaded
    QvTest::TutorialClips clips; // no application object: the interface language is Chinese
    ASSERT_TRUE(clips.Add("Chinese", "clip_a"));
    ASSERT_TRUE(clips.Add("Chinese", "clip_b"));

    auto shown = Show({Tip({200, 150}, TipInfo::EPos::Up, 50, "clip_a"),
                       Tip({600, 450}, TipInfo::EPos::Up, 50, "clip_b"),
                       Tip({400, 300}, TipInfo::EPos::Up, 50, "missing")});
    ASSERT_EQ(shown.size(), 3u);
    UITip* a = shown[0];
    UITip* b = shown[1];
    ui->Tap(a->Box->Owner());
    ASSERT_TRUE(a->VideoBox->ActiveInHierarchy());
    ASSERT_TRUE(a->VideoPlayer->IsOpen());
    EXPECT_EQ(a->VideoPlayer->Width(), 96);
    EXPECT_EQ(a->VideoPlayer->Height(), 64);
    // The canvas shows the player's own texture, so decoded frames appear without being handed
    // over again.
    EXPECT_EQ(a->VideoCanvas->texture, a->VideoPlayer->Texture());
    EXPECT_TRUE(a->Selected);
    const Engine::UI::UiRect box = Engine::UI::RectOf(a->VideoBox)->WorldRect();
    // The tip itself is at x = 200; only the vertical place of the video follows the tip.
    EXPECT_NEAR(box.Center().x, 400, 0.5f) << "centred on the screen";
    EXPECT_GT(box.y, 150) << "a tip in the lower half opens its video above";

    ui->Advance(0.5);
    const double played = a->VideoPlayer->CurrentTime();
    // The clip lasts 1 s, so half a second stays clear of its end, and 0.3 leaves room for
    // playback to start a little late.
    EXPECT_GT(played, 0.3);
    std::uint8_t px[4];
    a->VideoPlayer->Texture()->GetPixel32(10, 60, px);
    EXPECT_EQ(px[3], 255);
    EXPECT_GT(px[0] + px[1] + px[2], 0) << "a decoded picture, not an empty texture";
    // Without a GL context the picture is skipped, while the checks on pixels read through
    // GetPixel32 still run.
    if (QvTest::SharedGfx()) {
        EXPECT_TRUE(ui->SavePng(QvTest::ShotPath("tips-video.png"), glm::vec4(0.15f, 0.15f, 0.18f, 1.0f)));
    }

    ui->Tap(a->VideoBox);
    EXPECT_FALSE(a->VideoPlayer->Playing());
    EXPECT_TRUE(a->VideoPaused->ActiveSelf());
    ui->Advance(0.3);
    // `played` was read before the pausing tap, so exact equality shows that neither the tap nor
    // the 0.3 s after it moved the clip.
    EXPECT_EQ(a->VideoPlayer->CurrentTime(), played) << "paused holds the frame";

    ui->Tap(b->Box->Owner());
    EXPECT_FALSE(a->VideoBox->ActiveSelf()) << "the first tip's video goes";
    // Choosing another tip closes the first player as well as hiding its box, so no clip plays on
    // unseen.
    EXPECT_FALSE(a->VideoPlayer->IsOpen());
    EXPECT_TRUE(b->VideoBox->ActiveSelf());
    EXPECT_TRUE(b->VideoPlayer->Playing());
    // The video's upper edge is at the tip's own y of 450, not at the end of its arrow.
    EXPECT_NEAR(Engine::UI::RectOf(b->VideoBox)->WorldRect().Max().y, 450, 0.5f) << "upper half: hanging below";

    ui->Tap(shown[2]->Box->Owner());
    EXPECT_FALSE(shown[2]->VideoPlayer->IsOpen()) << "a missing clip plays nothing";

    tips->OnHideAll(); // help mode: every video box goes, the tips stay
    EXPECT_FALSE(b->VideoBox->ActiveSelf());
    EXPECT_TRUE(tips->Shown());
}

} // namespace
