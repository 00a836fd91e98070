// The template player's replace mode, opened by the editor for one media layer: a longer clip
// picked and its window dragged to the middle fills the layer's slot; saving leaves one undoable
// step, closing without saving gives the layer its own file, placement and keys back.
#include "MINIScreenFixture.h"

#include "engine/gpu/RenderTexture.h"
#include "model/ProjectConfig.h"

#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "model/nodes/DataTimeLine.h"
#include "model/params/AnimParam.h"
#include "model/params/PKeyFrame.h"
#include "ops/OPManager.h"
#include "ops/OPReplaceMedia.h"
#include "ui/editor/bars/UIStatus.h"
#include "ui/editor/canvas/UICanvasApp.h"
#include "ui/kit/UILoading.h"
#include "ui/kit/UIOverlay.h"
#include "ui/mini/UIMediaReplaceItem.h"

#include <chrono>
#include <thread>

namespace QvTest {

// Fixture for replacing one layer's media. SetUp imports a 5 s clip, adds one opacity key, then
// records the layer's path, placement and key time in `own`, `before` and `beforeKey`. The tests
// compare the layer with these records after a save, an undo or a close, so the records must be
// taken before the player opens.
class TemplateReplace : public MINIScreenTest {
protected:
    void SetUp() override {
        MINIScreenTest::SetUp();
        OpenEditor();
        clip = Clip("slot.mp4", 5.0f);
        layer = std::dynamic_pointer_cast<Quorvel::Logic::NodeMedia>(Import(clip));
        // A fatal failure in SetUp makes gtest skip the test body, so the tests use `layer`
        // without checking it again.
        ASSERT_NE(layer, nullptr);
        own = layer->GetAssetPath(); // the project's copy of the clip
        // A key a replacement moves along with the media.
        auto opacity = std::dynamic_pointer_cast<Quorvel::Data::AnimParam>(layer->Transform()->GetParam("_opacity"));
        ASSERT_NE(opacity, nullptr);
        ASSERT_NE(opacity->ForceAddKeyFrame(0.4f), nullptr);
        // Copies the timeline's values, not the pointer, so later edits to the layer leave the
        // record alone.
        before = *layer->TimeLine;
        beforeKey = KeyTime();
    }
    // Time of the layer's first key, or -1 when it has none, so a lost key shows up as a changed
    // time instead of a crash on `front()`.
    float KeyTime() const {
        const auto keys = layer->GetAllKeyFrames(false, true);
        return keys.empty() ? -1.0f : keys.front()->X();
    }
    // Opens the player through the status bar's tool menu, as the person does.
    UITP* OpenFromMenu() {
        auto* editor = Quorvel::UI::UICanvasApp::Instance();
        if (!editor || !editor->Status) return nullptr;
        // The entry is found by its icon. If none matches, nothing opens, the wait below runs out
        // and the caller gets null.
        for (auto& entry : editor->Status->ToolMenuEntries(layer))
            if (entry.Icon == "open_file" && entry.CB) entry.CB();
        UITP* tp = nullptr;
        // The condition also assigns `tp`, which can end up set but not shown after 120 steps; the
        // return therefore checks `IsShown` again.
        for (int i = 0; i < 120 && !((tp = UITP::Existing()) && tp->IsShown()); ++i) ui->Step();
        // It opens behind the loading overlay, which then fades away.
        auto* overlay = Quorvel::UI::UIOverlay::Existing();
        for (int i = 0; i < 120 && overlay && overlay->Loading && overlay->Loading->Shown(); ++i) ui->Step();
        ui->Step(5);
        return tp && tp->IsShown() ? tp : nullptr;
    }
    // Picks a 20 s clip and drags its window to the middle of the strip.
    void PickLongerAndCentre(UITP* tp) {
        // The answer has to be in place before the tap on the strip, which asks for the file.
        pickAnswer = Clip("long.mp4", 20.0f);
        Quorvel::UI::UIMediaReplaceItem* editor = tp->MediaReplace;
        ui->Tap(editor->Strip->Owner());
        for (int i = 0; i < 600 && Quorvel::Project::FileManager::Main().IsLoading(); ++i) ui->Step();
        ui->Step(10);
        // Strip and frame are measured only once loading has ended, since the frame is laid out
        // for the picked clip.
        const Engine::UI::UiRect strip = Engine::UI::RectOf(editor->Strip->Owner())->WorldRect();
        const glm::vec2 from = Engine::UI::UiHarness::CenterOf(editor->Frame->Owner());
        ui->Drag(from, glm::vec2(strip.x + strip.width * 0.5f, from.y), 12);
        ui->Step(3);
    }

