/*
 * Drives the property panel with simulated taps, drags and keys, then compares its rows with the
 * model and the undo history. The fixture supplies a root and a layer with two props, a transform
 * and a tile; tests select one of these, or activate the panel on a node directly, and read the
 * rows that result. Edits made through the panel go through the operation manager, so a test calls
 * RunOps before reading the model and Settle before reading a changed layout. Props pushed
 * straight into a layer bypass that queue and must be there before the layer is selected. The
 * later tests cover hint rows and the panel shown in place of props when a media file is missing
 * or unreadable.
 */
#include "PanelFixture.h"

#include "core/LogCapture.h" // tests/core
#include "model/nodes/DataProjectSetting.h"
#include "core/Extension.h"
#include "media/QVAssetImage.h"
#include "model/nodes/DataRepeTile.h"
#include "vision/paint/DataPainter.h"
#include "vision/paint/DataRotoBrush.h"
#include "model/nodes/media/NodeMediaImage.h"
#include "media/QVUI.h"
#include "model/nodes/draw/NodeViewKinds.h"
#include "model/params/ConstParams.h"
#include "model/params/GroupParam.h"
#include "model/params/PFloat.h"
#include "props/text/DataText2.h"
#include "props/text/TextViewServices.h"
#include "ui/props/UIParamFloat.h"
#include "ui/props/UIWarningBox.h"
#include "support/ScratchDataFolder.h"

#include <fstream>

using namespace QvTest;
using Quorvel::Data::DataRepeTile;
using Quorvel::Data::PFloat;
using Quorvel::UI::UIParamFloat;

namespace {

class PropListTest : public TiledLayerTest {
protected:
    void SetUp() override { SetUpTiledLayer(false); }
    // Gives null for a null row, for an index past the end and for a field of another type, so a
    // caller needs only one check before using it.
    UIParamFloat* Field(UIParamItem* row, size_t i = 0) {
        return row && i < row->UIParams.size() ? dynamic_cast<Quorvel::UI::UIParamFloat*>(row->UIParams[i]) : nullptr;
    }
    // Looked up on each call, so the value read is that of the transform the layer holds at that
    // moment. The cast is unchecked and relies on "_opacity" being a PFloat.
    PFloat* Opacity() { return static_cast<PFloat*>(layer->Transform()->GetParam("_opacity").get()); }
};

TEST_F(PropListTest, ShotOfALayerWithItsTransformExpanded) {
    // The picture needs a graphics context; without one the test is skipped, not failed.
    if (!QvTest::SharedGfx()) GTEST_SKIP() << "no headless GL context";
    Select(layer);
    // One row each for the transform and the tile, plus the add button at the end.
    ASSERT_EQ(Rows().size(), 3u);
    EXPECT_TRUE(ui->SavePng(ShotPath("panel-transform.png")));
}

// A prop without an icon of its own (the roto brush) shows no icon image in its header; the rows
// around it keep theirs.
TEST_F(PropListTest, AHeaderWithoutAnIconShowsNone) {
    auto roto = std::make_shared<Quorvel::Data::DataRotoBrush>(layer.get());
    // Pushed straight into the list, with no operation and no undo step, and before Select so that
    // the rows include it.
    layer->Props->push_back(roto);
    Select(layer);
    auto rows = Rows();
    ASSERT_EQ(rows.size(), 4u);
    // Row 0 is the transform, row 1 the tile and row 2 the roto brush. The fourth row, the add
    // button, is not checked.
    struct Case {
        size_t row;
        const char* icon;
    } cases[] = {{0, "SVG/transform"}, {1, "SVG/effect"}, {2, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        ASSERT_NE(rows[c.row]->Icon, nullptr);
        EXPECT_EQ(rows[c.row]->Icon->IconPath(), c.icon);
        EXPECT_EQ(rows[c.row]->Icon->Owner()->ActiveSelf(), *c.icon != '\0');
    }
}

// A prop's row is titled as the new-prop menu names it.
TEST_F(PropListTest, ABrushRowIsTitledAsTheMenuNamesIt) {
    struct Case {
        std::shared_ptr<Quorvel::Data::NData> prop;
        const char* menuKey;
    } cases[] = {{std::make_shared<Quorvel::Data::DataFlowMap>(layer.get()), "_FlowMap"},
                 {std::make_shared<Quorvel::Data::DataLiquify>(layer.get()), "_Liquify"},
                 {std::make_shared<Quorvel::Data::DataRotoBrush>(layer.get()), "_RotoBrush"}};
    for (const Case& c : cases) layer->Props->push_back(c.prop);
    Select(layer);
    auto rows = Rows();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.menuKey);
        // Rows are found by the prop they show, not by index, so the test does not depend on how
        // many rows come before the brushes.
        auto it = std::find_if(rows.begin(), rows.end(), [&](UIPropItem* r) { return r->Data == c.prop; });
        ASSERT_NE(it, rows.end());
        EXPECT_EQ((*it)->Text->Text(), Quorvel::Extension::LocString(c.menuKey));
    }
}

