// The second-generation shape layer's canvas tools: the centre marker of a disc, the two point
// handles of a line after the type changes, and polyline points added by a tap (white, named by
// their place) and removed by two quick releases; each edit one undo step.
#include "ToolFixture.h"

#include "model/nodes/draw/NodeShapeKinds.h"
#include "model/params/PColor.h"
#include "model/params/PEnum.h"
#include "model/params/PList.h"
#include "props/shapes/DataShape2.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "ui/tools/Shape2Editor.h"
#include "ui/tools/UIShape2.h"

namespace QvTest {

using Quorvel::Data::PVector2;
using Quorvel::UI::UIShape2;

// Puts a shape layer in the editor, sets its type and then works the canvas tools and the picker
// that belong to that type. Start has to run first, because it fills in layer and shape and opens
// the row that switches the tool on. The type decides which part of the tool is on: Center for a
// disc, Points for a line, PolyPoints for a polyline. After each gesture RunOps comes before the
// checks on the params and the undo count.
class Shape2Tool : public ToolTest {
protected:
    void Start(float type) {
        layer = Node::New<Quorvel::Logic::NodeShape2>(Quorvel::Logic::NodeShape::EType::Polygon);
        Add(layer);
        shape = layer->GetProp<Quorvel::Data::DataShape2>();
        ASSERT_NE(shape, nullptr);
        // The type is set before the row is opened, so the tool comes up for the wanted shape.
        // This set-up must not count as an edit: the tests expect an undo count of 1 after their
        // first gesture.
        shape->Get<Quorvel::Data::PEnum>("_shape_type")->Set(type, false);
        ui->Step(4);
        ASSERT_NE(OpenRow(layer, layer->IndexOfProp(shape)), nullptr);
        ASSERT_TRUE(Tool()->IsOn());
        if (!shape->GetView()) GTEST_SKIP() << "the shape's view was not made";
    }
    static UIShape2* Tool() { return View()->Shape2; }
    NodePtr layer;
    std::shared_ptr<Quorvel::Data::DataShape2> shape;
};

TEST_F(Shape2Tool, ADiscsCentreFollowsATapAndALineShowsItsTwoPoints) {
    Start(0.0f); // "_Disc"
    ASSERT_TRUE(Tool()->Center->IsOn());
    auto center = shape->Get<PVector2>("_shape_center");
    const glm::vec2 before = center->EvalVec2();
    ui->Tap(At({0.7f, 0.3f}));
    RunOps();
    EXPECT_NE(center->EvalVec2(), before);
    EXPECT_LT(glm::distance(Tool()->Center->Marker()->Position(), At({0.7f, 0.3f})), 1.0f);
    EXPECT_EQ(UndoCount(), 1u);

    // Setting the param directly is not a gesture, so the UI is reset by hand before the tool is
    // checked for the new type.
    shape->Get<Quorvel::Data::PEnum>("_shape_type")->Set(2.0f, false); // "_Line"
    ResetUIAndSettle();
    EXPECT_FALSE(Tool()->Center->IsOn());
    ASSERT_TRUE(Tool()->Points->IsOn());
    EXPECT_EQ(Tool()->Points->Handlers().size(), 2u);
}

TEST_F(Shape2Tool, PolylineTapsAddWhitePointsAndTwoQuickReleasesRemoveOne) {
    Start(6.0f); // "_Polyline"
    ASSERT_TRUE(Tool()->PolyPoints->IsOn());
    auto points = shape->Get<Quorvel::Data::PList>("_polyline_points");
    auto colours = shape->Get<Quorvel::Data::PList>("_polyline_colors");
    // The count before the tap is also the index of the new point: with 3 points there, the new
    // ones are named point3 and color3. Points and colours are separate lists that must grow
    // together.
    const size_t n = points->List.size();
    ui->Tap(At({0.3f, 0.6f}));
    RunOps();
    ASSERT_EQ(points->List.size(), n + 1);
    EXPECT_EQ(points->List.back()->Name, "point" + std::to_string(n));
    EXPECT_EQ(colours->List.back()->Name, "color" + std::to_string(n));
    auto white = std::dynamic_pointer_cast<Quorvel::Data::PColor>(colours->List.back());
    ASSERT_NE(white, nullptr);
    ASSERT_EQ(Tool()->PolyPoints->Handlers().size(), n + 1);
    EXPECT_LT(glm::distance(Tool()->PolyPoints->Handlers().back()->Position(), At({0.3f, 0.6f})), 1.0f);
    // Lets time pass so that the tap which added the point is not taken as the first of the two
    // quick ones that remove it.
    ui->Advance(0.5);
    ui->DoubleTap(Tool()->PolyPoints->Handlers().back()->Position(), 0.1);
    RunOps();
    EXPECT_EQ(points->List.size(), n);
}

} // namespace QvTest

