/*
 * Checks the parameter rows of the property panel from the controls they are built with to the
 * edits they make. Each test adds parameters to the probe prop of a 10 s layer, selects the layer
 * so that rows are built, and then taps, types or calls a row's handlers. Edits go through the
 * main operation manager, so tests run its queue before reading values and count undo steps to see
 * that one action is one edit. Rows can be rebuilt or reused after a change, which is why many
 * tests look them up again by name. The later tests cover menus, canvas tools, option lists and
 * font import, some of them with state shared by the whole process that they put back at the end.
 */
#include "ui/kit/UIStyle.h"
#include "PanelFixture.h"
#include "RowProbe.h"

#include "engine/gpu/RenderTexture.h"
#include "ui/explorer/ExplorerData.h"
#include "ui/explorer/UIExplorer.h"
#include "ui/explorer/items/UIExplorerItemNavigation.h"

#include "engine/gpu/CommandBuffer.h"
#include "model/params/ConstParams.h"
#include "model/params/GroupParam.h"
#include "model/params/PBool.h"
#include "model/params/PFloat.h"
#include "model/params/PKeyFrame.h"
#include "model/params/PList.h"
#include "model/params/PText.h"
#include "render/RenderManager.h"
#include "ui/props/PSwap.h"
#include "ui/props/PropTemplates.h"
#include "ui/props/PSync.h"
#include "ui/props/UIParamCycle.h"
#include "ui/props/UIParamFloat.h"
#include "ui/props/UIParamItemAnim.h"
#include "ui/props/UIParamItemList.h"
#include "ui/props/UIParamText.h"
#include "ui/props/UIPropItemInstance.h"
#include "ui/props/UITextParam.h"
#include "ui/kit/UIPopMenu.h"
#include "ui/explorer/UIExplorer.h"
#include "ui/props/UIParamEnum.h"
#include "props/effects/DataEffect.h"
#include "model/params/PEnum.h"
#include <algorithm>
#include "core/Env.h"
#include "core/Extension.h"
#include "media/QVUI.h"
#include "ui/kit/UIDlg.h"
#include "ui/kit/UIOverlay.h"
#include <fstream>
#include "engine/ui/Label.h"

using namespace QvTest;
using namespace Quorvel::Data;
using Quorvel::UI::UIParamItemAnim;
using Quorvel::UI::UIParamItemList;