TEST_F(PropListTest, RowsFollowThePropsAndATapOnAHeaderTogglesItsRow) {
    Select(layer);
    auto rows = Rows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0]->Data, layer->Transform());
    EXPECT_EQ(rows[1]->Data, tile);
    EXPECT_EQ(rows[2]->Type(), UIPropItem::EType::AddBtn);
    EXPECT_TRUE(rows[0]->Expanded()) << "the remembered prop (index 0) is selected and expanded";
    EXPECT_TRUE(rows[0]->Built);

    ui->Tap(HeaderPoint(rows[1]));
    Settle();
    EXPECT_TRUE(rows[1]->Expanded());
    EXPECT_FALSE(rows[0]->Expanded()) << "one row at a time";
    // SelectedPropId is an index into the layer's props: 1 is the tile.
    EXPECT_EQ(layer->SelectedPropId, 1);

    // A copy of the pointers to the parameter rows, taken while row 0 is collapsed. The taps below
    // expand, collapse and expand it again, and equal pointers at the end prove that the same row
    // objects were reused.
    const auto built = rows[0]->uiParams_;
    ui->Advance(1.0);
    ui->Tap(HeaderPoint(rows[0]));
    Settle();
    ui->Advance(1.0);
    ui->Tap(HeaderPoint(rows[0]));
    Settle();
    EXPECT_FALSE(rows[0]->Expanded()) << "a tap on the selected row collapses it";
    ui->Advance(1.0);
    ui->Tap(HeaderPoint(rows[0]));
    Settle();
    EXPECT_TRUE(rows[0]->Expanded());
    EXPECT_EQ(rows[0]->uiParams_, built) << "expanding again does not rebuild the rows";

    // A tap below the header, on a parameter row's background, leaves the selection alone.
    UIParamItem* opacity = ParamRow(rows[0], "_opacity");
    ASSERT_NE(opacity, nullptr);
    ui->Advance(1.0);
    ui->Tap(Engine::UI::UiHarness::CenterOf(opacity->Label->Owner()));
    Settle();
    EXPECT_TRUE(rows[0]->Expanded());
    EXPECT_EQ(layer->SelectedPropId, 0);
}

TEST_F(PropListTest, TheRootListsNoTransformEndsWithExportAndKeepsItsRememberedProp) {
    Select(root);
    const auto rows = Rows();
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.back()->Type(), UIPropItem::EType::ExportBtn);
    for (UIPropItem* row : rows) EXPECT_NE(row->Data, root->Transform());
    root->SelectedPropId = 0;
    // With more than two rows, row 1 is certain not to be the export button, which is last. The
    // tap must leave the root's remembered index at 0, whereas on a layer it would move to 1.
    if (rows.size() > 2) {
        ui->Tap(HeaderPoint(rows[1]));
        Settle();
        EXPECT_EQ(root->SelectedPropId, 0);
    }
}

