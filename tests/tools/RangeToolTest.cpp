// The range rectangle of the repeat-tile and human-clip props: corners where the two points and
// the centre put them, a corner drag moving its two edges in one undo step.
#include "ToolFixture.h"

#include "model/nodes/DataRepeTile.h"
#include "props/shapes/DataHumanClip.h"
#include "ui/props/UIParam.h"
#include "ui/props/UIParamItem.h"
#include "ui/tools/UIRangeTool.h"

#include "engine/ui/Label.h"

#include <functional>

namespace QvTest {

using Quorvel::Data::PVector2;
using Quorvel::UI::UIRangeTool;

// Opens a layer's prop row in the running editor and compares the tool's handles with the prop's
// two points. The start point holds the left and top edges and the end point the right and bottom
// ones, so a corner handle can write one coordinate of each. Handles are indexed bottom left, top
// left, top right, bottom right, and the tests rely on that order. Expected positions pass through
// Screen, so distances are compared on screen and not in layer units.
class RangeTool : public ToolTest {
protected:
    static UIRangeTool* Tool() { return View()->RangeTool; }
    glm::vec2 Screen(const NodePtr& n, glm::vec2 v) const {
        return Quorvel::UI::ToolSpace::ToScreen(n->Transform().get(), v);
    }
    // The row of the panel that shows `param`, searched through the open rows' inner rows.
    static Quorvel::UI::UIParamItem* RowShowing(UIPropItem* prop,
                                                const std::shared_ptr<Quorvel::Data::BaseParam>& param) {
        // A std::function, not a plain lambda, because the search calls itself by name through the
        // reference capture. It goes depth first, matches on the identity of the param pointer and
        // gives null when no row shows it, so callers check the result.
        std::function<Quorvel::UI::UIParamItem*(const std::vector<Quorvel::UI::UIParamItem*>&)> find =
            [&](const std::vector<Quorvel::UI::UIParamItem*>& rows) -> Quorvel::UI::UIParamItem* {
            for (auto* r : rows) {
                if (r->Param == param) return r;
                if (auto* list = dynamic_cast<Quorvel::UI::UIListInterface*>(r))
                    if (auto* inner = find(list->ListParams())) return inner;
            }
            return nullptr;
        };
        return find(prop->uiParams_);
    }
};

TEST_F(RangeTool, HumanClipCornersAreItsPointsAboutItsCentre) {
    auto clip = std::make_shared<Quorvel::Data::DataHumanClip>(nullptr);
    NodePtr layer = AddLayer(clip);
    // Moves the prop just added from the end of the list to the front, which is why the row is
    // then opened at index 0.
    std::rotate(layer->Props->begin(), layer->Props->end() - 1, layer->Props->end()); // before the transform
    clip->Get<PVector2>("_human_clip_center")->Set(glm::vec2(0.1f, 0.1f), false);
    clip->Get<PVector2>("_human_clip_start")->Set(glm::vec2(0.2f, 0.7f), false);
    clip->Get<PVector2>("_human_clip_end")->Set(glm::vec2(0.6f, 0.3f), false);
    ASSERT_NE(OpenRow(layer, 0), nullptr);
    ASSERT_TRUE(Tool()->IsOn());
    // The centre is added to both points: left 0.2 + 0.1 = 0.3, top 0.7 + 0.1 = 0.8, right 0.6 +
    // 0.1 = 0.7, bottom 0.3 + 0.1 = 0.4. Y grows upwards here.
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
    // OpenRow has already switched the tool on, so entering again must replace the handles and not
    // add four more.
    row->DoEnter();
    EXPECT_EQ(Tool()->Handlers().size(), 4u) << "activated twice: one set of handles";
    const std::string before = SavedText();
    // Handle 2 goes from (0.8, 0.8) to (0.9, 0.7): its x lands in the end point and its y in the
    // start point.
    ui->Drag(Tool()->Handlers()[2]->Position(), Screen(layer, {0.9f, 0.7f}), 10);
    RunOps();
    // The two coordinates the drag does not own are held to a tight tolerance, while the dragged
    // ones get a looser one because they come back from screen positions.
    EXPECT_NEAR(start->EvalVec2().x, 0.2f, 1e-5f);
    EXPECT_NEAR(start->EvalVec2().y, 0.7f, 0.002f);
    EXPECT_NEAR(end->EvalVec2().x, 0.9f, 0.002f);
    EXPECT_NEAR(end->EvalVec2().y, 0.2f, 1e-5f);
    EXPECT_LT(glm::distance(Tool()->Handlers()[1]->Position(), Screen(layer, {0.2f, 0.7f})), 0.6f)
        << "the top-left corner follows along the top edge";
    EXPECT_EQ(UndoCount(), 1u);
    Undo();
    ExpectSavedText(before);

    // The secondary button on a corner pans the view and leaves the rectangle alone.
    const std::string undone = SavedText();
    const glm::vec2 pan = View()->Viewport->CurrentPan();
    // The last argument picks the secondary button. The saved text taken after the undo must still
    // match, so panning may change the view but nothing that is saved.
    ui->Drag(Tool()->Handlers()[2]->Position(), Tool()->Handlers()[2]->Position() + glm::vec2(80.0f, 0.0f), 10, 1);
    RunOps();
    EXPECT_NEAR(end->EvalVec2().x, 0.8f, 1e-5f);
    EXPECT_NEAR(start->EvalVec2().y, 0.8f, 1e-5f);
    EXPECT_EQ(UndoCount(), 0u);
    EXPECT_GT(View()->Viewport->CurrentPan().x, pan.x + 0.01f);
    ExpectSavedText(undone);
}

// The panel's rows show where a corner drag left the corners, not where its first step put them.
TEST_F(RangeTool, TheRowsShowTheCornersADragLeft) {
    auto tile = std::make_shared<Quorvel::Data::DataRepeTile>(nullptr);
    NodePtr layer = AddLayer(tile);
    auto start = tile->Get<PVector2>("_range/_start"), end = tile->Get<PVector2>("_range/_end");
    UIPropItem* row = OpenRow(layer);
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(Tool()->IsOn());
    auto* range = RowShowing(row, tile->GetParam("_range"));
    ASSERT_NE(range, nullptr);
    ASSERT_FALSE(range->Expanded());
    // The top right corner is pulled left and down over ten moves, so a row that kept the value of
    // the first move would differ from the final one.
    const glm::vec2 from = Tool()->Handlers()[2]->Position();
    ui->Drag(from, from + glm::vec2(-120.0f, -60.0f), 10);
    RunOps();
    ui->Step(3);
    // Opened after the drag, as a user looks at what it did.
    ui->Tap(Engine::UI::UiHarness::CenterOf(range->Owner()) + glm::vec2(-200.0f, 0.0f));
    ui->Step(3);
    ASSERT_TRUE(range->Expanded());
    ASSERT_LT(end->EvalVec2().x, 0.9f);
    // Looked up only now that the range row is expanded, since these are its inner rows.
    auto* startRow = RowShowing(row, start);
    auto* endRow = RowShowing(row, end);
    ASSERT_TRUE(startRow && endRow);
    ASSERT_EQ(startRow->UIParams.size(), 2u);
    char text[16];
    // The fields are compared as text with two decimals, so 0.7 must read 0.70. Index 1 is y and
    // index 0 is x, the two values this corner writes.
    std::snprintf(text, sizeof text, "%.2f", start->EvalVec2().y);
    EXPECT_EQ(startRow->UIParams[1]->Text->Text(), text);
    std::snprintf(text, sizeof text, "%.2f", end->EvalVec2().x);
    EXPECT_EQ(endRow->UIParams[0]->Text->Text(), text);
}

} // namespace QvTest
