// The layer manager as a person uses it: rows dragged into a group change the tree and the
// preview when the panel closes, as one undo step; its own undo, new groups, deletes and renames;
// and the mirror it edits written back unchanged when nothing moved.
#include "TimelineFixture.h"

#include "core/Extension.h"
#include "model/playback/FetchManager.h"
#include "ops/OPNewNode.h"
#include "ui/editor/canvas/UICanvasApp.h"
#include "ui/viewport/UIViewContainer.h"
#include "ui/viewport/UIViewport.h"
#include "ui/timeline/layers/DataItem.h"
#include "ui/timeline/layers/UILayerManager.h"
#include "ui/timeline/layers/UITreeView.h"

namespace QvTest {

using QUI::DataItem;

// Edits the layer tree through the layer manager, which works on a mirror made of DataItem objects
// and writes structural changes to the project when it closes. SetUp gives the root a hidden group
// with one layer in it and a fill on top, so the mirror starts with Fill above Hidden. Tests find
// rows by the name they show, act on them by pointer or direct call, then compare the mirror, the
// project's tree and the undo count. The mirror lists the top layer first, while ChildNames lists
// the bottom one first, so the expected orders are reversed between the two.
class LayerManager : public TimelineBase {
protected:
    void SetUp() override {
        TimelineBase::SetUp();
        OpenEditor();
        group = AddGroup(Root(), "Hidden");
        // Hiding the group makes a move into it visible in the preview: the fill disappears from
        // the picture.
        group->Hided = true;
        AddLayer(group, "Inside", 0.0f, 10.0f);
        fill = Quorvel::Ops::OPNewNode::Build("_NewNode/_Fill");
        ASSERT_NE(fill, nullptr);
        fill->Name = "Fill";
        Root()->AddChild(fill);
        Root()->ResetRTRecursive(false);
        Rebuild();
        manager = QUI::UICanvasApp::Instance()->LayerManager();
        ASSERT_NE(manager, nullptr);
    }
    // The preview's colour at its centre, after the frame had time to draw.
    glm::vec4 PreviewCentre() {
        // The seek has to come before the steps, which give the frame time to be drawn, and the
        // capture after both; otherwise an older picture would be measured.
        Quorvel::OpenProject::Current().FetchMgr->DoSeekImmediately(Root());
        ui->Step(20);
        std::vector<unsigned char> rgba;
        EXPECT_TRUE(ui->Capture(rgba));
        const glm::vec2 c = Centre(Editor()->View()->Viewport->Image->Owner());
        // Has to match the width of the test screen, because the pixel index is built from it.
        // With four bytes a pixel, the point (900, 500) starts at (500 * 1800 + 900) * 4 =
        // 3603600.
        const int w = 1800;
        const size_t i = (static_cast<size_t>(c.y) * w + static_cast<size_t>(c.x)) * 4;
        return glm::vec4(rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]) / 255.0f;
    }
    // Finds a row by its shown text and gives null when there is none. Inactive rows are skipped
    // because rows are reused and one may still carry an old name; for the same reason, look a row
    // up again after scrolling or editing.
    QUI::UITreeViewRow* Row(const std::string& name) {
        for (QUI::UITreeViewRow* r : manager->TreeView->Rows())
            if (r->Owner()->ActiveSelf() && r->Text->Text() == name) return r;
        return nullptr;
    }
    std::shared_ptr<NodeGroup> group;
    NodePtr fill;
    QUI::UILayerManager* manager = nullptr;
};

