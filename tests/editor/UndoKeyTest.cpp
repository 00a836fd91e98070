// Ctrl+Z and Ctrl+Y in the editor undo and redo the project, except while a dialog or menu is
// open over it or a text field has the focus: those keys then leave the project alone.
#include "editor/EditorFixture.h"

#include "core/Context.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "model/OpenProject.h"
#include "model/nodes/NodeGroup.h"
#include "ops/OPManager.h"
#include "ops/OPNewNode.h"
#include "ops/OPSelectNode.h"
#include "ui/editor/bars/UIStatus.h"
#include "ui/kit/UIDlg.h"
#include "ui/kit/UIOverlay.h"

#include <functional>
#include <vector>

namespace QvTest {

// Presses the undo and redo keys with something open over the project and then with nothing open.
// The project holds exactly one undoable operation, a new group, so an undo that gets through
// shows both as an empty child list and as a changed undo count. Settle() follows each key press,
// because operations finish over later frames and an early check could miss an undo.
class UndoKey : public EditorTestBase {
protected:
    static Quorvel::Ops::OPManager& Ops() { return Quorvel::Ops::OPManager::Main(); }
    static auto& Root() { return Quorvel::OpenProject::Current().Root; }
    // Waits at most 100 frames for the operations to finish, so a stuck one cannot hang the test,
    // then gives the interface three more.
    void Settle() {
        for (int i = 0; i < 100 && !Ops().Idle(); ++i) ui->Step();
        ui->Step(3);
    }
    void Undo() {
        ui->Key(Engine::Key::Z, true);
        Settle();
    }
    void Redo() {
        ui->Key(Engine::Key::Y, true);
        Settle();
    }
};

TEST_F(UndoKey, IsLeftToAnOpenDialogMenuOrTextField) {
    ASSERT_NE(Open(), nullptr);
    Ops().Enqueue(std::make_shared<Quorvel::Ops::OPNewNode>("_NewNode/_Group"));
    Settle();
    ASSERT_EQ(Root()->ChildList->size(), 1u);
    // Applied directly instead of being queued, so selecting the group adds no undo step and the
    // count stays at 1.
    Quorvel::Ops::OPSelectNode(Root()->ChildList->back()).Update();
    ui->Step(3);
    ASSERT_EQ(Ops().UndoCount(), 1u);

    Quorvel::UI::UIDlg* dlg = Quorvel::UI::UIOverlay::Instance()->Dlg;
    Quorvel::UI::UIStatus* status = Editor()->Status;
    ASSERT_NE(status, nullptr);
    struct Case {
        const char* what;
        std::function<void()> open;
        std::function<void()> close;
    };
    const std::vector<Case> cases = {
        {"a dialog", [&] { dlg->ActivateAsk(false, "Title", "Body", "_ok", "_cancel", nullptr, nullptr); },
         [&] { dlg->OnCancel(); }},
        {"the new-layer menu", [&] { ASSERT_TRUE(Editor()->OpenNodeMenu()); }, [&] { ui->Key(Engine::Key::Escape); }},
        {"the rename field", [&] { status->OnReName(); }, [&] { status->NameInputField->DeactivateInputField(); }},
    };
    for (const Case& c : cases) {
        c.open();
        ui->Step(3);
        Undo();
        EXPECT_EQ(Root()->ChildList->size(), 1u) << c.what << ": Ctrl+Z undoes nothing";
        // The layer count alone would miss an undo that leaves the list as it is.
        EXPECT_EQ(Ops().UndoCount(), 1u) << c.what;
        c.close();
        ui->Step(5);
    }
    // Nothing open: the keys reach the project again.
    Undo();
    // Shows that the keys do work, without which the cases above would prove nothing.
    EXPECT_TRUE(Root()->ChildList->empty());
    dlg->ActivateAsk(false, "Title", "Body", "_ok", "_cancel", nullptr, nullptr);
    ui->Step(3);
    Redo();
    EXPECT_TRUE(Root()->ChildList->empty()) << "Ctrl+Y over a dialog redoes nothing";
    dlg->OnCancel();
    ui->Step(5);
    Redo();
    EXPECT_EQ(Root()->ChildList->size(), 1u);
}

} // namespace QvTest
