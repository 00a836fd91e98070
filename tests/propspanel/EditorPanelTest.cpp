/*
 * Runs the whole editor without a window and follows input from the panel to the model and back.
 * Each test needs a GL context, opens the editor at 1800 by 1000 and queues an operation that
 * creates a layer. The queue and the interface only move on when frames are stepped, so the tests
 * step until the layer exists and then some frames more before they look at the panel. Taps, typed
 * text or direct calls on the controls then change the selection or a parameter, and the checks
 * read both the model and what the interface shows.
 */
#include "editor/EditorFixture.h"
#include "propspanel/PanelFixture.h"

#include "core/Context.h"
#include "model/OpenProject.h"
#include "model/nodes/NodeGroup.h"
#include "ops/OPManager.h"
#include "ops/OPNewNode.h"
#include "ops/OPSelectNode.h"
#include "support/BuildPaths.h"
#include "support/Gpu.h"
#include "core/Extension.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Label.h"
#include "model/params/AnimParam.h"
#include "ui/curves/UICodeEditor.h"
#include "ui/curves/UIExpressionEditor.h"
#include "ui/curves/UIParamEditor.h"
#include "ui/props/UIParamEnum.h"
#include "ui/props/UIParamItemAnim.h"
#include "ui/explorer/ExplorerData.h"
#include "model/params/PEnum.h"
#include "props/text/DataText2.h"
#include "model/nodes/draw/NodeViewKinds.h"
#include "model/params/PText.h"
#include "ui/props/UIWarningBox.h"
#include "ui/props/UIPropContainer.h"
#include "ui/props/UIPropItem.h"
#include "ui/props/UIPropList.h"
#include "ui/timeline/layers/UIPropNode.h"
#include "ui/timeline/layers/UIPropNodeContainer.h"
#include "ui/kit/UIIcon.h"
#include "ui/kit/UIPopMenu.h"
#include "ui/editor/bars/UIStatus.h"

#include <filesystem>

namespace {

class EditorPanelTest : public QvTest::EditorTestBase {};

// The editor's Prop region shows the selected layer's props, its remembered prop expanded; the
// pictures at the size of a desktop window. The text layer's rows nest lists in lists.
TEST_F(EditorPanelTest, TheSelectedLayersPropsShowInTheEditorsPropRegion) {
    // The skip returns from the function it stands in, so it has to be in the test body itself and
    // ahead of Open.
    if (!QvTest::SharedGfx()) GTEST_SKIP() << "no headless GL context";
    ASSERT_NE(Open(1800, 1000), nullptr);
    auto& project = Quorvel::OpenProject::Current();
    const auto dir = std::filesystem::path(QvTest::QuorvelBin()).parent_path() / "props-shots";
    std::filesystem::create_directories(dir);
    struct Case {
        const char* menu;
        const char* shot;
    } cases[] = {{"_NewNode/_Shape/_Shape", "editor-props-shape.png"}, {"_NewNode/_Text2", "editor-props-text.png"}};
    // The number of layers made so far, which tells the wait below when another one has arrived.
    size_t layers = 0;
    for (const Case& c : cases) {
        Quorvel::Ops::OPManager::Main().Enqueue(std::make_shared<Quorvel::Ops::OPNewNode>(c.menu));
        // Waits for the queued operation, at most 120 frames. The child list can be null before
        // the first layer exists, hence the test ahead of its size. In the second round the loop
        // runs while the size is still 1, and the assertion then expects 2.
        for (int i = 0; i < 120 && (!project.Root->ChildList || project.Root->ChildList->size() == layers); ++i)
            ui->Step();
        ASSERT_EQ(project.Root->ChildList->size(), ++layers) << c.menu;
        ui->Step(10);
        EXPECT_EQ(Quorvel::UI::UIPropContainer::Instance()->Node(), project.Root->ChildList->back()) << c.menu;
    }
    // A new layer becomes the selected one; a tap on another layer's box in the node strip moves
    // the selection and the panel with it.
    ASSERT_EQ(project.Context->Node, project.Root->ChildList->back());
    // New layers are appended, so the index of a case is also the index of its layer. The text
    // layer is selected at the start: the first round moves the selection to the shape, the second
    // moves it back, so both taps change something.
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const auto layer = (*project.Root->ChildList)[i];
        // The instance is handed out as the base class, and FindByNode is called on the derived
        // strip.
        auto* strip = dynamic_cast<Quorvel::UI::UIPropNodeContainer*>(Quorvel::UI::UINodeContainer::Instance());
        ASSERT_NE(strip, nullptr);
        Quorvel::UI::UIPropNode* box = strip->FindByNode(layer.get());
        ASSERT_NE(box, nullptr) << c.menu;
        ui->Tap(box->Owner());
        ui->Step(10);
        ASSERT_EQ(project.Context->Node, layer) << c.menu;
        Quorvel::UI::UIPropContainer* panel = Quorvel::UI::UIPropContainer::Instance();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->Node(), layer);
        EXPECT_TRUE(panel->Owner()->ActiveInHierarchy());
        const auto rows = panel->PropList->Rows();
        // The list has one row more than the layer has props, so a layer with three props shows
        // four rows.
        ASSERT_EQ(rows.size(), layer->Props->size() + 1) << c.menu;
        EXPECT_NE(panel->PropList->SelectedProp(), nullptr) << c.menu << ": the remembered prop is expanded";
        EXPECT_FALSE(panel->ExpandedRows().empty()) << c.menu;
        EXPECT_EQ(Editor()->Status->Name->Text(), layer->Name) << c.menu << ": the status bar names the selection";
        EXPECT_TRUE(ui->SavePng((dir / c.shot).string()));
    }
}