namespace {

class ParamRowTest : public ProbePanelTest {
protected:
    // Shows the probe's row expanded and returns the row of `name`.
    UIParamItem* Show(const std::string& name) {
        // Rows are made for the parameters present at this moment, so a test adds and configures
        // its parameters before calling this. The result is null when the prop or the parameter
        // has no row.
        Select(layer);
        UIPropItem* row = RowOf(probe);
        return row ? ParamRow(row, name) : nullptr;
    }
    // The kinds of the controls and separators under a row's control group, left to right.
    static std::vector<std::string> Controls(UIParamItem* row) {
        std::vector<std::string> kinds;
        // Rows come in two layouts: some keep the group inside an upper container, others directly
        // under the row. The nested path is tried first.
        Engine::SceneObject* group = row->Owner()->FindChild("UpContainer/Group");
        if (!group) group = row->Owner()->FindChild("Group");
        for (Engine::SceneObject* c : group->Children()) {
            if (!c->ActiveSelf()) continue;
            // Known controls are told apart by their component. Anything else is reported by its
            // object name, which is how the range separator comes out as "PRange".
            if (c->GetComponent<Quorvel::UI::UIParamFloat>()) kinds.push_back("field");
            else if (c->GetComponent<Quorvel::UI::UIParamCycle>()) kinds.push_back("cycle");
            else if (c->GetComponent<Quorvel::UI::PSync>()) kinds.push_back("link");
            else if (c->GetComponent<Quorvel::UI::PSwap>()) kinds.push_back("swap");
            else kinds.push_back(c->Name());
        }
        return kinds;
    }
};

TEST_F(ParamRowTest, EachParameterKindGetsItsControls) {
    auto plain = probe->AddParam(
        std::make_shared<PVector2>("_plain", glm::vec2(0), glm::vec2(0), glm::vec2(1), probe.get()));
    auto linked = probe->AddParam(
        std::make_shared<PVector2>("_linked", glm::vec2(0), glm::vec2(0), glm::vec2(1), probe.get()));
    // Both marks are set on purpose, to show which separator is used when a vector could have
    // either.
    linked->CanSync = true;
    linked->IsRange = true;
    auto range = probe->AddParam(
        std::make_shared<PVector2>("_range", glm::vec2(0), glm::vec2(0), glm::vec2(1), probe.get()));
    range->IsRange = true;
    // A cycle of 0 counts as no cycle, so this row gets a plain field, while 360 on the next
    // parameter gives the cycle control.
    probe->AddParam(std::make_shared<PFloat>("_zero_cycle", 0, 0, 1, nullptr, probe.get()))->Cycle = 0;
    probe->AddParam(std::make_shared<PFloat>("_angle", 0, 0, 360, nullptr, probe.get()))->Cycle = 360;
    auto res = probe->AddParam(std::make_shared<PResConst>("_res", probe.get()));
    res->Add(std::make_shared<PFloatConst>("_w", 640, 2, 4000, probe.get()));
    res->Add(std::make_shared<PFloatConst>("_h", 360, 2, 4000, probe.get()));
    struct Case {
        const char* name;
        std::vector<std::string> controls;
    } cases[] = {
        {"_plain", {"field", "field"}},
        {"_linked", {"field", "link", "field"}}, // the link wins over the range mark
        {"_range", {"field", "PRange", "field"}},
        {"_zero_cycle", {"field"}},
        {"_angle", {"cycle"}},
        {"_res", {"field", "swap", "field"}},
    };
    Select(layer);
    for (const Case& c : cases) {
        UIParamItem* row = ParamRow(RowOf(probe), c.name);
        ASSERT_NE(row, nullptr) << c.name;
        EXPECT_EQ(Controls(row), c.controls) << c.name;
    }
    // Forced linking (the parameter editor's row) shows the link on a vector that cannot sync.
    std::vector<Quorvel::UI::UIParam*> controls;
    Engine::SceneObject* scratch = Engine::UI::CreateUiObject("Scratch", editor);
    // The last argument forces the link. The same vector had two bare fields in its own row above,
    // so the third child can only come from that argument.
    UIParamItem::CreateParam(nullptr, plain, scratch, controls, true);
    ASSERT_EQ(scratch->Children().size(), 3u);
    // The link stands between the two fields, at index 1 of 3.
    EXPECT_NE(scratch->Children()[1]->GetComponent<Quorvel::UI::PSync>(), nullptr);
    EXPECT_EQ(controls.size(), 2u) << "the link is not a value control";
}

TEST_F(ParamRowTest, AnAnimatedRowExpandsOnlyWithTheCurveEditorAndThenKeysAutomatically) {
    auto curved = probe->AddParam(std::make_shared<PFloat>("_curved", 0, 0, 1, nullptr, probe.get()));
    auto flat = probe->AddParam(std::make_shared<PFloat>("_flat", 0, 0, 1, nullptr, probe.get()));
    // With the wiggle style the parameter is not edited by the curve editor, so the row has no
    // strip to open and the expand call below must change nothing.
    flat->Style = static_cast<int>(EParamInfluencer::Wiggle);
    Select(layer);
    auto* curvedRow = static_cast<UIParamItemAnim*>(ParamRow(RowOf(probe), "_curved"));
    auto* flatRow = static_cast<UIParamItemAnim*>(ParamRow(RowOf(probe), "_flat"));
    const float h = Quorvel::UI::PropTemplates::ParamHeight();
    flatRow->OnExpand();
    EXPECT_FALSE(flat->Expanded);
    EXPECT_FALSE(flat->GetAutoKey());
    // The height tells whether the row really stayed shut: one row height when closed, two when
    // open, since the strip takes as much room as the controls.
    EXPECT_FLOAT_EQ(Engine::UI::RectOf(flatRow->Owner())->SizeDelta().y, h);
    curvedRow->OnExpand();
    EXPECT_TRUE(curved->Expanded);
    EXPECT_TRUE(curved->GetAutoKey());
    EXPECT_FLOAT_EQ(Engine::UI::RectOf(curvedRow->Owner())->SizeDelta().y, 2 * h);
    // The same call closes an open row, and automatic keying ends with it.
    curvedRow->OnExpand();
    EXPECT_FALSE(curved->GetAutoKey());
}

TEST_F(ParamRowTest, AddingAKeyOnAVectorComponentKeysTheWholeVector) {
    auto v = probe->AddParam(std::make_shared<PVector2>("_v", glm::vec2(0), glm::vec2(0), glm::vec2(1), probe.get()));
    // The new key goes to the layer's current time: 2 s of 10 s is 0.2.
    layer->CCurTime = 2.0f;
    auto* row = static_cast<UIParamItemAnim*>(Show("_v"));
    ASSERT_NE(row, nullptr);
    row->OnAddKey();
    RunOps();
    // The row adds a key to every component, so x and y keep matching key times.
    for (const auto& c : v->Params) ASSERT_EQ(c->KeyFrames.size(), 1u);
    EXPECT_NEAR(v->Params[1]->KeyFrames[0]->X(), 0.2f, 1e-5f);
    // Two keys were added but they form a single step, so one undo clears them together.
    EXPECT_EQ(Quorvel::Ops::OPManager::Main().UndoCount(), 1u);
    Quorvel::Ops::OPManager::Main().Undo();
    RunOps();
    EXPECT_TRUE(v->Params[0]->KeyFrames.empty());
}

TEST_F(ParamRowTest, DuplicatedKeysGoToThePlayHeadOrATenthAwayAndBecomeTheSelection) {
    auto p = probe->AddParam(std::make_shared<PFloat>("_p", 0, 0, 1, nullptr, probe.get()));
    auto key = p->ForceAddKeyFrame(0.2f);
    key->y_ = 0.7f;
    struct Case {
        // Times in seconds against key positions as fractions. Head at 6 s: the copy goes to 0.6.
        // Head at 2 s: that is 0.2, where the key already is, so the copy goes to 0.3. Head at
        // 2.02 s: 0.202 is still too close to the key, and the tenth is added to the head, giving
        // 0.302.
        float head, copyAt;
    } cases[] = {{6.0f, 0.6f}, {2.0f, 0.3f}, {2.02f, 0.302f}};
    auto* row = static_cast<UIParamItemAnim*>(Show("_p"));
    ASSERT_NE(row, nullptr);
    for (const Case& c : cases) {
        // Each case starts again from the one key at 0.2; without this the copy of the case before
        // would still be in the list.
        p->KeyFrames = {key};
        for (const auto& k : p->KeyFrames) k->SetSelected(false);
        key->SetSelected(true);
        layer->LocalTime = c.head;
        row->OnDuplicateKey();
        RunOps();
        ASSERT_EQ(p->KeyFrames.size(), 2u) << c.head;
        // In every case the copy lies after the original, so it is the second key.
        EXPECT_NEAR(p->KeyFrames[1]->X(), c.copyAt, 1e-4f) << c.head;
        EXPECT_FLOAT_EQ(p->KeyFrames[1]->Y(), 0.7f);
        EXPECT_FALSE(p->KeyFrames[0]->Selected());
        EXPECT_TRUE(p->KeyFrames[1]->Selected()) << "the copies are the selection";
    }
}

TEST_F(ParamRowTest, AListShowsVisibleChildrenAndRebuildsWhenTheirSwitchChanges) {
    auto list = probe->AddParam(std::make_shared<PList>("_section", "", "", probe.get()));
    auto on = std::make_shared<PBool>("_more_on", false, nullptr, probe.get());
    auto dependent = std::make_shared<PFloat>("_dependent", 0, 0, 1, nullptr, probe.get());
    // The switch is named by its path, list name first, and not by its own name alone.
    dependent->VisibilityDependBoolName = "_section/_more_on";
    auto hidden = std::make_shared<PFloat>("_never", 0, 0, 1, nullptr, probe.get());
    hidden->HideInUI = true;
    list->Add(on);
    list->Add(dependent);
    list->Add(hidden);
    list->Expanded = true;
    // Called after the list is filled, so that the switch named by the path is already in place.
    probe->OnFixRef(layer.get());
    auto* row = static_cast<UIParamItemList*>(Show("_section"));
    ASSERT_NE(row, nullptr);
    // Reads the rows afresh on each call, because changing the switch replaces the list's child
    // rows while the list row itself stays.
    auto names = [row] {
        std::vector<std::string> n;
        for (UIParamItem* r : row->ListParams()) n.push_back(r->Param->Name);
        return n;
    };
    // The switch is off, which hides the dependent value, and the third parameter is hidden
    // whatever the switch says.
    EXPECT_EQ(names(), std::vector<std::string>{"_more_on"});
    // No layout step follows: the list rebuilds within the call that changes the value.
    on->Set(1, true);
    EXPECT_EQ(names(), (std::vector<std::string>{"_more_on", "_dependent"}));
    EXPECT_EQ(row->FindParam(dependent)->Param, dependent);
    EXPECT_EQ(RowOf(probe)->FindParam(dependent)->Param, dependent) << "the prop row looks inside lists";
    // A pooled row must not react to the switch any more.
    Select(root);
    // Selecting the root took the probe's rows off the panel, and with them the listener the list
    // had put on the switch.
    EXPECT_TRUE(on->OnValueChanged.empty());
}

// A section of rows opens and closes from anywhere on its title bar, not only from its arrow.
TEST_F(ParamRowTest, ATapOnASectionsTitleOpensAndClosesIt) {
    auto list = probe->AddParam(std::make_shared<PList>("_section", "", "", probe.get()));
    list->Add(std::make_shared<PFloat>("_inner", 0, 0, 1, nullptr, probe.get()));
    probe->OnFixRef(layer.get());
    auto* row = static_cast<UIParamItemList*>(Show("_section"));
    ASSERT_NE(row, nullptr);
    ASSERT_FALSE(row->Expanded());
    Engine::SceneObject* title = row->Owner()->FindChild("Header/Label");
    ASSERT_NE(title, nullptr);
    ui->Tap(title);
    Settle();
    EXPECT_TRUE(list->Expanded) << "a tap on the title opens the section";
    // Opening the section can rebuild the panel's rows, so the row is looked up again before it is
    // used.
    row = static_cast<UIParamItemList*>(ParamRow(RowOf(probe), "_section"));
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->ListParams().size(), 1u);
    ui->Tap(row->Owner()->FindChild("Header/Label"));
    Settle();
    EXPECT_FALSE(list->Expanded) << "and a second tap closes it";
    row = static_cast<UIParamItemList*>(ParamRow(RowOf(probe), "_section"));
    ASSERT_NE(row, nullptr);
    // The section is closed at this point, so the arrow is tested from the same state as the first
    // tap on the title.
    ui->Tap(row->Owner()->FindChild("Header/Expand"));
    Settle();
    EXPECT_TRUE(list->Expanded) << "the arrow still opens it";
}

