// Time remap and speed ramp values, their links to the layer's audio, and the in-between settings
// a video layer derives for the optical flow.
#include "MediaLayerFixture.h"

#include "model/nodes/media/DataSpeedRamp.h"
#include "model/nodes/media/DataTimeRemap.h"
#include "model/params/PBool.h"
#include "model/params/PFloat.h"
#include "support/LivePreview.h"

using namespace QvTest;
using Quorvel::Data::DataSpeedRamp;
using Quorvel::Data::DataTimeRemap;
using Quorvel::Data::EDataChange;

namespace {

// Follows layer time to media time through a speed ramp or a time remap, and checks what else
// hangs on those props: the audio link, the seek after an edit, and the frame mixing switch. A
// ramp sums its speed frame by frame into a cache, while a remap gives a fraction of the media
// length. Edits are put off until the pointer is released, so those tests catch the callback and
// run it themselves. The last test covers the optical flow numbers, which depend on the layer's
// settings and on whether an export is running.
class TimeProps : public MediaLayerTest {
protected:
    std::shared_ptr<NodeMediaVideo> Video(float duration = 10.0f) {
        auto v = Node::New<NodeMediaVideo>(FakeVideo(1920, 1080, duration), nullptr);
        v->ResetTimeLineData();
        root->AddChild(v);
        return v;
    }
};

} // namespace

TEST_F(TimeProps, SpeedIntegratesFrameByFrame) {
    auto v = Video();
    auto ramp = std::make_shared<DataSpeedRamp>(v.get());
    v->Props->push_back(ramp);
    // One entry per frame: 10 s at 30 frames per second.
    EXPECT_EQ(ramp->CacheSize(), 300u) << "built over the layer's duration at creation";
    const float step = 1.0f / 30.0f;
    // A time is taken to the nearest frame before the lookup, and a half goes to the even one: 1.5
    // frames and 2.5 frames both give two. Times before the layer give 0.
    struct Case {
        float t, expect;
    } plain[] = {
        {0.0f, 0.0f},
        {-1.0f, 0.0f},
        {0.05f, 2 * step} /* 1.5 frames: two */,
        {2.5f / 30.0f, 2 * step} /* 2.5: two */,
        {0.5f, 15 * step},
    };
    for (auto c : plain) EXPECT_NEAR(ramp->MapTime(c.t), c.expect, 1e-6f) << c.t;
    EXPECT_NEAR(ramp->MapTime(1.0f), 1.0f, 1e-5f) << "thirty steps of 1/30";

    // 0 for the first second, 2 afterwards (hold keys): the media stands, then runs at double speed.
    auto speed = ramp->Speed();
    speed->Value = 0.0f;
    speed->ForceAddKeyFrame(0.0f)->SetY(0.0f);
    // Key positions are fractions of the layer's length, so 0.1 of 10 s is the one second mark.
    auto k = speed->ForceAddKeyFrame(0.1f);
    k->SetY(2.0f);
    // Without hold keys the speed would slide from 0 to 2 during the first second, and the media
    // would already move there.
    for (auto& key : speed->KeyFrames) key->Handle = Quorvel::Data::PKeyFrame::EHandle::Hold;
    EXPECT_NEAR(ramp->MapTime(0.5f), 15 * step, 1e-6f) << "the cache keeps the old speed until rebuilt";
    // With false this only empties the cache; the next MapTime works from the new keys.
    ramp->RebuildCache(false);
    EXPECT_EQ(ramp->CacheSize(), 0u);
    EXPECT_NEAR(ramp->MapTime(0.5f), 0.0f, 1e-6f);
    EXPECT_NEAR(ramp->MapTime(1.0f), 0.0f, 1e-6f) << "speed 0 holds the media";
    // The first second adds nothing, then fifteen frames at speed 2 add 2/30 each, which makes 1
    // s.
    EXPECT_NEAR(ramp->MapTime(1.5f), 1.0f, 1e-5f);
    ramp->OnAddedOrRemoved(false);
    EXPECT_EQ(ramp->CacheSize(), 0u);
}

