// The node strip as a person uses it: boxes sized by depth, taps that select and open groups, the
// tail's add button, and a long-press drag that moves a layer into a group as one undo step.
#include "TimelineFixture.h"

#include "props/shapes/DataClippingMask.h"
#include "ui/editor/canvas/UICanvasApp.h"
#include "ui/explorer/UIExplorer.h"

#include <cstring>

namespace QvTest {

// Presses, drags, taps and scrolls the strip over a small tree and compares its boxes with the
// child lists, the selection, the undo count and, in one test, the pixels drawn. The root holds G
// and L, G holds G1, G2 and H, and H holds H1. A child list runs from the bottom layer up while
// the boxes start with the top one, so the root's {G, L} reads L, G from left to right. A test
// that adds or renames layers calls Rebuild before it looks at the boxes, and a drag is followed
// by Settle before the tree is compared.
class NodeStrip : public TimelineBase {
protected:
    void SetUp() override {
        TimelineBase::SetUp();
        OpenEditor();
        group = AddGroup(Root(), "G");
        g1 = AddLayer(group, "G1", 0.0f, 3.0f);
        g2 = AddLayer(group, "G2", 1.0f, 3.0f);
        inner = AddGroup(group, "H");
        h1 = AddLayer(inner, "H1", 0.0f, 2.0f);
        layer = AddLayer(Root(), "L", 0.0f, 5.0f);
        Rebuild();
    }
    static QUI::UIPropNode* Box(const NodePtr& n) { return Strip()->FindByNode(n.get()); }
    // The box's own layout size, not its rectangle on screen. The lookup result is used unchecked,
    // so n must have a box in the strip.
    static glm::vec2 Size(const NodePtr& n) { return Engine::UI::RectOf(Box(n)->Owner())->SizeDelta(); }

