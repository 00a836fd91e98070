// Placement, trims, range tests and fitted sizes of media layers.
#include "MediaLayerFixture.h"

#include "model/ProjectConfig.h"
#include "media/props/DataAudio.h"
#include "model/nodes/DataTransform.h"

using namespace QvTest;
using Quorvel::Native::QVAssetImage;

namespace {

// Checks the time line arithmetic of the three media layers, and the size a picture gets in the
// viewer. Video keeps its media length and moves the trim points Start and End inside it, with
// Stretch scaling the result, while an image has no media time and changes its own length. The
// layers are used directly, mostly outside the root group. What they ask of the application, such
// as the export state or the viewport size, comes from hooks in NodeServices that a test sets
// before the call.
class MediaTime : public MediaLayerTest {};

// Makes a layer without sound that is not added to root. ResetTimeLineData brings the asset's
// length into the time line, so Video(8.0f) has a duration of 8 s before any stretch.
std::shared_ptr<NodeMediaVideo> Video(float duration, int w = 1920, int h = 1080, int rotation = 0) {
    auto n = Node::New<NodeMediaVideo>(FakeVideo(w, h, duration, rotation), nullptr);
    n->ResetTimeLineData();
    return n;
}

} // namespace

TEST_F(MediaTime, VideoAndAudioWindowsAreStretchedAndImagesSpanTheirDuration) {
    auto v = Video(8.0f);
    v->TimeLine->Start = 1.0f;
    v->TimeLine->End = 5.0f;
    v->TimeLine->Stretch = 2.0f;
    // Trim points and length are all multiplied by Stretch: 1 and 5 become 2 and 10. The duration
    // is that of the whole media, 8 * 2 = 16, not of the 8 s left between the trims.
    EXPECT_FLOAT_EQ(v->GetTimeLineStart(), 2.0f);
    EXPECT_FLOAT_EQ(v->GetTimeLineEnd(), 10.0f);
    EXPECT_FLOAT_EQ(v->GetTimeLineDuration(), 16.0f);
    EXPECT_EQ(v->GetMediaType(), Quorvel::Logic::EMedia::Video);

    auto img = Node::New<NodeMediaImage>(std::make_shared<QVAssetImage>());
    img->TimeLine->Start = 1.0f;
    img->TimeLine->Duration = 4.0f;
    img->TimeLine->Stretch = 3.0f;
    // Start and Stretch have no effect on an image: the window runs from 0 to Duration whatever
    // they hold.
    EXPECT_FLOAT_EQ(img->GetTimeLineStart(), 0.0f);
    EXPECT_FLOAT_EQ(img->GetTimeLineEnd(), 4.0f);
    EXPECT_FLOAT_EQ(img->GetTimeLineDuration(), 4.0f);
    EXPECT_EQ(img->GetMediaType(), Quorvel::Logic::EMedia::Image);

    auto audioAsset = std::make_shared<Quorvel::Native::QVAssetAudio>();
    audioAsset->Duration = 6.0f;
    auto a = Node::New<NodeMediaAudio>(audioAsset);
    EXPECT_FLOAT_EQ(a->TimeLine->End, 6.0f) << "an audio layer spans its track from the start";
    EXPECT_FLOAT_EQ(a->TimeLine->Duration, 6.0f);
    EXPECT_EQ(a->GetMediaType(), Quorvel::Logic::EMedia::Audio);
    ASSERT_TRUE(a->GetProp<Quorvel::Data::DataAudio>()) << "its volume prop is in Props";
    EXPECT_EQ(a->CAudioVolume, a->GetProp<Quorvel::Data::DataAudio>()->Volume().get());
    EXPECT_TRUE(a->GetRenderProperties(true).empty());
    EXPECT_FALSE(a->Can3DTrans());
}

TEST_F(MediaTime, RangeTestUsesTheStretchedWindowAndAudioIsAlwaysInRange) {
    auto v = Video(8.0f);
    v->TimeLine->Pos = 2.0f;
    v->TimeLine->Start = 1.0f;
    v->TimeLine->End = 5.0f;
    // Pos 2 plus the trims 1 and 5 gives a window from 3 to 7 s. Both ends belong to it, with a
    // little slack for rounding: 0.00005 s outside still counts, 0.01 s does not.
    struct Case {
        float wtime;
        bool in;
    } cases[] = {
        {2.9f, false}, {2.99995f, true}, {3.0f, true}, {7.0f, true}, {7.00005f, true}, {7.01f, false}, {100.0f, false},
    };
    for (auto c : cases) EXPECT_EQ(v->TimeInRange(c.wtime, false), c.in) << c.wtime;
    // Local time is measured from Pos, so it is held against the trims 1 and 5 directly. As a
    // world time, the 1.5 below would miss the window from 3 to 7 and fail.
    v->LocalTime = 0.5f;
    EXPECT_FALSE(v->TimeInRange(-1.0f, false)) << "a negative time stands for the current local time";
    v->LocalTime = 1.5f;
    EXPECT_TRUE(v->TimeInRange(-1.0f, false));

    auto a = Node::New<NodeMediaAudio>(std::make_shared<Quorvel::Native::QVAssetAudio>());
    a->TimeLine->Pos = 50.0f;
    EXPECT_TRUE(a->TimeInRange(0.0f, true));
    EXPECT_TRUE(a->TimeInRange(1000.0f, true));
}