// Tab from a value being typed commits it and opens the next row's value, as a tap on it would;
// Shift+Tab goes back. The value fields are hidden until a tap opens them, and Tab reaches them.
TEST_F(ParamRowTest, TabCommitsTheValueAndOpensTheNextRowsValue) {
    auto first = probe->AddParam(std::make_shared<PFloat>("_first", 0, 0, 10, nullptr, probe.get()));
    auto second = probe->AddParam(std::make_shared<PFloat>("_second", 0, 0, 10, nullptr, probe.get()));
    auto buffer = std::make_shared<Engine::CommandBuffer>();
    Quorvel::Renderer::RenderManager::SharedCommandBuffer = buffer; // commits need it
    Select(layer);
    // Finds the control anew on each call, since committing a value may replace the rows, and a
    // pointer kept from before the commit could be stale.
    auto field = [this](const char* name) {
        return static_cast<Quorvel::UI::UIParamFloat*>(ParamRow(RowOf(probe), name)->UIParams.at(0));
    };
    ASSERT_FALSE(field("_second")->Typing());
    ui->Tap(field("_first")->Owner());
    ui->Step();
    ASSERT_TRUE(field("_first")->Typing());
    ui->Type("4");
    ui->Key(Engine::Key::Tab);
    ui->Step();
    // Tab only queues the change of the first value; it is applied here.
    RunOps();
    EXPECT_FLOAT_EQ(first->UIFloat(), 4.0f);
    EXPECT_FALSE(field("_first")->Typing());
    ASSERT_TRUE(field("_second")->Typing());
    // Typing alone would not show that the keyboard follows. The focus has to be on this field
    // too, or the next typed digit would go elsewhere.
    EXPECT_TRUE(field("_second")->InputField->IsFocused());
    ui->Type("7");
    // The third argument holds Shift. This also commits the 7 typed in the second field, just as
    // Tab did for the first.
    ui->Key(Engine::Key::Tab, false, true);
    ui->Step();
    RunOps();
    EXPECT_FLOAT_EQ(second->UIFloat(), 7.0f);
    EXPECT_TRUE(field("_first")->Typing()) << "Shift+Tab goes back";
    // The buffer is shared by the whole process; clearing it keeps this test's buffer from
    // reaching the tests that follow.
    Quorvel::Renderer::RenderManager::SharedCommandBuffer.reset();
}

