#include "OpsFixture.h"

#include "core/Config.h"
#include "core/Context.h"
#include "model/OpenProject.h"
#include "model/nodes/DataRepeTile.h"
#include "model/nodes/DataTransform.h"
#include "model/params/PFloat.h"
#include "support/LivePreview.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace QvTest;
using Quorvel::EUIState;

class DataUpdaterTest : public OpsTest {
protected:
    void SetUp() override {
        OpsTest::SetUp();
        layer = Layer(root);
        opacity = layer->Transform()->GetParam("_opacity");
        Quorvel::Ops::EditorHooks::Get().RefreshText = [this] { ++refreshes; };
        Quorvel::Ops::EditorHooks::Get().ResetUI = [this](const auto&, bool) { ++reshows; };
        preview = std::make_unique<LivePreview>();
        preview->CacheFrames(layer, 2);
    }
    void TearDown() override {
        preview.reset();
        OpsTest::TearDown();
    }
    std::shared_ptr<Node> layer;
    std::shared_ptr<Quorvel::Data::BaseParam> opacity;
    std::unique_ptr<LivePreview> preview;
    int refreshes = 0; // the property panel's texts refreshed at the release
    int reshows = 0;   // the panels re-shown as a recorded step finishes
};

TEST_F(DataUpdaterTest, ValueEditOverSeveralUpdatesIsOneUndoStep) {
    const std::string before = Text();
    int changed = 0;
    opacity->OnValueChanged.push_back(Quorvel::Data::MakeValueChanged([&](const std::string&, auto) { ++changed; }));
    preview->Play();
    updater->BeginParam(opacity);
    EXPECT_FALSE(preview->Playing());
    updater->UpdateParam([&] { opacity->Value = 0.7f; });
    Run(); // the frame passes mid-drag
    updater->UpdateParam([&] { opacity->Value = 0.25f; });
    EXPECT_GT(preview->Cached(), 0u) << "the cache stays while the drag goes on";
    updater->EndParam(true);
    Run();
    EXPECT_EQ(preview->Cached(), 0u);
    // The recorded step re-shows the panels once; the release adds no refresh of its own.
    EXPECT_EQ(reshows, 1);
    EXPECT_EQ(refreshes, 0);
    const std::string after = Text();
    ASSERT_NE(after, before);
    ASSERT_EQ(manager->UndoCount(), 1u);

    changed = 0;
    Undo();
    EXPECT_TRUE(SameText(Text(), before));
    EXPECT_EQ(changed, 1); // the live parameter is told it changed
    Redo();
    EXPECT_TRUE(SameText(Text(), after));
    EXPECT_FLOAT_EQ(opacity->Value, 0.25f);
}

TEST_F(DataUpdaterTest, ImmediateEditsAndStates) {
    struct Case {
        EUIState state;
        bool clear;
        size_t entries;
        int refreshes; // at the edit: only one without a recorded step refreshes the texts itself
    } cases[] = {
        {EUIState::Prop, true, 1, 0},   {EUIState::Prop, false, 1, 0},
        {EUIState::Export, true, 0, 1}, // no history in the export state
        {EUIState::MINI, true, 1, 0},   // no panel texts in MINI and TP
        {EUIState::TP, false, 1, 0},
    };
    float value = 0.5f;
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.state));
        value -= 0.05f; // each case a new value: an edit that changes nothing is no step
        manager->ClearUndoStack();
        refreshes = reshows = 0;
        preview->CacheFrames(layer, 2);
        preview->Play();
        Quorvel::OpenProject::Current().Context->SetUIState(c.state);
        updater->UpdateParamImmediately(
            opacity, [&] { opacity->Value = value; }, c.clear);
        Run();
        EXPECT_EQ(manager->UndoCount(), c.entries);
        EXPECT_EQ(refreshes, c.refreshes);
        EXPECT_EQ(reshows, static_cast<int>(c.entries)) << "each recorded step re-shows the panels";
        EXPECT_EQ(preview->Cached() == 0, c.clear);
        EXPECT_EQ(preview->Playing(), !c.clear); // clear also stops playback
        preview->fm->StopPlaying(false);
    }
}