    std::shared_ptr<NodeGroup> group, inner;
    NodePtr g1, g2, h1, layer;
};

TEST_F(NodeStrip, BoxesFollowTheTreeTopLayerFirstAndSizeByDepth) {
    const float N = QUI::UIPropNode::NodeHeight();
    QUI::UIPropNode* root = Strip()->MyNode;
    const auto items = root->Items();
    ASSERT_EQ(items.size(), 4u) << "head, L, G, tail";
    EXPECT_TRUE(items[0]->IsHead());
    EXPECT_EQ(items[1]->Node, layer);
    EXPECT_EQ(items[2]->Node, group);
    EXPECT_TRUE(items[3]->IsTail());
    EXPECT_EQ(Box(group), items[2]) << "a group is found as its group box, never its head";
    EXPECT_EQ(Strip()->FindByNode(Root().get()), root);
    EXPECT_EQ(Size(layer), glm::vec2(N - 20.0f));
    EXPECT_EQ(Size(group), glm::vec2(N - 20.0f)) << "a collapsed top-level group is as large as a layer";
    // The same group keeps its placeholder over rebuilds.
    const NodePtr tail = items[3]->Node;
    // Holding the old placeholder in tail keeps it alive, so a newly made one could not reuse its
    // address and pass as the same. The strip is asked for its items again, since the list above
    // was read before the rebuild.
    Rebuild();
    EXPECT_EQ(Strip()->MyNode->Items().back()->Node, tail);
    // Opening G: head, H, G2, G1 and tail at N - 40 each, spacing 20, padding 10.
    ui->Tap(Centre(Box(group)->Owner()));
    ui->Step(2);
    EXPECT_TRUE(Box(group)->Expanded);
    EXPECT_EQ(Ctx().Node, group);
    // Five boxes have four gaps between them, so the width comes to 5N - 100. H counts as one box
    // of the common size here because it is still collapsed.
    EXPECT_FLOAT_EQ(Size(group).x, 10 + 5 * (N - 40) + 4 * 20 + 10);
    EXPECT_EQ(Size(g1), glm::vec2(N - 40.0f));
    // Two levels down a box is only 10 smaller than its parent's, not another 20: N - 20 in the
    // root, N - 40 in G, N - 50 in H.
    Box(inner)->OnExpand(true);
    EXPECT_EQ(Size(h1), glm::vec2(N - 50.0f));
    EXPECT_TRUE(ui->SavePng(QvTest::ShotPath("timeline-node-strip.png")));
}

TEST_F(NodeStrip, ATapSelectsAndTheTailAddsToItsGroup) {
    ui->Tap(Centre(Box(layer)->Owner()));
    ui->Step(2);
    EXPECT_EQ(Ctx().Node, layer);
    EXPECT_EQ(Box(layer)->State(), QUI::UINode::EState::Selected);
    EXPECT_EQ(Strip()->MyNode->State(), QUI::UINode::EState::Normal);
    EXPECT_EQ(Bar()->Node(), layer) << "the time bar follows the selection";
    Box(group)->OnExpand(true);
    // The group has just widened, so its contents are laid out before the tail's centre is read;
    // otherwise the tap could land where the tail used to be.
    Strip()->RefreshContent();
    ui->Step();
    QUI::UINode* tail = Box(group)->Tail();
    ASSERT_TRUE(tail->IsTail());
    ui->Tap(Centre(tail->Owner()));
    ui->Step(3);
    EXPECT_NE(Editor()->NodeMenu(), nullptr);
    // The target comes from the tail that was tapped: L, tapped earlier, sits in the root, yet the
    // new layer is meant for G.
    EXPECT_EQ(Ctx().AddForGroup, group);
}

TEST_F(NodeStrip, ALongPressDragMovesALayerIntoAGroupAsOneUndoStep) {
    const size_t undos = Quorvel::Ops::OPManager::Main().UndoCount();
    const glm::vec2 from = Centre(Box(layer)->Owner());
    const auto g = WorldRect(Box(group)->Owner());
    ui->Press(from);
    // Holding the pointer still for half a second turns the press into a drag. Moves sent before
    // that would not be moves of a lifted box.
    ui->Advance(0.5);
    ASSERT_TRUE(Strip()->Dragging());
    EXPECT_EQ(Strip()->CurContainer(), Strip()->MyNode);
    // Right into the collapsed group beside it: in once the pointer is 20 % into its box.
    const glm::vec2 into(g.x + g.width * 0.5f, from.y);
    // Ten equal steps along a level line, the last one exactly at the middle of G's box, so the
    // strip sees the pointer cross the edge instead of jumping inside.
    for (int i = 1; i <= 10; ++i) ui->Move(glm::mix(from, into, i / 10.0f));
    EXPECT_EQ(Strip()->CurContainer(), Box(group));
    EXPECT_EQ(Box(group)->State(), QUI::UINode::EState::Highlight);
    ui->Release();
    Settle();
    EXPECT_FALSE(Strip()->Dragging());
    EXPECT_EQ(ChildNames(Root()), (std::vector<std::string>{"G"}));
    EXPECT_EQ(ChildNames(group), (std::vector<std::string>{"G1", "G2", "H", "L"})) << "entered from the left: top";
    EXPECT_EQ(Quorvel::Ops::OPManager::Main().UndoCount(), undos + 1);
    EXPECT_EQ(Box(layer)->Holder(), Box(group));
    // A single undo has to reverse both halves of the move, taking L out of G and putting it back
    // above G in the root.
    Quorvel::Ops::OPManager::Main().Undo();
    Settle();
    EXPECT_EQ(ChildNames(Root()), (std::vector<std::string>{"G", "L"}));
    EXPECT_EQ(Box(layer)->Holder(), Strip()->MyNode);
}

TEST_F(NodeStrip, APlaceholderNeverOutlivesItsGroup) {
    const NodePtr tail = Strip()->CreateShadowNode(group);
    EXPECT_EQ(tail->Parent, group.get());
    EXPECT_EQ(Strip()->CreateShadowNode(group), tail) << "the same group keeps its placeholder";
    // Another project's group with the same number gets its own.
    auto other = Node::New<NodeGroup>(ENode::Normal);
    // With equal IDs, a lookup by ID alone would hand back the first placeholder, whose Parent
    // still points at the first group.
    other->ID = group->ID;
    const NodePtr fresh = Strip()->CreateShadowNode(other);
    EXPECT_NE(fresh, tail);
    EXPECT_EQ(fresh->Parent, other.get());
}

TEST_F(NodeStrip, AClippingMaskShowsItsIconInPlaceOfTheName) {
    QUI::UIPropNode* box = Box(layer);
    EXPECT_TRUE(box->Text->Owner()->ActiveSelf());
    EXPECT_FALSE(box->ClipIcon->Owner()->ActiveSelf());
    layer->Props->push_back(std::make_shared<Quorvel::Data::DataClippingMask>());
    // The mask is pushed straight into the property list, so the strip is told to look again.
    // There is no rebuild, which is why the box pointer taken above can still be used.
    Strip()->RefershAllIcons();
    EXPECT_TRUE(box->ClipIcon->Owner()->ActiveSelf());
    EXPECT_FALSE(box->Text->Owner()->ActiveSelf());
    EXPECT_FALSE(box->TimeInterpIcon->Owner()->ActiveSelf()) << "not a video";
}

// A name longer than its box ends at the box's edge: the gap to the next box shows no text.
TEST_F(NodeStrip, ALongNameStaysInsideItsBox) {
    layer->Name = "A layer name far longer than any box";
    Rebuild();
    ui->Step(3);
    QUI::UIPropNode* box = Box(layer);
    QUI::UIPropNode* next = Box(group);
    ASSERT_TRUE(box && next);
    ASSERT_GT(box->Text->PreferredWidth(), Engine::UI::RectOf(box->Owner())->WorldRect().width) << "it would not fit";
    const Engine::UI::UiRect a = Engine::UI::RectOf(box->Owner())->WorldRect();
    const Engine::UI::UiRect b = Engine::UI::RectOf(next->Owner())->WorldRect();
    const Engine::UI::UiRect label = Engine::UI::RectOf(box->Text->Owner())->WorldRect();
    // More than two pixels also guarantees at least one column to test below: edges at 10.9 and
    // 12.95 give x0 = 11 and x1 = 11. With an empty range the loop would count nothing and pass.
    ASSERT_GT(b.x - (a.x + a.width), 2.0f) << "a gap between the boxes";
    std::vector<unsigned char> px;
    if (!ui->Capture(px)) GTEST_SKIP() << "no picture to read";
    const int w = 1800; // the editor's screen here
    ASSERT_EQ(px.size(), static_cast<size_t>(w) * 1000 * 4);
    // One pixel is left out beside each box, and two rows at the top and bottom of the label, to
    // keep clear of blended edges. A box ending at 180 with the next at 200 gives columns 181 to
    // 199.
    const int x0 = static_cast<int>(a.x + a.width) + 1, x1 = static_cast<int>(b.x) - 1;
    const int y0 = static_cast<int>(label.y) + 2, y1 = static_cast<int>(label.y + label.height) - 2;
    // Four bytes per pixel, row after row: x = 5, y = 2 starts at byte (2 * 1800 + 5) * 4 = 14420.
    const auto at = [&](int x, int y) { return &px[(static_cast<size_t>(y) * w + static_cast<size_t>(x)) * 4]; };
    // The gap is compared with its own first pixel, so the background may have any colour as long
    // as it is even. The fourth byte of a pixel is not compared.
    const unsigned char* ref = at(x0, y0);
    int differing = 0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (std::memcmp(at(x, y), ref, 3) != 0) ++differing;
    EXPECT_EQ(differing, 0) << "text drawn between the boxes";
}

// A cut name ends in an ellipsis inside its box; a name that fits is shown whole.
TEST_F(NodeStrip, ACutNameEndsInAnEllipsis) {
    layer->Name = "Adjustment layer";
    g1->Name = "G1";
    Rebuild();
    ui->Step(3);
    QUI::UIPropNode* box = Box(layer);
    ASSERT_TRUE(box);
    if (box->Text->PreferredWidth() <= 0) GTEST_SKIP() << "no UI font installed";
    const std::string shown = box->Text->ShownText();
    const std::string mark = "\u2026";
    // Keeps the subtraction below from wrapping around, and demands at least one byte of the name
    // before the mark. Sizes are in bytes, and the ellipsis takes more than one in UTF-8.
    ASSERT_GT(shown.size(), mark.size());
    EXPECT_EQ(shown.substr(shown.size() - mark.size()), mark);
    // Searching back from position 0 can match only at the very start, so this is a prefix test:
    // "Adjust" gives 0, "layer" gives npos.
    EXPECT_EQ(std::string(layer->Name).rfind(shown.substr(0, shown.size() - mark.size()), 0), 0u)
        << "the start of the name";
    EXPECT_EQ(box->Text->Text(), "Adjustment layer") << "the name itself is kept";
    EXPECT_EQ(Box(g1)->Text->ShownText(), "G1");
}

TEST_F(NodeStrip, ADragReleasedWhereItStartedLeavesTheHistoryAlone) {
    Quorvel::Ops::OPManager::Main().Undo(); // nothing to undo; the redo stack stays empty too
    const size_t undos = Quorvel::Ops::OPManager::Main().UndoCount();
    ui->Press(Centre(Box(layer)->Owner()));
    ui->Advance(0.5);
    ASSERT_TRUE(Strip()->Dragging());
    // Released with no move in between, so the drop place is the place it was lifted from and no
    // operation may be recorded.
    ui->Release();
    Settle();
    EXPECT_FALSE(Strip()->Dragging());
    EXPECT_EQ(Quorvel::Ops::OPManager::Main().UndoCount(), undos);
    EXPECT_EQ(ChildNames(Root()), (std::vector<std::string>{"G", "L"}));
    EXPECT_EQ(Box(layer)->State(), QUI::UINode::EState::Selected);
}

} // namespace QvTest

