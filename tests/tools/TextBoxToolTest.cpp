// The text box tool of a 2D text layer: its four edge handles on the middles of the box, one
// frame after a refresh; dragging the left one to the right widens the left margin by one undo step.
#include "ToolFixture.h"

#include "model/nodes/draw/NodeViewKinds.h"
#include "model/params/AnimParam.h"
#include "props/text/ViewText.h"
#include "ui/tools/UIToolText.h"

namespace QvTest {

using Quorvel::UI::UIToolText;

class TextBoxTool : public ToolTest {};

TEST_F(TextBoxTool, TheLeftHandleSetsTheLeftMarginInOneStep) {
    NodePtr text = Node::New<Quorvel::Logic::NodeViewText2>("Hello canvas");
    Add(text);
    ui->Step(10); // the text view loads
    int index = -1;
    for (size_t i = 0; i < text->Props->size(); ++i)
        if (text->Props->at(i)->GetTypeInfo().ShortName() == "DataText2") index = static_cast<int>(i);
    ASSERT_GE(index, 0);
    ASSERT_NE(OpenRow(text, index), nullptr);
    UIToolText* tool = View()->TextTool;
    ASSERT_TRUE(tool->IsOn());
    if (!tool->View()) GTEST_SKIP() << "the text view did not load";
    ui->Step(2);
    ASSERT_EQ(tool->Handlers().size(), 4u);
    auto t = text->Transform();
    EXPECT_LT(glm::distance(tool->Handlers()[0]->Position(), t->ToWorld(tool->View()->WLeft())), 0.5f);
    EXPECT_LT(glm::distance(tool->Handlers()[2]->Position(), t->ToWorld(tool->View()->WRight())), 0.5f);
    auto left = std::dynamic_pointer_cast<Quorvel::Data::AnimParam>(
        text->Props->at(static_cast<size_t>(index))->GetParam("_margin/_margin_left"));
    ASSERT_NE(left, nullptr);
    const float before = left->Eval();
    const std::string saved = SavedText();
    const glm::vec2 from = tool->Handlers()[0]->Position();
    ui->Drag(from, from + glm::vec2(40.0f, 0.0f), 8);
    RunOps();
    ui->Step(2);
    EXPECT_GT(left->Eval(), before) << "the left edge moved right: a wider left margin";
    EXPECT_LT(glm::distance(tool->Handlers()[0]->Position(), from + glm::vec2(40.0f, 0.0f)), 2.0f)
        << "the handle sits on the new edge a frame later";
    EXPECT_EQ(UndoCount(), 1u);
    Undo();
    ExpectSavedText(saved);
    ui->Step(3);
    EXPECT_LT(glm::distance(tool->Handlers()[0]->Position(), from), 2.0f)
        << "after the undo the handle is back on the edge it came from";
    // The handles follow the prop's margins even before the view draws again.
    left->Set(before + 0.5f, false);
    tool->PlaceHandles();
    EXPECT_GT(tool->Handlers()[0]->Position().x, from.x + 10.0f) << "placed from the margin the prop holds";
    left->Set(before, false);
    tool->PlaceHandles();
    EXPECT_LT(glm::distance(tool->Handlers()[0]->Position(), from), 2.0f);
    Quorvel::Ops::OPManager::Main().Redo();
    RunOps();
    ui->Step(3);
    EXPECT_LT(glm::distance(tool->Handlers()[0]->Position(), from + glm::vec2(40.0f, 0.0f)), 2.0f)
        << "and on the moved edge after the redo";
}

} // namespace QvTest
