/*
 * Tests an animatable number parameter: how keys are added, refreshed and snapped, how a value is
 * evaluated from them, and how wiggle, audio bands and expressions change it. Key positions are
 * fractions of the layer, while Eval takes seconds; the numbers rest on a 10 s layer at 30 fps
 * unless a test sets its own. The frame rate, noise, spectrum and expression interpreter are
 * function slots in ParamServices, which a test replaces before evaluating. Several replacements
 * capture locals by reference, so they must not be called once their test has returned.
 */
#include "ParamFixtures.h"

#include <cmath>

using namespace QvTest;
using EHandle = PKeyFrame::EHandle;

namespace {

using AnimParamTest = ParamTest;

// An expression runtime that returns a fixed "_val" and counts its runs.
class FakeRuntime : public IExpressionRuntime {
public:
    // The counter and the source string belong to the test, because the parameter takes over the
    // runtime. runs must point to a live int, since Run always writes through it; source may be
    // null when a test does not look at the text.
    FakeRuntime(ExpressionValue val, int* runs, std::string* source)
        : val_(std::move(val)), runs_(runs), source_(source) {}
    void SetSource(const std::string& s) override {
        if (source_) *source_ = s;
    }
    void Compile() override {}
    void Run(AnimParam& p, float) override {
        ++*runs_;
        // Zero leaves the parameter's interval alone, while 0.1 asks for at least 0.1 s between
        // runs.
        if (posterize > 0) p.expressionUpdateTime_ = posterize; // what posterizeTime(n) does
    }
    float posterize = 0;
    ExpressionValue GetVal() const override { return val_; }

private:
    ExpressionValue val_;
    int* runs_;
    std::string* source_;
};

ExpressionValue ExprNumber(double n) {
    ExpressionValue v;
    v.kind = ExpressionValue::Kind::Number;
    v.number = n;
    return v;
}

} // namespace

TEST_F(AnimParamTest, AddKeyFrameRefreshesNearKeysAndSnapsNewOnesToTheFrameGrid) {
    // 100 frames: 10 s at 10 fps.
    ParamServices::Get().FPS = [] { return 10.0f; };
    auto p = Number(0.5f);
    Key(*p, 0.5f, 0);
    p->Value = 3;
    // One frame is 0.01 here, so this position is 0.85 frame from the key and refreshes it with
    // the current value 3. Snapping first would have moved it to 0.51, a whole frame away, and
    // added a key, so nearness has to be judged on the raw position.
    auto r = p->AddKeyFrame(0.5085f);
    EXPECT_EQ(r.Result, EParamSetResult::KeyRefreshed);
    EXPECT_EQ(r.AddedKey->y_, 3);
    EXPECT_EQ(p->KeyFrames.size(), 1u);
    // At 0.95 frame away a new key is made: 0.5095 x 100 = 50.95 rounds to frame 51, which is
    // 0.51.
    r = p->AddKeyFrame(0.5095f);
    EXPECT_EQ(r.Result, EParamSetResult::KeyAdded);
    EXPECT_FLOAT_EQ(r.AddedKey->x_, 0.51f);
    EXPECT_EQ(p->KeyFrames.back(), r.AddedKey); // sorted
    // Positions outside 0 to 1 are refused, even one just past the end.
    EXPECT_EQ(p->AddKeyFrame(1.0001f).Result, EParamSetResult::None);
    EXPECT_EQ(p->AddKeyFrame(-0.1f).Result, EParamSetResult::None);

    // 8 frames: 1 s at 8 fps; exactly half a frame rounds up.
    ParamServices::Get().FPS = [] { return 8.0f; };
    node->Duration = 1;
    struct Case {
        float x;
        float snapped;
    };
    // The position is turned into frames, rounded and turned back: 0.0625 x 8 = 0.5 gives frame 1,
    // 0.48 gives frame 0, and 7.92 gives frame 8, the very end of the layer. A fresh parameter per
    // case is needed, as a key from an earlier case could be near enough to be refreshed instead.
    for (Case c : {Case{0.0625f, 0.125f}, Case{0.06f, 0.0f}, Case{0.99f, 1.0f}}) {
        auto q = Number();
        auto added = q->AddKeyFrame(c.x);
        ASSERT_EQ(added.Result, EParamSetResult::KeyAdded) << c.x;
        EXPECT_FLOAT_EQ(added.AddedKey->x_, c.snapped) << c.x;
        EXPECT_EQ(added.AddedKey->Handle, EHandle::Linear);
    }
    // A hovered key is refreshed wherever it is.
    auto h = Number(7);
    auto far = Key(*h, 0.9f, 0);
    far->hovered_ = true;
    // The key at 0.9 takes the current value 7 instead of a key being made at 0.1.
    EXPECT_EQ(h->AddKeyFrame(0.1f).AddedKey, far);
    EXPECT_EQ(far->y_, 7);
}