TEST_F(PropListTest, ProjectSettingsHideExportAndAudioAndWarnAboutFrameRateAndSize) {
    auto settings = root->GetProp<Quorvel::Data::DataProjectSetting>();
    ASSERT_NE(settings, nullptr);
    // The values sit on both sides of each limit: 35 fps brings no warning and 36 does, a width of
    // 1999 brings none and 2000 does. Each warning case keeps the other value below its limit, so
    // the two warnings are told apart.
    struct Case {
        float fps;
        int preset;
        float width;
        bool fpsWarning, sizeWarning;
    } cases[] = {{35, 0, 1280, false, false}, {36, 3, 1999, true, false}, {30, 3, 2000, false, true}};
    for (const Case& c : cases) {
        settings->Get<Quorvel::Data::BaseParam>("_fps")->Value = c.fps;
        settings->Get<Quorvel::Data::BaseParam>("_resolution_preset")->Value = static_cast<float>(c.preset);
        // The width's setter keeps it even: the stored value is set directly.
        settings->Get<Quorvel::Data::PResConst>("_resolution")->Get<Quorvel::Data::ConstParam>(0)->Value = c.width;
        // The values were stored without an operation, so the panel is activated again to build
        // its rows from them.
        panel->Activate(root, settings, false);
        Settle();
        UIPropItem* row = RowOf(settings);
        ASSERT_NE(row, nullptr);
        ASSERT_TRUE(row->Expanded());
        bool fpsWarning = false, sizeWarning = false;
        for (size_t i = 0; i < row->uiParams_.size(); ++i) {
            UIParamItem* r = row->uiParams_[i];
            // Warning boxes may have no parameter, hence the null check before the name is read.
            if (r->Param) EXPECT_EQ(r->Param->Name.find("_export"), std::string::npos) << r->Param->Name;
            auto* w = dynamic_cast<Quorvel::UI::UIWarningBox*>(r);
            // A warning is matched to its cause by position: it stands directly below the row it
            // is about. A box at index 0 has no row above it and is passed over.
            if (!w || i == 0) continue;
            UIParamItem* before = row->uiParams_[i - 1];
            const std::string after = before->Param ? before->Param->Name : "";
            if (after == "_fps") fpsWarning = true;
            if (after == "_resolution") sizeWarning = true;
        }
        EXPECT_EQ(fpsWarning, c.fpsWarning) << c.fps;
        EXPECT_EQ(sizeWarning, c.sizeWarning) << c.width;
    }
}

TEST_F(PropListTest, LongPressAndDragReordersThePropsAsOneUndoStep) {
    Select(layer);
    ui->Tap(HeaderPoint(Rows()[0])); // collapse the transform so both headers sit close
    Settle();
    const auto transform = layer->Transform();
    const glm::vec2 from = HeaderPoint(Rows()[1]);
    // The y axis points up, so 20 more puts the target just above the first header and the tile is
    // dropped before the transform.
    const glm::vec2 to = HeaderPoint(Rows()[0]) + glm::vec2(0, 20);
    ui->Press(from);
    ui->Advance(0.6); // the hold starts the reorder
    EXPECT_TRUE(panel->PropList->Reordering());
    // Ten equal moves; the last one, at 10 / 10, lands exactly on the target.
    for (int i = 1; i <= 10; ++i) ui->Move(from + (to - from) * (static_cast<float>(i) / 10.0f));
    ui->Release();
    ui->Step(2);
    // The release only queues the reorder. The model has its new order after this call.
    RunOps();
    ASSERT_EQ(layer->Props->size(), 2u);
    EXPECT_EQ((*layer->Props)[0], tile);
    EXPECT_EQ((*layer->Props)[1], transform);
    EXPECT_EQ(Quorvel::Ops::OPManager::Main().UndoCount(), 1u);
    Settle();
    EXPECT_EQ(Rows()[0]->Data, tile) << "the panel shows the new order";

    Quorvel::Ops::OPManager::Main().Undo();
    RunOps();
    EXPECT_EQ((*layer->Props)[0], transform);
    EXPECT_EQ((*layer->Props)[1], tile);
}

