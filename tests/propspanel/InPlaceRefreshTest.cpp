// The panel's refresh after an edit: rows whose shape the edit kept show the new values in place;
// an edit that changes which rows show (a prop added, another prop selected, a warning that now
// applies, a switch that shows more rows) builds the list again.
#include "PanelFixture.h"

#include "model/nodes/DataProjectSetting.h"
#include "model/nodes/DataRepeTile.h"
#include "model/params/ConstParams.h"
#include "model/params/GroupParam.h"
#include "model/params/PFloat.h"
#include "model/params/PList.h"
#include "ui/props/UIParamFloat.h"
#include "ui/props/UIParamItemAnim.h"
#include "ui/props/UIParamItemList.h"
#include "ui/props/UIWarningBox.h"

#include <functional>

using namespace QvTest;
using Quorvel::Data::DataRepeTile;
using Quorvel::Data::PFloat;

namespace {

// A colour no row rests at: a row built again takes its resting colour, one refreshed keeps i
const glm::vec4 kMarked(1.0f, 0.0f, 1.0f, 1.0f);

// Two signs tell a refreshed row from a rebuilt one: the row pointers stay equal, and the
// background keeps a colour painted on by the test. The colour is needed as well, because a
// pointer alone could match if a row object were reused.
class InPlaceRefreshTest : public TiledLayerTest {
protected:
    // The editor's refresh after an operation: the context's layer shown again.
    void RefreshAfterEdit() {
        panel->ActivateFor(*Quorvel::OpenProject::Current().Context);
        Settle();
    }
    // The row is looked up afresh on each call, so comparing the result with an earlier pointer
    // shows whether the panel still holds the same row.
    UIParamItem* Opacity() { return ParamRow(RowOf(layer->Transform()), "_opacity"); }
    PFloat* OpacityParam() { return static_cast<PFloat*>(layer->Transform()->GetParam("_opacity").get()); }
    // A missing row, a row without value fields or a field without a label all give an empty
    // string, so a text check fails instead of crashing.
    static std::string TextOf(UIParamItem* row) {
        return row && !row->UIParams.empty() && row->UIParams[0]->Text ? row->UIParams[0]->Text->Text() : "";
    }
};

TEST_F(InPlaceRefreshTest, AValueEditAndItsUndoShowInTheSameRows) {
    UIParamItem* row = Opacity();
    ASSERT_NE(row, nullptr);
    // This is a copy of the pointer list, not a reference, so a later rebuild cannot change what
    // the comparison is made against.
    const auto before = RowOf(layer->Transform())->uiParams_;

    auto* field = dynamic_cast<Quorvel::UI::UIParamFloat*>(row->UIParams[0]);
    ASSERT_NE(field, nullptr);
    const glm::vec2 at = Engine::UI::UiHarness::CenterOf(field->Owner());
    // Dragging 90 units to the left lowers the opacity from 1.00 to about 0.90, which is the value
    // and the text expected below.
    ui->Drag(at, at + glm::vec2(-90, 0), 10);
    RunOps();
    Settle();
    // The paint goes on after the drag has been run and laid out, so what is tested is the
    // explicit refresh that follows.
    row->Bkg->color = kMarked;
    RefreshAfterEdit();
    EXPECT_NEAR(OpacityParam()->Value, 0.9f, 1e-4f);
    EXPECT_EQ(Opacity(), row);
    EXPECT_EQ(RowOf(layer->Transform())->uiParams_, before);
    EXPECT_EQ(row->Bkg->color, kMarked) << "the row was built again";
    EXPECT_EQ(TextOf(row), "0.90");

    Quorvel::Ops::OPManager::Main().Undo();
    RunOps();
    RefreshAfterEdit();
    EXPECT_EQ(Opacity(), row);
    EXPECT_EQ(RowOf(layer->Transform())->uiParams_, before);
    EXPECT_EQ(TextOf(row), "1.00");
}

TEST_F(InPlaceRefreshTest, AKeyAddedShowsOnTheRowsStripWithoutARebuild) {
    UIParamItem* row = Opacity();
    ASSERT_NE(row, nullptr);
    auto* anim = dynamic_cast<Quorvel::UI::UIParamItemAnim*>(row);
    ASSERT_NE(anim, nullptr);
    ASSERT_NE(anim->IconTime, nullptr);
    EXPECT_EQ(anim->IconTime->IconPath(), "SVG/time_empty");
    row->Bkg->color = kMarked;
    // The key is added straight on the parameter with no operation run, so it is the refresh below
    // that has to bring the clock icon up to date.
    OpacityParam()->AddKeyFrame(0.5f);
    RefreshAfterEdit();
    EXPECT_EQ(Opacity(), row);
    EXPECT_EQ(row->Bkg->color, kMarked);
    EXPECT_EQ(anim->IconTime->IconPath(), "SVG/time") << "a keyed row shows the filled clock";
}

// Each case pairs an edit with a check of its visible result; the loop then adds the shared check
// that no row kept the marked colour. The prop pushed by the first case stays on the layer for the
// later ones.
TEST_F(InPlaceRefreshTest, EditsThatChangeWhichRowsShowBuildTheListAgain) {
    struct Case {
        const char* name;
        std::function<void()> edit;
        std::function<void()> check;
    } cases[] = {
        {"a prop added", [this] { layer->Props->push_back(std::make_shared<DataRepeTile>(layer.get())); },
         [this] { EXPECT_EQ(Rows().size(), 4u); }},
        {"another prop selected", [this] { Quorvel::OpenProject::Current().Context->Prop = tile; },
         [this] {
             EXPECT_TRUE(RowOf(tile)->Expanded());
             EXPECT_FALSE(RowOf(layer->Transform())->Expanded());
         }},
        {"a row hidden", [this] { layer->Transform()->GetParam("_opacity")->HideInUI = true; },
         [this] { EXPECT_EQ(Opacity(), nullptr); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Selecting again gives each case a laid-out list that reflects the state restored at the
        // end of the previous round.
        Select(layer);
        // Rows built anew take their resting colour, so every row is marked before the edi
        for (UIParamItem* row : RowOf(layer->Transform())->uiParams_)
            if (row->Bkg) row->Bkg->color = kMarked;
        c.edit();
        RefreshAfterEdit();
        c.check();
        // The rows of every prop are searched, not just the transform's, and rows without a
        // background are passed over because they cannot carry the mark.
        for (UIPropItem* prop : Rows())
            for (UIParamItem* row : prop->uiParams_)
                if (row->Bkg) EXPECT_NE(row->Bkg->color, kMarked);
        // The hidden flag and the selected prop are put back whichever case ran, so the next one
        // starts with the opacity row available and the transform selected.
        layer->Transform()->GetParam("_opacity")->HideInUI = false;
        Quorvel::OpenProject::Current().Context->Prop = layer->Transform();
    }
}

TEST_F(InPlaceRefreshTest, AWarningThatNowAppliesIsShownAfterAValueEdit) {
    auto settings = root->GetProp<Quorvel::Data::DataProjectSetting>();
    ASSERT_NE(settings, nullptr);
    panel->Activate(root, settings, false);
    Settle();
    // The settings row is found again on each call, since a refresh that adds or removes a warning
    // may replace the rows.
    auto warnings = [this, &settings] {
        int n = 0;
        for (UIParamItem* row : RowOf(settings)->uiParams_) n += dynamic_cast<Quorvel::UI::UIWarningBox*>(row) ? 1 : 0;
        return n;
    };
    // Counting from this baseline keeps the test independent of other warnings the settings may
    // already show: 60 must add exactly one, and 30 must return to the same number.
    const int before = warnings();
    settings->GetParam("_fps")->Value = 60.0f;
    panel->Activate(root, settings, false);
    Settle();
    EXPECT_EQ(warnings(), before + 1) << "the frame-rate warning appears";
    settings->GetParam("_fps")->Value = 30.0f;
    panel->Activate(root, settings, false);
    Settle();
    EXPECT_EQ(warnings(), before);
}

} // namespace
