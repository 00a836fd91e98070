/*
 * Checks how projects and props stored by older versions are brought up to date. Effect paths are
 * first mapped one by one and then across a tree read from JSON, with no project folder involved.
 * The fixture tests go through the disk instead: they save the fresh project, lower the version
 * strings in its file by text replacement and load it again, so that the patch steps run as part
 * of a real load. The step list is shared state, so a test that appends to it cuts it back to its
 * former size straight after the load.
 */
#include "ProjectFixture.h"

#include "engine/serial/Json.h"
#include "engine/serial/Serializer.h"
#include "model/nodes/NodeGroup.h"
#include "model/params/NData.h"
#include "model/OpenProject.h"
#include "model/nodes/Data3DSettings.h"
#include "model/nodes/DataRepeTile.h"
#include "project/EffectPaths.h"
#include "project/VersionPatcher.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace QvTest;
using Quorvel::Project::EffectPaths;
using Quorvel::Project::VersionPatcher;
namespace fs = std::filesystem;

namespace {
// The search goes on behind the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty: it would be found at every position and
// the loop would not end.
void ReplaceAll(std::string& s, const std::string& from, const std::string& to) {
    for (size_t p = s.find(from); p != std::string::npos; p = s.find(from, p + to.size()))
        s.replace(p, from.size(), to);
}
} // namespace

// The same last component can have two answers, depending on the layout around it: "_Glitch3"
// under "_Displacement" is current and stays, while "_Glitch3" directly under "_AssetStore" is the
// former name of "_RandomShift".
TEST(EffectPaths, FormerLayoutsMapOntoTheCatalogue) {
    struct Case {
        const char* stored;
        const char* current;
    } cases[] = {
        // Current paths stay, whatever their version.
        {"_Effect/_AssetStore/_Blur/_GaussianBlur", "_Effect/_AssetStore/_Blur/_GaussianBlur"},
        {"_Effect/_AssetStore/_Displacement/_Glitch3", "_Effect/_AssetStore/_Displacement/_Glitch3"},
        {"_Effect/_AssetStore/_RGB/_Prism2", "_Effect/_AssetStore/_RGB/_Prism2"},
        {"_Effect/_Lut", "_Effect/_Lut"},
        {"_Fill/_Pattern/_SolidColor", "_Fill/_Pattern/_SolidColor"},
        // The flat layout, by last component.
        {"_Effect/_AssetStore/_GaussianBlur", "_Effect/_AssetStore/_Blur/_GaussianBlur"},
        {"_Effect/_AssetStore/_Hot/_Glow", "_Effect/_AssetStore/_Shine/_Glow"},
        {"_AssetStore/_All/_Vignette", "_Effect/_AssetStore/_Stylize/_Vignette"},
        {"_Effect/_AssetStore/_All/_Unknown", "_Effect/_AssetStore/_Stylize/_Unknown"},
        // The two renames.
        {"_Effect/_AssetStore/_Glitch3", "_Effect/_AssetStore/_Displacement/_RandomShift"},
        {"_Effect/_AssetStore/_All/_Prism2", "_Effect/_AssetStore/_RGB/_Prism"},
        // Names that came with the categories are not guessed from a flat path.
        {"_Effect/_AssetStore/_GlitchLine", "_Effect/_AssetStore/_GlitchLine"},
        // Fills.
        {"_Fill/_AudioVisualization/_All/_Bars", "_Fill/_AudioVisualization/_Bars"},
        {"_Fill/_LensFlare/_All/_Sun", "_Fill/_LensFlare/_Sun"},
        {"_Fill/_LensFlare/_Sun", "_Fill/_LensFlare/_Sun"},
        {"_Fill/_Grid", "_Fill/_Pattern/_Grid"},
        {"_Fill/_Old/_Smoke", "_Fill/_Procedural/_Smoke"},
        {"_Fill/_Nothing", "_Fill/_Nothing"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EffectPaths::Migrate(c.stored), c.current) << c.stored;
        // A migrated path must map onto itself, because a path that is already current can be
        // passed in again. The flat "_Glitch3" becomes "_Displacement/_RandomShift", and a second
        // call has to leave that alone.
        EXPECT_EQ(EffectPaths::Migrate(EffectPaths::Migrate(c.stored)), EffectPaths::Migrate(c.stored))
            << "not stable: " << c.stored;
    }
}