TEST_F(AnimParamTest, SwitchKeysHoldAndForceAddKeepsDistance) {
    auto sw = std::make_shared<PBool>("_s", true, nullptr, prop.get());
    auto r = sw->AddKeyFrame(0.5f);
    // A switch key holds its value until the next key, unlike the Linear keys that a number gets.
    EXPECT_EQ(r.AddedKey->Handle, EHandle::Hold);
    auto p = Number();
    ASSERT_TRUE(p->ForceAddKeyFrame(0.2f));
    // ForceAddKeyFrame has a tighter limit than AddKeyFrame and gives null rather than refreshing.
    // At 0.2 frame it declines, while 0.5 frame makes a second key where AddKeyFrame would have
    // refreshed the first.
    EXPECT_EQ(p->ForceAddKeyFrame(0.2f + 0.2f / 300.0f), nullptr); // within 0.3 frame (300 frames)
    auto exact = p->ForceAddKeyFrame(0.2f + 0.5f / 300.0f);
    ASSERT_TRUE(exact);
    EXPECT_FLOAT_EQ(exact->x_, 0.2f + 0.5f / 300.0f); // not snapped
}

TEST_F(AnimParamTest, SetKeysOnlyWhenAutoKeyedAndCallsBack) {
    auto p = Number();
    int calls = 0;
    p->SetOnValueChanged(MakeValueChanged([&](const std::string& key, EDataChange c) {
        EXPECT_EQ(key, "_n");
        EXPECT_EQ(c, EDataChange::Set);
        ++calls;
    }));
    int canvas = 0;
    ParamServices::Get().OnSetParam = [&](BaseParam&, const ParamSetResult&) { ++canvas; };
    // With neither keys nor auto-keying, Set just stores the value, so the result is None, yet
    // both callbacks still fire.
    EXPECT_EQ(p->Set(4, true).Result, EParamSetResult::None);
    EXPECT_EQ(p->Value, 4);
    EXPECT_TRUE(p->KeyFrames.empty());
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(canvas, 1);
    p->SetAutoKey(true);
    node->CurTime = 2.5f;
    // 2.5 s into the 10 s layer is position 0.25. With false as the second argument OnSetParam
    // stays silent, which is why canvas is still 1 below.
    auto r = p->Set(6, false);
    EXPECT_EQ(r.Result, EParamSetResult::KeyAdded);
    EXPECT_FLOAT_EQ(r.AddedKey->x_, 0.25f);
    EXPECT_EQ(r.AddedKey->y_, 6);
    p->SetAutoKey(false);
    EXPECT_TRUE(p->GetAutoKey()); // a keyed parameter always keys
    EXPECT_EQ(canvas, 1);
    // Clamp and AboveZero apply when storing.
    auto c = Number(0, 1);
    c->Clamp = true;
    c->SetInternal(3);
    EXPECT_EQ(c->Value, 1);
    auto z = Number(0, 10);
    z->AboveZero = true;
    // Clamp is not set here, so AboveZero alone lifts -2 to 0.
    z->SetInternal(-2);
    EXPECT_EQ(z->Value, 0);
}