TEST_F(ParamRowTest, TextsOfAnimatedParametersAreOneEditConstantOnesChangeAtOnce) {
    auto text = probe->AddParam(std::make_shared<PText>("_text", "old", probe.get()));
    auto constant = probe->AddParam(std::make_shared<PTextConst>("_label", "old", probe.get()));
    auto buffer = std::make_shared<Engine::CommandBuffer>();
    Quorvel::Renderer::RenderManager::SharedCommandBuffer = buffer; // commits need it
    Select(layer);
    auto field = [this](const char* name) {
        UIParamItem* row = ParamRow(RowOf(probe), name);
        return static_cast<Quorvel::UI::UIParamText*>(row->UIParams.at(0))->TextParam;
    };
    // Hands the text to the field's commit handler directly, without typing. For an animated
    // parameter this queues an operation, hence the run before the check.
    field("_text")->OnSet("new");
    RunOps();
    EXPECT_EQ(text->Text, "new");
    EXPECT_EQ(Quorvel::Ops::OPManager::Main().UndoCount(), 1u);
    field("_label")->OnSet("typed");
    RunOps();
    EXPECT_EQ(constant->Text, "typed");
    // The count is still the 1 left by the first text, so the undo below takes back that edit and
    // not the constant's.
    EXPECT_EQ(Quorvel::Ops::OPManager::Main().UndoCount(), 1u) << "no undo step for a constant";
    Quorvel::Ops::OPManager::Main().Undo();
    RunOps();
    EXPECT_EQ(text->Text, "old");
    Quorvel::Renderer::RenderManager::SharedCommandBuffer.reset();
    // Even a constant, which needs no operation, is not written while the shared buffer is
    // missing.
    field("_label")->OnSet("late");
    EXPECT_EQ(constant->Text, "typed") << "no commit without the shared command buffer";
}

// A text of several lines opened in its field and left (Escape, or Return on the same text)
// keeps its lines and makes no undo step; a line added with Shift+Return is one edit.
TEST_F(ParamRowTest, ATextOfSeveralLinesKeepsThemThroughItsField) {
    auto text = probe->AddParam(std::make_shared<PText>("_text", "one\ntwo", probe.get()));
    auto buffer = std::make_shared<Engine::CommandBuffer>();
    Quorvel::Renderer::RenderManager::SharedCommandBuffer = buffer; // commits need it
    Select(layer);
    UIParamItem* row = ParamRow(RowOf(probe), "_text");
    ASSERT_NE(row, nullptr);
    auto* field = static_cast<Quorvel::UI::UIParamText*>(row->UIParams.at(0))->TextParam;
    ASSERT_NE(field->InputField, nullptr);
    auto& ops = Quorvel::Ops::OPManager::Main();
    // Both ways of leaving start from the same unchanged text. The second pass also shows that the
    // field can be opened again after Escape.
    for (Engine::Key leave : {Engine::Key::Escape, Engine::Key::Return}) {
        // An empty pointer event is enough to open the field, with no tap at a screen position.
        Engine::UI::PointerEventData tap;
        field->ActivateInput(tap);
        ui->Step();
        EXPECT_EQ(field->InputField->Text(), "one\ntwo") << "the field shows both lines";
        ui->Key(leave);
        // Run before counting, so that an edit queued by mistake would show up in the text or the
        // undo count.
        RunOps();
        EXPECT_EQ(text->Text, "one\ntwo");
        EXPECT_EQ(ops.UndoCount(), 0u) << "leaving the text as it was is no edit";
    }
    Engine::UI::PointerEventData tap;
    field->ActivateInput(tap);
    ui->Step();
    // Moves the caret behind "two", so that the line break and the new word are added at the very
    // end of the text.
    ui->Key(Engine::Key::End, true);
    ui->Key(Engine::Key::Return, false, true);
    ui->Type("three");
    // Return without Shift commits. The line break and the five letters typed before it reach the
    // parameter together, as one edit.
    ui->Key(Engine::Key::Return);
    RunOps();
    EXPECT_EQ(text->Text, "one\ntwo\nthree");
    EXPECT_EQ(ops.UndoCount(), 1u);
    Quorvel::Renderer::RenderManager::SharedCommandBuffer.reset();
}

