// The key marks of the running editor: the time bar's row shows the selected layer's keys, the
// clip editor's rows show each clip's keys along its bar, and key edits rebuild them.
#include "timeline/TimelineFixture.h"

#include "model/nodes/DataTransform.h"
#include "model/params/PFloat.h"
#include "model/params/PKeyFrame.h"
#include "ui/curves/RegisterCurveTemplates.h"
#include "ui/curves/UIParamKey.h"
#include "ui/curves/UIParamTimeLine.h"
#include "ui/props/UIParamItemAnim.h"
#include "ui/props/RegisterPropsPanel.h"
#include "ui/props/UIPropContainer.h"
#include "ui/timeline/UIKeyMarks.h"
#include "ui/timeline/UITimeEditorHeader.h"
#include "engine/ui/Label.h"

namespace QvTest {

using Quorvel::UI::UIParamKey;

class KeyMarks : public TimelineBase {
protected:
    void SetUp() override {
        TimelineBase::SetUp();
        Quorvel::UI::RegisterCurveTemplates(); // as the program's shell services do
        // The panel's hooks again (an earlier fixture of this program may have reset them), before
        // the shell adds its own around them.
        Quorvel::UI::RegisterPropsPanel();
        OpenEditor();
        a = AddLayer(Root(), "A", 0.0f, 8.0f, Quorvel::Data::Color(0.9f, 0.5f, 0.2f));
        b = AddLayer(Root(), "B", 8.0f, 2.0f, Quorvel::Data::Color(0.2f, 0.6f, 0.9f));
        opacity = std::dynamic_pointer_cast<Quorvel::Data::PFloat>(a->Transform()->GetParam("_opacity"));
        ASSERT_NE(opacity, nullptr);
        opacity->ForceAddKeyFrame(0.25f);
        opacity->ForceAddKeyFrame(0.75f);
    }
    void TearDown() override {
        QUI::UIStyle::Instance().TimeLineZoom = 1.0f; // the zoom is the style's, shared by later tests
        TimelineBase::TearDown();
    }
    static QUI::UITimeEditorItem* BarRow() {
        for (QUI::GroupItem* i : Bar()->TimeLine->ItemList())
            if (auto* r = dynamic_cast<QUI::UITimeEditorItem*>(i)) return r;
        return nullptr;
    }
    static QUI::UITimeEditorItem* ClipRow(const NodePtr& n) {
        for (QUI::UITimeEditorItem* r : Rows())
            if (r->Node == n) return r;
        return nullptr;
    }
    // The screen x of each mark of a row, left to right.
    static std::vector<float> MarkXs(QUI::UITimeEditorItem* row) {
        std::vector<float> xs;
        for (UIParamKey* k : row->KeyMarks->Markers()) xs.push_back(k->WorldPos().x);
        std::sort(xs.begin(), xs.end());
        return xs;
    }

    NodePtr a, b;
    std::shared_ptr<Quorvel::Data::PFloat> opacity;
};

TEST_F(KeyMarks, TheTimeBarShowsTheSelectedLayersKeysInTheInverseOfItsColour) {
    opacity->Expanded = true; // its row shows the full key strip in the picture
    Rebuild(a);
    QUI::UITimeEditorItem* row = BarRow();
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->Node, a);
    const auto bar = WorldRect(row->Content->Owner());
    const auto xs = MarkXs(row);
    ASSERT_EQ(xs.size(), 2u);
    EXPECT_NEAR(xs[0], bar.x + 0.25f * bar.width, 1.0f);
    EXPECT_NEAR(xs[1], bar.x + 0.75f * bar.width, 1.0f);
    UIParamKey* mark = row->KeyMarks->Markers()[0];
    EXPECT_NEAR(mark->Icon->color.r, 0.1f, 1e-4f);
    EXPECT_NEAR(mark->Icon->color.g, 0.5f, 1e-4f);
    EXPECT_NEAR(mark->Icon->color.b, 0.8f, 1e-4f);
    const float rowHeight = Engine::UI::RectOf(row->Owner())->Height();
    EXPECT_NEAR(Engine::UI::RectOf(mark->Icon->Owner())->LocalScale().x, rowHeight / 100.0f, 1e-4f);
    // A tap on a mark reaches the bar under it: the play head moves, nothing is selected.
    ui->Tap({xs[1], bar.y + bar.height * 0.5f});
    ui->Step(2);
    EXPECT_NEAR(a->GetLocalTimeP(), 0.75f, 0.02f);
    EXPECT_FALSE(opacity->KeyFrames[1]->Selected());
    EXPECT_TRUE(ui->SavePng(QvTest::ShotPath("timeline-key-marks.png")));
}

TEST_F(KeyMarks, ClipRowsShowTheirOwnKeysAndATrimmedClipMapsThemToItsKeptPart) {
    Rebuild();
    ui->Tap(Find("EditorCanvas/LandscapeRight/Node/ExpandBtn"));
    ui->Step(3);
    ASSERT_TRUE(ClipEditor()->Owner()->ActiveInHierarchy());
    QUI::UITimeEditorItem* rowA = ClipRow(a);
    QUI::UITimeEditorItem* rowB = ClipRow(b);
    ASSERT_NE(rowA, nullptr);
    ASSERT_NE(rowB, nullptr);
    EXPECT_TRUE(rowB->KeyMarks->Markers().empty());
    const auto bar = WorldRect(rowA->Content->Owner());
    auto xs = MarkXs(rowA);
    ASSERT_EQ(xs.size(), 2u);
    EXPECT_NEAR(xs[0], bar.x + 0.25f * bar.width, 1.0f);
    // Kept part 2 s to 6 s of 8: the key at 2 s sits at the bar's start, the one at 6 s at its end.
    a->TimeLine->Start = 2.0f;
    a->TimeLine->End = 6.0f;
    a->TimeLine->Trimed = true;
    rowA->RefreshHorizontal();
    ui->Step(2);
    const auto trimmed = WorldRect(rowA->Content->Owner());
    xs = MarkXs(rowA);
    ASSERT_EQ(xs.size(), 2u);
    EXPECT_NEAR(xs[0], trimmed.x, 1.0f);
    EXPECT_NEAR(xs[1], trimmed.x + trimmed.width, 1.0f);
}