TEST_F(DataUpdaterTest, TimeEditRestoresEveryTimeLineAndKeyTimes) {
    auto key = static_cast<Quorvel::Data::PFloat*>(opacity.get())->ForceAddKeyFrame(0.5f);
    const std::string before = Text();
    updater->BeginTime(layer, true);
    updater->UpdateTime([&] {
        layer->TimeLine->Pos = 3.0f;
        layer->TimeLine->End = 4.0f;
        key->x_ = 0.75f;
    });
    updater->EndTime();
    Run();
    const std::string after = Text();
    ASSERT_NE(after, before);
    Undo();
    EXPECT_TRUE(SameText(Text(), before));
    Redo();
    EXPECT_TRUE(SameText(Text(), after));

    updater->UpdateTimeImmediately(layer, [&] { layer->TimeLine->Stretch = 2.0f; });
    Run();
    Undo();
    EXPECT_TRUE(SameText(Text(), after));
}

TEST_F(DataUpdaterTest, ATimeEditThatChangesNothingLeavesNoStep) {
    auto key = static_cast<Quorvel::Data::PFloat*>(opacity.get())->ForceAddKeyFrame(0.5f);
    updater->UpdateTimeImmediately(layer, [&] { layer->TimeLine->Pos = 2.0f; });
    Run();
    ASSERT_EQ(manager->UndoCount(), 1u);
    const auto moved = manager->UndoStack().back();
    struct Case {
        const char* what;
        bool run; // the edit's operation reached the history before it was closed
        std::function<void()> change;
    };
    const std::vector<Case> cases = {
        {"a drag back to where it began", true,
         [&] {
             layer->TimeLine->Pos = 5.0f;
             layer->TimeLine->Pos = 2.0f;
         }},
        {"a key put back", false,
         [&] {
             key->x_ = 0.8f;
             key->x_ = 0.5f;
         }},
        {"no change at all", false, [] {}},
    };
    for (const Case& c : cases) {
        updater->BeginTime(layer, true);
        if (c.run) Run();
        updater->UpdateTime(c.change);
        updater->EndTime();
        Run();
        EXPECT_EQ(manager->UndoCount(), 1u) << c.what;
        EXPECT_EQ(manager->UndoStack().back(), moved) << c.what;
    }
    // A key moved for good is a step.
    updater->BeginTime(layer, true);
    updater->UpdateTime([&] { key->x_ = 0.8f; });
    updater->EndTime();
    Run();
    EXPECT_EQ(manager->UndoCount(), 2u);
    Undo();
    Undo();
    EXPECT_FLOAT_EQ(layer->TimeLine->Pos, 0.0f);
}

