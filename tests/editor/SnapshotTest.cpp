// Snapshots from the status bar's menus: a PNG in the project's output folder under a name made
// safe from the free-text layer and project names, shown in the file browser; or a new image
// layer from a PNG in the project's media folder.
#include "StatusBarFixture.h"

#include "model/nodes/DataProjectSetting.h"
#include "project/ProjectHooks.h"

#include <filesystem>

namespace QvTest {

namespace fs = std::filesystem;

class Snapshot : public StatusBar {
protected:
    void TearDown() override {
        Quorvel::Project::ProjectHooks::Reset();
        StatusBar::TearDown();
    }
    static fs::path ProjectDir() {
        return Quorvel::OpenProject::Current().Root->GetProp<Quorvel::Data::DataProjectSetting>()->ProjectPath();
    }
};

TEST_F(Snapshot, SavedUnderSafeNamesInTheOutputFolderOrAddedAsALayer) {
    const std::string clip = media.File("clip.mp4");
    ASSERT_TRUE(QvTest::Ffmpeg("-f lavfi -i testsrc=size=160x90:rate=30:duration=1 -pix_fmt yuv420p", clip));
    ASSERT_NE(Open(), nullptr);
    std::vector<std::string> shown;
    Quorvel::Project::ProjectHooks::Get().OpenFolder = [&](const std::string& f) {
        shown.push_back(f);
        return true;
    };
    auto layer = Import(clip);
    Quorvel::OpenProject::Current().Root->GetProp<Quorvel::Data::DataProjectSetting>()->ProjectName = "my/project";
    Status()->OnReNamed("../../evil:name");

    TapIcon("ToolIcon");
    Choose("Other");
    Choose("Save a snapshot");
    const fs::path out = ProjectDir() / "Output" / "my_project__.._evil_name.png";
    EXPECT_TRUE(fs::exists(out)) << out;
    EXPECT_GT(fs::file_size(out), 100u);
    EXPECT_EQ(shown, std::vector<std::string>{(ProjectDir() / "Output").string()});

    const size_t before = Layers();
    TapIcon("LayerManagerIcon");
    Choose("Snapshot as a layer");
    for (int i = 0; i < 300 && Layers() == before; ++i) StepWaiting();
    EXPECT_EQ(Layers(), before + 1);
    size_t pngs = 0;
    for (const auto& e : fs::directory_iterator(ProjectDir() / "Medias")) pngs += e.path().extension() == ".png";
    EXPECT_EQ(pngs, 1u);
}

TEST_F(Snapshot, NamePartsCannotLeaveTheFolder) {
    struct {
        const char* name;
        const char* safe;
    } cases[] = {{"Intro", "Intro"},        {"a/b\\c", "a_b_c"},      {"..", "_"}, {"", "_"}, {" . x . ", "x"},
                 {"q?:*|\"<>", "q_______"}, {"tab\there", "tab_here"}};
    for (const auto& c : cases) EXPECT_EQ(Quorvel::UI::UIStatus::SafeNameSegment(c.name), c.safe) << c.name;
}

} // namespace QvTest
