// A project older than the oldest data version read without loss: the full editor's home mode
// warns once as it is brought up to date; MINI mode and current projects say nothing.
#include "HomeScreenFixture.h"

#include "core/Env.h"
#include "core/Extension.h"
#include "model/nodes/DataProjectSetting.h"
#include "model/nodes/NodeGroup.h"
#include "project/VersionPatcher.h"
#include "ui/home/HomeServices.h"

namespace QvTest {

// Nothing is added to the home screen fixture; the separate name only groups the test.
class OldProjectNotice : public HomeScreenTest {};

TEST_F(OldProjectNotice, OnlyThePROModeWarnsAndOnlyForAnOldProject) {
    Quorvel::UI::HomeServices::Install();
    std::vector<std::string> shown;
    // This is set after Install, so it is the hook in place when Patch runs. It records the title
    // and text as keys, not as translated words.
    Quorvel::UI::AppHooks::Get().Info = [&](const std::string& title, const std::string& text, const std::string&) {
        shown.push_back(title + "|" + text);
    };
    struct Case {
        Quorvel::EHomeMode mode;
        Engine::Serial::Version version;
        bool warns;
    } cases[] = {
        {Quorvel::EHomeMode::PRO, Engine::Serial::Version(1, 2, 0), true},
        {Quorvel::EHomeMode::PRO, Quorvel::Env::BackwardCompatibleVersion, false},
        {Quorvel::EHomeMode::PRO, Quorvel::Env::DataVersion, false},
        {Quorvel::EHomeMode::MINI, Engine::Serial::Version(1, 2, 0), false},
    };
    for (const Case& c : cases) {
        // Emptied for each row, so the comparison below counts that row's warnings alone: one for
        // an old project in PRO mode, otherwise none.
        shown.clear();
        Quorvel::PlayerConfig::SetHomeMode(c.mode);
        auto root = Quorvel::Logic::NodeGroup::CreateProjectRoot();
        auto setting = root->GetProp<Quorvel::Data::DataProjectSetting>();
        ASSERT_NE(setting, nullptr);
        // The version is overwritten by hand to make a new project look old. 1.2.0 lies below the
        // oldest compatible version, while a project exactly at that version is not warned about.
        setting->DataVersion = c.version;
        EXPECT_TRUE(Quorvel::Project::VersionPatcher::Patch(*root));
        EXPECT_EQ(shown, c.warns ? std::vector<std::string>{"_info_old_project_title|_info_old_project"}
                                 : std::vector<std::string>{})
            << c.version.ToString();
        EXPECT_EQ(setting->DataVersion, Quorvel::Env::DataVersion) << "brought up to date all the same";
        root->Destroy();
    }
    // The hook only saw keys, so this checks that the text really has words: a key without any
    // would come back unchanged.
    EXPECT_NE(Quorvel::Extension::LocString("_info_old_project"), "_info_old_project");
}

} // namespace QvTest