// A row's tool menu opens the expression editor for its parameter; the typed code is stored on the
// parameter and drives its value.
TEST_F(EditorPanelTest, CodeTypedInARowsExpressionEditorIsStoredAndDrivesTheValue) {
    if (!QvTest::SharedGfx()) GTEST_SKIP() << "no headless GL context";
    ASSERT_NE(Open(1800, 1000), nullptr);
    auto& project = Quorvel::OpenProject::Current();
    Quorvel::Ops::OPManager::Main().Enqueue(std::make_shared<Quorvel::Ops::OPNewNode>("_NewNode/_Shape/_Shape"));
    // Here the project starts without layers, so the wait ends as soon as the list holds anything.
    for (int i = 0; i < 120 && (!project.Root->ChildList || project.Root->ChildList->empty()); ++i) ui->Step();
    ui->Step(10);
    Quorvel::UI::UIPropContainer* panel = Quorvel::UI::UIPropContainer::Instance();
    ASSERT_NE(panel, nullptr);
    Quorvel::UI::UIParamItemAnim* row = nullptr;
    // The row is found by its parameter's name, not by its position. Rows of other kinds fail the
    // cast and are passed over, as are rows without a menu icon, since the menu is what the test
    // goes on to tap.
    for (Quorvel::UI::UIParamItem* r : panel->ExpandedRows())
        if (auto* anim = dynamic_cast<Quorvel::UI::UIParamItemAnim*>(r);
            anim && anim->Param && anim->Param->Name == "_shape_blur" && anim->MenuIcon)
            row = anim;
    ASSERT_NE(row, nullptr) << "the shape's blur row";
    // Shares ownership of the parameter, so the checks at the end do not depend on the row still
    // showing it.
    auto param = std::dynamic_pointer_cast<Quorvel::Data::AnimParam>(row->Param);
    ASSERT_NE(param, nullptr);

    ui->Tap(row->MenuIcon->Owner());
    ui->Step(2);
    auto* menu = Find("EditorCanvas")->GetComponentInChildren<Quorvel::UI::UIPopMenu>();
    ASSERT_NE(menu, nullptr);
    Engine::SceneObject* entry = nullptr;
    // The entry is recognised by its localized text, looked up under the same key, so the test
    // works in whatever language is set. Items without a "Text" child are skipped.
    for (Quorvel::UI::GroupItem* item : menu->ItemList())
        if (auto* label = item->Owner()->FindChild("Text");
            label &&
            label->GetComponent<Engine::UI::Label>()->Text() == Quorvel::Extension::LocString("_editor_expression"))
            entry = item->Owner();
    ASSERT_NE(entry, nullptr);
    ui->Tap(entry);
    ui->Step(20);
    Quorvel::UI::UIParamEditor* editor = Quorvel::UI::UIParamEditor::Instance();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->ExpressionEditor->Owner()->ActiveInHierarchy());
    // Choosing the menu entry has already switched the expression on, before any code is typed.
    EXPECT_TRUE(param->ExpressionEnabled);

    // The tap gives the input field the focus; without it the typed text would have nowhere to go.
    ui->Tap(editor->ExpressionEditor->CodeEditor->Input->Owner());
    ui->Step(3);
    ui->Type("_val = 0.375");
    ui->Step(2);
    // No key or button confirms the code: two frames after typing, the parameter already has it,
    // character for character.
    EXPECT_EQ(param->Expression(), "_val = 0.375");
    // 0.375 is 3/8, which a float holds exactly, so no rounding blurs the comparison.
    EXPECT_FLOAT_EQ(param->Eval(true), 0.375f);
    EXPECT_TRUE(ui->SavePng(
        (std::filesystem::path(QvTest::QuorvelBin()).parent_path() / "props-shots" / "editor-row-expression.png")
            .string()));
}