    std::string clip, own;
    std::shared_ptr<Quorvel::Logic::NodeMedia> layer;
    Quorvel::Data::DataTimeLine before;
    float beforeKey = 0.0f;
};

TEST_F(TemplateReplace, ALongerClipFillsTheLayersSlotAndSavingIsOneUndoableStep) {
    UITP* tp = OpenFromMenu();
    ASSERT_NE(tp, nullptr);
    EXPECT_EQ(tp->Mode(), UITP::EMode::Replace);
    EXPECT_FALSE(tp->SaveButton->Owner()->ActiveSelf()) << "nothing to save before a pick";
    EXPECT_FALSE(tp->ExportButton->Owner()->ActiveSelf());
    EXPECT_FALSE(tp->AssetList->ActiveSelf());
    EXPECT_TRUE(Quorvel::OpenProject::Current().Context->IsTP());
    // Because the root is the same, the fixture's `layer` is the very node the player edits.
    EXPECT_EQ(tp->Root(), Quorvel::OpenProject::Current().Root) << "the open project itself";

    PickLongerAndCentre(tp);
    EXPECT_TRUE(tp->ReplacePicked());
    EXPECT_TRUE(tp->SaveButton->Owner()->ActiveSelf());
    // Each step also sleeps 2 ms, giving playback real time to start and not just frames.
    for (int i = 0; i < 300 && tp->State() != "_Playing"; ++i) {
        ui->Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ui->Step(10);
    EXPECT_TRUE(ui->SavePng(ShotPath("template-player-replace.png")));
    const std::string copy = layer->GetAssetPath();
    EXPECT_NE(copy, own);
    EXPECT_NE(copy, pickAnswer) << "the project shows a copy of its own";
    // The slot is 5 s long and the 20 s clip's middle is at 10 s, so the window runs from 10 - 2.5
    // = 7.5 to 10 + 2.5 = 12.5. The tolerance allows for a drag measured in screen units.
    EXPECT_NEAR(layer->TimeLine->Start, 7.5f, 0.1f);
    EXPECT_NEAR(layer->TimeLine->End, 12.5f, 0.1f);
    // The layer's left edge on the timeline is position plus start. As the start moves to 7.5, the
    // position must drop by as much as the start rose, or the layer would shift.
    EXPECT_NEAR(layer->GetTimeLinePos() + layer->GetTimeLineStart(), before.Pos + before.Start, 1e-3f);

    auto& ops = Quorvel::Ops::OPManager::Main();
    // Counted after the pick and the drag, so the one extra step expected below comes from saving
    // alone.
    const size_t undoBefore = ops.UndoStack().size();
    ui->Tap(tp->SaveButton->Owner());
    ASSERT_TRUE(ops.RunAll());
    ui->Step(5);
    EXPECT_FALSE(tp->IsShown());
    EXPECT_TRUE(Quorvel::OpenProject::Current().Context->IsProject());
    // Fatal on purpose: `back()` on the next line needs a stack that isn't empty.
    ASSERT_EQ(ops.UndoStack().size(), undoBefore + 1);
    EXPECT_NE(std::dynamic_pointer_cast<Quorvel::Ops::OPReplaceMedia>(ops.UndoStack().back()), nullptr);
    EXPECT_EQ(layer->GetAssetPath(), copy);

    // Undo gives the layer its own clip and placement; redo the replacement again.
    ops.Undo();
    ASSERT_TRUE(ops.RunAll());
    EXPECT_EQ(layer->GetAssetPath(), own);
    EXPECT_FLOAT_EQ(layer->TimeLine->Start, before.Start);
    EXPECT_FLOAT_EQ(layer->TimeLine->End, before.End);
    EXPECT_FLOAT_EQ(KeyTime(), beforeKey);
    ops.Redo();
    ASSERT_TRUE(ops.RunAll());
    // Redo must lead to the same project copy as the save did, not to another path.
    EXPECT_EQ(layer->GetAssetPath(), copy);
    EXPECT_NEAR(layer->TimeLine->Start, 7.5f, 0.1f);
    EXPECT_TRUE(fs::exists(pickAnswer)) << "the person's clip stays";
}

TEST_F(TemplateReplace, ClosingWithoutSavingGivesTheLayerItsOwnFilePlacementAndKeysBack) {
    // Both cases run on the same layer with no SetUp between them. The picked case goes first, so
    // the second opening also shows that the first close left nothing behind.
    struct Case {
        const char* what;
        bool pick;
    } cases[] = {{"a clip picked and its window moved", true}, {"nothing picked", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        UITP* tp = OpenFromMenu();
        ASSERT_NE(tp, nullptr);
        const size_t undoBefore = Quorvel::Ops::OPManager::Main().UndoStack().size();
        if (!c.pick) EXPECT_EQ(tp->MediaReplace->TarStartTime->Text(), "") << "nothing left of the clip picked before";
        if (c.pick) {
            PickLongerAndCentre(tp);
            // These two checks prove the pick really changed the layer; without them the restore
            // checks below could pass with nothing to restore.
            ASSERT_NE(layer->GetAssetPath(), own);
            ASSERT_NE(KeyTime(), beforeKey) << "the key moved with the media";
        }
        tp->Deactivate();
        // Closing may have to load the layer's own file again, so the checks wait for the file
        // manager.
        for (int i = 0; i < 600 && Quorvel::Project::FileManager::Main().IsLoading(); ++i) ui->Step();
        ui->Step(5);
        EXPECT_FALSE(tp->IsShown());
        EXPECT_TRUE(Quorvel::OpenProject::Current().Context->IsProject());
        EXPECT_EQ(layer->GetAssetPath(), own);
        // Position and start are compared separately here, because a replacement keeps their sum
        // and the sum alone wouldn't reveal a layer left unrestored.
        EXPECT_FLOAT_EQ(layer->TimeLine->Pos, before.Pos);
        EXPECT_FLOAT_EQ(layer->TimeLine->Start, before.Start);
        EXPECT_FLOAT_EQ(layer->TimeLine->End, before.End);
        EXPECT_FLOAT_EQ(layer->TimeLine->Duration, before.Duration);
        EXPECT_FLOAT_EQ(KeyTime(), beforeKey);
        EXPECT_EQ(Quorvel::Ops::OPManager::Main().UndoStack().size(), undoBefore) << "nothing to undo";
        // The player's smaller preview goes with it: the editor draws at its own size again.
        int w = 0, h = 0;
        Quorvel::ProjectConfig::Instance().GetRes(w, h, false);
        // Read after closing, so it's the target the editor now draws into.
        const auto& rt = Quorvel::OpenProject::Current().Output->RT;
        ASSERT_NE(rt, nullptr);
        EXPECT_EQ(rt->Width(), w);
        EXPECT_EQ(rt->Height(), h);
    }
}

} // namespace QvTest
