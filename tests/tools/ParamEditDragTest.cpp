// One drag of each kind of control that edits a parameter, through the pointer as a person drags
// in the running editor: the number and cycle rows of the property panel, the transform gizmo's
// move and rotation handle, an effect's centre marker. Each drag is one undo step, and its undo
// puts the project back as it was, to the last digit of its saved text.
#include "ToolFixture.h"

#include "ops/EditorHooks.h"
#include "props/effects/DataEffect.h"
#include "ui/hooks/EditorEvents.h"
#include "ui/props/UIParamCycle.h"
#include "ui/props/UIParamFloat.h"
#include "ui/props/UIParamItem.h"
#include "ui/tools/UIPointViewers.h"
#include "ui/tools/UITransform.h"

#include <functional>
#include <string>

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
