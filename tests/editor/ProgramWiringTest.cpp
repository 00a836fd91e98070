// The program's wiring as main() installs it: the home screen closes as the editor lays itself
// out (it follows the editor's opening instead of wrapping the editor's activation), and the
// arrow keys' frame step moves the selected layer where no time bar shows it.
#include "EditorFixture.h"

#include "app/InstallProgram.h"
#include "model/OpenProject.h"
#include "model/ProjectConfig.h"
#include "model/playback/FetchManager.h"
#include "model/nodes/NodeGroup.h"
#include "ui/home/UICanvasHome.h"
#include "ui/hooks/AppHooks.h"
#include "ui/hooks/EditorEvents.h"
#include "ui/timeline/TimelinePanels.h"

namespace QvTest {

class ProgramWiring : public EditorTestBase {};

TEST_F(ProgramWiring, TheHomeScreenClosesAsTheEditorOpens) {
    ASSERT_NE(Open(), nullptr);
    Quorvel::ProgramParts parts;
    parts.home = true;
    Quorvel::InstallProgram(parts);
    EXPECT_EQ(Quorvel::UI::EditorEvents::Get().Opening.ListenerCount(), 1) << "one follower";
    Quorvel::UI::UICanvasHome* home = Quorvel::UI::UICanvasHome::Instance();
    ASSERT_NE(home, nullptr);
    home->Activate();
    ui->Step(10);
    ASSERT_TRUE(home->IsShown());

    AppHooks::Get().ActivateEditor(true);
    ui->Step(10);
    EXPECT_FALSE(home->IsShown());
    EXPECT_TRUE(Editor()->IsShown());
}

class FrameStep : public AppTestBase {};

TEST_F(FrameStep, WithoutATimeBarTheSelectedLayerMovesOneFrameWithinItsSpan) {
    ASSERT_NE(Launch(), nullptr);
    auto& open = Quorvel::OpenProject::Current();
    ASSERT_TRUE(open.Root && open.Context && open.FetchMgr);
    auto layer = AddLayer(open.Root, 1.0f);
    open.Context->Node = layer;
    const float fps = Quorvel::ProjectConfig::Instance().FPS();
    ASSERT_GT(fps, 0.0f);
    const int last = open.FetchMgr->GetTotalFrame(layer) - 1;
    ASSERT_GT(last, 2);
    Quorvel::UI::TimelinePanels::JumpFrame(1);
    Quorvel::UI::TimelinePanels::JumpFrame(1);
    EXPECT_NEAR(layer->LocalTime, 2.0f / fps, 1e-4f);
    for (int i = 0; i < 4; ++i) Quorvel::UI::TimelinePanels::JumpFrame(-1);
    EXPECT_NEAR(layer->LocalTime, 0.0f, 1e-4f) << "not before the layer's start";
    for (int i = 0; i < last + 5; ++i) Quorvel::UI::TimelinePanels::JumpFrame(1);
    EXPECT_NEAR(layer->LocalTime, static_cast<float>(last) / fps, 1e-4f) << "not past its last frame";
}

} // namespace QvTest