TEST_F(AnimParamTest, KeyedValuesEvaluateAcrossSegments) {
    auto p = Number();
    Key(*p, 0.2f, 2);
    Key(*p, 0.6f, 6, EHandle::Hold);
    Key(*p, 0.8f, 1);
    struct Case {
        float time;
        float value;
    };
    // The keys sit at 2, 6 and 8 s; before the first and after the last, the nearest key's value
    // applies. At 4 s the blend is halfway, 2 + (6 - 2) x 0.5 = 4. From 6 to 8 s the value stays 6
    // because the left key of that segment is Hold, and the 1 appears exactly at 8 s.
    const Case cases[] = {{0, 2}, {2, 2}, {4, 4}, {6, 6}, {7, 6}, {7.99f, 6}, {8, 1}, {10, 1}};
    for (Case c : cases) EXPECT_FLOAT_EQ(p->Eval(c.time), c.value) << c.time;
    EXPECT_EQ(p->Evaluate(NAN), 0); // a time that compares with nothing
    auto one = Number();
    Key(*one, 0.7f, 9);
    // A lone key forms no segment, so its value applies even before its own time.
    EXPECT_EQ(one->Eval(0.0f), 9);
}

TEST_F(AnimParamTest, ClampAppliesAfterInfluencesButNotToExpressions) {
    auto p = Number(0, 1);
    p->Clamp = true;
    Key(*p, 0, 1.3f); // stored directly, above the range
    p->WiggleEnabled = true;
    ParamServices::Get().OctavePerlin = [](float, float, float, float, int, float) { return 0.1f; };
    // The constant noise raises 1.3 further, and clamping the sum brings it down to 1. Clamping
    // before the wiggle would let the noise push the result past the bound again.
    EXPECT_EQ(p->Eval(1.0f), 1);
    EXPECT_FLOAT_EQ(p->Eval(1.0f, false), 1); // no influences, still clamped

    int runs = 0;
    ParamServices::Get().CreateExpressionRuntime = [&](AnimParam&) {
        return std::make_unique<FakeRuntime>(ExprNumber(1.3), &runs, nullptr);
    };
    p->ExpressionEnabled = true;
    p->SetExpression("_val = 1.3");
    // The expression result does not pass through the clamp, so 1.3 survives. The call with false
    // that follows does not run the script, hence a single run.
    EXPECT_FLOAT_EQ(p->Eval(1.0f), 1.3f);
    EXPECT_FLOAT_EQ(p->Eval(1.0f, false), 1); // _Eval(t, false) ignores the expression
    EXPECT_EQ(runs, 1);
}

TEST_F(AnimParamTest, PosterizedExpressionsRunAtTheirRate) {
    int runs = 0;
    ParamServices::Get().CreateExpressionRuntime = [&](AnimParam&) {
        auto r = std::make_unique<FakeRuntime>(ExprNumber(42), &runs, nullptr);
        r->posterize = 0.1f;
        return r;
    };
    auto p = Number(5);
    p->ExpressionEnabled = true;
    p->SetExpression("posterizeTime(10); _val = 42");
    EXPECT_EQ(p->Eval(0.0f), 5);   // not later than the last run time (0)
    // This run makes 0.05 the reference. At 0.1 just 0.05 s have passed, less than the interval of
    // 0.1; at 0.16 it is 0.11, so the script runs and 0.16 is the new reference. Likewise 0.2 is
    // 0.04 later and stays plain, while 0.27 is 0.11 later and runs.
    EXPECT_EQ(p->Eval(0.05f), 42); // the first run prepares the interpreter
    EXPECT_EQ(p->Eval(0.1f), 5);   // too soon: the plain value
    EXPECT_EQ(p->Eval(0.16f), 42);
    EXPECT_EQ(p->Eval(0.2f), 5);
    EXPECT_EQ(p->Eval(0.27f), 42);
    EXPECT_EQ(runs, 3);
    EXPECT_EQ(p->Eval(0.1f), 5); // earlier: the reference time moves back, nothing runs
    // Had the reference stayed at 0.27, the script would be silent up to 0.37 after a jump back in
    // time.
    EXPECT_EQ(p->lastExpressionTime_, 0.1f);
    EXPECT_EQ(runs, 3);

    // Without "posterizeTime" every evaluation runs; no "_val" gives the value.
    auto q = Number(7);
    int qruns = 0;
    ParamServices::Get().CreateExpressionRuntime = [&](AnimParam&) {
        // The default ExpressionValue plays a script that sets no "_val", so the plain 7 comes
        // back although the script ran. Evaluating twice at the same time shows that results are
        // not kept per time.
        return std::make_unique<FakeRuntime>(ExpressionValue{}, &qruns, nullptr);
    };
    q->ExpressionEnabled = true;
    q->SetExpression("x = 1");
    EXPECT_EQ(q->Eval(1.0f), 7);
    EXPECT_EQ(q->Eval(1.0f), 7);
    EXPECT_EQ(qruns, 2);
}