// The marks of the time bar and the clip rows are rebuilt while a key is dragged in its row's
// strip: the key stays selected, so the whole drag moves it.
TEST_F(KeyMarks, DraggingAKeyInItsRowMovesItWhileTheMarksOfItsClipAreRebuilt) {
    opacity->Expanded = true;
    Rebuild(a);
    for (bool clipEditor : {false, true}) {
        SCOPED_TRACE(clipEditor ? "clip editor open" : "time bar only");
        if (clipEditor) {
            ui->Tap(Find("EditorCanvas/LandscapeRight/Node/ExpandBtn"));
            ui->Step(3);
            ASSERT_TRUE(ClipEditor()->Owner()->ActiveInHierarchy());
            ASSERT_FALSE(ClipRow(a)->KeyMarks->Markers().empty());
        }
        Quorvel::UI::UIParamItemAnim* row = nullptr;
        for (Quorvel::UI::UIParamItem* r : Quorvel::UI::UIPropContainer::Instance()->ExpandedRows())
            if (r->Param == opacity) row = dynamic_cast<Quorvel::UI::UIParamItemAnim*>(r);
        ASSERT_NE(row, nullptr);
        ASSERT_NE(row->Strip(), nullptr);
        ASSERT_EQ(row->Strip()->Markers().size(), 2u);
        a->SetLocalTimeP(0.95f); // away from the drag, so nothing snaps
        ui->Step(2);
        const float before = opacity->KeyFrames[0]->X();
        const glm::vec2 from = row->Strip()->Markers()[0]->WorldPos();
        ui->Drag(from, from + glm::vec2(60.0f, 0.0f), 10);
        Settle();
        EXPECT_GT(opacity->KeyFrames[0]->X(), before + 0.05f) << "the key followed the whole drag";
        EXPECT_FLOAT_EQ(opacity->KeyFrames[1]->X(), 0.75f) << "the other key stays";
        // The time bar's marks (and the clip row's) show the key where it went.
        for (QUI::UITimeEditorItem* marks : {BarRow(), clipEditor ? ClipRow(a) : nullptr}) {
            if (!marks) continue;
            const auto bar = WorldRect(marks->Content->Owner());
            const auto xs = MarkXs(marks);
            ASSERT_EQ(xs.size(), 2u);
            EXPECT_NEAR(xs[0], bar.x + opacity->KeyFrames[0]->X() * bar.width, 1.5f);
        }
    }
}

TEST_F(KeyMarks, LettingGoOfAKeyInItsRowPutsThePlayHeadOnItEverywhere) {
    opacity->Expanded = true;
    Rebuild(a);
    Quorvel::UI::UIParamItemAnim* row = nullptr;
    for (Quorvel::UI::UIParamItem* r : Quorvel::UI::UIPropContainer::Instance()->ExpandedRows())
        if (r->Param == opacity) row = dynamic_cast<Quorvel::UI::UIParamItemAnim*>(r);
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->Strip()->Markers().size(), 2u);
    ui->Tap(row->Strip()->Markers()[1]->WorldPos());
    ui->Step(2);
    EXPECT_NEAR(a->LocalTime, 6.0f, 1e-3f);
    // The time bar shows the play head where the layer's time is: at three quarters of the bar.
    EXPECT_NEAR(IndicatorX(), ScrubPoint(0.75f).x, 1.5f);
    EXPECT_EQ(Bar()->TimeLine->Time->Text->Text(), "0:00:06:00");
}

TEST_F(KeyMarks, AKeyAddedOrDeletedRebuildsTheTimeBarMarks) {
    Rebuild(a);
    ASSERT_EQ(BarRow()->KeyMarks->Markers().size(), 2u);
    opacity->ForceAddKeyFrame(0.5f);
    QUI::UIKeyMarks::ResetTimeBar();
    EXPECT_EQ(BarRow()->KeyMarks->Markers().size(), 3u);
    opacity->KeyFrames.clear();
    QUI::UIKeyMarks::ResetTimeBar();
    EXPECT_TRUE(BarRow()->KeyMarks->Markers().empty());
}

TEST_F(KeyMarks, DuplicatingAKeyScrollsTheTimeBarToTheCopyAndMarksIt) {
    Rebuild(a);
    Bar()->ZoomKeepPos(3.0f);
    ui->Step(2);
    Quorvel::UI::UIParamItemAnim* row = nullptr;
    for (Quorvel::UI::UIParamItem* r : Quorvel::UI::UIPropContainer::Instance()->ExpandedRows())
        if (r->Param == opacity) row = dynamic_cast<Quorvel::UI::UIParamItemAnim*>(r);
    ASSERT_NE(row, nullptr);
    opacity->KeyFrames[0]->SetSelected(true);
    a->SetLocalTimeP(0.6f);
    row->OnDuplicateKey();
    Settle();
    ASSERT_EQ(opacity->KeyFrames.size(), 3u);
    EXPECT_NEAR(Bar()->TimeLine->Scroll->Normalized(), 0.6f, 1e-4f);
    EXPECT_EQ(BarRow()->KeyMarks->Markers().size(), 3u);
}

} // namespace QvTest
