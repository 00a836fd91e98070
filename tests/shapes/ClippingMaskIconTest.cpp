// A clipping mask added to or removed from a layer shows or hides the clip icon on the layer's
// node strip box at once, through the edit operations a person uses.
#include "timeline/TimelineFixture.h"

#include "ops/OPDeleteProp.h"
#include "ops/OPNewProp.h"
#include "props/shapes/DataClippingMask.h"

namespace QvTest {

// Reads, from the node strip of an opened editor, whether a box shows its clip icon or its name.
// The setup puts two layers under the root, so one can be masked while the other proves that
// nothing else changes. The test queues an add and then a delete, settling after each before it
// looks. It fetches the box once and keeps the pointer, so the checks follow that same box through
// both edits.
class ClippingMaskIcon : public TimelineBase {
protected:
    void SetUp() override {
        TimelineBase::SetUp();
        OpenEditor();
        below = AddLayer(Root(), "Below", 0.0f, 5.0f);
        layer = AddLayer(Root(), "Clipped", 0.0f, 5.0f);
        Rebuild(layer);
    }
    static QUI::UIPropNode* Box(const NodePtr& n) { return Strip()->FindByNode(n.get()); }
    NodePtr below, layer;
};

TEST_F(ClippingMaskIcon, AddingAndDeletingTheMaskShowsAndHidesTheIcon) {
    QUI::UIPropNode* box = Box(layer);
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->ClipIcon->Owner()->ActiveSelf());
    EXPECT_TRUE(box->Text->Owner()->ActiveSelf());

    Quorvel::Ops::OPManager::Main().Enqueue(
        std::make_shared<Quorvel::Ops::OPNewProp>(layer, Quorvel::Data::DataClippingMask::kMenuPath));
    Settle();
    ASSERT_TRUE(layer->IsClippingMask());
    EXPECT_TRUE(box->ClipIcon->Owner()->ActiveSelf()) << "shown without a rebuild of the strip";
    EXPECT_FALSE(box->Text->Owner()->ActiveSelf()) << "in place of the name";
    EXPECT_FALSE(Box(below)->ClipIcon->Owner()->ActiveSelf()) << "only the clipped layer";
    EXPECT_TRUE(ui->SavePng(QvTest::ShotPath("clipping-mask-icon.png")));

    // The queued operation leaves no pointer to the prop it made, so the prop is found by type;
    // the delete needs that very instance.
    std::shared_ptr<Quorvel::Data::NData> mask;
    for (auto& p : *layer->Props)
        if (std::dynamic_pointer_cast<Quorvel::Data::DataClippingMask>(p)) mask = p;
    ASSERT_NE(mask, nullptr);
    Quorvel::Ops::OPManager::Main().Enqueue(std::make_shared<Quorvel::Ops::OPDeleteProp>(layer, mask));
    Settle();
    EXPECT_FALSE(layer->IsClippingMask());
    EXPECT_FALSE(box->ClipIcon->Owner()->ActiveSelf());
    EXPECT_TRUE(box->Text->Owner()->ActiveSelf());
}

} // namespace QvTest