TEST_F(AnimParamTest, ExpressionTextTypedOnAChineseKeyboardBecomesAscii) {
    std::string source;
    int runs = 0;
    ParamServices::Get().CreateExpressionRuntime = [&](AnimParam&) {
        return std::make_unique<FakeRuntime>(ExprNumber(0), &runs, &source);
    };
    auto p = Number();
    p->SetExpression("_val = wiggle\uFF082\uFF0C \u201Ca\u201D\uFF09");
    EXPECT_EQ(p->Expression(), "_val = wiggle(2, \"a\")");
    p->ResetExpression("");
    // The interpreter receives the converted text, the same string that Expression returns.
    EXPECT_EQ(source, "_val = wiggle(2, \"a\")");
    p->SetExpression("_val = 1");
    EXPECT_EQ(source, "_val = 1"); // an existing interpreter gets the new text
    // New text leaves the interval at -1, so a rate set by an earlier script does not carry over.
    EXPECT_EQ(p->expressionUpdateTime_, -1);
}

TEST_F(AnimParamTest, SineWiggleFollowsItsFormula) {
    auto p = Number(1, 2);
    p->WiggleEnabled = true;
    p->WiggleSeed()->Value = 0.5f;
    p->WiggleFreq()->Value = 10;
    p->WiggleAmp()->Value = 0.5f;
    p->WiggleType()->Value = 1;
    // The seed enters as a phase of 0.5 x 0.2 = 0.1, and time is multiplied by the frequency, so
    // 0.3 s adds 3 to it. At 0 s the result is about 1.01, since the phase alone already moves the
    // value.
    EXPECT_FLOAT_EQ(p->Eval(0.0f), 1 + std::sin(0.1f) * 0.5f * 0.1f * 2);
    EXPECT_FLOAT_EQ(p->Eval(0.3f), 1 + std::sin(0.1f + 3.0f) * 0.5f * 0.1f * 2);
}

