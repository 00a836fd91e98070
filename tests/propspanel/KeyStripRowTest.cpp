/*
 * Drives the key strip in the lower half of an animated parameter row, from the drawn markers back
 * to the keys they stand for. The fixture gives a probe prop two parameters: one with keys at 0.2
 * and 0.7 in an expanded row, one with no keys in a collapsed row. Tests tap and drag markers
 * through the harness or change the parameter directly, then compare strip, keys, play head and
 * undo count. Edits take effect when the queued operations are run, and marker positions are read
 * after the panel has been laid out again.
 */
#include "PanelFixture.h"
#include "media/MediaTestSupport.h" // tests/media
#include "RowProbe.h"

#include "engine/ui/Image.h"
#include "media/QVAssetAudio.h"
#include "media/props/DataAudio.h"
#include "model/params/GroupParam.h"
#include "model/params/PFloat.h"
#include "model/params/PKeyFrame.h"
#include "ui/curves/UIParamKey.h"
#include "ui/curves/UIParamTimeLine.h"
#include "ui/props/UIParamBottom.h"
#include "ui/props/UIParamItemAnim.h"
#include "ui/kit/UIStyle.h"

#include <chrono>
#include <cmath>
#include <thread>

using namespace QvTest;
using namespace Quorvel::Data;
using Quorvel::UI::UIParamItemAnim;
using Quorvel::UI::UIParamKey;
using Quorvel::UI::UIParamTimeLine;

namespace {

class KeyStripRowTest : public ProbePanelTest {
protected:
    void SetUp() override {
        ProbePanelTest::SetUp();
        keyed = probe->AddParam(std::make_shared<PFloat>("_keyed", 0, 0, 1, nullptr, probe.get()));
        keyed->ForceAddKeyFrame(0.2f)->y_ = 0.1f;
        keyed->ForceAddKeyFrame(0.7f)->y_ = 0.9f;
        // Set before the layer is selected, so the row is built open and the strip starts in its
        // full form.
        keyed->Expanded = true;
        plain = probe->AddParam(std::make_shared<PFloat>("_plain", 0, 0, 1, nullptr, probe.get()));
        Select(layer);
        // The cast keeps a null result null, so a row that was not found stops at the check below
        // and is not dereferenced.
        row = static_cast<UIParamItemAnim*>(ParamRow(RowOf(probe), "_keyed"));
        ASSERT_NE(row, nullptr);
        strip = row->Strip();
        ASSERT_NE(strip, nullptr);
    }
    glm::vec2 MarkerAt(UIParamTimeLine* s, size_t i) { return s->Markers().at(i)->WorldPos(); }
    UIParamTimeLine* PlainStrip() { return static_cast<UIParamItemAnim*>(ParamRow(RowOf(probe), "_plain"))->Strip(); }
    Quorvel::Ops::OPManager& Ops() { return Quorvel::Ops::OPManager::Main(); }