TEST_F(ParamRowTest, CanvasToolsFollowThePropKind) {
    auto transform = layer->Transform();
    auto tool = [](const std::shared_ptr<NData>& prop) {
        // Props without a canvas tool, and a null prop, yield no instance. The lambda turns that
        // into "none" so that the cases compare as plain text.
        auto i = Quorvel::UI::UIPropItemInstance::CreateInstance(nullptr, prop);
        return i ? i->ViewTool : std::string("none");
    };
    EXPECT_EQ(tool(transform), "Trans");
    EXPECT_EQ(tool(probe), "none");
    EXPECT_EQ(tool(nullptr), "none");
}

} // namespace

namespace {

// The entries of the open pop-up menu, in order.
std::vector<std::string> MenuTexts(Engine::SceneObject* under) {
    std::vector<std::string> texts;
    auto* menu = under->GetComponentInChildren<Quorvel::UI::UIPopMenu>();
    // With no menu open the list is empty, which differs from every expected list and so fails the
    // comparison without a crash.
    if (!menu) return texts;
    // An item that has no "Text" child adds nothing to the list.
    for (Quorvel::UI::GroupItem* item : menu->ItemList())
        if (auto* label = item->Owner()->FindChild("Text"))
            texts.push_back(label->GetComponent<Engine::UI::Label>()->Text());
    return texts;
}

TEST_F(ParamRowTest, TheToolMenuOffersTheEditorsTheParameterAllows) {
    auto loc = [](const char* k) { return Quorvel::Extension::LocString(k); };
    auto all = probe->AddParam(std::make_shared<PFloat>("_all", 0, 0, 1, nullptr, probe.get()));
    // This parameter differs from the first only in its name, and that alone takes the spectrum
    // entry out of its menu.
    auto remap = probe->AddParam(std::make_shared<PFloat>("_time_remap", 0, 0, 1, nullptr, probe.get()));
    // The last argument marks the parameter as nested. Its menu then has a single entry saying
    // that there is no editor, and not even a reset.
    auto nested = probe->AddParam(std::make_shared<PFloat>("_nested", 0, 0, 1, nullptr, probe.get(), true));
    nested->Style = static_cast<int>(EParamInfluencer::Wiggle);
    struct Case {
        const char* name;
        std::vector<std::string> entries;
    } cases[] = {
        {"_all",
         {loc("_reset"), loc("_editor_spectrum"), loc("_editor_wiggle"), loc("_editor_curve"),
          loc("_editor_expression")}},
        {"_time_remap", {loc("_reset"), loc("_editor_wiggle"), loc("_editor_curve"), loc("_editor_expression")}},
        {"_nested", {loc("_no_editor")}},
    };
    (void)all;
    (void)remap;
    Select(layer);
    for (const Case& c : cases) {
        auto* row = static_cast<UIParamItemAnim*>(ParamRow(RowOf(probe), c.name));
        ASSERT_NE(row, nullptr) << c.name;
        row->OnToolMenu();
        Settle();
        EXPECT_EQ(MenuTexts(editor), c.entries) << c.name;
        // Closes the menu before the next case. The search takes the first menu it finds under the
        // editor, so one left open could be read in place of the new one.
        if (auto* menu = editor->GetComponentInChildren<Quorvel::UI::UIPopMenu>()) menu->Deactivate();
        Settle();
    }
}

TEST_F(ParamRowTest, AnExpressionShowsOnlyItsBadgeAndSwitchingItOffIsOneEdit) {
    auto p = probe->AddParam(std::make_shared<PFloat>("_p", 0, 0, 1, nullptr, probe.get()));
    // Both are switched on, so that the hidden wiggle badge below is due to the expression and not
    // to a missing wiggle.
    p->ExpressionEnabled = true;
    p->WiggleEnabled = true;
    auto* row = static_cast<UIParamItemAnim*>(Show("_p"));
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->IconExpression->Owner()->ActiveSelf());
    EXPECT_FALSE(row->IconWiggle->Owner()->ActiveSelf()) << "the expression overrides the other badges";
    // The badge is itself the switch: tapping it turns the expression off and leaves the wiggle
    // setting alone.
    ui->Tap(row->IconExpression->Owner());
    RunOps();
    EXPECT_FALSE(p->ExpressionEnabled);
    EXPECT_TRUE(p->WiggleEnabled);
    EXPECT_EQ(Quorvel::Ops::OPManager::Main().UndoCount(), 1u);
    Settle();
    // The row is fetched again after the edit, as its badges are read from the row now on the
    // panel.
    row = static_cast<UIParamItemAnim*>(ParamRow(RowOf(probe), "_p"));
    EXPECT_TRUE(row->IconWiggle->Owner()->ActiveSelf());
    Quorvel::Ops::OPManager::Main().Undo();
    RunOps();
    EXPECT_TRUE(p->ExpressionEnabled);
}

} // namespace