TEST(VersionPatcherDocument, RewritesPathsOfOlderPropsOnly) {
    // Spliced into the four props below, so that the deserializer creates the same class for each
    // and they differ only in path and version.
    const std::string effect = R"("$type":"Quorvel.Data.DataEffect, Assembly-CSharp")";
    const std::string text = R"({"$id":"1","Props":[{"$id":"2",)" + effect +
                             R"(,"DataPath":"_Effect/_AssetStore/_Glitch3","Version":"1.9.0"},)"
                             R"({"$id":"3",)" +
                             effect +
                             R"(,"DataPath":"_Effect/_AssetStore/_GaussianBlur"},)"
                             R"({"$id":"4",)" +
                             effect +
                             R"(,"DataPath":"_Effect/_AssetStore/_Glitch3","Version":"2.1.0"}],)"
                             R"("ChildList":[{"$id":"5","ChildList":[],"Props":[{"$id":"6",)" +
                             effect + R"(,"DataPath":"_Fill/_Grid","Version":"1.0"}]}]})";
    auto root = Engine::Serial::Deserialize<Quorvel::Logic::NodeGroup>(text);
    ASSERT_TRUE(root);
    // Three of the four props count: the one at 1.9.0, the one without a version, which is treated
    // as old, and the child's at 1.0. The prop at 2.1.0 keeps its path although it has the flat
    // form that is rewritten in the first prop.
    EXPECT_EQ(VersionPatcher::PatchPaths(*root), 3);
    std::vector<std::shared_ptr<Quorvel::Data::NData>> props;
    root->GeAllProps(props);
    std::vector<std::string> paths;
    for (const auto& p : props) {
        std::string path;
        // Reading by member name works on the NData base pointer, so no cast to the effect class
        // is needed.
        ASSERT_TRUE(VersionPatcher::GetStringMember(*p, "DataPath", path));
        paths.push_back(path);
    }
    // Children's props come first.
    EXPECT_EQ(paths,
              (std::vector<std::string>{"_Fill/_Pattern/_Grid", "_Effect/_AssetStore/_Displacement/_RandomShift",
                                        "_Effect/_AssetStore/_Blur/_GaussianBlur", "_Effect/_AssetStore/_Glitch3"}));
}

class VersionPatcherTest : public ProjectTest {};

TEST_F(VersionPatcherTest, OldProjectMigratesAndIsStamped) {
    auto layer = Layer(Quorvel::OpenProject::Current().Root);
    // Gives the 1.5.0 step below one prop of its class to run on.
    layer->Props->push_back(std::make_shared<Quorvel::Data::DataRepeTile>(layer.get()));
    ASSERT_TRUE(files.SaveProject(false, false));
    const std::string guid = Setting().ProjectGUID;
    std::string text = ReadFile(ProjectFile());
    // An older version wrote this project: its data and app versions and every prop's version.
    ReplaceAll(text, "\"DataVersion\":\"2.1.0\"", "\"DataVersion\":\"1.2.0\"");
    ReplaceAll(text, "\"AppVersion\":\"7.7.1\"", "\"AppVersion\":\"5.0.2\"");
    ReplaceAll(text, "\"Version\":\"2.1.0\",\"OriVersion\":\"2.1.0\"",
               "\"Version\":\"1.2.0\",\"OriVersion\":\"1.2.0\"");
    // This pattern is shorter than the one replaced, so it also finds a prop whose two versions
    // differed and which the replacement therefore passed over.
    ASSERT_EQ(text.find("\"Version\":\"2.1.0\",\"OriVersion\""), std::string::npos);
    // The temporary stream is closed at the end of the statement, so the whole text is on the disk
    // before the load reads it.
    std::ofstream(ProjectFile(), std::ios::trunc) << text;

    int notices = 0;
    Quorvel::Project::ProjectHooks::Get().CompatibilityNotice = [&] { ++notices; };
    std::vector<std::string> stepped;
    auto& steps = VersionPatcher::Steps();
    const size_t count = steps.size();
    // The props now stand at 1.2.0, so a step for 1.5.0 is still due, while the one for 1.0.0 lies
    // behind them and must not run. If it did, "too old" would show up in the list.
    steps.push_back({Engine::Serial::Version(1, 5, 0), "Quorvel.Data.DataRepeTile",
                     [&](Quorvel::Data::NData& p) { stepped.push_back(p.GetTypeInfo().ShortName()); }});
    steps.push_back(
        {Engine::Serial::Version(1, 0, 0), "", [&](Quorvel::Data::NData&) { stepped.push_back("too old"); }});
    const bool loaded = files.LoadProjectByDir(guid);
    // Done before the first assertion, since a failed ASSERT_TRUE leaves the test at once. The
    // steps hold references to local variables of this test and must not outlive it.
    steps.resize(count);
    ASSERT_TRUE(loaded);
    LoadFrames();

    EXPECT_EQ(notices, 1); // below 1.3.0
    EXPECT_EQ(stepped, std::vector<std::string>{"DataRepeTile"});
    EXPECT_EQ(Setting().DataVersion, (Engine::Serial::Version{2, 1, 0}));
    EXPECT_EQ(Setting().AppVersion, (Engine::Serial::Version{7, 7, 1}));
    std::vector<std::shared_ptr<Quorvel::Data::NData>> props;
    Quorvel::OpenProject::Current().Root->GeAllProps(props);
    for (const auto& p : props) {
        // Patching raises Version to the current one but leaves OriVersion at 1.2.0, so a prop
        // still tells which version it came from.
        EXPECT_EQ(p->Version, (Engine::Serial::Version{2, 1, 0})) << p->GetTypeInfo().Name();
        EXPECT_EQ(p->OriVersion, (Engine::Serial::Version{1, 2, 0})) << p->GetTypeInfo().Name();
    }
    // Unedited, it stays in its old form on the disk; the first edit saves it in this version's.
    ASSERT_TRUE(files.SaveProject(false, false));
    // The setting in memory already says 7.7.1, so finding 5.0.2 in the file shows that this save
    // wrote nothing new.
    EXPECT_NE(ReadFile(ProjectFile()).find("\"AppVersion\":\"5.0.2\""), std::string::npos);
    Quorvel::OpenProject::Current().Root->Name = "edited";
    ASSERT_TRUE(files.SaveProject(false, false));
    const std::string saved = ReadFile(ProjectFile());
    EXPECT_NE(saved.find("\"DataVersion\":\"2.1.0\""), std::string::npos);
    EXPECT_NE(saved.find("\"AppVersion\":\"7.7.1\""), std::string::npos);
}