    std::shared_ptr<PFloat> keyed, plain;
    // Both pointers belong to the panel's current rows. After another selection the row has to be
    // looked up again, as the picture test does.
    UIParamItemAnim* row = nullptr;
    UIParamTimeLine* strip = nullptr;
};

TEST_F(KeyStripRowTest, EveryAnimatedRowHasAStripWithAMarkerPerKeyAtItsTime) {
    EXPECT_EQ(row->Bottom->TimeLine, strip);
    EXPECT_EQ(strip->Param(), keyed);
    ASSERT_EQ(strip->Markers().size(), 2u);
    EXPECT_FALSE(strip->IsPreview()) << "an expanded row shows the full strip";
    const auto content = strip->Content->WorldRect();
    // A key's time is a fraction of the content width: with content 500 wide, the key at 0.2 sits
    // 100 right of the left edge. The tolerance is half a canvas unit, which is half a pixel at
    // scale 1.
    EXPECT_NEAR(MarkerAt(strip, 0).x, content.x + 0.2f * content.width, 0.5f);
    EXPECT_NEAR(MarkerAt(strip, 1).x, content.x + 0.7f * content.width, 0.5f);
    // The strip lies inside the row's lower half.
    const auto rowRect = Engine::UI::RectOf(row->Owner())->WorldRect();
    // World y grows upwards, so the lower half is the part below y plus half the height.
    EXPECT_LT(MarkerAt(strip, 0).y, rowRect.y + rowRect.height * 0.5f);
    EXPECT_GT(MarkerAt(strip, 0).y, rowRect.y);
}

TEST_F(KeyStripRowTest, ACollapsedRowShowsAThinPreviewAndItsPlayHeadOnlyWithKeys) {
    row->OnExpand(); // collapse
    Settle();
    ASSERT_TRUE(strip->IsPreview());
    ASSERT_EQ(strip->Markers().size(), 2u);
    for (UIParamKey* k : strip->Markers()) {
        EXPECT_FLOAT_EQ(Engine::UI::RectOf(k->Icon->Owner())->LocalScale().x, 0.3f);
        EXPECT_EQ(k->Icon->color, Quorvel::UI::UIStyle::Instance().FrameColor2());
    }
    EXPECT_TRUE(strip->Indicator->Owner()->ActiveSelf()) << "keys: the play head shows";
    UIParamTimeLine* empty = PlainStrip();
    ASSERT_TRUE(empty->IsPreview());
    EXPECT_TRUE(empty->Markers().empty());
    EXPECT_FALSE(empty->Indicator->Owner()->ActiveSelf()) << "no keys: no play head";
    // Asking for the marker is not enough: a preview without keys keeps it hidden even when told
    // to show it.
    empty->ShowPlayIndicatorPos(true, 0.5f);
    EXPECT_FALSE(empty->PlayIndicator->Owner()->ActiveSelf()) << "nor a playback marker";
    strip->ShowPlayIndicatorPos(true, 0.5f);
    EXPECT_TRUE(strip->PlayIndicator->Owner()->ActiveSelf());
    // The preview's markers still sit at their keys' times.
    const auto content = strip->Content->WorldRect();
    EXPECT_NEAR(MarkerAt(strip, 1).x, content.x + 0.7f * content.width, 0.5f);
}

TEST_F(KeyStripRowTest, TappingAMarkerSelectsItMovesThePlayHeadAndShowsTheKeyButtons) {
    ui->Tap(MarkerAt(strip, 1));
    Settle();
    EXPECT_TRUE(keyed->KeyFrames[1]->Selected());
    EXPECT_FALSE(keyed->KeyFrames[0]->Selected());
    // Local time is a fraction of the layer here: 0.7 is 7 s of the 10 s layer.
    EXPECT_NEAR(layer->GetLocalTimeP(), 0.7f, 1e-5f);
    EXPECT_TRUE(row->MenuKey->ActiveSelf());
    EXPECT_FALSE(row->MenuParam->ActiveSelf());
    EXPECT_EQ(Ops().UndoCount(), 0u) << "selecting is no edit";
    // The key group's delete button removes the selected key as one edit, and the strip follows.
    row->OnDeleteKey();
    // The button only queues the removal; the key list changes when the operations run.
    RunOps();
    ASSERT_EQ(keyed->KeyFrames.size(), 1u);
    EXPECT_FLOAT_EQ(keyed->KeyFrames[0]->X(), 0.2f);
    Settle();
    EXPECT_EQ(strip->Markers().size(), 1u);
    Ops().Undo();
    RunOps();
    EXPECT_EQ(keyed->KeyFrames.size(), 2u);
}

TEST_F(KeyStripRowTest, DraggingAMarkerInARowLandsOnAFrameAsOneUndoStep) {
    // Selects the first key alone, which is why the second must not move with the drag. The tap
    // also puts the play head on this key, hence the move away in the next step.
    ui->Tap(MarkerAt(strip, 0));
    layer->SetLocalTimeP(0.95f); // away from the drag, so nothing snaps
    const glm::vec2 from = MarkerAt(strip, 0);
    ui->Drag(from, from + glm::vec2(53.0f, 0.0f), 8);
    RunOps();
    EXPECT_EQ(Ops().UndoCount(), 1u);
    const float x = keyed->KeyFrames[0]->X();
    const float frames = static_cast<float>(layer->GetTotalFrame());
    EXPECT_GT(x, 0.23f) << "moved right by about the drag";
    // Position times frame count is a whole number on a frame: with 300 frames, 0.25 gives 75,
    // while 0.251 gives 75.3 and would fail.
    EXPECT_NEAR(x * frames, std::round(x * frames), 1e-3f) << "on a frame";
    EXPECT_FLOAT_EQ(keyed->KeyFrames[1]->X(), 0.7f) << "an unselected key stays";
    Ops().Undo();
    RunOps();
    EXPECT_FLOAT_EQ(keyed->KeyFrames[0]->X(), 0.2f);
}

TEST_F(KeyStripRowTest, AValueSetThatKeysRebuildsTheStripThroughTheParameterService) {
    layer->CCurTime = 5.0f;
    layer->LocalTime = 5.0f;
    ASSERT_TRUE(keyed->GetAutoKey()) << "an expanded row keys automatically";
    // With the layer at 5 s of 10 s and automatic keying on, this adds a third key at 0.5 and
    // leaves those at 0.2 and 0.7.
    keyed->Set(0.5f, true);
    Settle();
    ASSERT_EQ(keyed->KeyFrames.size(), 3u);
    ASSERT_EQ(strip->Markers().size(), 3u) << "the new key got its marker";
    const auto content = strip->Content->WorldRect();
    bool atHalf = false;
    // Looks through every marker, so the result does not depend on where the new one stands in the
    // list.
    for (UIParamKey* k : strip->Markers())
        atHalf |= std::fabs(k->WorldPos().x - (content.x + 0.5f * content.width)) < 0.5f;
    EXPECT_TRUE(atHalf);
}

TEST_F(KeyStripRowTest, AnAudioVolumeStripShowsTheTrackBehindItsKeysWhenExpanded) {
    const bool gpu = QvTest::SharedGfx() != nullptr; // current while the waveform is made, for the picture
    QvTest::TempDir dir;
    const std::string wav = dir.File("tone.wav");
    ASSERT_TRUE(QvTest::Ffmpeg("-f lavfi -i \"aevalsrc='0.8*sin(2*PI*440*t)':s=44100:d=1\"", wav));
    auto asset = std::make_shared<Quorvel::Native::QVAssetAudio>();
    ASSERT_TRUE(asset->Init(wav));
    asset->LoadAudio(44100, 2);
    // Loading runs on its own, so poll it, giving up after 3000 waits of at least 1 ms each.
    for (int i = 0; i < 3000 && asset->IsLoading(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    auto audio = std::make_shared<Quorvel::Data::DataAudio>(layer.get(), asset);
    layer->Props->push_back(audio);
    // The audio prop was added last, so its index is the size less one. It has to be the selected
    // prop before the panel is built, as its parameter rows are read next.
    layer->SelectedPropId = static_cast<int>(layer->Props->size()) - 1;
    auto volume = std::dynamic_pointer_cast<AnimParam>(audio->GetParam("_audio_volume"));
    ASSERT_NE(volume, nullptr);
    volume->Expanded = true;
    Select(layer);
    auto* volumeRow = static_cast<UIParamItemAnim*>(ParamRow(RowOf(audio), "_audio_volume"));
    ASSERT_NE(volumeRow, nullptr);
    UIParamTimeLine* s = volumeRow->Strip();
    ASSERT_TRUE(s->Waveform->Owner()->ActiveSelf());
    EXPECT_EQ(s->Waveform->texture, audio->WaveformTex());
    EXPECT_FALSE(strip->Waveform->Owner()->ActiveSelf()) << "other parameters show no waveform";
    if (gpu) EXPECT_TRUE(ui->SavePng(ShotPath("panel-audio-volume-strip.png")));
    volumeRow->OnExpand(); // collapse: the thin preview has no waveform
    Settle();
    EXPECT_FALSE(s->Waveform->Owner()->ActiveSelf());
}

TEST_F(KeyStripRowTest, ShotOfKeyStripsExpandedAndCollapsed) {
    if (!QvTest::SharedGfx()) GTEST_SKIP() << "no headless GL context";
    // Gives the collapsed row a marker too, so the picture shows both forms of the strip.
    plain->ForceAddKeyFrame(0.4f);
    layer->SetLocalTimeP(0.45f);
    Select(layer);
    row = static_cast<UIParamItemAnim*>(ParamRow(RowOf(probe), "_keyed"));
    ui->Tap(row->Strip()->Markers().at(1)->WorldPos());
    Settle(3);
    EXPECT_TRUE(ui->SavePng(ShotPath("panel-key-strips.png")));
}

} // namespace