TEST_F(LayerManager, DraggingALayerIntoAGroupChangesTheTreeAndThePreviewAsOneUndoStep) {
    const glm::vec4 before = PreviewCentre();
    manager->Activate();
    ui->Step(2);
    ASSERT_NE(Row("Fill"), nullptr);
    ASSERT_NE(Row("Hidden"), nullptr);
    EXPECT_LT(WorldRect(Row("Hidden")->Owner()).y, WorldRect(Row("Fill")->Owner()).y) << "the top layer first";
    EXPECT_TRUE(ui->SavePng(QvTest::ShotPath("timeline-layer-manager.png")));
    const size_t undos = Quorvel::Ops::OPManager::Main().UndoCount();
    ui->Drag(Centre(Row("Fill")->Owner()), Centre(Row("Hidden")->Owner()), 10); // onto the middle: into
    ui->Step();
    EXPECT_TRUE(manager->Changed());
    EXPECT_EQ(ChildNames(Root()), (std::vector<std::string>{"Hidden", "Fill"})) << "the project waits for the close";
    // The path is put together from the name of the panel's present parent, so the test does not
    // depend on where the panel hangs.
    Engine::SceneObject* close = Find(manager->Owner()->Parent()->Name() + "/LayerManager/Bar/Close");
    ASSERT_NE(close, nullptr);
    ui->Tap(close);
    Settle(5);
    EXPECT_FALSE(manager->IsOpen());
    EXPECT_EQ(ChildNames(Root()), (std::vector<std::string>{"Hidden"}));
    // The last row of the group is its bottom layer, and that comes first in ChildNames.
    EXPECT_EQ(ChildNames(group), (std::vector<std::string>{"Fill", "Inside"})) << "dropped into: its last row";
    EXPECT_EQ(Quorvel::Ops::OPManager::Main().UndoCount(), undos + 1);
    EXPECT_EQ(Strip()->FindByNode(fill.get())->Holder(), Strip()->FindByNode(group.get())) << "the strip follows";
    const glm::vec4 after = PreviewCentre();
    // Colours are scaled to 0..1, so 0.2 is a clear change, while the 0.02 allowed after the undo
    // leaves room for small drawing differences only.
    EXPECT_GT(glm::distance(before, after), 0.2f) << "the fill is inside a hidden group now";
    Quorvel::Ops::OPManager::Main().Undo();
    Settle(5);
    EXPECT_EQ(ChildNames(Root()), (std::vector<std::string>{"Hidden", "Fill"}));
    EXPECT_LT(glm::distance(PreviewCentre(), before), 0.02f);
}

TEST_F(LayerManager, ItsOwnUndoNewGroupsDeletesAndRenames) {
    manager->Activate();
    ui->Step(2);
    // A red value of 0.5 marks an icon that is dimmed because it has nothing to act on.
    EXPECT_EQ(manager->UndoIcon->color.r, 0.5f) << "nothing to undo";
    ui->Tap(Centre(Row("Fill")->Owner()));
    ui->Step();
    EXPECT_EQ(manager->Name->Text(), "Fill");
    manager->NewGroup(); // just above the selected layer
    ui->Step();
    DataItem* top = manager->WorkingRoot();
    // The new group goes in above the selected fill, which gives Group, Fill, Hidden from top to
    // bottom.
    ASSERT_EQ(top->Children.size(), 3u);
    EXPECT_EQ(top->Children[0]->Node->Name, "Group");
    EXPECT_EQ(top->Children[1]->Node, fill);
    manager->Delete(); // the selected fill
    ui->Step();
    EXPECT_EQ(top->Children.size(), 2u);
    EXPECT_EQ(manager->DeleteIcon->color.r, 0.5f) << "nothing selected after a delete";
    // One step for the new group and one for the delete; selecting a row adds none.
    EXPECT_EQ(manager->UndoDepth(), 2u);
    manager->Undo();
    manager->Undo();
    manager->Undo(); // a third undo has nothing left
    ui->Step();
    // The root is asked for again instead of going through top, so the check does not rely on the
    // old mirror outliving the undos.
    EXPECT_EQ(manager->WorkingRoot()->Children.size(), 2u);
    EXPECT_EQ(manager->UndoIcon->color.r, 0.5f);
    // A rename alone is no structural change: closing queues nothing and the name stays.
    manager->TreeView->Select(manager->WorkingRoot()->Find(fill.get()), false);
    manager->OnReNamed("Paint");
    // A rename reaches the node at once, unlike moves and deletes, which wait for the panel to
    // close.
    EXPECT_EQ(fill->Name, "Paint");
    EXPECT_EQ(Row("Paint") != nullptr, true);
    const size_t undos = Quorvel::Ops::OPManager::Main().UndoCount();
    EXPECT_TRUE(manager->Changed()) << "the undone edits still count";
    manager->Deactivate(); // every edit undone: nothing to apply
    Settle(8);
    // Changed() is still true, yet nothing is queued: what counts on closing is whether the tree
    // differs, not whether it was ever edited.
    EXPECT_EQ(Quorvel::Ops::OPManager::Main().UndoCount(), undos);
    EXPECT_EQ(Ctx().Node, fill) << "the picked layer is selected five frames later";
}

