// The layer keys in the editor. Delete: the selected keys of the property panel's rows go first,
// else the current layer. Ctrl+D duplicates the current layer. The root and an open dialog or
// menu are left alone, and each change undoes.
#include "editor/EditorFixture.h"

#include "core/Context.h"
#include "model/OpenProject.h"
#include "model/nodes/DataTransform.h"
#include "model/nodes/NodeGroup.h"
#include "model/params/PFloat.h"
#include "model/params/PKeyFrame.h"
#include "ops/OPManager.h"
#include "ops/OPNewNode.h"
#include "ops/OPSelectNode.h"
#include "ui/kit/UIDlg.h"
#include "ui/kit/UIOverlay.h"
#include "ui/props/UIPropContainer.h"
#include "ui/props/UIPropList.h"

namespace QvTest {

// Sends real key presses through the UI harness to an open editor, then reads the open project's
// layer list, key frames and clipboard to see what each press changed. Layers are added through
// the operation queue, so the tests step the UI before they look at a result. The dialog tests
// press the same key again or undo after closing the dialog, which shows that the dialog, and not
// a missing selection, held the key back.
class DeleteKey : public EditorTestBase {
protected:
    static Quorvel::Ops::OPManager& Ops() { return Quorvel::Ops::OPManager::Main(); }
    static auto& Root() { return Quorvel::OpenProject::Current().Root; }
    // A group layer, selected.
    std::shared_ptr<Quorvel::Logic::Node> AddSelectedLayer() {
        // Enqueue only queues the operation; the steps after it give the queue time to run before
        // the child list is read.
        Ops().Enqueue(std::make_shared<Quorvel::Ops::OPNewNode>("_NewNode/_Group"));
        ui->Step(3);
        // Null tells the caller that no layer arrived; each test asserts on it before using the
        // layer.
        if (Root()->ChildList->empty()) return nullptr;
        auto layer = Root()->ChildList->back();
        Quorvel::Ops::OPSelectNode(layer).Update();
        ui->Step(5);
        return layer;
    }
};

TEST_F(DeleteKey, RemovesTheSelectedKeysFirstThenTheLayerAndEachUndoes) {
    ASSERT_NE(Open(), nullptr);
    auto layer = AddSelectedLayer();
    ASSERT_NE(layer, nullptr);
    auto opacity = std::dynamic_pointer_cast<Quorvel::Data::PFloat>(layer->Transform()->GetParam("_opacity"));
    ASSERT_NE(opacity, nullptr);
    // The argument is the key's position: the survivor's X() is later expected to be 0.2.
    opacity->ForceAddKeyFrame(0.2f);
    opacity->ForceAddKeyFrame(0.6f);
    opacity->Expanded = true;
    // Order matters here: the keys exist before the panel is reset for this layer, and the
    // selection is made after the reset.
    Quorvel::OpenProject::Current().Context->Node = layer;
    Editor()->ResetUI(Quorvel::OpenProject::Current().Context, false);
    ui->Step(5);
    // Index 1 is the key at 0.6, so after the deletion the only key left must be the one at 0.2.
    opacity->KeyFrames[1]->SetSelected(true);

    ui->Key(Engine::Key::Delete);
    ui->Step(3);
    ASSERT_EQ(opacity->KeyFrames.size(), 1u) << "the selected key went";
    EXPECT_FLOAT_EQ(opacity->KeyFrames[0]->X(), 0.2f);
    ASSERT_EQ(Root()->ChildList->size(), 1u) << "the layer stays while keys were selected";

    ui->Key(Engine::Key::Delete); // no key selected now: the layer goes
    ui->Step(3);
    EXPECT_TRUE(Root()->ChildList->empty());
    // Undo runs newest first: this one restores the layer, and the next restores the key.
    Ops().Undo();
    ui->Step(3);
    ASSERT_EQ(Root()->ChildList->size(), 1u);
    Ops().Undo();
    ui->Step(3);
    // The test's own pointer kept this parameter alive while the layer was out of the tree. Seeing
    // two keys through it means undo worked on the same object, not on a rebuilt copy.
    EXPECT_EQ(opacity->KeyFrames.size(), 2u) << "the key comes back";
}

TEST_F(DeleteKey, LeavesTheRootAndAnythingUnderAnOpenDialogAlone) {
    ASSERT_NE(Open(), nullptr);
    ui->Key(Engine::Key::Delete); // the root is selected
    ui->Step(3);
    ASSERT_NE(Root(), nullptr);
    auto layer = AddSelectedLayer();
    ASSERT_NE(layer, nullptr);
    Quorvel::UI::UIDlg* dlg = Quorvel::UI::UIOverlay::Instance()->Dlg;
    dlg->ActivateAsk(false, "Title", "Body", "_ok", "_cancel", nullptr, nullptr);
    ui->Step();
    ASSERT_TRUE(dlg->Shown());
    ui->Key(Engine::Key::Delete);
    ui->Step(3);
    EXPECT_EQ(Root()->ChildList->size(), 1u) << "a key pressed over a dialog deletes nothing";
    dlg->OnCancel();
    ui->Step(2);
    // Backspace deletes the layer just as Delete does. It works without selecting the layer again,
    // so the selection outlived the dialog.
    ui->Key(Engine::Key::Backspace);
    ui->Step(3);
    EXPECT_TRUE(Root()->ChildList->empty());
}

TEST_F(DeleteKey, ControlDDuplicatesTheLayerButNotTheRootNorUnderADialog) {
    ASSERT_NE(Open(), nullptr);
    ui->Key(Engine::Key::D, true); // the root is selected
    ui->Step(3);
    EXPECT_TRUE(Root()->ChildList->empty());
    auto layer = AddSelectedLayer();
    ASSERT_NE(layer, nullptr);
    ui->Key(Engine::Key::D); // without Ctrl: nothing
    ui->Step(3);
    ASSERT_EQ(Root()->ChildList->size(), 1u);
    ui->Key(Engine::Key::D, true);
    ui->Step(3);
    ASSERT_EQ(Root()->ChildList->size(), 2u);
    // Compares pointers: the duplicate must be a node of its own, not the same layer listed twice.
    EXPECT_NE((*Root()->ChildList)[0], (*Root()->ChildList)[1]);

    Quorvel::UI::UIDlg* dlg = Quorvel::UI::UIOverlay::Instance()->Dlg;
    dlg->ActivateAsk(false, "Title", "Body", "_ok", "_cancel", nullptr, nullptr);
    ui->Step();
    ui->Key(Engine::Key::D, true);
    ui->Step(3);
    EXPECT_EQ(Root()->ChildList->size(), 2u) << "a key pressed over a dialog copies nothing";
    dlg->OnCancel();
    ui->Step(2);
    // A single undo takes 2 layers back to 1, so the duplicate is one step and the press under the
    // dialog added none.
    Ops().Undo();
    ui->Step(3);
    EXPECT_EQ(Root()->ChildList->size(), 1u);
}

// Ctrl+C copies the selected prop as its menu's Copy does; Ctrl+V pastes it onto the current
// layer as the menu's Paste does (one undo step); neither acts under a dialog.
TEST_F(DeleteKey, ControlCAndControlVCopyThePropOntoAnotherLayer) {
    ASSERT_NE(Open(), nullptr);
    auto target = AddSelectedLayer();
    // Added last, so the source is the current layer when the copy is made.
    auto source = AddSelectedLayer();
    ASSERT_NE(target, nullptr);
    ASSERT_NE(source, nullptr);
    auto& context = Quorvel::OpenProject::Current().Context;
    auto opacity = [](const std::shared_ptr<Quorvel::Logic::Node>& n) {
        return std::dynamic_pointer_cast<Quorvel::Data::PFloat>(n->Transform()->GetParam("_opacity"));
    };
    // 0.25 differs from the 1.0 an untouched layer has, so a paste is visible in the target's
    // value.
    opacity(source)->Set(0.25f, false);
    context->Prop = source->Transform();
    Editor()->ResetUI(context, false);
    ui->Step(5);
    ASSERT_NE(Editor()->PropPanel()->PropList->SelectedProp(), nullptr);
    ui->Key(Engine::Key::C, true);
    ui->Step(2);
    // The clipboard holds the source's own transform object, not a copy of it.
    EXPECT_EQ(context->ClippedProp, source->Transform());

    Quorvel::Ops::OPSelectNode(target).Update();
    ui->Step(5);
    Quorvel::UI::UIDlg* dlg = Quorvel::UI::UIOverlay::Instance()->Dlg;
    dlg->ActivateAsk(false, "Title", "Body", "_ok", "_cancel", nullptr, nullptr);
    ui->Step();
    ui->Key(Engine::Key::V, true);
    ui->Step(3);
    EXPECT_FLOAT_EQ(opacity(target)->UIFloat(), 1.0f) << "nothing pasted under a dialog";
    dlg->OnCancel();
    ui->Step(2);

    ui->Key(Engine::Key::V, true);
    ui->Step(3);
    EXPECT_FLOAT_EQ(opacity(target)->UIFloat(), 0.25f);
    EXPECT_FLOAT_EQ(opacity(source)->UIFloat(), 0.25f);
    Ops().Undo();
    ui->Step(3);
    EXPECT_FLOAT_EQ(opacity(target)->UIFloat(), 1.0f);
}

} // namespace QvTest