TEST_F(TimeProps, TimeRemapPicksTheMediaPosition) {
    auto v = Video(8.0f);
    v->TimeLine->Stretch = 2.0f;
    auto remap = std::make_shared<DataTimeRemap>(v.get(), false);
    v->Props->push_back(remap);
    ASSERT_EQ(remap->Remap()->KeyFrames.size(), 2u);
    EXPECT_FLOAT_EQ(remap->ValueAt(0.0f), 0.0f);
    // The remap is read over the stretched length, so 8 s of media at stretch 2 reaches its last
    // key at 16 s.
    EXPECT_FLOAT_EQ(remap->ValueAt(16.0f), 1.0f);
    EXPECT_NEAR(remap->ValueAt(8.0f), 0.5f, 1e-4f);
    EXPECT_NEAR(v->MapbackTime(8.0f), 4.0f, 1e-3f) << "a fraction of the media's 8 s";
    // The fetch time is the media position times the stretch: 4 * 2 = 8.
    EXPECT_NEAR(v->FetchMediaTime(8.0f), 8.0f, 2e-3f) << "the fetch asks for the stretched time";
    EXPECT_TRUE(v->DoFrameMixInMB());
    EXPECT_EQ(remap->Remap()->Style, 14);
    EXPECT_TRUE(remap->Remap()->Clamp);

    // A freeze frame made at a quarter of the layer shows that position throughout.
    auto w = Video(8.0f);
    // Has to be set before the freeze is made, which takes its position from the layer's current
    // time: 2 of 8 s, a quarter.
    w->LocalTime = 2.0f;
    auto freeze = std::make_shared<DataTimeRemap>(w.get(), true);
    w->Props->push_back(freeze);
    EXPECT_TRUE(freeze->Remap()->KeyFrames.empty());
    for (float t : {0.0f, 3.0f, 7.9f}) EXPECT_FLOAT_EQ(w->MapbackTime(t), 2.0f);

    freeze->ResetParameters();
    EXPECT_EQ(freeze->Remap()->KeyFrames.size(), 2u) << "a reset puts the two keys back";
}

TEST_F(TimeProps, WithoutTimePropsTheStretchDividesAndARampDoesNot) {
    auto v = Video(8.0f);
    v->TimeLine->Stretch = 2.0f;
    // Only the stretch acts here: 4 / 2 = 2 s of media, and the fetch time multiplies it back to
    // 4.
    EXPECT_FLOAT_EQ(v->MapbackTime(4.0f), 2.0f);
    EXPECT_FLOAT_EQ(v->FetchMediaTime(4.0f), 4.0f);
    EXPECT_TRUE(v->DoFrameMixInMB()) << "stretched beyond 1.2";
    v->TimeLine->Stretch = 1.0f;
    EXPECT_FALSE(v->DoFrameMixInMB());
    // A ramp turns frame mixing on by itself, even though its speed is still 1 and the layer is
    // not stretched.
    auto ramp = std::make_shared<DataSpeedRamp>(v.get());
    v->Props->push_back(ramp);
    EXPECT_NEAR(v->MapbackTime(1.0f), v->FetchMediaTime(1.0f), 1e-6f) << "with stretch 1 both agree";
    EXPECT_TRUE(v->DoFrameMixInMB());
}

TEST_F(TimeProps, TheAudioFollowsTheRemapWhileThePitchSwitchIsOn) {
    auto v = Video();
    auto remap = std::make_shared<DataTimeRemap>(v.get(), true);
    v->Props->push_back(remap);
    auto* param = remap->Remap().get();
    // The link is there as soon as the remap exists; OnAddedOrRemoved has not been called yet.
    EXPECT_EQ(v->CTimeRemap, param);
    auto keep = remap->KeepAudioPitch();
    keep->AddKeyFrame(0.5f);
    remap->OnParamChanged("_keep_audio_pitch", EDataChange::KeyFrame);
    EXPECT_EQ(v->CTimeRemap, param) << "a key change alone does nothing";
    keep->SetBoolean(false);
    keep->KeyFrames.clear();
    // The kind of change decides: only with Set is the switch read again, and being off it now
    // drops the audio link.
    remap->OnParamChanged("_keep_audio_pitch", EDataChange::Set);
    EXPECT_EQ(v->CTimeRemap, nullptr);
    remap->OnAddedOrRemoved(false);
    EXPECT_EQ(v->CTimeRemap, nullptr);
    remap->OnAddedOrRemoved(true);
    EXPECT_EQ(v->CTimeRemap, param) << "undoing a removal links the audio again, switch or not";

    // A copy (undo entry, clipboard) leaves the layer's link alone.
    auto copy = remap->Clone();
    EXPECT_EQ(v->CTimeRemap, param);
    EXPECT_TRUE(std::dynamic_pointer_cast<DataTimeRemap>(copy));
}