namespace {

TEST_F(ParamRowTest, AnAssetEffectBindsTheCanvasToolOfItsName) {
    struct Case {
        const char* path;
        const char* tool;
        const char* center;
        const char* rot;
    } cases[] = {
        {"_Effect/_AssetStore/_Distort/_Mirror", "CenterViewer", "_reflection_center", "_center"},
        {"_Effect/_AssetStore/_Nature/_Water", "RotViewer", "_center", "_direction"},
        {"_Effect/_AssetStore/_Distort/_Twirl", "CenterViewer", "_center", "_center"},
        {"_Effect/_AssetStore/_Shine/_TrailLight", "Shape", "_center", "_center"},
        {"_Effect/_AssetStore/_Stylize/_Vignette", "none", "", ""},
    };
    for (const Case& c : cases) {
        auto effect = Quorvel::Data::DataEffect::Create(c.path, layer.get());
        ASSERT_NE(effect, nullptr) << c.path;
        auto i = Quorvel::UI::UIPropItemInstance::CreateInstance(nullptr, effect);
        EXPECT_EQ(i ? i->ViewTool : "none", c.tool) << c.path;
        // An effect without a tool has no instance to ask for names, so the last two columns of
        // its case are not compared.
        if (!i) continue;
        EXPECT_EQ(i->CenterParamName, c.center) << c.path;
        EXPECT_EQ(i->RotParamName, c.rot) << c.path;
    }
}

TEST_F(ParamRowTest, ASwitchTapIsOneEditAndOpensAKeyedRowFirst) {
    auto on = probe->AddParam(std::make_shared<PBool>("_switch", false, nullptr, probe.get()));
    // One key is enough to make the switch a keyed one, and its row starts closed.
    on->ForceAddKeyFrame(0.5f);
    auto* row = Show("_switch");
    ASSERT_NE(row, nullptr);
    ASSERT_FALSE(row->Expanded());
    ui->Tap(row->UIParams.at(0)->Owner());
    RunOps();
    EXPECT_TRUE(on->Expanded) << "the keyed switch's row opens before the change";
    EXPECT_TRUE(on->Boolean());
    // Opening the row does not count as an edit: only the change of the switch can be undone.
    EXPECT_EQ(Quorvel::Ops::OPManager::Main().UndoCount(), 1u);
    Quorvel::Ops::OPManager::Main().Undo();
    RunOps();
    EXPECT_FALSE(on->Boolean());
}

TEST_F(ParamRowTest, AChoiceIsPickedFromTheExplorerAsOneEdit) {
    auto mode = probe->AddParam(std::make_shared<PEnum>("_mode", 0,
                                                        std::vector<std::string>{"_Linear", "Sine|Icon:interp_1"},
                                                        nullptr, probe.get()));
    auto* row = Show("_mode");
    ASSERT_NE(row, nullptr);
    auto* choice = static_cast<Quorvel::UI::UIParamEnum*>(row->UIParams.at(0));
    EXPECT_EQ(choice->Text->Text(), Quorvel::Extension::LocString("_Linear"));
    ui->Tap(choice->Owner());
    Settle();
    ASSERT_TRUE(choice->Open());
    Quorvel::UI::UIExplorer* first = choice->Explorer();
    // Calls the handler directly while the list is open. The explorer pointer staying the same
    // shows that no second list was made.
    choice->OnClick();
    EXPECT_EQ(choice->Explorer(), first) << "a second tap while open does nothing";
    Engine::SceneObject* sine = first->Owner()->FindChild("Content/Navigation/Viewport/Rows/Sine");
    ASSERT_NE(sine, nullptr) << "options show their text before the tags";
    ui->Tap(sine);
    RunOps();
    Settle();
    // The choice is held as a number, truncated here to the index of the option: "Sine" is the
    // second one, so 1.
    EXPECT_EQ(Quorvel::Data::TruncToInt(mode->Value), 1);
    EXPECT_EQ(Quorvel::Ops::OPManager::Main().UndoCount(), 1u);
    EXPECT_FALSE(choice->Open());
}

TEST_F(ParamRowTest, APickedChoiceShowsItsOptionInWords) {
    auto quality = probe->AddParam(
        std::make_shared<PEnum>("_quality", 0, std::vector<std::string>{"_low", "_veryhigh"}, nullptr, probe.get()));
    auto* row = Show("_quality");
    ASSERT_NE(row, nullptr);
    auto* choice = static_cast<Quorvel::UI::UIParamEnum*>(row->UIParams.at(0));
    EXPECT_EQ(choice->Text->Text(), "Low");
    ui->Tap(choice->Owner());
    Settle();
    ASSERT_TRUE(choice->Open());
    // The option's row is named by its key, while the text shown to the user is the wording for
    // that key.
    Engine::SceneObject* option = choice->Explorer()->Owner()->FindChild("Content/Navigation/Viewport/Rows/_veryhigh");
    ASSERT_NE(option, nullptr);
    ui->Tap(option);
    RunOps();
    Settle();
    EXPECT_EQ(Quorvel::Data::TruncToInt(quality->Value), 1);
    // The label changes with the value: index 1 is "_veryhigh", which reads as "Very high".
    EXPECT_EQ(choice->Text->Text(), "Very high") << "never the option's key";
}

// The option list of a choice marks the option in force.
TEST_F(ParamRowTest, AChoicesOptionListMarksTheOptionInForce) {
    // The value 1 makes "_medium" the option in force, with an unmarked neighbour on either side
    // to compare with.
    probe->AddParam(std::make_shared<PEnum>("_quality", 1, std::vector<std::string>{"_low", "_medium", "_veryhigh"},
                                            nullptr, probe.get()));
    auto* row = Show("_quality");
    ASSERT_NE(row, nullptr);
    auto* choice = static_cast<Quorvel::UI::UIParamEnum*>(row->UIParams.at(0));
    ui->Tap(choice->Owner());
    Settle();
    ASSERT_TRUE(choice->Open());
    auto colourOf = [&](const char* name) {
        Engine::SceneObject* option = choice->Explorer()->Owner()->FindChild(
            std::string("Content/Navigation/Viewport/Rows/") + name + "/Text");
        // A missing option gives a colour with negative parts, so the comparison fails with a
        // message where a null pointer would end the run.
        return option ? option->GetComponent<Engine::UI::Label>()->color : glm::vec4(-1.0f);
    };
    const auto& style = Quorvel::UI::UIStyle::Instance();
    EXPECT_EQ(colourOf("_medium"), style.HighlightColor2());
    EXPECT_EQ(colourOf("_low"), style.Front(0));
    EXPECT_EQ(colourOf("_veryhigh"), style.Front(0));
}

TEST_F(ParamRowTest, TheTexturePickerListsTheLayersBelowWithRepeatedNamesMarked) {
    auto below1 = Layer(10, "Clip");
    auto below2 = Layer(10, "Clip");
    // The probe's layer moves to the top of the root's children.
    root->ChildList->erase(std::find(root->ChildList->begin(), root->ChildList->end(), layer));
    // Later children lie above earlier ones, so at the end of the list the probe's layer has both
    // clips below it. It was made first and would otherwise have had none.
    root->ChildList->push_back(layer);
    auto picker = probe->AddParam(std::make_shared<PEnum>("_texture", 0, nullptr, probe.get()));
    picker->IsTexturePicker = true;
    auto* row = Show("_texture");
    ASSERT_NE(row, nullptr);
    auto* choice = static_cast<Quorvel::UI::UIParamEnum*>(row->UIParams.at(0));
    // Asking for the options also sets the range of the choice, which is checked further down.
    const auto options = choice->GetEnums();
    ASSERT_EQ(options.size(), 3u);
    EXPECT_EQ(options[0], Quorvel::Extension::LocString("_Self"));
    EXPECT_EQ(options[1], "Clip");
    // Both layers are called "Clip", so the second one listed gets an underscore to keep the two
    // options apart.
    EXPECT_EQ(options[2], "Clip_");
    // The largest value is the last index: three options give 2.
    EXPECT_FLOAT_EQ(picker->Max, 2.0f);
    // Each listed layer shows its thumbnail in the list.
    ASSERT_TRUE(QvTest::SharedGfx());
    // The list can only show a picture for a layer that has a thumbnail texture, so each of the
    // three gets one before the list is opened.
    for (const auto& l : {layer, below1, below2})
        l->UIRT = Engine::RenderTexture::Create(Quorvel::Logic::Node::UIRT_SIZE, Quorvel::Logic::Node::UIRT_SIZE);
    choice->OnClick();
    Settle();
    ASSERT_TRUE(choice->Open());
    int thumbnails = 0;
    // Counts only previews that are really visible, including through their parents: one for the
    // layer itself and one for each clip.
    for (auto* item : choice->Explorer()->Owner()->GetComponentsInChildren<Quorvel::UI::UIExplorerItemNavigation>())
        if (item->PreviewRT && item->PreviewRT->Owner()->ActiveInHierarchy()) ++thumbnails;
    EXPECT_EQ(thumbnails, 3);
    EXPECT_TRUE(ui->SavePng(QvTest::ShotPath("texture-picker-list.png")));
}

} // namespace