TEST_F(MediaTime, PastTheEndDuringAnExportTheTargetIsFreed) {
    auto v = Video(2.0f);
    root->AddChild(v);
    int destroyed = 0;
    // Takes the place of the real release. The handle comes by reference, so the reset here is
    // what empties the layer's RT, and the counter shows that it happened once.
    NodeServices::Get().DestroyRT = [&](std::shared_ptr<Engine::RenderTexture>& rt) {
        ++destroyed;
        rt.reset();
    };
    bool exporting = false;
    NodeServices::Get().IsExporting = [&] { return exporting; };
    // A stand-in target (no GL here): a non-null handle that owns nothing.
    static int token;
    // This constructor pairs an empty owner with the address of token, so resetting the handle
    // runs no deleter. The pointer may be tested for null but never followed, as there is no
    // RenderTexture behind it.
    v->RT = std::shared_ptr<Engine::RenderTexture>(std::shared_ptr<void>(),
                                                   reinterpret_cast<Engine::RenderTexture*>(&token));
    // Time 3 lies past the 2 s clip in all three calls. The target goes only when an export is
    // running and the second argument asks for it, so each condition is first tried without the
    // other.
    EXPECT_FALSE(v->TimeInRange(3.0f, true));
    EXPECT_TRUE(v->RT) << "only an export frees it";
    exporting = true;
    EXPECT_FALSE(v->TimeInRange(3.0f, false));
    EXPECT_TRUE(v->RT) << "only when asked to";
    EXPECT_FALSE(v->TimeInRange(3.0f, true));
    EXPECT_FALSE(v->RT);
    EXPECT_EQ(destroyed, 1);
}

TEST_F(MediaTime, PositionNeverPutsTheFirstVisibleInstantBeforeZero) {
    // The lowest position allowed is minus Start times Stretch. With Start 1 and Stretch 2 the
    // hidden head takes 2 s, so -5 is raised to -2; without a trim the limit is 0. At the other
    // end 9000 is cut to 7200.
    struct Case {
        float start, stretch, pos, expect;
    } cases[] = {
        {0.0f, 1.0f, 3.0f, 3.0f},       {0.0f, 1.0f, -2.0f, 0.0f},
        {1.0f, 1.0f, -0.5f, -0.5f},                                 // the trimmed head may hang before 0
        {1.0f, 1.0f, -3.0f, -1.0f},     {1.0f, 2.0f, -5.0f, -2.0f}, // stretched: the kept head starts at world time 0
        {0.0f, 1.0f, 9000.0f, 7200.0f},
    };
    for (auto c : cases) {
        // A new layer for each case, so no position or trim carries over from the one before.
        auto v = Video(10.0f);
        v->TimeLine->Start = c.start;
        v->TimeLine->Stretch = c.stretch;
        v->SetTimeLinePos(c.pos);
        EXPECT_FLOAT_EQ(v->TimeLine->Pos, c.expect) << c.start << " " << c.stretch << " " << c.pos;
    }
}

TEST_F(MediaTime, VideoTrimsMoveTrimPointsAndKeepThreeFrames) {
    const float f = Quorvel::ProjectConfig::Instance().FPS();
    auto v = Video(10.0f);
    // The argument is a fraction of the whole media length, not of what is left after earlier
    // trims: 0.25 of 10 s puts Start at 2.5.
    v->TrimLeft(0.25f);
    EXPECT_FLOAT_EQ(v->TimeLine->Start, 2.5f);
    // The right trim counts back from the end of the media, so 0.5 puts End at 10 - 5 = 5.
    v->TrimRight(0.5f);
    EXPECT_FLOAT_EQ(v->TimeLine->End, 5.0f);
    EXPECT_FLOAT_EQ(v->TimeLine->Duration, 10.0f) << "the media duration stays";
    // This would put End at 1 s, before Start at 2.5, so the limit takes over. At 30 frames per
    // second it leaves 0.1 s.
    v->TrimRight(0.9f);
    EXPECT_FLOAT_EQ(v->TimeLine->End, 2.5f + 3.0f / f) << "never closer than three frames to Start";
    v->TrimLeft(0.9f);
    EXPECT_FLOAT_EQ(v->TimeLine->Start, v->TimeLine->End - 3.0f / f);
    v->TrimLeft(-1.0f);
    EXPECT_FLOAT_EQ(v->TimeLine->Start, 0.0f);
}