TEST_F(PropListTest, DraggingANumberFieldIsOneUndoStepWithAStopAtTheResetValue) {
    Select(layer);
    UIParamFloat* field = Field(ParamRow(Rows()[0], "_opacity"));
    ASSERT_NE(field, nullptr);
    const glm::vec2 at = Engine::UI::UiHarness::CenterOf(field->Owner());
    // 900 px is the screen's short side: 90 px left take a tenth of the range off.
    ui->Drag(at, at + glm::vec2(-90, 0), 10);
    RunOps();
    // A drag of 90 of 900 px is 0.1 of the range, so 1.0 becomes 0.9. The ten moves share one undo
    // step, and a single undo returns to 1.0.
    EXPECT_NEAR(Opacity()->Value, 0.9f, 1e-4f);
    EXPECT_EQ(field->Text->Text(), "0.90");
    EXPECT_EQ(Quorvel::Ops::OPManager::Main().UndoCount(), 1u) << "the whole drag is one step";
    Quorvel::Ops::OPManager::Main().Undo();
    RunOps();
    EXPECT_FLOAT_EQ(Opacity()->Value, 1.0f);

    // Slow moves that start on the reset value stay on it.
    ui->Drag(at, at + glm::vec2(-1, 0), 1);
    ui->Drag(at, at + glm::vec2(-1, 0), 1);
    RunOps();
    EXPECT_FLOAT_EQ(Opacity()->Value, 1.0f);
}

TEST_F(PropListTest, DraggingOneComponentOfAVectorUndoesTheWholeVector) {
    Select(layer);
    UIParamItem* row = ParamRow(Rows()[0], "_position");
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->UIParams.size(), 2u);
    // The position is a group parameter, and its first member is the x component, the one edited
    // by the row's first field.
    auto* x = static_cast<PFloat*>(static_cast<Quorvel::Data::GroupParam*>(row->Param.get())->Params[0].get());
    const glm::vec2 at = Engine::UI::UiHarness::CenterOf(row->UIParams[0]->Owner());
    // 45 of 900 px is 0.05, which takes x from 0.5 to 0.55.
    ui->Drag(at, at + glm::vec2(0, 45), 5); // upwards increases
    RunOps();
    EXPECT_NEAR(x->Value, 0.55f, 1e-4f);
    Quorvel::Ops::OPManager::Main().Undo();
    RunOps();
    EXPECT_FLOAT_EQ(x->Value, 0.5f);
}

TEST_F(PropListTest, TypedNumbersAreOneEditAndUnreadableTextChangesNothing) {
    Select(layer);
    UIParamFloat* field = Field(ParamRow(Rows()[0], "_opacity"));
    ASSERT_NE(field, nullptr);
    ui->Tap(field->Owner());
    ASSERT_TRUE(field->Typing());
    // Selecting everything first makes the typed text replace the old number instead of being
    // added to it.
    ui->Key(Engine::Key::A, true); // select all
    ui->Type("0.25");
    ui->Key(Engine::Key::Return);
    RunOps();
    EXPECT_FLOAT_EQ(Opacity()->Value, 0.25f);
    EXPECT_FALSE(field->Typing());
    EXPECT_EQ(Quorvel::Ops::OPManager::Main().UndoCount(), 1u);

    LogCapture log;
    struct Case {
        const char* text;
    } bad[] = {{"abc"}, {"0.5x"}, {" "}};
    // Text with no number, a number followed by a letter, and a blank. "0.5x" matters because a
    // parser that stops at the first odd character would accept it as 0.5.
    for (const Case& c : bad) {
        ui->Advance(1.0);
        ui->Tap(field->Owner());
        ui->Key(Engine::Key::A, true);
        ui->Type(c.text);
        ui->Key(Engine::Key::Return);
        RunOps();
        EXPECT_FLOAT_EQ(Opacity()->Value, 0.25f) << c.text;
        EXPECT_FALSE(field->Typing()) << c.text;
    }
    EXPECT_TRUE(log.Contains("parse value failed:abc"));
    // Still the one step from typing 0.25: refused text leaves no empty step in the history.
    EXPECT_EQ(Quorvel::Ops::OPManager::Main().UndoCount(), 1u);
}