namespace QvTest {

// With more boxes than the strip shows, the wheel scrolls along them (down towards the last) and
// stops at the ends; a strip that shows everything stays put.
TEST_F(NodeStrip, TheWheelScrollsAStripLongerThanItsView) {
    const float still = Strip()->Scroll->Normalized();
    ui->Wheel(Centre(Box(layer)->Owner()), {0, -1});
    EXPECT_FLOAT_EQ(Strip()->Scroll->Normalized(), still) << "nothing to scroll yet";
    for (int i = 0; i < 12; ++i) AddLayer(Root(), "More" + std::to_string(i), 0.0f, 2.0f);
    Rebuild();
    ui->Step(2);
    ASSERT_TRUE(Strip()->Scroll->Scrollable());
    Strip()->Scroll->SetNormalized(0.0f);
    // A fixed point in the viewport, because the boxes themselves slide away under the pointer as
    // the strip scrolls.
    const glm::vec2 over = Centre(Strip()->Scroll->viewport->Owner());
    ui->Wheel(over, {0, -1});
    const float once = Strip()->Scroll->Normalized();
    EXPECT_GT(once, 0.0f) << "wheel down goes towards the last boxes";
    ui->Wheel(over, {0, 1});
    EXPECT_FLOAT_EQ(Strip()->Scroll->Normalized(), 0.0f) << "and up comes back";
    // Far more notches than the 14 layers need, so the surplus ones push against the end and must
    // not carry the position past 1.
    for (int i = 0; i < 200; ++i) ui->Wheel(over, {0, -1});
    EXPECT_FLOAT_EQ(Strip()->Scroll->Normalized(), 1.0f) << "it stops at the end";
}

} // namespace QvTest
