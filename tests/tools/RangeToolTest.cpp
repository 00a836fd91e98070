// The range rectangle of the repeat-tile and human-clip props: corners where the two points and
// the centre put them, a corner drag moving its two edges in one undo step.
#include "ToolFixture.h"

#include "model/nodes/DataRepeTile.h"
#include "props/shapes/DataHumanClip.h"
#include "ui/tools/UIRangeTool.h"

namespace QvTest {

using Quorvel::Data::PVector2;
using Quorvel::UI::UIRangeTool;

class RangeTool : public ToolTest {
protected:
    static UIRangeTool* Tool() { return View()->RangeTool; }
    glm::vec2 Screen(const NodePtr& n, glm::vec2 v) const {
        return Quorvel::UI::ToolSpace::ToScreen(n->Transform().get(), v);
    }
};

TEST_F(RangeTool, HumanClipCornersAreItsPointsAboutItsCentre) {
    auto clip = std::make_shared<Quorvel::Data::DataHumanClip>(nullptr);
    NodePtr layer = AddLayer(clip);
    std::rotate(layer->Props->begin(), layer->Props->end() - 1, layer->Props->end()); // before the transform
    clip->Get<PVector2>("_human_clip_center")->Set(glm::vec2(0.1f, 0.1f), false);
    clip->Get<PVector2>("_human_clip_start")->Set(glm::vec2(0.2f, 0.7f), false);
    clip->Get<PVector2>("_human_clip_end")->Set(glm::vec2(0.6f, 0.3f), false);
    ASSERT_NE(OpenRow(layer, 0), nullptr);
    ASSERT_TRUE(Tool()->IsOn());
    const glm::vec2 corners[4] = {{0.3f, 0.4f}, {0.3f, 0.8f}, {0.7f, 0.8f}, {0.7f, 0.4f}}; // BL, TL, TR, BR
    ASSERT_EQ(Tool()->Handlers().size(), 4u);
    for (int i = 0; i < 4; ++i)
        EXPECT_LT(glm::distance(Tool()->Handlers()[i]->Position(), Screen(layer, corners[i])), 0.5f) << i;
    EXPECT_LT(glm::distance(Tool()->Lines()[1].Points().front(), Screen(layer, corners[1])), 0.5f);
}

TEST_F(RangeTool, ATopRightDragMovesTheTopAndRightEdgesInOneStep) {
    auto tile = std::make_shared<Quorvel::Data::DataRepeTile>(nullptr);
    NodePtr layer = AddLayer(tile);
    std::rotate(layer->Props->begin(), layer->Props->end() - 1, layer->Props->end());
    auto start = tile->Get<PVector2>("_range/_start"), end = tile->Get<PVector2>("_range/_end");
    start->Set(glm::vec2(0.2f, 0.8f), false);
    end->Set(glm::vec2(0.8f, 0.2f), false);
    UIPropItem* row = OpenRow(layer, 0);
    ASSERT_NE(row, nullptr);
    row->DoEnter();
    EXPECT_EQ(Tool()->Handlers().size(), 4u) << "activated twice: one set of handles";
    const std::string before = SavedText();
    ui->Drag(Tool()->Handlers()[2]->Position(), Screen(layer, {0.9f, 0.7f}), 10);
    RunOps();
    EXPECT_NEAR(start->EvalVec2().x, 0.2f, 1e-5f);
    EXPECT_NEAR(start->EvalVec2().y, 0.7f, 0.002f);
    EXPECT_NEAR(end->EvalVec2().x, 0.9f, 0.002f);
    EXPECT_NEAR(end->EvalVec2().y, 0.2f, 1e-5f);
    EXPECT_LT(glm::distance(Tool()->Handlers()[1]->Position(), Screen(layer, {0.2f, 0.7f})), 0.6f)
        << "the top-left corner follows along the top edge";
    EXPECT_EQ(UndoCount(), 1u);
    Undo();
    ExpectSavedText(before);
}

} // namespace QvTest