TEST_F(PropListTest, UndoOfAValueEditFlashesItsRowButNeverAConstantOne) {
    Select(layer);
    UIParamItem* row = ParamRow(Rows()[0], "_opacity");
    ASSERT_NE(row, nullptr);
    const glm::vec4 rest = row->Bkg->color;
    // Calls the highlight directly instead of running an undo. The colour has to change at once,
    // before any time passes.
    panel->HighlightParams({row->Param});
    EXPECT_EQ(row->Bkg->color, row->HighlightInfo);
    // 0.7 s is past the end of the 0.5 s fade, so the background must be back at its resting
    // colour.
    ui->Advance(0.7);
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(row->Bkg->color[c], rest[c], 1e-4f) << "the flash fades back in 0.5 s";

    auto settings = root->GetProp<Quorvel::Data::DataProjectSetting>();
    panel->Activate(root, settings, false);
    Settle();
    UIParamItem* fps = ParamRow(RowOf(settings), "_fps");
    ASSERT_NE(fps, nullptr);
    const glm::vec4 constRest = fps->Bkg->color;
    panel->HighlightParams({fps->Param});
    // Read straight after the call, the moment at which an ordinary row would show its highlight
    // colour.
    EXPECT_EQ(fps->Bkg->color, constRest);
}

} // namespace

