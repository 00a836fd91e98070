#include "editor/EditorFixture.h"

#include "core/Context.h"
#include "model/OpenProject.h"
#include "model/nodes/NodeGroup.h"
#include "ops/OPManager.h"
#include "ops/OPNewNode.h"
#include "ops/OPSelectNode.h"
#include "support/BuildPaths.h"
#include "support/Gpu.h"
#include "ui/props/UIPropContainer.h"
#include "ui/props/UIPropItem.h"
#include "ui/props/UIPropList.h"

#include <filesystem>

namespace {

class EditorPanelTest : public EditorTest::EditorTestBase {};

// The editor's Prop region shows the selected layer's props; the picture of it at the size of a
// desktop window.
TEST_F(EditorPanelTest, TheSelectedLayersPropsShowInTheEditorsPropRegion) {
    if (!TestSupport::SharedGfx()) GTEST_SKIP() << "no headless GL context";
    ASSERT_NE(Open(1800, 1000), nullptr);
    Quorvel::Ops::OPManager::Main().Enqueue(std::make_shared<Quorvel::Ops::OPNewNode>("_NewNode/_Shape/_Shape"));
    auto& project = Quorvel::OpenProject::Current();
    for (int i = 0; i < 120 && (!project.Root->ChildList || project.Root->ChildList->empty()); ++i) ui->Step();
    ASSERT_TRUE(project.Root->ChildList && !project.Root->ChildList->empty());
    ui->Step(10);
    const auto layer = project.Root->ChildList->back();
    Quorvel::Ops::OPManager::Main().Enqueue(std::make_shared<Quorvel::Ops::OPSelectNode>(layer));
    ui->Step(10);
    ASSERT_EQ(project.Context->Node, layer);
    Quorvel::UI::UIPropContainer* panel = Quorvel::UI::UIPropContainer::Instance();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Node(), layer);
    const auto rows = panel->PropList->Rows();
    ASSERT_EQ(rows.size(), layer->Props->size() + 1);
    EXPECT_TRUE(panel->Owner()->ActiveInHierarchy());
    const auto dir = std::filesystem::path(TestSupport::QuorvelBin()).parent_path() / "props-shots";
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(ui->SavePng((dir / "editor-props.png").string()));
}

} // namespace