TEST_F(LayerManager, MultiSelectionDeletesSeveralLayersAsOneChange) {
    for (int i = 0; i < 3; ++i) AddLayer(Root(), "Extra " + std::to_string(i), 0.0f, 2.0f);
    Rebuild();
    manager->Activate();
    ui->Step(2);
    manager->OnSelectionMode();
    // SelectionMode is static and outlives the panel, so a test that turns it on must also see it
    // turned off, here by closing.
    EXPECT_EQ(QUI::UILayerManager::SelectionMode, 1);
    EXPECT_EQ(manager->MultiSelection->Text(), Quorvel::Extension::LocString("_cancel"));
    ui->Tap(Centre(Row("Extra 0")->Owner()));
    ui->Tap(Centre(Row("Extra 2")->Owner()));
    ui->Step();
    EXPECT_EQ(manager->TreeView->Selection().size(), 2u) << "taps add to the selection";
    manager->Delete();
    ui->Tap(Centre(Row("Fill")->Owner()));
    Engine::SceneObject* close = Find(manager->Owner()->Parent()->Name() + "/LayerManager/Bar/Close");
    ui->Tap(close);
    Settle(5);
    EXPECT_EQ(QUI::UILayerManager::SelectionMode, 0) << "closing ends the multi-selection";
    // Extra 0 and Extra 2 are gone and the remaining layers keep their order; the single undo
    // below brings both back to their old places.
    EXPECT_EQ(ChildNames(Root()), (std::vector<std::string>{"Hidden", "Fill", "Extra 1"}));
    Quorvel::Ops::OPManager::Main().Undo();
    Settle(5);
    EXPECT_EQ(ChildNames(Root()), (std::vector<std::string>{"Hidden", "Fill", "Extra 0", "Extra 1", "Extra 2"}));
}

TEST_F(LayerManager, RowsAreMadeOnlyForWhatTheViewShows) {
    auto big = AddGroup(Root(), "Many");
    for (int i = 0; i < 300; ++i) AddLayer(big, "Layer " + std::to_string(i), 0.0f, 1.0f);
    manager->Activate();
    DataItem* many = manager->WorkingRoot()->Find(big.get());
    manager->TreeView->Expand(many, true);
    ui->Step(2);
    // The 300 layers plus Many, Fill and Hidden. Hidden is collapsed, so the layer inside it is
    // not counted.
    EXPECT_EQ(manager->TreeView->VisibleCount(), 303);
    const float view = Engine::UI::RectOf(manager->TreeView->Owner())->Height(); // canvas units, as rows
    // The extra row allows for one cut off at each edge: a view of 500 with rows of 40 gives
    // ceil(12.5) + 1 = 14.
    const size_t shown = static_cast<size_t>(std::ceil(view / manager->TreeView->RowHeight)) + 1;
    EXPECT_LE(manager->TreeView->Rows().size(), shown);
    // Scrolled to the end, the same rows show the last layers.
    ui->Wheel(Centre(manager->TreeView->Owner()), glm::vec2(0.0f, -1000.0f));
    ui->Step();
    EXPECT_NE(Row("Layer 0"), nullptr) << "the group's bottom layer is the list's last row";
    EXPECT_LE(manager->TreeView->Rows().size(), shown);
    manager->_Deactivate(false);
}

TEST_F(LayerManager, TheMirrorWritesBackUnchangedAndListsEachLayerOnce) {
    auto mirror = DataItem::From(Root());
    ASSERT_EQ(mirror->Children.size(), 2u);
    EXPECT_EQ(mirror->Children[0]->Node, fill) << "top layer first";
    const auto ori = ChildNames(Root());
    mirror->ToLayerTree().To(Root());
    // The mirror holds the layers in reverse, so an unchanged order proves that writing back turns
    // them round again.
    EXPECT_EQ(ChildNames(Root()), ori);
    EXPECT_EQ(ChildNames(group), (std::vector<std::string>{"Inside"}));
    // A layer listed twice under one parent is written once.
    mirror->Children.push_back(mirror->Children[0]);
    // Children now has three entries, two of them for the fill, and just two nodes come out.
    EXPECT_EQ(mirror->GetNodeChildren().size(), 2u);
    std::vector<DataItem*> all;
    mirror->GetAllChildren(all, [](const DataItem& i) { return !i.Children.empty(); });
    // The root has children too and would pass the filter, so a single result also shows that the
    // walk leaves out the item it starts from.
    ASSERT_EQ(all.size(), 1u) << "only the group has children";
    EXPECT_EQ(all[0]->Node, group);
}

} // namespace QvTest
