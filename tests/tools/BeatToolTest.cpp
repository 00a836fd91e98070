// The beat panel of an audio layer's row: beats detected on a click track land as the layer's
// bookmarks at the clicks (the analysis on a worker, the completion on the main thread), and the
// beats turn into keys on a target layer; neither is an undo step.
#include "ToolFixture.h"

#include "media/props/DataAudio.h"
#include "medialayer/MediaLayerFixture.h"
#include "model/nodes/media/DataTimeRemap.h"
#include "model/params/PBool.h"
#include "support/ProjectTree.h"
#include "model/nodes/media/NodeMediaAudio.h"
#include "model/nodes/media/NodeMediaVideo.h"
#include "model/params/PKeyFrame.h"
#include "props/effects/DataEffect.h"
#include "support/ScratchDataFolder.h"
#include "ui/explorer/UIExplorer.h"
#include "ui/timeline/UITimeBar.h"
#include "ui/timeline/UITimeLine.h"
#include "ui/tools/BeatEffectWriter.h"
#include "ui/tools/BeatToolEditor.h"

#include <chrono>
#include <cmath>
#include <thread>

namespace QvTest {

using Quorvel::Data::BookMark;
using Quorvel::Data::PKeyFrame;
using Quorvel::Logic::NodeMediaAudio;
using Quorvel::UI::BeatEffectWriter;
using Quorvel::UI::BeatToolEditor;

namespace {

// Clicks fall at 0.25, 0.75, 1.25 and so on up to 3.75 s, which makes eight within the four
// seconds. The detection test takes its count and its expected times from these values, so change
// them together.
constexpr double kFirst = 0.25, kPeriod = 0.5, kSeconds = 4.0;

// 10 ms bursts every half second from 0.25 s, 16-bit stereo.
std::string ClickTrack() {
    const std::string path = ScratchFile("beats/clicks.wav").string();
    WriteWav(
        path, int(kSeconds * 44100),
        [](int i) {
            const double t = i / 44100.0;
            // k is the time since the latest click. The tiny addend keeps a sample that lies on a
            // click from rounding to just under it, where the remainder would be nearly 0.5 and
            // the sample silent.
            const double k = std::fmod(t - kFirst + 1e-9, kPeriod);
            // The first check is needed because fmod keeps the sign: at t = 0, k is about -0.25,
            // which is not above 0.01 and would sound.
            if (t < kFirst || k > 0.01) return 0.0;
            // j counts samples into the burst, from 0 to about 441. Both sines are zero at j = 0,
            // so a burst starts from silence, and the squared term makes its pitch sweep. The
            // factor 29000 stays below the 16-bit limit of 32767.
            const double j = k * 44100.0;
            return 29000.0 * std::sin(0.7 * j) * std::sin(0.031 * j * j);
        },
        [](int) { return 0; });
    return path;
}

void AddBeats(Node& layer, std::initializer_list<float> times) {
    // The list is optional and is made only when absent, so a second call appends to the earlier
    // beats. The test that goes from two beats to three depends on this.
    if (!layer.BookMarks) layer.BookMarks.emplace();
    for (float t : times) layer.BookMarks->push_back(std::make_shared<BookMark>(t, &layer));
}

// Returns (time, value) pairs in stored order, unsorted, so a test can still check the order
// itself.
std::vector<std::pair<float, float>> Keys(const Quorvel::Data::AnimParam& p) {
    std::vector<std::pair<float, float>> out;
    for (const auto& k : p.KeyFrames) out.emplace_back(k->X(), k->Y());
    return out;
}

} // namespace

// Builds a project with a click-track audio layer, which owns the beats, and a plain layer to
// receive the keys. The tests drive the real panel in the audio layer's row.
class BeatTool : public ToolTest {
protected:
    void SetUp() override {
        ToolTest::SetUp();
        audio = Node::New<NodeMediaAudio>(LoadedAudio(ClickTrack()));
        audio->Name = "Clicks";
        Add(audio);
        target = AddLayer();
    }
    // Opens the row of the layer's DataAudio prop and finds the panel beneath it. Gives null when
    // the row does not open, so callers assert on it before use.
    BeatToolEditor* OpenPanel() {
        UIPropItem* row = OpenRow(audio, audio->IndexOfProp(audio->GetProp<Quorvel::Data::DataAudio>()));
        if (!row) return nullptr;
        return row->Owner()->GetComponentInChildren<BeatToolEditor>();
    }
    void Tap(Engine::SceneObject* button) {
        ui->Tap(button);
        ui->Step(3);
    }
    // Steps frames until the layer has beats (the detection's completion), bounded.
    bool WaitForBeats() {
        // Up to 2000 rounds with a 5 ms sleep give the worker at least ten seconds before the wait
        // fails. The stepped frames let the completion run on the main thread, and the sleep
        // leaves the worker real time.
        for (int i = 0; i < 2000; ++i) {
            ui->Step(1);
            if (audio->BookMarks && !audio->BookMarks->empty()) {
                ui->Step(3);
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    std::shared_ptr<NodeMediaAudio> audio;
    NodePtr target;
};

TEST_F(BeatTool, DetectedBeatsLandAsBookmarksAtTheClicksAndTurnIntoScaleKeys) {
    BeatToolEditor* panel = OpenPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_FLOAT_EQ(panel->GetHeight(), 50.0f) << "collapsed: the header only";
    Tap(panel->Header);
    // The panel is looked up again after actions that can change the row, so the test does not
    // lean on an earlier pointer still being valid.
    panel = RowOf(audio->GetProp<Quorvel::Data::DataAudio>())->Owner()->GetComponentInChildren<BeatToolEditor>();
    ASSERT_TRUE(panel->Expanded());
    EXPECT_FALSE(panel->BottomMenu->ActiveSelf()) << "no beats yet: nothing to generate";
    EXPECT_FLOAT_EQ(panel->GetHeight(), 150.0f);

    const std::string before = SavedText();
    // Zero asks for the smallest gap between kept beats. The clicks are half a second apart, so
    // none should be dropped for being too close.
    panel->Threshold = 0.0f;
    Tap(panel->Detection->FindChild("Buttons/DetectBtn"));
    ASSERT_TRUE(WaitForBeats());
    ASSERT_EQ(audio->BookMarks->size(), 8u);
    // The tolerance is 2 x 1024 samples at 44100 Hz, about 0.046 s, which is less than a tenth of
    // the click period. A beat matched to the wrong click would fail.
    for (size_t i = 0; i < 8; ++i)
        EXPECT_NEAR((*audio->BookMarks)[i]->LTime, kFirst + kPeriod * double(i), 2.0 * 1024 / 44100) << i;
    EXPECT_EQ(UndoCount(), 0u) << "detection is not an undo step";

    // The target: the plain layer, picked as the explorer hands a pick over.
    panel = RowOf(audio->GetProp<Quorvel::Data::DataAudio>())->Owner()->GetComponentInChildren<BeatToolEditor>();
    ASSERT_TRUE(panel->BottomMenu->ActiveSelf());
    EXPECT_FLOAT_EQ(panel->GetHeight(), 350.0f);
    EXPECT_FALSE(panel->GenerateActive()) << "an audio layer can't key itself";
    Tap(panel->TargetPicker->FindChild("TargetBtn"));
    ASSERT_NE(panel->OpenPicker(), nullptr);
    // The choice goes straight to the handler instead of being tapped in the explorer. The check
    // on Target() below proves that the path was resolved to the plain layer.
    panel->OnClickTargetOption("Apply to/Layer");
    ui->Step(3);
    panel = RowOf(audio->GetProp<Quorvel::Data::DataAudio>())->Owner()->GetComponentInChildren<BeatToolEditor>();
    ASSERT_EQ(panel->Target(), target);
    EXPECT_TRUE(panel->GenerateActive());
    EXPECT_EQ(panel->EffectKey(), "_scale");
    // The amount sets the peak checked below: 1.6 is 1 + 2 x 0.3, with the scale back at 1 on
    // either side.
    panel->Amount = 0.3f;
    Tap(panel->GenerateBtn->Owner());

    auto scale = target->Transform()->Get<Quorvel::Data::GroupParam>("_scale");
    ASSERT_NE(scale, nullptr);
    for (const auto& axis : scale->Params) {
        const auto keys = Keys(*axis);
        ASSERT_EQ(keys.size(), 24u) << "three keys per beat";
        // Key times are fractions of the target's timeline, while bookmarks are in seconds, so a
        // beat at t is expected at t / l.
        const float l = target->GetTimeLineDuration();
        // Beat i owns keys 3i, 3i + 1 and 3i + 2: rise, peak and return. Beat 2, for example, has
        // its peak at key 7.
        for (size_t i = 0; i < 8; ++i) {
            const float t = (*audio->BookMarks)[i]->LTime;
            EXPECT_FLOAT_EQ(keys[3 * i].second, 1.0f);
            EXPECT_FLOAT_EQ(keys[3 * i + 1].second, 1.6f);
            EXPECT_FLOAT_EQ(keys[3 * i + 2].second, 1.0f);
            EXPECT_NEAR(keys[3 * i + 1].first, t / l, 1e-5f);
            EXPECT_LT(keys[3 * i].first, keys[3 * i + 1].first);
            EXPECT_GT(keys[3 * i + 2].first, keys[3 * i + 1].first);
        }
        // The curve kinds are checked on the first beat's three keys only.
        EXPECT_EQ(axis->KeyFrames[1]->Handle, PKeyFrame::EHandle::Interpolation);
        EXPECT_EQ(axis->KeyFrames[1]->Interpolation, Quorvel::EInterpolation::Cubic);
        EXPECT_EQ(axis->KeyFrames[0]->Ease, Quorvel::EEasing::In);
        EXPECT_EQ(axis->KeyFrames[2]->Handle, PKeyFrame::EHandle::Linear);
    }
    EXPECT_EQ(UndoCount(), 0u) << "generated keys are written directly";
    // Together with the zero undo count, this shows that the project really changed without an
    // undo step being recorded.
    EXPECT_NE(SavedText(), before);
    ui->SavePng(Shot("beat-panel.png"));

    // Clearing the beats empties the bookmarks and hides the generate section again.
    Tap(panel->Detection->FindChild("Buttons/ClearBtn"));
    EXPECT_TRUE(audio->BookMarks->empty());
    panel = RowOf(audio->GetProp<Quorvel::Data::DataAudio>())->Owner()->GetComponentInChildren<BeatToolEditor>();
    EXPECT_FALSE(panel->BottomMenu->ActiveSelf());
}

TEST_F(BeatTool, TheTimeBarShowsTheBeatsOfTheSelectedLayerOnly) {
    AddBeats(*audio, {0.5f, 1.0f, 1.5f});
    // 99 is returned when there is no time bar or timeline, so a missing bar cannot pass for a
    // layer with zero beats.
    auto marks = [] {
        Quorvel::UI::UITimeBar* bar = Quorvel::UI::UITimeBar::Instance();
        return bar && bar->TimeLine ? bar->TimeLine->BookMarks().size() : size_t(99);
    };
    // Opening the panel's row also selects the audio layer, and that selection decides whose beats
    // the bar shows.
    ASSERT_NE(OpenPanel(), nullptr);
    EXPECT_EQ(marks(), 3u) << "the audio layer's beats";
    ASSERT_NE(OpenRow(target, 0), nullptr);
    EXPECT_EQ(marks(), 0u) << "another layer selected: it has no beats of its own";
    ASSERT_NE(OpenPanel(), nullptr);
    EXPECT_EQ(marks(), 3u);
}

TEST_F(BeatTool, TheEffectPickerChoosesByLocalisedNameAndBackingOutKeepsIt) {
    BeatToolEditor* panel = OpenPanel();
    ASSERT_NE(panel, nullptr);
    Tap(panel->Header);
    panel = RowOf(audio->GetProp<Quorvel::Data::DataAudio>())->Owner()->GetComponentInChildren<BeatToolEditor>();
    panel->OnPickBeatEffect();
    ASSERT_NE(panel->OpenPicker(), nullptr);
    panel->OnPickBeatEffect(); // one picker at a time
    // The handler takes the displayed path, while EffectKey gives the internal key, so the name
    // has to be mapped back to "_jump".
    panel->OnClickBeatEffect("effect/jump");
    EXPECT_EQ(panel->OpenPicker(), nullptr);
    EXPECT_EQ(panel->EffectKey(), "_jump");
    panel->OnPickBeatEffect();
    // This entry ends the picker without a choice, so the earlier key must survive.
    panel->OnClickBeatEffect("_Destroy");
    EXPECT_EQ(panel->EffectKey(), "_jump");
}

TEST(BeatDetection, KeptBeatsAreSpacedByTheThresholdsGap) {
    using Quorvel::Logic::SpectralFluxInfo;
    auto peaks = [](std::initializer_list<float> times) {
        std::vector<SpectralFluxInfo> s;
        for (float t : times) {
            SpectralFluxInfo i{};
            i.time = t;
            i.isPeak = true;
            s.push_back(i);
        }
        // An entry that is not a peak goes in front of the others. If KeptBeats failed to check
        // isPeak, 0.05 would turn up in the results.
        SpectralFluxInfo quiet{};
        quiet.time = 0.05f;
        s.insert(s.begin(), quiet);
        return s;
    };
    struct Case {
        float threshold;
        std::vector<float> kept;
    };
    // The gap is measured from the last kept beat, not the last peak. At threshold 1, 0.45 is
    // dropped as too near 0.0, yet 0.76 is kept though only 0.31 after it. At 0 only 0.09 goes,
    // and at 0.5 0.2 goes as well. A threshold of 7 gives the same result as 1, so larger values
    // are clamped.
    const auto spectra = peaks({0.0f, 0.09f, 0.2f, 0.45f, 0.76f, 1.3f});
    for (const Case& c : {Case{0.0f, {0.0f, 0.2f, 0.45f, 0.76f, 1.3f}}, Case{0.5f, {0.0f, 0.45f, 0.76f, 1.3f}},
                          Case{1.0f, {0.0f, 0.76f, 1.3f}}, Case{7.0f, {0.0f, 0.76f, 1.3f}}})
        EXPECT_EQ(BeatToolEditor::KeptBeats(spectra, c.threshold), c.kept) << c.threshold;
}

// Tests the writer without any panel: source carries the beats and target receives the keys, both
// under one open project root.
class BeatKeys : public ::testing::Test {
protected:
    void SetUp() override {
        root = QvTest::ProjectTree::Open();
        source = Node::New<Node>(Quorvel::Logic::ENode::Normal);
        target = Node::New<Node>(Quorvel::Logic::ENode::Normal);
        root->AddChild(source);
        root->AddChild(target);
    }
    std::shared_ptr<Quorvel::Logic::NodeGroup> root;
    std::shared_ptr<Node> source, target;
};

TEST_F(BeatKeys, HalfWidthFollowsTheDurationUnlessTheNeighboursAreClose) {
    // The arguments are duration, beat time, previous beat and next beat. With neighbours 0.2 s
    // away the width is 0.2 / 2.01, about 0.0995, whatever the duration. Two such halves add up to
    // just under 0.2, so the keys of adjacent beats do not meet.
    EXPECT_NEAR(BeatEffectWriter::HalfWidth(0.3f, 1.0f, 0.8f, 1.2f), 0.2f / 2.01f, 1e-6f);
    EXPECT_NEAR(BeatEffectWriter::HalfWidth(1.0f, 1.0f, 0.8f, 1.2f), 0.2f / 2.01f, 1e-6f);
    // With distant neighbours the duration decides: 0.1 + 0.9 x 0.3 = 0.37 s. A duration of 4
    // counts as 1 and gives 0.1 + 0.9 = 1 s.
    EXPECT_NEAR(BeatEffectWriter::HalfWidth(0.3f, 5.0f, 0.0f, 10.0f), 0.1f + 0.9f * 0.3f, 1e-6f);
    EXPECT_NEAR(BeatEffectWriter::HalfWidth(4.0f, 5.0f, 0.0f, 10.0f), 1.0f, 1e-6f) << "duration clamped";
}

TEST_F(BeatKeys, TwoBeatsWriteNothingAndThreeWriteKeys) {
    // Fewer than three beats make Write return false and leave the target without keys. The beat
    // added below brings the total to three, hence 3 x 3 = 9 keys.
    AddBeats(*source, {1.0f, 2.0f});
    EXPECT_FALSE(BeatEffectWriter(*source, *target, "_scale", 0.3f, 0.3f).Write());
    EXPECT_TRUE(target->Transform()->Get<Quorvel::Data::GroupParam>("_scale")->Params[0]->KeyFrames.empty());
    AddBeats(*source, {3.0f});
    EXPECT_TRUE(BeatEffectWriter(*source, *target, "_scale", 0.3f, 0.3f).Write());
    EXPECT_EQ(target->Transform()->Get<Quorvel::Data::GroupParam>("_scale")->Params[0]->KeyFrames.size(), 9u);
}

TEST_F(BeatKeys, JumpLiftsYAndRandomPositionStartsAtTheCentre) {
    AddBeats(*source, {1.0f, 2.0f, 3.0f});
    ASSERT_TRUE(BeatEffectWriter(*source, *target, "_jump", 0.3f, 0.3f).Write());
    auto pos = target->Transform()->Get<Quorvel::Data::GroupParam>("_position");
    // Params[0] is x and Params[1] is y. Key 1 is the peak of the first beat: y is lifted while x
    // stays at the centre, 0.5.
    EXPECT_FLOAT_EQ(pos->Params[1]->KeyFrames[1]->Y(), 0.685f);
    EXPECT_FLOAT_EQ(pos->Params[0]->KeyFrames[1]->Y(), 0.5f);
    EXPECT_TRUE(target->Transform()->Get<Quorvel::Data::PBool>("_more/_motion_tile/_enable")->Boolean());

    // Writes to the same position parameter as the jump, so the count below also proves that the
    // old nine keys were cleared first.
    ASSERT_TRUE(BeatEffectWriter(*source, *target, "_random_pos", 0.3f, 0.4f).Write());
    ASSERT_EQ(pos->Params[0]->KeyFrames.size(), 3u) << "one key per beat; the jump's keys are gone";
    EXPECT_FLOAT_EQ(pos->Params[0]->KeyFrames[0]->Y(), 0.5f);
    EXPECT_FLOAT_EQ(pos->Params[1]->KeyFrames[0]->Y(), 0.5f);
    // The direction is random, so only the distance from the centre can be checked: half the last
    // argument, 0.5 x 0.4 = 0.2. The loop starts at 1 because the first key sits at the centre
    // itself.
    for (size_t i = 1; i < 3; ++i) {
        const glm::vec2 d(pos->Params[0]->KeyFrames[i]->Y() - 0.5f, pos->Params[1]->KeyFrames[i]->Y() - 0.5f);
        EXPECT_NEAR(glm::length(d), 0.5f * 0.4f, 1e-4f) << i;
    }
}

TEST_F(BeatKeys, GeneratingTwiceReplacesTheKeysAndReusesTheEffectProp) {
    AddBeats(*source, {1.0f, 2.0f, 3.0f});
    const size_t props = target->GetPropList().size();
    ASSERT_TRUE(BeatEffectWriter(*source, *target, "_glow", 0.3f, 0.3f).Write());
    ASSERT_EQ(target->GetPropList().size(), props + 1);
    ASSERT_TRUE(BeatEffectWriter(*source, *target, "_glow", 0.3f, 0.3f).Write());
    ASSERT_EQ(target->GetPropList().size(), props + 1);
    auto glow = target->GetPropList().back();
    auto threshold = glow->Get<Quorvel::Data::AnimParam>("_BloomThreshold");
    ASSERT_NE(threshold, nullptr);
    auto* group = dynamic_cast<Quorvel::Data::GroupParam*>(threshold.get());
    // The parameter may be a group or a single value. For a group, its first member is checked.
    const auto& x = group ? *group->Params[0] : *threshold;
    ASSERT_EQ(x.KeyFrames.size(), 9u);
    // The threshold dips at the beat: 1 - 1.5 x 0.3 = 0.55.
    EXPECT_FLOAT_EQ(x.KeyFrames[1]->Y(), 1.0f - 1.5f * 0.3f);
}

TEST_F(BeatKeys, SpeedSyncWithoutTargetMarksKeysIdentityAtBeatsAndOneKeyPerGap) {
    AddBeats(*source, {1.0f, 2.0f, 3.0f});
    ASSERT_TRUE(BeatEffectWriter(*source, *target, "_velocity_sync", 0.4f, 0.5f).Write());
    auto remap = target->GetProp<Quorvel::Data::DataTimeRemap>(true);
    ASSERT_NE(remap, nullptr);
    const auto keys = Keys(*remap->Remap());
    const float l = target->GetTimeLineDuration();
    // Three beats have two gaps, so 3 + 2 = 5 keys, with the beats at even indexes and the gap
    // keys at odd ones.
    ASSERT_EQ(keys.size(), 5u) << "three identity keys and one between each pair";
    for (size_t i = 1; i < keys.size(); ++i) EXPECT_LE(keys[i - 1].first, keys[i].first) << "sorted";
    // Equal time and value mean that no shift is applied at the beat, so the layer is back in step
    // there.
    EXPECT_FLOAT_EQ(keys[0].first, 1.0f / l);
    EXPECT_FLOAT_EQ(keys[0].second, 1.0f / l);
    // Between 1 s and 2 s: at 1/l + 0.2 x (1/l), the value 1/l + 0.75 x (1/l).
    EXPECT_NEAR(keys[1].first, 1.0f / l + 0.2f / l, 1e-5f);
    // Three quarters of the gap's content plays in its first fifth, an average rate of 0.75 / 0.2
    // = 3.75. The last quarter then takes the other four fifths, about 0.31 of normal speed.
    EXPECT_NEAR(keys[1].second, 1.0f / l + 0.75f / l, 1e-5f);
    EXPECT_FALSE(remap->KeepAudioPitch()->Boolean());
}

// The four effects that key a parameter of an effect asset: the prop is added once, and every beat
// lands its keys on that parameter with the values and kinds the beat asks for.
TEST_F(BeatKeys, EffectBeatsKeyTheirEffectsParameter) {
    using Quorvel::Data::AnimParam;
    using Quorvel::Data::DataEffect;
    using Handle = Quorvel::Data::PKeyFrame::EHandle;
    AddBeats(*source, {1.0f, 2.0f, 3.0f});
    // A parameter the effect sets to one constant value, read from Value and not from keys.
    struct Fixed {
        const char* key;
        float value;
    };
    // Each row gives an effect key, the asset it adds, the parameter it animates, and the values
    // and handles of one beat. The two lists must be equally long, since both are indexed by the
    // key's place in its beat.
    const struct {
        const char* effect;
        const char* path;
        const char* key;
        std::vector<float> beatValues; // the keys of one beat, in order
        std::vector<Handle> handles;
        std::vector<Fixed> fixed;
    } cases[] = {
        {"_flash",
         "_Effect/_BasicCorrection",
         "_tone/_exposure",
         {0, 0.6f, 0},
         {Handle::Interpolation, Handle::Interpolation, Handle::Linear},
         {}},
        {"_rgb_shift",
         "_Effect/_AssetStore/_RGB/_ChromaticAberration",
         "_separate",
         {0, 0.3f, 0},
         {Handle::Interpolation, Handle::Interpolation, Handle::Linear},
         {{"_black_white", 0}}},
        {"_glitch",
         "_Effect/_AssetStore/_Glitch/_GlitchBlock",
         "_scale",
         {0, 1.5f, 0},
         {Handle::Interpolation, Handle::Interpolation, Handle::Linear},
         {}},
        {"_ghost",
         "_Effect/_AssetStore/_Blur/_RayBlur",
         "_amount",
         {0, 1},
         {Handle::Interpolation, Handle::Hold},
         {{"_samples", 2}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.effect);
        // Counted afresh for each case, because the target keeps the effects added by earlier
        // ones.
        const size_t props = target->GetPropList().size();
        for (int run = 0; run < 2; ++run) {
            ASSERT_TRUE(BeatEffectWriter(*source, *target, c.effect, 0.3f, 0.3f).Write());
            ASSERT_EQ(target->GetPropList().size(), props + 1) << "run " << run << " reuses the effect";
        }
        // The effect just added is the last prop, so back() finds this case's effect and not an
        // earlier one.
        auto* effect = dynamic_cast<DataEffect*>(target->GetPropList().back().get());
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(effect->DataPath, c.path);
        auto param = effect->Get<AnimParam>(c.key);
        ASSERT_NE(param, nullptr) << "the asset has " << c.key;
        const size_t perBeat = c.beatValues.size();
        // Nine keys for the three-key effects and six for _ghost, which has two per beat. Twice as
        // many would mean the second run had added to the first.
        ASSERT_EQ(param->KeyFrames.size(), 3 * perBeat) << "three beats' keys, the first run's replaced";
        // k % perBeat finds a key's place in its beat: for _ghost, key 3 is place 1, so value 1
        // with a Hold handle.
        for (size_t k = 0; k < param->KeyFrames.size(); ++k) {
            EXPECT_FLOAT_EQ(param->KeyFrames[k]->Y(), c.beatValues[k % perBeat]) << k;
            EXPECT_EQ(param->KeyFrames[k]->Handle, c.handles[k % perBeat]) << k;
        }
        for (size_t k = 1; k < param->KeyFrames.size(); ++k)
            EXPECT_LT(param->KeyFrames[k - 1]->X(), param->KeyFrames[k]->X()) << "keys follow the beats";
        for (const Fixed& f : c.fixed) {
            auto p = effect->Get<AnimParam>(f.key);
            ASSERT_NE(p, nullptr) << f.key;
            EXPECT_FLOAT_EQ(p->Value, f.value) << f.key;
        }
    }
}

} // namespace QvTest
