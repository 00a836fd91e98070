// One drag of each kind of control that edits a parameter, through the pointer as a person drags
// in the running editor: the number and cycle rows of the property panel, the transform gizmo's
// move and rotation handle, an effect's centre marker. Each drag is one undo step, and its undo
// puts the project back as it was, to the last digit of its saved text.
#include "ToolFixture.h"

#include "model/nodes/DataTransform.h"
#include "ops/DataUpdater.h"
#include "ops/EditorHooks.h"
#include "ops/OPNewNode.h"
#include "props/effects/DataEffect.h"
#include "ui/hooks/EditorEvents.h"
#include "ui/props/UIParamCycle.h"
#include "ui/props/UIParamFloat.h"
#include "ui/props/UIParamItem.h"
#include "ui/tools/UIPointViewers.h"
#include "ui/tools/UITransform.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace QvTest {

using Engine::UI::UiHarness;
using Quorvel::UI::UIParam;

class ParamEditDrag : public ToolTest {
protected:
    struct Gesture {
        glm::vec2 from, to;
    };
    // The first value control of the parameter row `name` in the open property panel.
    static UIParam* ControlOf(const std::string& name) {
        for (Quorvel::UI::UIParamItem* row : Quorvel::UI::UIPropContainer::Instance()->ExpandedRows())
            if (row->Param && row->Param->Name == name && !row->UIParams.empty()) return row->UIParams[0];
        return nullptr;
    }
    // A new layer with its transform row open.
    NodePtr LayerWithTransformOpen() {
        NodePtr n = AddLayer();
        EXPECT_NE(OpenRow(n, 0), nullptr);
        return n;
    }
    // The mean brightness (0 to 255) of the viewport's middle, without the canvas tools over it.
    float PictureBrightness() {
        std::vector<unsigned char> rgba;
        if (!CaptureWithoutTools(rgba)) return -1;
        float sum = 0;
        int n = 0;
        for (float fx : {0.35f, 0.5f, 0.65f})
            for (float fy : {0.35f, 0.5f, 0.65f}) {
                const glm::vec2 p = At({fx, fy});
                const size_t i = (static_cast<size_t>(p.y) * static_cast<size_t>(width) + static_cast<size_t>(p.x)) * 4;
                if (i + 2 >= rgba.size()) return -1;
                sum += (rgba[i] + rgba[i + 1] + rgba[i + 2]) / 3.0f;
                ++n;
            }
        return sum / static_cast<float>(n);
    }
};

