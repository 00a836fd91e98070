/*
 * Covers the band and wiggle settings of a parameter, and how the panel moves between its editors
 * and restores the state it was opened from. The settings appear as rows that follow the chosen
 * type and component, so tests read the row list again after each change. With the vector linked,
 * a setting changed on one component must show up on the other, and an undo has to reach both. The
 * last test replaces the fixture's selection state with that of the clip editor.
 */
#include "core/Extension.h"
#include "CurvesFixture.h"

#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "model/params/PEnum.h"
#include "ui/curves/UIBands.h"
#include "ui/curves/UICurveEditor.h"
#include "ui/curves/UICurveEditorSimple.h"
#include "ui/curves/UIExpressionEditor.h"
#include "ui/curves/UIInfluencerEditor.h"
#include "ui/curves/UIParamHeader.h"

using namespace QvTest;
using Quorvel::EUIState;
using Quorvel::UI::UIInfluencerEditor;

namespace {

class InfluencerEditorTest : public CurvesTest {
protected:
    UIInfluencerEditor* Editor() { return panel->InfluencerEditor; }
    // Reads the rows as they stand at the call. The order counts, as the tests compare whole
    // lists.
    std::vector<std::string> RowNames() {
        std::vector<std::string> names;
        for (auto* r : Editor()->Rows) names.push_back(r->Param()->Name);
        return names;
    }
};

TEST_F(InfluencerEditorTest, TappingABandSetsTheChannelAsOneEdit) {
    Open(EUIState::Band);
    // Opening the editor is enough to switch the influence on, for the vector as well as for each
    // component.
    EXPECT_TRUE(position->BandEnabled);
    EXPECT_TRUE(position->Params[0]->BandEnabled && position->Params[1]->BandEnabled);
    EXPECT_EQ(Editor()->CurSelectedParam(), position->Params[0]) << "the first component the first time";
    EXPECT_EQ(RowNames(), (std::vector<std::string>{"_band_frequency_channel", "_band_range_scale", "_band_amp",
                                                    "_band_amp_mult", "_enable"}));
    Editor()->Bands->RefreshCorners();
    const auto bars = Engine::UI::RectOf(Editor()->Bands->Owner())->WorldRect();
    // There are 31 bars, numbered 0 to 30. The first two taps land one unit inside either end; the
    // third, at 10.5 / 31 of the width, hits the middle of bar 10.
    struct Case {
        float at;
        int band;
    } cases[] = {{bars.Max().x - 1.0f, 30}, {bars.x + 1.0f, 0}, {bars.x + bars.width * 10.5f / 31.0f, 10}};
    for (const auto& c : cases) {
        ui->Tap({c.at, bars.Center().y});
        ASSERT_TRUE(Ops().RunAll());
        EXPECT_EQ(Editor()->Bands->CurIndex(), c.band);
        // The channel is stored as the band number plus 0.1, so a tap on band 30 stores 30.1 while
        // the index still reads 30.
        EXPECT_NEAR(position->Params[0]->BandChannel()->Value, c.band + 0.1f, 1e-5f);
        EXPECT_NEAR(position->Params[1]->BandChannel()->Value, c.band + 0.1f, 1e-5f) << "linked: copied across";
    }
    // One undo step for each of the three taps; the copy to the linked component adds none.
    EXPECT_EQ(Ops().UndoCount(), 3u);
    Ops().ClearUndoStack();
    ui->Drag({bars.x + 2.0f, bars.Center().y}, {bars.x + bars.width * 0.5f, bars.Center().y}, 10);
    ASSERT_TRUE(Ops().RunAll());
    EXPECT_EQ(Ops().UndoCount(), 1u) << "a drag across the bars is one edit";
    // The drag ends at half the width, which is 15.5 of 31 bars and so falls in bar 15.
    EXPECT_EQ(Editor()->Bands->CurIndex(), 15);
}

TEST_F(InfluencerEditorTest, WiggleRowsFollowTheTypeAndTheComponentPicked) {
    Open(EUIState::Wiggle);
    EXPECT_TRUE(position->WiggleEnabled);
    EXPECT_FALSE(Editor()->Bands->Owner()->ActiveSelf());
    EXPECT_EQ(RowNames(), (std::vector<std::string>{"_wiggle_type", "_wiggle_freq", "_wiggle_amp", "_wiggle_octaves",
                                                    "_wiggle_amp_mult", "_wiggle_phase"}));
    // The second value in the header belongs to y, and tapping it makes that component the one
    // whose settings the rows show.
    ui->Tap(Editor()->Header()->Values[1]->Owner());
    EXPECT_EQ(Editor()->CurSelectedParam(), position->Params[1]);
    // Compares only the last two characters, so the test does not depend on how the parameter's
    // name is worded.
    EXPECT_EQ(Editor()->Header()->Name->Text().substr(Editor()->Header()->Name->Text().size() - 2), ":Y");
    position->Params[1]->WiggleType()->Set(1, true); // sine: no octaves
    // The rows follow the change at once, with no frame stepped in between. The amplitude
    // multiplier goes along with the octaves.
    EXPECT_EQ(RowNames(), (std::vector<std::string>{"_wiggle_type", "_wiggle_freq", "_wiggle_amp", "_wiggle_phase"}));
    EXPECT_FLOAT_EQ(position->Params[0]->WiggleType()->Value, 1.0f) << "linked: the type is copied";

    // Dragging a setting's value a quarter of the drag span raises it by a quarter of its range,
    // and the linked vector's other component follows; one undo step puts both back.
    Quorvel::UI::UIParamHeader* amp = Editor()->Rows[2];
    // The rows were rebuilt for the sine type, so the name is checked before the row at index 2 is
    // dragged.
    ASSERT_EQ(amp->Param()->Name, "_wiggle_amp");
    Ops().ClearUndoStack();
    const glm::vec2 at = Engine::UI::UiHarness::CenterOf(amp->Values[0]->Owner());
    ui->Drag(at - glm::vec2(50, 0), at + glm::vec2(50, 0), 10);
    ASSERT_TRUE(Ops().RunAll());
    EXPECT_EQ(Ops().UndoCount(), 1u);
    // The formula counts 92 of the 100 units dragged: 92 / 400 of a range of 2 is 0.46, which
    // takes the value from 0.5 to about 0.96.
    EXPECT_NEAR(position->Params[1]->WiggleAmp()->Value, 0.5f + 2.0f * (100.0f - 8.0f) / 400.0f, 0.02f);
    EXPECT_FLOAT_EQ(position->Params[0]->WiggleAmp()->Value, position->Params[1]->WiggleAmp()->Value);
    Undo();
    EXPECT_FLOAT_EQ(position->Params[1]->WiggleAmp()->Value, 0.5f);
    EXPECT_FLOAT_EQ(position->Params[0]->WiggleAmp()->Value, 0.5f) << "the copy follows the undone value";

    // The button switches the wiggle off on the vector and on both components, and closes the
    // panel as well.
    ui->Tap(Editor()->Button->Owner());
    EXPECT_FALSE(position->WiggleEnabled || position->Params[0]->WiggleEnabled || position->Params[1]->WiggleEnabled);
    EXPECT_FALSE(Quorvel::UI::UIParamEditor::IsShown());
}

// The wiggle type is a choice: its row says which in words, and a tap steps to the other one.
TEST_F(InfluencerEditorTest, TheWiggleTypeRowShowsItsChoiceInWords) {
    Open(EUIState::Wiggle);
    ASSERT_FALSE(Editor()->Rows.empty());
    // Looks the row up at each use, because a tap on the choice may rebuild the rows and leave an
    // old pointer stale.
    auto typeRow = [&] { return Editor()->Rows[0]; };
    ASSERT_EQ(typeRow()->Param()->Name, "_wiggle_type");
    // Compares with the table's entry and not with a fixed word, so the test holds in whatever
    // language is loaded.
    EXPECT_EQ(typeRow()->Values[0]->Text->Text(), Quorvel::Extension::LocString("_Noise"));
    ui->Tap(typeRow()->Values[0]->Owner());
    ASSERT_TRUE(Ops().RunAll());
    ASSERT_EQ(typeRow()->Param()->Name, "_wiggle_type");
    EXPECT_EQ(typeRow()->Values[0]->Text->Text(), Quorvel::Extension::LocString("_Sine"));
    // The comparisons above would also hold if the lookup merely handed the key back. This one
    // shows that there is a real entry.
    EXPECT_NE(Quorvel::Extension::LocString("_Sine"), "_Sine") << "the option has words in the table";
}

TEST_F(InfluencerEditorTest, TheSmoothingSwitchReadsAsItsListAndSaysOnOrOff) {
    Open(EUIState::Band);
    // The switch is the last row only while smoothing is off. Once on, further rows follow it, so
    // the second half of the test searches by name instead.
    auto smoothRow = [&] { return Editor()->Rows.back(); };
    ASSERT_EQ(smoothRow()->Param()->Name, "_enable");
    // The parameter is named "_enable", but its row must carry the label of the smoothing setting.
    EXPECT_EQ(smoothRow()->Name->Text(), Quorvel::Extension::LocString("_band_smooth"));
    EXPECT_EQ(smoothRow()->Values[0]->Text->Text(), Quorvel::Extension::LocString("_off"));
    ui->Tap(smoothRow()->Values[0]->Owner());
    ASSERT_TRUE(Ops().RunAll());
    ui->Step(2);
    // Switched on: the two decay settings join below the switch, which says so in words.
    std::vector<std::string> names;
    for (auto* r : Editor()->Rows) names.push_back(r->Param()->Name);
    EXPECT_EQ(names.back(), "_band_decrease_acc");
    // Without this flag a missing row would go unnoticed, since the loop would then check nothing.
    bool found = false;
    for (auto* r : Editor()->Rows)
        if (r->Param()->Name == "_enable") {
            found = true;
            EXPECT_EQ(r->Name->Text(), Quorvel::Extension::LocString("_band_smooth"));
            EXPECT_EQ(r->Values[0]->Text->Text(), Quorvel::Extension::LocString("_on"));
        }
    EXPECT_TRUE(found);
    EXPECT_NE(Quorvel::Extension::LocString("_on"), "_on") << "the words are in the table";
}

TEST_F(InfluencerEditorTest, PanelPicksEditorsAndANestedCurveReturnsToItsOwner) {
    Open(EUIState::Band);
    EXPECT_EQ(Ctx().UIState(), EUIState::Band);
    EXPECT_EQ(Ctx().Param, position);
    // A setting's curve editor (opened from its row) comes back to the band editor when closed.
    auto range = std::dynamic_pointer_cast<Quorvel::Data::AnimParam>(
        position->Params[0]->NestedParams[1]); // _band_range_scale of the first component
    // The cast gives null if the setting is not an animated parameter, and the test needs one that
    // is marked as nested.
    ASSERT_TRUE(range && range->Nested);
    panel->Activate(EUIState::Curve, range, false);
    ui->Step(3);
    EXPECT_TRUE(panel->_CurveEditorSimple->IsOpen());
    EXPECT_FALSE(Editor()->Owner()->ActiveSelf());
    // Closing a nested curve leads back to its owner and leaves the panel shown. The same call
    // further down, made from a top-level editor, hides the panel and returns the state to Prop.
    panel->Deactivate(false, false);
    EXPECT_TRUE(Quorvel::UI::UIParamEditor::IsShown());
    EXPECT_TRUE(Editor()->Owner()->ActiveSelf());
    EXPECT_EQ(Editor()->Param(), position);
    EXPECT_EQ(Ctx().UIState(), EUIState::Band);

    // The setting chooses the curve editor at each opening.
    Quorvel::PlayerConfig::SetCurveEditorMode(Quorvel::ECurveEditorMode::Full);
    // The mode was changed after the simple editor had been used, and this opening must already
    // follow it.
    Open(EUIState::Curve);
    EXPECT_TRUE(panel->_CurveEditor->IsOpen());
    EXPECT_FALSE(panel->_CurveEditorSimple->IsOpen());
    EXPECT_FALSE(Editor()->Owner()->ActiveSelf());
    Open(EUIState::Expression);
    // Changing to another kind of editor has to close the one before it, so that only one is open
    // in the panel.
    EXPECT_FALSE(panel->_CurveEditor->IsOpen());
    EXPECT_TRUE(panel->ExpressionEditor->Owner()->ActiveSelf());
    panel->Deactivate(false, false);
    EXPECT_FALSE(Quorvel::UI::UIParamEditor::IsShown());
    EXPECT_EQ(Ctx().UIState(), EUIState::Prop);
}

} // namespace