// A text layer's font row opens the font list; the chosen font becomes the layer's font and the
// row names it.
TEST_F(EditorPanelTest, AFontChosenInTheFontListBecomesTheTextLayersFont) {
    if (!QvTest::SharedGfx()) GTEST_SKIP() << "no headless GL context";
    ASSERT_NE(Open(1800, 1000), nullptr);
    auto& project = Quorvel::OpenProject::Current();
    Quorvel::Ops::OPManager::Main().Enqueue(std::make_shared<Quorvel::Ops::OPNewNode>("_NewNode/_Text2"));
    for (int i = 0; i < 120 && (!project.Root->ChildList || project.Root->ChildList->empty()); ++i) ui->Step();
    ui->Step(10);
    Quorvel::UI::UIPropContainer* panel = Quorvel::UI::UIPropContainer::Instance();
    ASSERT_NE(panel, nullptr);
    // A tap on the text prop's row expands it (the panel shows the layer again once its view made
    // the prop).
    auto layer = project.Root->ChildList->back();
    auto text = layer->GetProp<Quorvel::Data::DataText2>();
    ASSERT_NE(text, nullptr);
    // Runs the selection directly instead of queueing it, so it has taken effect before the frames
    // below are stepped.
    Quorvel::Ops::OPSelectNode(layer).Update();
    ui->Step(10);
    Quorvel::UI::UIPropItem* textRow = panel->PropList->FindProp(text.get());
    ASSERT_NE(textRow, nullptr);
    ui->Tap(textRow->Owner());
    ui->Step(10);
    // The font row's control (rows are pooled: looked up again after each refresh).
    auto fontRow = [panel]() -> Quorvel::UI::UIParamEnum* {
        // Gives null when no expanded row has the font parameter, or when its first control is not
        // an enum control. Callers therefore check the result before they use it.
        for (Quorvel::UI::UIParamItem* r : panel->ExpandedRows())
            if (r->Param && r->Param->Name == "_font" && !r->UIParams.empty())
                return dynamic_cast<Quorvel::UI::UIParamEnum*>(r->UIParams.at(0));
        return nullptr;
    };
    ASSERT_NE(fontRow(), nullptr) << "the text layer's font row";
    // The parameter is held by shared pointer and stays valid while the rows showing it are
    // reused, so it is fetched once and the row again and again.
    auto font = std::dynamic_pointer_cast<Quorvel::Data::PEnum>(fontRow()->Param());
    ASSERT_NE(font, nullptr);
    fontRow()->OnClick();
    ui->Step(10);
    ASSERT_TRUE(fontRow()->Open()) << "the font list";
    EXPECT_TRUE(ui->SavePng(QvTest::ShotPath("editor-font-list.png")));
    // The tree of font options supplies a real path to choose. More than 11 leaves are required
    // because the one at index 11, the twelfth, is used.
    const auto tree = Quorvel::UI::ExplorerData::OptionTree("explorer/font");
    ASSERT_NE(tree, nullptr);
    const auto leaves = tree->GetAllLeaves();
    ASSERT_GT(leaves.size(), 11u);
    ASSERT_NE(fontRow(), nullptr);
    fontRow()->OnClickOption(leaves[11]->Path());
    ui->Step(10);
    // One choice is stored in two forms: the font's path with its folder, and its index among the
    // leaves as the numeric value. Both expectations rest on the order of the list, so a font
    // added ahead of this one shifts them.
    EXPECT_EQ(font->PickedFont, "Chinese/NotoSansSC");
    EXPECT_EQ(Quorvel::Data::TruncToInt(font->Value), 11);
    ASSERT_NE(fontRow(), nullptr);
    EXPECT_EQ(fontRow()->Text->Text(), "NotoSansSC") << "the font's name, not its folder's stored name";
    EXPECT_TRUE(ui->SavePng(QvTest::ShotPath("editor-font-chosen.png")));
}