TEST_F(ParamEditDrag, OneDragOfEachControlIsOneUndoStepThatRestoresTheValueExactly) {
    struct Case {
        const char* kind;
        std::function<Gesture()> start; // makes the layer, opens its row, says where to drag
    };
    const Case cases[] = {
        {"number row",
         [&] {
             LayerWithTransformOpen();
             UIParam* field = ControlOf("_position");
             EXPECT_NE(dynamic_cast<Quorvel::UI::UIParamFloat*>(field), nullptr);
             const glm::vec2 at = field ? UiHarness::CenterOf(field->Owner()) : glm::vec2(0);
             return Gesture{at, at + glm::vec2(-90, 0)};
         }},
        {"cycle row",
         [&] {
             LayerWithTransformOpen();
             UIParam* cycle = ControlOf("_rotation");
             EXPECT_NE(dynamic_cast<Quorvel::UI::UIParamCycle*>(cycle), nullptr);
             const glm::vec2 at = cycle ? UiHarness::CenterOf(cycle->Owner()) + glm::vec2(20, 0) : glm::vec2(0);
             return Gesture{at, at + glm::vec2(90, 0)};
         }},
        {"transform gizmo, move",
         [&] {
             LayerWithTransformOpen();
             EXPECT_TRUE(View()->Trans->IsOn());
             return Gesture{At({0.5f, 0.5f}), At({0.62f, 0.41f})};
         }},
        {"transform gizmo, rotation handle",
         [&] {
             LayerWithTransformOpen();
             const glm::vec2 handle = View()->Trans->RotHandler->Position();
             return Gesture{handle, handle + glm::vec2(-60, 70)};
         }},
        {"effect centre marker",
         [&] {
             auto twirl = std::make_shared<Quorvel::Data::DataEffect>("_Effect/_AssetStore/_Distort/_Twirl", nullptr);
             EXPECT_NE(OpenRow(AddLayer(twirl)), nullptr);
             EXPECT_TRUE(View()->CenterViewer->IsOn());
             const glm::vec2 marker = View()->CenterViewer->Marker()->Position();
             return Gesture{marker, At({0.3f, 0.7f})};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const Gesture g = c.start();
        Quorvel::Ops::OPManager::Main().ClearUndoStack();
        const std::string before = SavedText();
        ui->Drag(g.from, g.to, 12);
        RunOps();
        EXPECT_EQ(UndoCount(), 1u) << "one drag, one undo step";
        EXPECT_NE(SavedText(), before) << "the drag changed the value";
        Undo();
        ExpectSavedText(before);
    }
}

// A step of an edit changes the value at once and leaves the layer's picture to the frame: nothing
// is drawn inside the step, and a drag through the pointer shows its value in the next frame's
// picture while the pointer is still down.
TEST_F(ParamEditDrag, AnEditStepIsDrawnByTheNextFrameNotInsideTheStep) {
    NodePtr fill = Quorvel::Ops::OPNewNode::Build("_NewNode/_Fill");
    ASSERT_NE(fill, nullptr);
    Add(fill);
    int transformRow = -1;
    for (size_t i = 0; i < fill->Props->size(); ++i)
        if (fill->Props->at(i) == fill->Transform()) transformRow = static_cast<int>(i);
    ASSERT_GE(transformRow, 0);
    ASSERT_NE(OpenRow(fill, transformRow), nullptr);
    auto opacity = fill->Transform()->GetParam("_opacity");
    ASSERT_NE(opacity, nullptr);
    ui->Step(4);
    const float before = PictureBrightness();
    ASSERT_GE(before, 0) << "no picture read back";

    auto& updater = Quorvel::Ops::DataUpdater::Main();
    updater.BeginParam(opacity);
    updater.UpdateParam([&] { opacity->Value = 0.05f; });
    EXPECT_NEAR(PictureBrightness(), before, 0.5f) << "drawn inside the step";
    ui->Step();
    const float stepped = PictureBrightness();
    EXPECT_GT(std::fabs(stepped - before), 10.0f) << "the next frame shows the new value";
    updater.EndParam(true);
    RunOps();
    Undo();
    ui->Step(4);
    ASSERT_NEAR(PictureBrightness(), before, 0.5f) << "the undo's picture";

    // Through the pointer: the frame after the moves shows the dragged value, the same picture
    // the settled edit shows once the drag has ended.
    ASSERT_NE(OpenRow(fill, transformRow), nullptr);
    UIParam* field = ControlOf("_opacity");
    ASSERT_NE(field, nullptr);
    const glm::vec2 at = UiHarness::CenterOf(field->Owner());
    ui->Press(at);
    for (int i = 1; i <= 10; ++i) ui->Move(at + glm::vec2(-40.0f * static_cast<float>(i), 0));
    ui->Step();
    const float dragged = PictureBrightness();
    EXPECT_GT(std::fabs(dragged - before), 10.0f) << "the drag shows its value before the release";
    ui->Release();
    RunOps();
    ui->Step(4);
    EXPECT_EQ(UndoCount(), 1u);
    EXPECT_NEAR(PictureBrightness(), dragged, 1.0f) << "the settled edit looks as the drag showed it";
}

// The release of a number drag refreshes the property panel once, when the step finishes and the
// editor re-shows its panels, not a second time from the release itself.
TEST_F(ParamEditDrag, ADragEndRefreshesThePanelOnceThroughTheEditedEvent) {
    LayerWithTransformOpen();
    UIParam* field = ControlOf("_position");
    ASSERT_NE(field, nullptr);
    auto& hooks = Quorvel::Ops::EditorHooks::Get();
    const auto refreshText = hooks.RefreshText;
    int texts = 0, edits = 0;
    hooks.RefreshText = [&] {
        ++texts;
        if (refreshText) refreshText();
    };
    const int listener = Quorvel::UI::EditorEvents::Get().Edited.AddListener([&](const auto&, bool) { ++edits; });
    const glm::vec2 at = UiHarness::CenterOf(field->Owner());
    ui->Drag(at, at + glm::vec2(-90, 0), 12);
    RunOps();
    hooks.RefreshText = refreshText;
    Quorvel::UI::EditorEvents::Get().Edited.RemoveListener(listener);
    EXPECT_EQ(UndoCount(), 1u);
    EXPECT_EQ(texts, 0) << "the release itself refreshes no panel";
    EXPECT_EQ(edits, 1) << "the finished step re-shows the panels once";
}

} // namespace QvTest
