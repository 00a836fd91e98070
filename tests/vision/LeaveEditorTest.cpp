// Going home from the editor closes the segmentation's mask caches and the segmenter.
#include "editor/EditorFixture.h"
#include "model/OpenProject.h"
#include "project/FileManager.h"
#include "vision/segment/SAM2.h"
#include "vision/segment/SAM2MaskFileProxy.h"

namespace QvTest {

class LeaveEditor : public EditorTestBase {};

TEST_F(LeaveEditor, TheHomeButtonClosesEveryMaskCache) {
    ASSERT_NE(Open(), nullptr);
    ASSERT_TRUE(Quorvel::Project::FileManager::Main().SaveProject(false, false)); // the project has its folder
    using Quorvel::Data::SAM2MaskFileProxy;
    const std::string name = "0123456789abcdef0123456789abcdef";
    std::shared_ptr<SAM2MaskFileProxy> open, again;
    ASSERT_EQ(SAM2MaskFileProxy::GetInstance(name, 16, open), SAM2MaskFileProxy::EResult::CreateNew);
    ASSERT_EQ(SAM2MaskFileProxy::GetInstance(name, 16, again), SAM2MaskFileProxy::EResult::Shared);
    Engine::SceneObject* home = Find("EditorCanvas/LandscapeRight/ToolBar/HomeBtn");
    ASSERT_NE(home, nullptr);
    const auto closed = Quorvel::OpenProject::Current().Root;
    ui->Tap(home);
    // Home closes the project once the loading overlay has darkened the screen.
    for (int i = 0; i < 240 && Quorvel::OpenProject::Current().Root == closed; ++i) ui->Step();
    ASSERT_NE(Quorvel::OpenProject::Current().Root, closed);
    ASSERT_TRUE(Quorvel::Project::FileManager::Main().SaveProject(false, false)); // the next project's folder
    // The next project opens its cache afresh (no prop used this one, so the clean removed its file).
    std::shared_ptr<SAM2MaskFileProxy> reopened;
    EXPECT_EQ(SAM2MaskFileProxy::GetInstance(name, 16, reopened), SAM2MaskFileProxy::EResult::CreateNew);
    EXPECT_NE(reopened, open);
    EXPECT_EQ(Quorvel::Data::SAM2::Instance(), nullptr);
    SAM2MaskFileProxy::DisposeAllInstances();
    SAM2MaskFileProxy::DeleteMaskFile(name);
}

} // namespace QvTest