TEST_F(VersionPatcherTest, FailedStepRefusesTheLoad) {
    ASSERT_TRUE(files.SaveProject(false, false));
    const std::string guid = Setting().ProjectGUID;
    std::string text = ReadFile(ProjectFile());
    // Only Version goes down to 1.9.0; OriVersion and the project's own versions stay. That is
    // enough to make a step for 2.0.0 due on the props.
    ReplaceAll(text, "\"Version\":\"2.1.0\",\"OriVersion\"", "\"Version\":\"1.9.0\",\"OriVersion\"");
    std::ofstream(ProjectFile(), std::ios::trunc) << text;
    std::pair<std::string, std::string> dialog;
    Quorvel::Project::ProjectHooks::Get().ShowInfo = [&](const std::string& t, const std::string& m) {
        dialog = {t, m};
    };
    auto open = Quorvel::OpenProject::Current().Root;
    auto& steps = VersionPatcher::Steps();
    const size_t count = steps.size();
    // Stands for a step that cannot cope with its data. The exception must not leave the load: it
    // ends up in the log, the person gets a dialog, and the load returns false.
    steps.push_back({Engine::Serial::Version(2, 0, 0), "Quorvel.Data.Data3DSettings",
                     [](Quorvel::Data::NData&) { throw std::runtime_error("bad 3D settings"); }});
    const bool loaded = files.LoadProjectByDir(guid);
    steps.resize(count);
    EXPECT_FALSE(loaded);
    EXPECT_TRUE(log.Contains("patch error:bad 3D settings"));
    EXPECT_EQ(dialog, (std::pair<std::string, std::string>{"_patach_failed", "_info_patach_failed"}));
    // Compares the pointers: a refused load leaves the very same root open, not an equal one read
    // anew.
    EXPECT_EQ(Quorvel::OpenProject::Current().Root, open);

    // A prop read from a preset is brought up to date the same way.
    Quorvel::Data::DataRepeTile preset(open.get());
    // A prop without a version counts as old and is stamped with the current one, here with no
    // project load around it.
    preset.Version.reset();
    VersionPatcher::PatchData(preset, true);
    EXPECT_EQ(preset.Version, (Engine::Serial::Version{2, 1, 0}));
}

TEST_F(VersionPatcherTest, StepsReachMembersOfOtherSubsystemsClassesByName) {
    // Steps on classes built elsewhere read and write members through the class's member table.
    FileLayer layer(0);
    layer.FilePath = "_Effect/_AssetStore/_Glitch3";
    std::string value;
    // The round trip a step makes: read the member by name, convert the value, write it back by
    // name. FileLayer belongs to the tests, so the patcher can know its member only through the
    // table.
    ASSERT_TRUE(VersionPatcher::GetStringMember(layer, "FilePath", value));
    EXPECT_EQ(value, "_Effect/_AssetStore/_Glitch3");
    ASSERT_TRUE(VersionPatcher::SetStringMember(layer, "FilePath", EffectPaths::Migrate(value)));
    EXPECT_EQ(layer.FilePath, "_Effect/_AssetStore/_Displacement/_RandomShift");
    // An unknown member name is reported by the return value, for reading and for writing alike,
    // so a step can test for it.
    EXPECT_FALSE(VersionPatcher::GetStringMember(layer, "NoSuchMember", value));
    EXPECT_FALSE(VersionPatcher::SetStringMember(layer, "NoSuchMember", "x"));
}
