// What a panel asks of the editor root through EditorEvents, answered by the root's own panels.
#include "StatusBarFixture.h"

#include "engine/ui/Label.h"
#include "ui/editor/bars/UIStatusLeft.h"
#include "ui/hooks/EditorEvents.h"
#include "ui/viewport/UIViewContainer.h"

namespace QvTest {

using Quorvel::UI::EditorEvents;

// The curve, expression and influence editors name what they edit (in landscape on the left
// pane's bar); the parameter editor closing names the layer again.
TEST_F(StatusBar, TheStatusBarNamesTheParameterOrTheLayerThePanelsAskFor) {
    ASSERT_NE(Open(), nullptr);
    EditorEvents::Get().StatusShowsParam.Invoke("Transform/Position", "Curve");
    Quorvel::UI::UIStatusLeft* left = Status()->LeftBar();
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->Label->Text(), "Curve");

    const auto root = Quorvel::OpenProject::Current().Root;
    EditorEvents::Get().StatusShowsNode.Invoke(root);
    EXPECT_EQ(Status()->Type(), UIStatus::EType::Node);
    EXPECT_EQ(Status()->ShownNode(), root);
}

// The view the panels and tools work on is the one the root shows.
TEST_F(StatusBar, TheShownViewIsTheRootsView) {
    ASSERT_NE(Open(), nullptr);
    ASSERT_NE(Editor()->View(), nullptr);
    EXPECT_EQ(Quorvel::UI::UIViewContainer::Shown(), Editor()->View());
}

} // namespace QvTest