namespace QvTest {

TEST_F(Shape2Tool, ThePickersThirdButtonMakesADiscAndItsKindsThirdAnArc) {
    Start(2.0f); // a line first
    UIPropItem* row = RowOf(shape);
    ASSERT_NE(row, nullptr);
    auto* picker = dynamic_cast<Quorvel::UI::Shape2Editor*>(row->editor_);
    ASSERT_NE(picker, nullptr) << "the Shape2 row embeds the shape picker";
    EXPECT_TRUE(picker->SubTypeIcons.empty()) << "a line has no kinds";
    // Buttons do not follow the order of the enum: the one at index 2 sets shape type 0, the disc,
    // and further down the kind button at index 2 sets disc type 3.
    ui->Tap(picker->ShapeIcons[2]->Owner());
    RunOps();
    EXPECT_EQ(static_cast<int>(shape->GetParam("_shape_type")->UIFloat()), 0);
    EXPECT_EQ(UndoCount(), 1u);
    // The picker is fetched again from the row after the change of shape, not reused through the
    // old pointer, and it now has the four kinds of a disc.
    picker = dynamic_cast<Quorvel::UI::Shape2Editor*>(RowOf(shape)->editor_);
    ASSERT_NE(picker, nullptr);
    ASSERT_EQ(picker->SubTypeIcons.size(), 4u);
    EXPECT_FLOAT_EQ(picker->GetHeight(), 220.0f);
    ui->Tap(picker->SubTypeIcons[2]->Owner());
    RunOps();
    EXPECT_EQ(static_cast<int>(shape->GetParam("_disc_type")->UIFloat()), 3) << "the arc";
    EXPECT_EQ(UndoCount(), 2u);
    EXPECT_TRUE(Tool()->Center->IsOn()) << "a disc edits its centre";
    EXPECT_TRUE(ui->SavePng(Shot("shape-picker.png")));
}

// Every name on the picker shows whole inside its button, the longest ("Regular polygon") too.
TEST_F(Shape2Tool, EveryPickerNameFitsItsButton) {
    for (float type : {3.0f, 1.0f}) { // a regular polygon, then a rectangle with its long kind names
        // Each pass adds another layer, and shape then points to the newest one, so RowOf finds
        // the picker of this pass.
        Start(type);
        auto* picker = dynamic_cast<Quorvel::UI::Shape2Editor*>(RowOf(shape)->editor_);
        ASSERT_NE(picker, nullptr);
        // A copy, so that adding the kind buttons leaves the picker's own list as it was.
        std::vector<Engine::UI::Button*> buttons = picker->ShapeIcons;
        buttons.insert(buttons.end(), picker->SubTypeIcons.begin(), picker->SubTypeIcons.end());
        // Without kind buttons the loop would pass while checking none of their names.
        ASSERT_GT(picker->SubTypeIcons.size(), 1u);
        for (Engine::UI::Button* b : buttons) {
            auto* label = b->Owner()->FindChild("Label")->GetComponent<Engine::UI::Label>();
            ASSERT_NE(label, nullptr);
            EXPECT_FALSE(label->Text().empty());
            const Engine::UI::UiRect box = Engine::UI::RectOf(b->Owner())->Rect();
            // A wrapping label is measured at the button's width, so extra lines show up as
            // height. Otherwise the text is a single line, as wide as it prefers and as high as
            // its font size.
            const glm::vec2 need = label->wrap ? label->MeasureText(box.width)
                                               : glm::vec2(label->PreferredWidth(), label->fontSize);
            EXPECT_LE(need.x, box.width) << '"' << label->Text() << "\" is cut off";
            EXPECT_LE(need.y, box.height) << '"' << label->Text() << "\" is cut off";
        }
    }
}

// Needs no editor, only a bare option with a fill image. The count covers Activate and both calls
// of Select, so registering the callback must not run it, and selecting an option that is already
// selected must not run it again.
TEST(UIOptionWidget, SelectingTwiceRunsTheCallbackOnce) {
    Engine::SceneObject* o = Engine::UI::CreateUiObject("Option", nullptr);
    auto* option = o->AddComponent<Quorvel::UI::UIOption>();
    Engine::SceneObject* fill = Engine::UI::CreateUiObject("Fill", o);
    option->Fill = fill->AddComponent<Engine::UI::Image>();
    fill->SetActive(false);
    int calls = 0;
    option->Activate("Fill", [&] { ++calls; });
    option->Select(true);
    option->Select(true);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(option->Selected());
    option->Select(false);
    EXPECT_FALSE(option->Selected());
    Engine::SceneObject::DestroyImmediate(o);
}

} // namespace QvTest
