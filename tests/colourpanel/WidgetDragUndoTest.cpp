// One drag of each colour-panel widget through the pointer: a grading wheel, an HSL wheel, a
// tone-curve point and a colour-key range handle. Each drag is one undo step, and its undo puts
// the prop back as it was, to the last digit of its saved text.
#include "ColourPanelFixture.h"

#include "engine/serial/Serializer.h"
#include "props/colour/DataColorCurve.h"
#include "props/colour/DataColorGrading.h"
#include "props/colour/DataHSLAdjust.h"
#include "props/shapes/DataColorMask.h"
#include "ui/colour/ColorCurve.h"
#include "ui/colour/ColorCurveEditor.h"
#include "ui/colour/ColorMaskEditor.h"
#include "ui/colour/ColorMaskSlider.h"
#include "ui/colour/GradingEditors.h"
#include "ui/colour/HSLAdjust.h"
#include "ui/colour/HSLEditors.h"
#include "ui/colour/Trackball.h"
#include "ui/kit/UIpropEditor.h"

#include <functional>
#include <memory>
#include <string>

using namespace QvTest;

namespace {

class WidgetDragUndoTest : public ColourPanelTest {
protected:
    // Start and end of a drag as screen points, known only once the panel is laid out.
    struct Gesture {
        glm::vec2 from, to;
    };
};

TEST_F(WidgetDragUndoTest, OneDragOfEachWidgetIsOneUndoStepThatRestoresThePropExactly) {
    struct Case {
        const char* kind;
        std::shared_ptr<Quorvel::Data::NData> prop;
        std::function<Gesture()> start; // opens the prop's panel, says where to drag
    };
    // The functions are only stored here. They look up their panels when called, which has to wait
    // until the loop has opened the matching prop.
    const Case cases[] = {
        {"grading wheel", std::make_shared<Quorvel::Data::DataColorGrading>(nullptr),
         [&] {
             auto* e = Panel<Quorvel::UI::ColorGradingEditor>();
             // Falls back to the origin when the panel is not found, so that the lookup does not
             // dereference null.
             const glm::vec2 centre = e ? e->Trackball->Lift->Center() : glm::vec2(0);
             return Gesture{centre, centre + glm::vec2(0, 200)};
         }},
        {"HSL wheel", std::make_shared<Quorvel::Data::DataHSLAdjust>(nullptr),
         [&] {
             auto* e = Panel<Quorvel::UI::HSLAdjustEditor>();
             const glm::vec2 centre = e ? e->Shown()->Center() : glm::vec2(0);
             return Gesture{centre + glm::vec2(1, 1), centre + glm::vec2(60, 40)};
         }},
        {"tone-curve point", std::make_shared<Quorvel::Data::DataColorCurve>(nullptr),
         [&] {
             auto* e = Panel<Quorvel::UI::ColorCurveEditor>();
             // Curve 0 is used, and its first point is dragged straight up or down by 40, with no
             // sideways move.
             Quorvel::UI::ColorCurve* curve = e ? e->Curve(0) : nullptr;
             const glm::vec2 point = curve && !curve->PointList.empty() ? ScreenOf(curve->PointList[0]->Owner())
                                                                        : glm::vec2(0);
             return Gesture{point, point + glm::vec2(0, 40)};
         }},
        {"colour-key range handle", std::make_shared<Quorvel::Data::DataColorMask>(nullptr),
         [&] {
             auto* e = Panel<Quorvel::UI::ColorMaskEditor>();
             Quorvel::UI::ColorMaskSlider* s = e ? e->Sliders[0] : nullptr;
             const glm::vec2 handle = s ? ScreenOf(s->RangeHandle) : glm::vec2(0);
             return Gesture{handle, handle + glm::vec2(40, 0)};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // Asking for the general editor type lets one loop open all four kinds; start then finds
        // the concrete panel.
        ASSERT_NE(Open<Quorvel::UI::UIpropEditor>(c.prop), nullptr) << "the row embeds the panel";
        const Gesture g = c.start();
        // Read after the panel is open, so that only steps added by the drag are counted.
        const size_t undos = UndoCount();
        // The whole prop is compared as text, so the undo must also restore fields the widget was
        // not meant to touch, and a value off by a rounding error fails.
        const std::string before = Engine::Serial::Serialize(*c.prop);
        ui->Drag(g.from, g.to, 12);
        RunOps();
        Settle(kDelays);
        EXPECT_EQ(UndoCount(), undos + 1) << "one drag, one undo step";
        // Without this, a drag that recorded a step but changed nothing would pass the comparison
        // after the undo.
        EXPECT_NE(Engine::Serial::Serialize(*c.prop), before) << "the drag changed the value";
        Undo();
        EXPECT_EQ(Engine::Serial::Serialize(*c.prop), before);
    }
}

} // namespace