TEST_F(AnimParamTest, NoiseWiggleReadsItsSettingsAndOffsetsGroupComponents) {
    struct Call {
        float x, y, freq, amp, mult;
        int octaves;
    };
    std::vector<Call> calls;
    ParamServices::Get().OctavePerlin = [&](float x, float y, float freq, float amp, int octaves, float mult) {
        // The braces follow the field order of Call, where mult comes before octaves, not the
        // order of the lambda's parameters.
        calls.push_back({x, y, freq, amp, mult, octaves});
        return amp * 0.25f;
    };
    auto p = Number(1, 4);
    p->WiggleEnabled = true;
    p->WiggleSeed()->Value = 1;
    p->WiggleOctaves()->Value = 3.9f;
    // The noise function is given the amplitude and returns 0.5 x 0.25 = 0.125, which is then
    // scaled by 4, so the result is 1.5. Octaves of 3.9 are cut to 3, not rounded.
    EXPECT_FLOAT_EQ(p->Eval(2.0f), 1 + 0.5f * 0.25f * 4);
    ASSERT_EQ(calls.size(), 1u);
    // Seed 1 shifts both coordinates by 0.2: x adds the time to it and y adds 1. Unlike in the
    // sine, the time is not multiplied by the frequency here; the frequency is passed on instead.
    EXPECT_FLOAT_EQ(calls[0].x, 0.2f + 2);
    EXPECT_FLOAT_EQ(calls[0].y, 1.2f);
    EXPECT_EQ(calls[0].freq, 10);
    EXPECT_EQ(calls[0].amp, 0.5f);
    EXPECT_EQ(calls[0].octaves, 3);
    EXPECT_EQ(calls[0].mult, 0.5f);

    // A parameter from an older file without phase and kind wiggles as noise with phase 0.
    auto old = Number(0, 1);
    // Cutting the list to ten drops the last two settings, so the seed contributes nothing and
    // both coordinates are 1 at 1 s.
    old->NestedParams.resize(10);
    old->WiggleEnabled = true;
    calls.clear();
    old->Eval(1.0f);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_FLOAT_EQ(calls[0].x, 1);
    EXPECT_FLOAT_EQ(calls[0].y, 1);

    // Components of a vector wiggle at their time plus their index.
    PVector2 v("_pos", {0, 0}, {0, 0}, {1, 1}, prop.get());
    v.X()->WiggleEnabled = v.Y()->WiggleEnabled = true;
    calls.clear();
    v.EvalVec2(1.0f);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_FLOAT_EQ(calls[1].x - calls[0].x, 1);
}

TEST_F(AnimParamTest, BandAddsTheChosenSpectrumValue) {
    struct Request {
        int frame;
        float decrease, acc, range;
        std::string tool;
    };
    std::vector<Request> requests;
    SpectrumData data;
    // The two lists rise at different rates so that a result shows which one was read: entry 10 is
    // 0.1 raw but 0.2 smoothed. Thirty-one entries are needed for the top channel to exist at
    // index 30.
    for (int i = 0; i < 31; ++i) {
        data.bands.push_back(i * 0.01f);
        data.bandBuffer.push_back(i * 0.02f);
    }
    bool haveAudio = true;
    ParamServices::Get().GetSpectrumData = [&](AnimParam&, int frame, float dec, float acc, float range,
                                               const std::string& tool) -> std::optional<SpectrumData> {
        requests.push_back({frame, dec, acc, range, tool});
        if (!haveAudio) return std::nullopt;
        return data;
    };
    auto p = Number(1, 2);
    p->BandEnabled = true;
    node->Pos = 1; // world time = 1 + local
    p->BandChannel()->Value = 30.5f;
    // Channel 30.5 reads entry 30, the last one. The band adds 0.30 x 2 x 0.2 x 1 = 0.12, where
    // the final 1 is the amplitude.
    EXPECT_FLOAT_EQ(p->Eval(0.5f), 1 + 0.30f * 2 * 0.2f * 1);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].frame, 45); // 30 x 1.5
    EXPECT_FLOAT_EQ(requests[0].decrease, 0.025f);
    EXPECT_FLOAT_EQ(requests[0].acc, 1.1f);
    EXPECT_EQ(requests[0].range, 1);
    EXPECT_EQ(requests[0].tool, "audioTool");

    // Frames round half to even; smoothing switches to the smoothed buffer.
    node->Pos = 0;
    p->Eval(2.5f / 30.0f);
    EXPECT_EQ(requests.back().frame, 2);
    p->BandSmoothEnabled()->Value = 1;
    p->BandChannel()->Value = 10;
    p->BandAmplitude()->Value = 2;
    // Smoothed entry 10 is 0.2, so 0.2 x 2 x 0.2 x 2 = 0.16 is added.
    EXPECT_FLOAT_EQ(p->Eval(0.0f), 1 + 0.2f * 2 * 0.2f * 2);
    haveAudio = false;
    // Missing spectrum data adds nothing, and the evaluation still yields the plain value.
    EXPECT_EQ(p->Eval(0.0f), 1);
}