// Undo, then an edit that ends where it began: no step, and the undone step can still be redone.
TEST_F(DataUpdaterTest, AnEditThatChangesNothingKeepsTheRedo) {
    struct Case {
        const char* what;
        std::function<void()> edit;   // the step undone
        std::function<void()> noEdit; // an edit that ends where it began
        std::function<bool()> redone; // the undone step is in force
    };
    const std::vector<Case> cases = {
        {"a value drag back to its start",
         [&] { updater->UpdateParamImmediately(opacity, [&] { opacity->Value = 0.3f; }); },
         [&] {
             const float start = opacity->Value;
             updater->BeginParam(opacity);
             updater->UpdateParam([&] { opacity->Value = 0.9f; });
             Run(); // the edit reached the history mid-drag
             updater->UpdateParam([&] { opacity->Value = start; });
             updater->EndParam(true);
         },
         [&] { return opacity->Value == 0.3f; }},
        {"a value set to what it is", [&] { updater->UpdateParamImmediately(opacity, [&] { opacity->Value = 0.4f; }); },
         [&] { updater->UpdateParamImmediately(opacity, [&] { opacity->Value = opacity->Value; }); },
         [&] { return opacity->Value == 0.4f; }},
        {"a clip drag back to its place",
         [&] { updater->UpdateTimeImmediately(layer, [&] { layer->TimeLine->Pos = 2.5f; }); },
         [&] {
             const float start = layer->TimeLine->Pos;
             updater->BeginTime(layer, true);
             Run();
             updater->UpdateTime([&] { layer->TimeLine->Pos = start + 1.0f; });
             updater->UpdateTime([&] { layer->TimeLine->Pos = start; });
             updater->EndTime();
         },
         [&] { return layer->TimeLine->Pos == 2.5f; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        manager->ClearUndoStack();
        c.edit();
        Run();
        ASSERT_EQ(manager->UndoCount(), 1u);
        Undo();
        ASSERT_FALSE(c.redone());
        ASSERT_EQ(manager->RedoCount(), 1u);
        c.noEdit();
        Run();
        EXPECT_EQ(manager->UndoCount(), 0u) << "no step for nothing";
        EXPECT_EQ(manager->RedoCount(), 1u) << "the redo is kept";
        Redo();
        EXPECT_TRUE(c.redone());
        EXPECT_EQ(manager->UndoCount(), 1u);
    }

    // An edit that does change something still clears the redo.
    Undo();
    ASSERT_EQ(manager->RedoCount(), 1u);
    updater->UpdateParamImmediately(opacity, [&] { opacity->Value = 0.6f; });
    Run();
    EXPECT_EQ(manager->RedoCount(), 0u);
    Redo();
    EXPECT_FLOAT_EQ(opacity->Value, 0.6f);
}

TEST_F(DataUpdaterTest, WholePropEditIsUndoneAsOne) {
    auto transform = layer->Transform();
    const std::string before = Text();
    int changed = 0;
    opacity->OnValueChanged.push_back(Quorvel::Data::MakeValueChanged([&](const std::string&, auto) { ++changed; }));
    updater->UpdateProp(true, transform, [&] {
        transform->GetParam("_opacity")->Value = 0.1f;
        transform->GetParam("_rotation")->Value = 45.0f;
    });
    EXPECT_EQ(changed, 1);
    EXPECT_GT(preview->Cached(), 0u);
    Run();
    EXPECT_EQ(preview->Cached(), 0u); // one frame later: the preview cache goes
    const std::string after = Text();
    Undo();
    EXPECT_TRUE(SameText(Text(), before));
    Redo();
    EXPECT_TRUE(SameText(Text(), after));
}

namespace {
std::string NormalisedMINIGroup(std::string s) {
    const std::string filled = "\"_MINIGroup\":\"None\",";
    for (size_t p = s.find(filled); p != std::string::npos; p = s.find(filled, p)) s.erase(p, filled.size());
    return s;
}
} // namespace

TEST_F(DataUpdaterTest, PaintStrokesAreOneUndoEntryEach) {
    // A prop stands in for a paint canvas: what the stroke changes is stored prop data.
    auto canvas = std::make_shared<Quorvel::Data::DataRepeTile>(layer.get());
    layer->Props->push_back(canvas);
    Quorvel::OpenProject::Current().Context->Prop = canvas;
    const std::string before = Text();
    for (bool painter : {false, true}) {
        auto live = std::static_pointer_cast<Quorvel::Data::NData>(layer->Props->back());
        preview->Play();
        if (painter) updater->BeginPainter(live);
        else updater->BeginPaint(live);
        EXPECT_FALSE(preview->Playing());
        live->Params.begin()->second->Value += 1.0f; // the stroke
        if (painter) updater->EndPainter();
        else updater->EndPaint();
        Run();
    }
    ASSERT_EQ(manager->UndoCount(), 2u);
    EXPECT_TRUE(log.Contains("[OP]OPPainter"));
    const std::string painted = Text();
    preview->CacheFrames(layer, 2);
    Undo();
    EXPECT_EQ(preview->Cached(), 0u);
    preview->CacheFrames(layer, 2);
    Undo();
    // The before side is a copy by round trip, which writes an unset MINI group as "None".
    EXPECT_TRUE(SameText(NormalisedMINIGroup(Text()), NormalisedMINIGroup(before)));
    EXPECT_EQ(Quorvel::OpenProject::Current().Context->Prop,
              layer->Props->back()); // the panel follows the swapped-in prop
    EXPECT_EQ(preview->Cached(), 0u);
    Redo();
    Redo();
    EXPECT_TRUE(SameText(Text(), painted)); // the very prop that was painted is back
    EXPECT_EQ(layer->Props->back(), canvas);
}

TEST_F(DataUpdaterTest, TwentyValueEditsKeepTheBoundedHistory) {
    std::vector<std::string> texts{Text()};
    for (int i = 1; i <= 20; ++i) {
        updater->UpdateParamImmediately(opacity, [&] { opacity->Value = 0.01f * static_cast<float>(i); });
        Run();
        texts.push_back(Text());
    }
    const size_t bound = Quorvel::Config::MAX_UNDO_STACK + 1;
    EXPECT_EQ(manager->UndoCount(), bound);
    for (size_t i = 0; i < bound; ++i) Undo();
    EXPECT_TRUE(SameText(Text(), texts[20 - bound])); // as far back as the history reaches
    Undo();                                           // nothing more to undo
    EXPECT_TRUE(SameText(Text(), texts[20 - bound]));
    for (size_t i = 0; i < bound; ++i) Redo();
    EXPECT_TRUE(SameText(Text(), texts[20]));
}