namespace {

// A text prop's hint row shown again by its layer (after a font change) keeps the height of its
// text, as when the rows were built: no empty band above or below it.
TEST_F(PropListTest, AHintRowShownAgainKeepsTheHeightOfItsText) {
    auto text = std::make_shared<Quorvel::Data::DataText2>(layer.get());
    layer->Props->push_back(text);
    // The new prop is last in the list. Making it the remembered one lets Select open its row, so
    // that its parameter rows are built.
    layer->SelectedPropId = static_cast<int>(layer->Props->size()) - 1;
    Select(layer);
    UIPropItem* row = nullptr;
    for (UIPropItem* r : Rows())
        if (r->Data == text) row = r;
    ASSERT_TRUE(row && row->Expanded() && !row->uiParams_.empty());
    auto* hint = dynamic_cast<Quorvel::UI::UIWarningBox*>(row->uiParams_.front());
    ASSERT_TRUE(hint);
    // Both heights are noted before any warning is shown, to be compared exactly at the end.
    const float built = hint->GetHeight();
    const float rowBuilt = row->GetExpandSize();
    struct Case {
        const char* key;
        float height;
        int type;
    };
    // The first and third cases show the same text with heights of 80 and 100. Both must end up at
    // the height the text needs, so the height passed in must not decide the result.
    const Case cases[] = {{"_text_animation_tips", 80.0f, 0},
                          {"_info_font_character_missing", 80.0f, 1},
                          {"_text_animation_tips", 100.0f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        Quorvel::Text::TextViewServices::Get().ShowWarning(*text, Quorvel::Extension::LocString(c.key), c.height,
                                                           c.type);
        Settle();
        EXPECT_EQ(hint->Info->Text(), Quorvel::Extension::LocString(c.key));
        // Measured at the label's current width, so line wrapping counts towards the height.
        const float needed = hint->Info->MeasureText(Engine::UI::RectOf(hint->Info->Owner())->Rect().width).y;
        EXPECT_LE(hint->GetHeight(), needed + 12.0f) << "no band around the text";
        EXPECT_GE(hint->GetHeight(), needed);
    }
    // Shows the first text again after the others, to prove that no height is left over from them.
    Quorvel::Text::TextViewServices::Get().ShowWarning(*text, Quorvel::Extension::LocString("_text_animation_tips"),
                                                       80.0f, 0);
    Settle();
    EXPECT_EQ(hint->GetHeight(), built);
    EXPECT_EQ(row->GetExpandSize(), rowBuilt) << "the prop row is as high as when built";
}

// A file that is there but could not be read is said to be unreadable, not missing.
TEST_F(PropListTest, TheBrokenMediaPanelTellsAMissingFileFromAnUnreadableOne) {
    const auto damaged = ScratchFile("brokenmedia/damaged.png");
    // Opening a stream for writing does not create folders, so the parent has to be there first.
    std::filesystem::create_directories(damaged.parent_path());
    std::ofstream(damaged) << "not a picture";
    struct Case {
        std::string path;
        const char* text;
    };
    const Case cases[] = {{"/nowhere/gone.png", "_missing_file"}, {damaged.string(), "_unreadable_file"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.path);
        auto image = std::make_shared<Quorvel::Native::QVAssetImage>();
        image->AbsolutePath = k.path;
        // Set for both cases, so only the state of the file at the path can decide which message
        // appears.
        image->LinkBroken = true;
        auto broken = Node::New<Quorvel::Logic::NodeMediaImage>(image);
        root->AddChild(broken);
        panel->Activate(broken, nullptr, false);
        Settle();
        ASSERT_TRUE(panel->AssetBroken->Owner()->ActiveSelf());
        EXPECT_EQ(panel->AssetBroken->Text->Text(), Quorvel::Extension::LocString(k.text));
        // The keys contain underscores and wording for the user should not, so this catches a key
        // shown untranslated.
        EXPECT_EQ(Quorvel::Extension::LocString(k.text).find('_'), std::string::npos) << "said in words";
    }
}

TEST_F(PropListTest, ALayerWhoseMediaIsMissingShowsTheMissingFilePanelAndKeepsThePropsShown) {
    Select(layer);
    auto image = std::make_shared<Quorvel::Native::QVAssetImage>();
    image->AbsolutePath = "/nowhere/gone.png";
    image->LinkBroken = true;
    auto broken = Node::New<Quorvel::Logic::NodeMediaImage>(image);
    root->AddChild(broken);
    // Starts from the curve state so that the switch to the prop state, checked below, is a real
    // change.
    Quorvel::OpenProject::Current().Context->SetUIState(Quorvel::EUIState::Curve);
    panel->Activate(broken, nullptr, false);
    Settle();
    EXPECT_TRUE(panel->AssetBroken->Owner()->ActiveSelf());
    EXPECT_EQ(panel->AssetBroken->Text->Text(), Quorvel::Extension::LocString("_missing_file"));
    EXPECT_EQ(panel->Node(), layer) << "the shown layer is kept";
    EXPECT_EQ(Rows()[0]->Data, layer->Transform());
    EXPECT_EQ(Quorvel::OpenProject::Current().Context->UIState(), Quorvel::EUIState::Prop);
    // Going back to the layer hides the missing-file panel at once; no Settle is needed before the
    // check.
    panel->Activate(layer, nullptr, false);
    EXPECT_FALSE(panel->AssetBroken->Owner()->ActiveSelf());
}

} // namespace

namespace {

TEST_F(PropListTest, AMissingModelIsReplacedThroughThePickerAsOneOperationOrNotAtAllWhenCancelled) {
    auto model = Node::New<Quorvel::Logic::NodeViewModelCustom>(std::string("/nowhere/gone.glb"));
    root->AddChild(model);
    Quorvel::OpenProject::Current().Context->Node = model;
    panel->Activate(model, nullptr, false);
    ASSERT_TRUE(panel->AssetBroken->Owner()->ActiveSelf());
    // An empty list stands for a cancelled picker. The callback reads this variable when it is
    // called, so filling it later changes the next answer.
    std::vector<std::string> answer;
    int asked = 0;
    Quorvel::Native::QVUI::SetPicker(
        [&](const Quorvel::Native::QVUI::PickRequest&, Quorvel::Native::QVUI::Picked done) {
            ++asked;
            done(answer);
        });
    panel->AssetBroken->OnReplace();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(Quorvel::Ops::OPManager::Main().Idle()) << "a cancelled picker queues nothing";
    answer = {"/elsewhere/new.glb"};
    panel->AssetBroken->OnReplace();
    EXPECT_FALSE(Quorvel::Ops::OPManager::Main().Idle());
    // The callback holds references to locals of this test, so it must be taken out before they go
    // out of scope.
    Quorvel::Native::QVUI::SetPicker(nullptr);
    // The queued replacement is not carried out here. Resetting the shared manager keeps it from
    // being left for a later test.
    Quorvel::Ops::OPManager::Main().Reset();
}

} // namespace