TEST_F(AnimParamTest, AssignToCopiesValuesKeysAndCommonSettings) {
    auto src = Number(3);
    src->WiggleEnabled = true;
    src->BandEnabled = true;
    src->SnapToInt = true;
    src->SetExpression("_val = 1");
    src->WiggleFreq()->Value = 4;
    Key(*src, 0.3f, 1);
    src->MINIFlags = EMINIFlags::UI;
    // The target has its own name, bounds and key so that the checks can tell what AssignTo
    // replaces from what it leaves: Name and Min stay, while the value, flags, expression and keys
    // change.
    auto dst = std::make_shared<PFloat>("_other", 0, -5, 5, nullptr, prop.get());
    auto oldKey = Key(*dst, 0.1f, 0);
    dst->NestedParams.resize(5); // an older parameter with fewer settings
    // The target's five settings are not extended to twelve, so copying has to stop at the shorter
    // list.
    src->AssignTo(*dst);
    EXPECT_EQ(dst->Value, 3);
    EXPECT_EQ(dst->Name, "_other");
    EXPECT_EQ(dst->Min, -5);
    EXPECT_TRUE(dst->WiggleEnabled && dst->BandEnabled && dst->SnapToInt);
    EXPECT_EQ(dst->Expression(), "_val = 1");
    EXPECT_EQ(dst->MINIFlags, EMINIFlags::UI);
    ASSERT_EQ(dst->KeyFrames.size(), 1u);
    // Keys are copied, not shared, because a key points back to one owner. The key that was
    // replaced loses its owner pointer.
    EXPECT_NE(dst->KeyFrames[0], src->KeyFrames[0]);
    EXPECT_EQ(dst->KeyFrames[0]->Param, dst.get());
    EXPECT_EQ(oldKey->Param, nullptr);
    EXPECT_EQ(dst->NestedParams.size(), 5u);
}

TEST_F(AnimParamTest, ResetAndUpdateCurValue) {
    auto p = Number(2);
    Key(*p, 0, 0);
    Key(*p, 1, 10);
    node->CurTime = 4;
    // Position 0.4 on a line from 0 to 10 gives 4. The value is stored without keying, although
    // Set on a keyed parameter would add or refresh a key.
    p->UpdateCurValue();
    EXPECT_FLOAT_EQ(p->Value, 4);
    EXPECT_EQ(p->KeyFrames.size(), 2u); // no key added
    p->WiggleEnabled = p->BandEnabled = p->ExpressionEnabled = true;
    p->SetExpression("x");
    p->WiggleFreq()->Value = 3;
    // Reset returns to the value given at construction, 2, not to the 4 stored a moment ago.
    p->Reset();
    EXPECT_EQ(p->Value, 2);
    EXPECT_TRUE(p->KeyFrames.empty());
    EXPECT_FALSE(p->WiggleEnabled || p->BandEnabled || p->ExpressionEnabled);
    EXPECT_EQ(p->Expression(), "");
    EXPECT_EQ(p->WiggleFreq()->Value, 3); // settings keep their values
}

