// After an edit, undo or redo the node strip follows the tree where it changed: a new layer gets
// its box in place, a deleted one loses it, a reorder re-orders only its group, and every other
// box keeps its state (an opened group stays open).
#include "TimelineFixture.h"

#include "ops/OPDeleteNode.h"
#include "ops/OPMoveTimeLine.h"
#include "ops/OPNewNode.h"

#include <algorithm>

namespace QvTest {

class NodeStripSync : public TimelineBase {
protected:
    void SetUp() override {
        TimelineBase::SetUp();
        OpenEditor();
        open = AddGroup(Root(), "Open");
        a = AddLayer(open, "A", 0.0f, 2.0f);
        b = AddLayer(open, "B", 0.0f, 2.0f);
        other = AddGroup(Root(), "Other");
        c = AddLayer(other, "C", 0.0f, 2.0f);
        Rebuild();
        Box(open)->OnExpand(true);
        ui->Step();
    }
    static QUI::UIPropNode* Box(const NodePtr& n) { return Strip()->FindByNode(n.get()); }
    // The layers a group's boxes show, left to right (head and tail left out).
    static std::vector<std::string> Shown(const NodePtr& group) {
        std::vector<std::string> out;
        for (QUI::UINode* i : Box(group)->Items())
            if (!i->IsHead() && !i->IsTail()) out.push_back(i->Node ? i->Node->Name : "?");
        return out;
    }
    void Run(std::shared_ptr<Quorvel::Ops::OP> op) {
        Quorvel::Ops::OPManager::Main().Enqueue(std::move(op));
        Settle();
    }
    std::shared_ptr<NodeGroup> open, other;
    NodePtr a, b, c;
};

TEST_F(NodeStripSync, ANewLayerGetsItsBoxAndTheOpenGroupStaysOpen) {
    QUI::UIPropNode* openBox = Box(open);
    Ctx().AddForGroup = Root();
    auto op = std::make_shared<Quorvel::Ops::OPNewNode>("_NewNode/_Group");
    Run(op);
    ASSERT_NE(op->Created(), nullptr);
    op->Created()->Name = "New";
    EXPECT_EQ(Shown(Root()), (std::vector<std::string>{"New", "Other", "Open"})) << "the new layer is the top one";
    EXPECT_EQ(Box(open), openBox) << "the other boxes are kept";
    EXPECT_TRUE(Box(open)->Expanded);
    EXPECT_EQ(Box(op->Created())->State(), QUI::UINode::EState::Selected);
    // Undo takes the box away again, redo brings it back; the open group stays open throughout.
    Quorvel::Ops::OPManager::Main().Undo();
    Settle();
    EXPECT_EQ(Shown(Root()), (std::vector<std::string>{"Other", "Open"}));
    EXPECT_TRUE(Box(open)->Expanded);
    Quorvel::Ops::OPManager::Main().Redo();
    Settle();
    EXPECT_EQ(Shown(Root()), (std::vector<std::string>{"New", "Other", "Open"}));
    EXPECT_TRUE(Box(open)->Expanded);
}

TEST_F(NodeStripSync, ADeletedLayerLosesItsBoxAndUndoPutsItBackInPlace) {
    const float wide = Engine::UI::RectOf(Box(open)->Owner())->SizeDelta().x;
    Run(std::make_shared<Quorvel::Ops::OPDeleteNode>(b));
    EXPECT_EQ(Box(b), nullptr);
    EXPECT_EQ(Shown(open), (std::vector<std::string>{"A"}));
    EXPECT_LT(Engine::UI::RectOf(Box(open)->Owner())->SizeDelta().x, wide) << "the group box narrows";
    Quorvel::Ops::OPManager::Main().Undo();
    Settle();
    EXPECT_EQ(Shown(open), (std::vector<std::string>{"B", "A"}));
    EXPECT_TRUE(Box(open)->Expanded);
    EXPECT_FLOAT_EQ(Engine::UI::RectOf(Box(open)->Owner())->SizeDelta().x, wide);
}

TEST_F(NodeStripSync, AReorderReordersOnlyItsGroup) {
    QUI::UIPropNode* otherBox = Box(other);
    Box(other)->OnExpand(true);
    // B (the top layer, child index 1) goes under A.
    Run(std::make_shared<Quorvel::Ops::OPMoveTimeLine>(b, open, 1, 0));
    ASSERT_EQ(ChildNames(open), (std::vector<std::string>{"B", "A"}));
    EXPECT_EQ(Shown(open), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(Box(other), otherBox);
    EXPECT_TRUE(Box(other)->Expanded);
}

TEST_F(NodeStripSync, ChildListsPutBackByAnUndoMoveBoxesWithinAndAcrossGroups) {
    Box(other)->OnExpand(true);
    QUI::UIPropNode* aBox = Box(a);
    // As an undo restores child lists: Open's order flips and C moves from Other into Open.
    std::reverse(open->ChildList->begin(), open->ChildList->end());
    other->ChildList->clear();
    c->Parent = nullptr;
    open->InsertChild(c, 1);
    ASSERT_EQ(ChildNames(open), (std::vector<std::string>{"B", "C", "A"}));
    EXPECT_TRUE(Strip()->SyncWithTree());
    EXPECT_EQ(Shown(open), (std::vector<std::string>{"A", "C", "B"}));
    EXPECT_TRUE(Shown(other).empty());
    EXPECT_EQ(Box(a), aBox) << "a box that only moved is the same box";
    EXPECT_TRUE(Box(open)->Expanded);
    EXPECT_TRUE(Box(other)->Expanded);
    EXPECT_TRUE(Box(open)->Items().back()->IsTail());
    EXPECT_TRUE(Box(open)->Items().front()->IsHead());
    EXPECT_FALSE(Strip()->SyncWithTree()) << "nothing left to change";
}

TEST_F(NodeStripSync, UndoingAClipEditorReorderKeepsTheClipEditorOpen) {
    Rebuild(open);
    Strip()->OnExpand();
    ui->Step(2);
    ASSERT_TRUE(Ctx().TimeEditorOpened);
    ASSERT_EQ(ClipEditor()->Node, open);
    // The clip editor's row reorder; its undo rebuilds the strip, which closes the region.
    Run(std::make_shared<Quorvel::Ops::OPMoveTimeLine>(b, open, 1, 0));
    ASSERT_EQ(ChildNames(open), (std::vector<std::string>{"B", "A"}));
    Quorvel::Ops::OPManager::Main().Undo();
    Settle();
    EXPECT_EQ(ChildNames(open), (std::vector<std::string>{"A", "B"}));
    EXPECT_TRUE(Strip()->Expanded);
    EXPECT_TRUE(ClipEditor()->Owner()->ActiveInHierarchy());
    EXPECT_EQ(ClipEditor()->Node, open);
    EXPECT_EQ(Rows().front()->Node, b) << "the rows show the order put back";
}

} // namespace QvTest