namespace {

TEST_F(CurvesTest, OpeningFromTheClipEditorSelectsItsLayerAndClosingRestoresTheSelection) {
    auto other = Quorvel::Logic::Node::New<Quorvel::Logic::Node>(Quorvel::Logic::ENode::Normal);
    root->AddChild(other);
    auto otherPos = std::dynamic_pointer_cast<Quorvel::Data::AnimParam>(other->Transform()->GetParam("_position"));
    // Has the hook report success for any call, so the selection does not depend on real panels
    // being present.
    Quorvel::Ops::EditorHooks::Get().SelectInPanels = [](const auto&, bool) { return true; };
    Ctx().TimeEditorOpened = true;
    Ctx().SelectedTimeEditorNode = other;
    // The parameter belongs to a node other than the selected layer. Opening it with the clip
    // editor open moves the selection to that node.
    panel->Activate(EUIState::Wiggle, otherPos, false);
    EXPECT_EQ(Ctx().Node, other);
    EXPECT_EQ(Ctx().UIState(), EUIState::Wiggle);
    panel->Deactivate(false, false);
    EXPECT_EQ(Ctx().Node, layer) << "the layer selected before opening";
    EXPECT_FALSE(Quorvel::UI::UIParamEditor::IsShown());

    // An edit made while it is open re-shows it, as the editor shell does after every edit:
    // closing still goes back to the layer selected before the opening.
    Ctx().SelectedTimeEditorNode = other;
    panel->Activate(EUIState::Expression, otherPos, false);
    ASSERT_EQ(Ctx().Node, other);
    // By now the current node is already the other one. If this second activation recorded the
    // selection again, closing would go back to that node and not to the layer.
    panel->Activate(EUIState::Expression, otherPos, false);
    EXPECT_EQ(Ctx().Node, other);
    panel->Deactivate(false, false);
    EXPECT_EQ(Ctx().Node, layer) << "the layer selected before the first opening";

    // A selection elsewhere closes the panel without restoring anything.
    Ctx().TimeEditorOpened = false;
    Open(EUIState::Curve);
    ASSERT_TRUE(Quorvel::UI::UIParamEditor::IsShown());
    // Unlike Deactivate on a nested curve, this leaves no editor open to return to: both the panel
    // and its curve editor must be closed.
    panel->CloseForSelection();
    EXPECT_FALSE(Quorvel::UI::UIParamEditor::IsShown());
    EXPECT_FALSE(panel->CurveEditor()->IsOpen());
}

} // namespace