TEST_F(AnimParamTest, NestedSettingsAreBuiltInOrderAndLinkedToTheirParameter) {
    auto p = Number();
    // Position matters: an older parameter may hold just the first ten, so inserting a setting in
    // the middle would shift the later ones against such data.
    const char* keys[] = {"_band_frequency_channel", "_band_range_scale", "_band_amp",
                          "_band_amp_mult",          "_band_smooth",      "_wiggle_amp",
                          "_wiggle_amp_mult",        "_wiggle_freq",      "_wiggle_octaves",
                          "_band_random_channel",    "_wiggle_phase",     "_wiggle_type"};
    ASSERT_EQ(p->NestedParams.size(), 12u);
    for (size_t i = 0; i < 12; ++i) {
        EXPECT_EQ(p->NestedParams[i]->Name, keys[i]);
        EXPECT_EQ(p->NestedParams[i]->Parent, p.get());
        EXPECT_EQ(p->NestedParams[i]->Prop, prop.get());
    }
    EXPECT_EQ(p->BandChannel()->Max, 30.5f);
    EXPECT_TRUE(p->BandChannel()->SnapToInt);
    EXPECT_TRUE(p->WiggleFreq()->AboveZero);
    EXPECT_FALSE(p->WiggleFreq()->Clamp);
    EXPECT_TRUE(p->BandRandomChannel()->Nested);
    // This setting is not among the twelve, yet the lookup by name finds it, and its Parent is the
    // parameter itself.
    EXPECT_EQ(p->GetNestedParam("_band_decrease"), p->BandDecrease());
    EXPECT_EQ(p->BandDecrease()->Parent, p.get());
    // A setting carries no settings of its own; otherwise building one would build the next
    // without end.
    EXPECT_TRUE(p->WiggleAmp()->NestedParams.empty());
    // The decrease settings show only while smoothing is on.
    EXPECT_FALSE(p->BandDecrease()->IsVisibleInUI());
    p->BandSmoothEnabled()->Value = 1;
    EXPECT_TRUE(p->BandDecrease()->IsVisibleInUI());
    p->NestedParams.resize(10);
    // The accessor gives null when the list is too short, so code that meets older parameters must
    // check for it.
    EXPECT_EQ(p->WiggleSeed(), nullptr);
    p->SetNestedAt(11, nullptr); // absent: nothing happens
    EXPECT_EQ(p->NestedParams.size(), 10u);
}

TEST_F(AnimParamTest, RealNoiseWiggleScalesByAmplitudeAndSeparatesComponents) {
    auto p = Number(1, 2);
    p->WiggleEnabled = true;
    // OctavePerlin is not replaced in this test. With amplitude 0 the noise has to vanish at all
    // three times.
    p->WiggleAmp()->Value = 0;
    for (float t : {0.0f, 0.7f, 3.1f}) EXPECT_FLOAT_EQ(p->Eval(t), 1) << t;

    PVector2 v("_pos", {0.5f, 0.5f}, {0, 0}, {1, 1}, prop.get());
    for (PFloat* c : {v.X(), v.Y()}) c->WiggleEnabled = true;
    glm::vec2 noisy = v.EvalVec2(1.37f);
    EXPECT_NE(noisy.x, noisy.y); // times offset by the component index
    for (PFloat* c : {v.X(), v.Y()}) c->WiggleType()->Value = 1;
    // The sine uses the same time for both components, so with equal settings they agree exactly;
    // the index offset affects the noise.
    glm::vec2 sine = v.EvalVec2(1.37f);
    EXPECT_EQ(sine.x, sine.y);
}

// With a plain less-than, NaN violates the ordering that standard sorting requires, which is
// undefined behaviour. A damaged time therefore needs a fixed place, after the valid ones.
TEST_F(AnimParamTest, DamagedKeyTimesDoNotBreakSortingOrEvaluation) {
    auto p = Number();
    Key(*p, NAN, 9);
    Key(*p, 0.5f, 1);
    Key(*p, 0.2f, 2);
    ASSERT_EQ(p->KeyFrames.size(), 3u);
    EXPECT_EQ(p->KeyFrames[0]->x_, 0.2f);
    EXPECT_EQ(p->KeyFrames[1]->x_, 0.5f);
    EXPECT_TRUE(std::isnan(p->KeyFrames[2]->x_));
    // This evaluation and the one without a duration just have to return; their results are left
    // open.
    p->Eval(3.0f);
    node->Duration = 0; // a layer without length
    p->Eval(3.0f);
    // In a layer without length a distance comes to zero frames, so 0.4 counts as near a key and
    // no new one is made.
    EXPECT_EQ(p->AddKeyFrame(0.4f).Result, EParamSetResult::KeyRefreshed);
}