TEST_F(TimeProps, EditsSeekAgainWhenThePointerIsReleased) {
    auto v = Video();
    std::function<void()> pending;
    int seeks = 0, rebuilt = 0;
    auto& s = MediaLayerServices::Get();
    // Keeps the newest callback instead of waiting for a real pointer, so the test chooses the
    // moment of release.
    s.EnqueuePointerUpAction = [&](std::function<void()> cb) { pending = std::move(cb); };
    s.RefreshKeyFrames = [&] { ++rebuilt; };
    // The preview shows the root until a seek shows the video layer at once.
    QvTest::LivePreview preview;
    preview.fm->SetNode(root);
    // Counts a seek only if the callback moved the preview to the video layer, then puts root back
    // so that the next one can be seen. A callback must have been stored before, as calling an
    // empty std::function throws.
    auto runPending = [&] {
        pending();
        if (preview.fm->CurNode() == v && preview.fm->State() == "_SeekImmediately") ++seeks;
        preview.fm->SetNode(root);
    };
    auto remap = std::make_shared<DataTimeRemap>(v.get(), true);
    v->Props->push_back(remap);
    remap->Remap()->Set(0.3f, false);
    ASSERT_TRUE(pending);
    runPending();
    EXPECT_EQ(seeks, 1);
    // runPending leaves the callback in place, so it is cleared here; otherwise the old one would
    // look like a new request made while playing.
    pending = nullptr;
    preview.Play();
    remap->Remap()->Set(0.4f, false);
    EXPECT_FALSE(pending) << "not while playing";
    preview.fm->StopPlaying(false);

    auto ramp = std::make_shared<DataSpeedRamp>(v.get());
    v->Props->push_back(ramp);
    // Fills the cache, so there are entries that can outlive the edit until the release.
    ramp->MapTime(1.0f);
    ramp->Speed()->Set(1.5f, false);
    ASSERT_TRUE(pending);
    EXPECT_GT(ramp->CacheSize(), 0u) << "the old entries stay until the release";
    runPending();
    EXPECT_EQ(ramp->CacheSize(), 0u);
    EXPECT_EQ(rebuilt, 1);
    EXPECT_EQ(seeks, 2);
    // The local pointer keeps the ramp alive after it leaves Props, so its speed can still be
    // edited and its callback still runs. The callback has to find out for itself that the prop is
    // no longer on the layer.
    v->Props->pop_back();
    ramp->Speed()->Set(1.2f, false);
    runPending(); // the prop has left the layer: nothing happens
    EXPECT_EQ(seeks, 2);
}

TEST_F(TimeProps, OpticalFlowNumbersFollowTheSettings) {
    auto v = Video();
    bool exporting = true, panel = false;
    NodeServices::Get().IsExporting = [&] { return exporting; };
    MediaLayerServices::Get().OpticalFlowPanelOpen = [&] { return panel; };
    int w = 0, h = 0;
    // An export works at a height of 250: the ratio 250 / 1080 takes the width 1920 to 444.
    v->GetOpticalFlowRes(w, h);
    EXPECT_EQ(w, 444);
    EXPECT_EQ(h, 250);
    EXPECT_NEAR(v->GetOFAlpha(), 0.00488f, 1e-6f);
    EXPECT_EQ(v->GetOutterIterCount(), 6);
    EXPECT_EQ(v->GetCgIterCount(), 20);
    EXPECT_EQ(v->GetMinWidth(), 32);
    auto p = v->GetOFParams();
    EXPECT_EQ(p.w, 444);
    EXPECT_EQ(p.Gaussian, 2) << "no smoothing";
    v->OFSmooth = 0.5f;
    // Half the smoothing squared is a quarter, so the value is 48 / 4 + 2 = 14.
    EXPECT_EQ(v->GetOFParams().Gaussian, (250 / 5 - 2) / 4 + 2) << "frame mix squares the smoothing";
    v->OFHD = ESwitch::On;
    EXPECT_NEAR(v->GetOpticalFlowRatio(), 400.0f / 1080.0f, 1e-6f);

    // Outside an export the preview height of 128 wins, even though OFHD is still on.
    exporting = false;
    EXPECT_TRUE(v->InPreview());
    EXPECT_NEAR(v->GetOpticalFlowRatio(), 128.0f / 1080.0f, 1e-6f);
    EXPECT_EQ(v->GetOutterIterCount(), 3);
    panel = true;
    EXPECT_FALSE(v->InPreview()) << "the options panel measures full quality";

    v->OFGPU = ESwitch::On;
    EXPECT_FALSE(v->IsGPUAccelerated()) << "frame mix never runs on the GPU";
    EXPECT_EQ(v->GetOpticalFlowGPULevels(), 1);
    // The GPU switch has been on since before; changing the usage is what lets it take effect, and
    // the level count goes from 1 to 4 with it.
    v->OFUsage = EOpticalFlowUsage::MotionBlur;
    EXPECT_TRUE(v->IsGPUAccelerated());
    EXPECT_EQ(v->GetOpticalFlowGPULevels(), 4);
    EXPECT_EQ(v->GetMinWidth(), 24);
    v->OFMotionSensitivity = -1.0f;
    EXPECT_FLOAT_EQ(v->GetOFAlpha(), 0.02f);
    EXPECT_FALSE(v->RemoveDuplicate());
    v->OFRemoveDuplicate = ESwitch::On;
    EXPECT_TRUE(v->RemoveDuplicate());
}
