// A project with several layers made the way a user makes it (the new-node operations), with a
// group, bookmarks and clips placed apart, saved and copied to the build folder's ui-shots/ for
// `quorvel <copy> --shot timeline.png --size 1800x1000`; reopened, the editor shows its time line,
// node strip and clip editor.
#include "TimelineFixture.h"

#include "model/nodes/DataProjectSetting.h"
#include "ops/OPNewNode.h"
#include "project/FileManager.h"

#include <filesystem>

namespace QvTest {

class ShotProject : public TimelineBase {};

TEST_F(ShotProject, SeveralLayersReopenWithTheTimeLinePanels) {
    OpenEditor();
    auto add = [&](const std::string& key, const NodePtr& parent) {
        Ctx().AddForGroup = parent;
        auto op = std::make_shared<Quorvel::Ops::OPNewNode>(key);
        Quorvel::Ops::OPManager::Main().Enqueue(op);
        Settle();
        return op->Created();
    };
    NodePtr fill = add("_NewNode/_Fill", Root());
    ASSERT_NE(fill, nullptr);
    fill->Name = "Backdrop";
    NodePtr group = add("_NewNode/_Group", Root());
    ASSERT_NE(group, nullptr);
    group->Name = "Titles";
    NodePtr shape = add("_NewNode/_Shape/_Shape2", group);
    NodePtr text = add("_NewNode/_Text2", group);
    NodePtr star = add("_NewNode/_Shape/_Shape2", Root());
    ASSERT_TRUE(shape && text && star);
    star->Name = "Star";
    shape->SetTimeLinePos(1.0f);
    text->SetTimeLinePos(2.5f);
    star->SetTimeLinePos(4.0f);
    AddBookMark(Root(), 3.0f);
    AddBookMark(Root(), 7.5f);
    Rebuild();
    ASSERT_TRUE(Quorvel::Project::FileManager::Main().SaveProject(false, false));
    const std::string folder = Root()->GetProp<Quorvel::Data::DataProjectSetting>()->ProjectPath();
    const std::string copy = QvTest::ShotPath("timeline-project");
    std::error_code ec;
    std::filesystem::remove_all(copy, ec);
    std::filesystem::copy(folder, copy, std::filesystem::copy_options::recursive, ec);
    ASSERT_FALSE(ec) << ec.message();
    Quit();

    ASSERT_NE(Open(1800, 1000, folder), nullptr);
    for (int i = 0; i < 300 && !(Root() && Root()->Children().size() == 3u && !Root()->IsLoading()); ++i) ui->Step();
    ui->Step(10);
    ASSERT_EQ(Root()->Children().size(), 3u);
    EXPECT_TRUE(Strip()->Expanded) << "a project with layers opens with the clip editor on desktop";
    EXPECT_EQ(Rows().size(), 3u);
    EXPECT_EQ(Bar()->TimeLine->BookMarks().size(), 2u);
    EXPECT_TRUE(ui->SavePng(QvTest::ShotPath("timeline-reopened.png")));
}

} // namespace QvTest