// A text whose characters the layer's font lacks: the text row's hint names them, and a text the
// font has turns the hint back into the animation tip.
TEST_F(EditorPanelTest, TheTextRowWarnsOfCharactersTheFontLacks) {
    if (!QvTest::SharedGfx()) GTEST_SKIP() << "no headless GL context";
    ASSERT_NE(Open(1800, 1000), nullptr);
    auto& project = Quorvel::OpenProject::Current();
    Quorvel::Ops::OPManager::Main().Enqueue(std::make_shared<Quorvel::Ops::OPNewNode>("_NewNode/_Text2"));
    for (int i = 0; i < 120 && (!project.Root->ChildList || project.Root->ChildList->empty()); ++i) ui->Step();
    ui->Step(10);
    // The cast is needed for ResetText, which is called on the text layer's own class.
    auto layer = std::dynamic_pointer_cast<Quorvel::Logic::NodeViewText>(project.Root->ChildList->back());
    ASSERT_NE(layer, nullptr);
    auto text = layer->GetProp<Quorvel::Data::DataText2>();
    ASSERT_NE(text, nullptr);
    Quorvel::Ops::OPSelectNode(layer).Update();
    ui->Step(10);
    Quorvel::UI::UIPropContainer* panel = Quorvel::UI::UIPropContainer::Instance();
    ASSERT_NE(panel, nullptr);
    // Looks the row up on every call, because a refresh may have given the prop another one. The
    // hint is expected as the first control of the row; otherwise a readable substitute comes
    // back, which fails the checks below and shows up in their output.
    auto hint = [&]() -> std::string {
        Quorvel::UI::UIPropItem* row = panel->PropList->FindProp(text.get());
        auto* box = row && !row->uiParams_.empty() ? dynamic_cast<Quorvel::UI::UIWarningBox*>(row->uiParams_.front())
                                                   : nullptr;
        return box && box->Info ? box->Info->Text() : std::string("(no hint row)");
    };
    text->Get<Quorvel::Data::PText>("_text")->Text = "Hi \xe2\x98\x83"; // a snowman: no text font has it
    // The text was assigned straight to the parameter, so the layer is told to build it again, and
    // the frames after that let the row's hint catch up.
    layer->ResetText(true);
    ui->Step(2);
    EXPECT_NE(hint().find("\xe2\x98\x83"), std::string::npos) << hint();
    // Searches for the message instead of comparing the whole hint, since the hint also holds the
    // missing character.
    EXPECT_NE(hint().find(Quorvel::Extension::LocString("_info_font_character_missing")), std::string::npos) << hint();
    text->Get<Quorvel::Data::PText>("_text")->Text = "Hi";
    layer->ResetText(true);
    ui->Step(2);
    // Full equality this time: nothing of the warning may be left beside the tip.
    EXPECT_EQ(hint(), Quorvel::Extension::LocString("_text_animation_tips"));
}

} // namespace