namespace {

// A font import that yields no usable choice leaves the value and the font folder as they were and
// says why.
// A usable font picked for a font choice is copied among the user's fonts and becomes the choice.
TEST_F(ParamRowTest, AnImportedFontIsKeptAndPicked) {
    namespace fs = std::filesystem;
    const std::string system = "/usr/share/fonts/truetype/noto/NotoSerif-Regular.ttf";
    std::error_code ec;
    if (!fs::exists(system, ec)) GTEST_SKIP() << "no Noto Serif on this system";
    // The picked file lies in a folder beside the user's fonts and not among them, so finding it
    // there later proves that the import made a copy.
    const fs::path picked = fs::path(Quorvel::Env::CustomFontDir()).parent_path() / "picked" / "MySerif.ttf";
    fs::create_directories(picked.parent_path());
    fs::copy_file(system, picked, fs::copy_options::overwrite_existing);
    auto font = probe->AddParam(
        std::make_shared<PEnum>("_font", 0, std::string("explorer/font"), nullptr, probe.get()));
    auto* row = Show("_font");
    ASSERT_NE(row, nullptr);
    auto* choice = static_cast<Quorvel::UI::UIParamEnum*>(row->UIParams.at(0));
    // Replaces the system's file dialog with one that answers at once. It refers to the local
    // path, so it is taken out again before that path goes out of scope.
    Quorvel::Native::QVUI::SetPicker([&picked](const Quorvel::Native::QVUI::PickRequest&,
                                               Quorvel::Native::QVUI::Picked done) { done({picked.string()}); });
    choice->OnClickOption("_import_font");
    Settle();
    Quorvel::Native::QVUI::SetPicker(nullptr);
    EXPECT_FALSE(Quorvel::UI::UIOverlay::Instance()->Dlg->Shown()) << "no notice for a usable font";
    const fs::path kept = fs::path(Quorvel::Env::CustomFontDir()) / "MySerif.ttf";
    EXPECT_TRUE(fs::exists(kept, ec)) << "the copy stays among the user's fonts";
    // Works out the font from the number the choice holds and stores it as the picked font, which
    // is what the next check reads.
    ASSERT_TRUE(font->PickFontOfValue());
    EXPECT_EQ(font->PickedFont, "MySerif.ttf") << "and is the font chosen";
    // The font folder outlives the test; a copy left there would appear in the font lists of later
    // tests.
    fs::remove(kept, ec);
}

// A font picked from the list is the font of that entry, also when user fonts were added or
// removed after the choice last read the font list (a newer font goes first).
TEST_F(ParamRowTest, AFontPickedFromTheListIsThatFontAfterTheUserFontsChanged) {
    namespace fs = std::filesystem;
    const fs::path custom = Quorvel::Env::CustomFontDir();
    const std::string system = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    std::error_code ec;
    if (!fs::exists(system, ec)) GTEST_SKIP() << "no DejaVu Sans on this system";
    fs::create_directories(custom, ec);
    auto addFont = [&](const std::string& name, int hoursAgo) {
        fs::copy_file(system, custom / name, fs::copy_options::overwrite_existing, ec);
        // The list is ordered by file time, so the age is set by hand. Two files copied within
        // moments of each other would have no dependable order.
        fs::last_write_time(custom / name, fs::file_time_type::clock::now() - std::chrono::hours(hoursAgo), ec);
    };
    addFont("Older.ttf", 3);
    auto font = probe->AddParam(
        std::make_shared<PEnum>("_font", 0, std::string("explorer/font"), nullptr, probe.get()));
    auto* row = Show("_font");
    ASSERT_NE(row, nullptr);
    auto* choice = static_cast<Quorvel::UI::UIParamEnum*>(row->UIParams.at(0));
    // Added after the row was built, so the choice may still hold the list without it. The newer
    // font goes in front and moves "Older.ttf" one place down; a position taken from the old list
    // would then mean another font.
    addFont("Newest.ttf", 1);
    // Builds the option tree anew on every call, so the path is that of the entry as the folder
    // stands now. An empty result means the font is not listed.
    auto pathOf = [](const std::string& file) {
        auto tree = Quorvel::UI::ExplorerData::OptionTree("explorer/font");
        for (const auto& leaf : tree->GetAllLeaves())
            if (fs::path(leaf->Name).filename() == file) return leaf->Path();
        return std::string();
    };
    for (const char* file : {"Older.ttf", "Newest.ttf"}) {
        SCOPED_TRACE(file);
        const std::string path = pathOf(file);
        ASSERT_FALSE(path.empty());
        choice->OnClickOption(path);
        Settle();
        ASSERT_TRUE(font->PickFontOfValue()); // as the font's prop does on the change
        EXPECT_EQ(font->PickedFont, file);
    }
    // Changes the list the other way, by taking an entry out, before the remaining font is picked
    // again.
    fs::remove(custom / "Older.ttf", ec);
    choice->OnClickOption(pathOf("Newest.ttf"));
    Settle();
    ASSERT_TRUE(font->PickFontOfValue());
    EXPECT_EQ(font->PickedFont, "Newest.ttf") << "after a font was removed";
    fs::remove(custom / "Newest.ttf", ec);
}

TEST_F(ParamRowTest, AFontImportWithoutAUsableFontShowsTheNoticeAndKeepsNoCopy) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(Quorvel::Env::CustomFontDir()).parent_path() / "picked";
    fs::create_directories(dir);
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the import reads the file.
    std::ofstream(dir / "notes.ttf") << "not a font";
    struct Case {
        std::string picked;
        const char* why;
    } cases[] = {
        {(dir / "notes.ttf").string(), "a file that is no font is not copied"},
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "a font this choice cannot list is removed again"},
    };
    // A choice with a fixed set of options that holds no fonts. Even a good font cannot become its
    // value, which is what the second case relies on.
    auto mode = probe->AddParam(
        std::make_shared<PEnum>("_mode", 0, std::vector<std::string>{"_Linear", "_Sine"}, nullptr, probe.get()));
    auto* row = Show("_mode");
    ASSERT_NE(row, nullptr);
    auto* choice = static_cast<Quorvel::UI::UIParamEnum*>(row->UIParams.at(0));
    Quorvel::UI::UIDlg* dlg = Quorvel::UI::UIOverlay::Instance()->Dlg;
    for (const Case& c : cases) {
        // Each pass installs a picker that returns its own file. The captured case lives in the
        // array, which lasts until the test ends.
        Quorvel::Native::QVUI::SetPicker(
            [&c](const Quorvel::Native::QVUI::PickRequest&, Quorvel::Native::QVUI::Picked done) { done({c.picked}); });
        choice->OnClickOption("_import_font");
        Settle();
        ASSERT_TRUE(dlg->Shown()) << c.why;
        EXPECT_EQ(dlg->Title->Text(), Quorvel::Extension::LocString("_invalid_font_file_title")) << c.why;
        EXPECT_EQ(dlg->Info->Text(), Quorvel::Extension::LocString("_invalid_font_file")) << c.why;
        // A key without a text would come back unchanged and still pass the comparison above, so
        // the title is also checked against the bare key.
        EXPECT_NE(dlg->Title->Text(), "_invalid_font_file_title") << "localised";
        std::error_code ec;
        // For the first file no copy was to be made, for the second the copy had to be taken away
        // again. Both end with no file of that name in the font folder.
        EXPECT_FALSE(fs::exists(fs::path(Quorvel::Env::CustomFontDir()) / fs::path(c.picked).filename(), ec)) << c.why;
        // The choice started at 0, its first option, and a failed import must leave it there.
        EXPECT_EQ(Quorvel::Data::TruncToInt(mode->Value), 0) << c.why;
        // Closes the notice, so that on the next pass a visible dialog can only be a new one.
        ui->Tap(dlg->BtnOK->Owner());
        Settle();
        EXPECT_FALSE(dlg->Shown());
    }
    Quorvel::Native::QVUI::SetPicker(nullptr);
}

} // namespace