TEST_F(MediaTime, ImageTrimsChangeTheLength) {
    const float f = Quorvel::ProjectConfig::Instance().FPS();
    auto img = Node::New<NodeMediaImage>(std::make_shared<QVAssetImage>());
    img->TimeLine->Pos = 2.0f;
    img->TimeLine->Duration = img->TimeLine->End = 10.0f;
    // For an image the fraction is of the current length: 0.1 of 10 s moves the left edge from 2
    // to 3 and leaves 9 s. The right edge stays at world time 12.
    img->TrimLeft(0.1f);
    EXPECT_FLOAT_EQ(img->TimeLine->Pos, 3.0f);
    EXPECT_FLOAT_EQ(img->TimeLine->Duration, 9.0f);
    EXPECT_FLOAT_EQ(img->TimeLine->End, 9.0f);
    // Minus one asks for 9 s more on the left, but Pos can only go back from 3 to 0, so the length
    // grows by 3 to 12.
    img->TrimLeft(-1.0f);
    EXPECT_FLOAT_EQ(img->TimeLine->Pos, 0.0f) << "the left edge stops at world time 0";
    EXPECT_FLOAT_EQ(img->TimeLine->Duration, 12.0f);
    img->TrimRight(0.5f);
    EXPECT_FLOAT_EQ(img->TimeLine->Duration, 6.0f);
    // The request would leave about 0.0006 s, far below the minimum. Duration and End have to stay
    // equal, since an image has no trim points apart from its length.
    img->TrimRight(0.9999f);
    EXPECT_FLOAT_EQ(img->TimeLine->Duration, 3.0f / f) << "never shorter than three frames";
    EXPECT_FLOAT_EQ(img->TimeLine->End, img->TimeLine->Duration);
}

TEST_F(MediaTime, FittedSizeFollowsThePanelShapeRotationAndCrop) {
    // A quarter turn swaps the sides before fitting, and the aspect ratio is kept. For example,
    // 1920 x 1080 turned by 90 in a 1600 x 900 panel fills the height, and its width is 900 * 1080
    // / 1920 = 506.25.
    struct Case {
        glm::vec2 panel;
        int w, h, rotation;
        glm::vec2 expect;
    } cases[] = {
        {{1600, 900}, 1920, 1080, 0, {1600, 900}},     // landscape in landscape
        {{1600, 900}, 1080, 1920, 0, {506.25f, 900}},  // portrait in landscape: full height
        {{1600, 900}, 1920, 1080, 90, {506.25f, 900}}, // rotated: sides swapped
        {{900, 1600}, 1920, 1080, 0, {900, 506.25f}},  // landscape in portrait: full width
        {{900, 1600}, 1080, 1920, 0, {900, 1600}},       {{1000, 1000}, 1920, 1080, 0, {1000, 562.5f}}, // square panel
        {{1000, 1000}, 1080, 1920, 270, {1000, 562.5f}}, {{1000, 1000}, 500, 1000, 0, {500, 1000}},
        {{1600, 900}, 1000, 1000, 0, {900, 900}},
    };
    for (auto c : cases) {
        NodeServices::Get().ViewportSize = [&] { return c.panel; };
        auto v = Video(1.0f, c.w, c.h, c.rotation);
        glm::vec2 s = v->GetSize(false);
        EXPECT_NEAR(s.x, c.expect.x, 1e-3f) << c.w << "x" << c.h << " r" << c.rotation << " in " << c.panel.x;
        EXPECT_NEAR(s.y, c.expect.y, 1e-3f) << c.w << "x" << c.h << " r" << c.rotation << " in " << c.panel.x;
    }
    // A crop window of half the width shows the kept half at the panel's height (no refit).
    EXPECT_NEAR(NodeMedia::FitSize({1920, 1080}, {1600, 900}, 0.5f).x, 3200.0f, 1e-3f);
    // A layer with sound only has no picture to fit, so its size is zero.
    auto audio = Node::New<NodeMediaAudio>(std::make_shared<Quorvel::Native::QVAssetAudio>());
    EXPECT_EQ(audio->GetSize(true), glm::vec2(0.0f));
}

TEST_F(MediaTime, SettingThePathMarksEmptyPathsBroken) {
    auto audio = std::make_shared<Quorvel::Native::QVAssetAudio>();
    auto v = Node::New<NodeMediaVideo>(FakeVideo(64, 64, 1.0f), audio);
    // One call sets the path on both the picture and the sound asset, because they come from the
    // same file. The broken mark follows in the same way when the path is empty.
    v->SetAssetPath("/somewhere/Medias/a.mp4");
    EXPECT_EQ(v->AssetVideo->AbsolutePath, "/somewhere/Medias/a.mp4");
    EXPECT_EQ(audio->AbsolutePath, "/somewhere/Medias/a.mp4");
    EXPECT_FALSE(v->AssetVideo->LinkBroken);
    v->SetAssetPath("");
    EXPECT_TRUE(v->AssetVideo->LinkBroken);
    EXPECT_TRUE(audio->LinkBroken);
    ASSERT_TRUE(v->GetProp<Quorvel::Data::DataAudio>()) << "a video with sound carries the volume prop";
    EXPECT_TRUE(v->Transform()) << "after the transform";
    // The transform has to hold the first place in Props, with the volume prop behind it.
    EXPECT_EQ((*v->Props)[0], v->Transform());
}
