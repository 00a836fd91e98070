// Project files leave out what the reading classes' constructors give: a file holding every
// member (as earlier versions wrote it) and the compact file read to the same project, and the
// compact file of a read project is written again byte for byte.
#include "ProjectFixture.h"
#include "model/OpenProject.h"

#include "model/nodes/DataTransform.h"
#include "model/nodes/NodeGroup.h"
#include "model/params/GroupParam.h"
#include "model/params/PFloat.h"
#include "ops/OPNewProp.h"

#include <gtest/gtest.h>

using namespace QvTest;
using Quorvel::Logic::NodeGroup;

namespace {

std::shared_ptr<NodeGroup> Read(const std::string& text) {
    std::string error;
    auto root = Engine::Serial::Deserialize<NodeGroup>(text, &error);
    EXPECT_TRUE(root) << error;
    if (root) EXPECT_TRUE(root->OnFixRef());
    return root;
}

} // namespace

class CompactFileTest : public ProjectTest {
protected:
    // One layer per prop kind with a builder, each as the editor makes it, and a keyed layer.
    std::vector<std::string> AddEveryPropKind() {
        std::vector<std::string> paths = Quorvel::Ops::OPNewProp::RegisteredPaths();
        for (const auto& path : paths) {
            auto layer = Layer(Quorvel::OpenProject::Current().Root);
            layer->Name = path;
            Quorvel::Ops::OPManager::Main().Enqueue(std::make_shared<Quorvel::Ops::OPNewProp>(layer, path));
            EXPECT_TRUE(Quorvel::Ops::OPManager::Main().RunAll()) << path;
        }
        auto keyed = Layer(Quorvel::OpenProject::Current().Root);
        auto* x = keyed->Transform()->Pos()->X();
        for (int k = 0; k < 4; ++k)
            x->ForceAddKeyFrame(0.25f * static_cast<float>(k))->y_ = 0.1f * static_cast<float>(k);
        return paths;
    }
};

TEST_F(CompactFileTest, FullAndCompactFilesReadToTheSameProject) {
    const auto paths = AddEveryPropKind();
    ASSERT_FALSE(paths.empty());
    const std::string full = Engine::Serial::SerializeFull(*Quorvel::OpenProject::Current().Root);
    const std::string compact = Engine::Serial::Serialize(*Quorvel::OpenProject::Current().Root);
    EXPECT_LT(compact.size() * 2, full.size()); // most of a full file is defaults

    auto fromFull = Read(full);
    auto fromCompact = Read(compact);
    ASSERT_TRUE(fromFull && fromCompact);
    // Compared member by member: every member of every object, defaults included.
    EXPECT_TRUE(SameText(Engine::Serial::SerializeFull(*fromCompact), Engine::Serial::SerializeFull(*fromFull)));
    const auto& made = Quorvel::OpenProject::Current().Root->Children();
    const auto& read = fromCompact->Children();
    ASSERT_EQ(read.size(), made.size());
    for (size_t i = 0; i < made.size(); ++i) {
        ASSERT_TRUE(read[i]->Props);
        EXPECT_EQ(read[i]->Props->size(), made[i]->Props->size()) << made[i]->Name;
        for (size_t p = 0; p < made[i]->Props->size(); ++p)
            EXPECT_EQ(&(*read[i]->Props)[p]->GetTypeInfo(), &(*made[i]->Props)[p]->GetTypeInfo()) << made[i]->Name;
    }
}

TEST_F(CompactFileTest, AReadProjectIsWrittenAgainIdentically) {
    AddEveryPropKind();
    const std::string compact = Engine::Serial::Serialize(*Quorvel::OpenProject::Current().Root);
    auto back = Read(compact);
    ASSERT_TRUE(back);
    EXPECT_TRUE(SameText(Engine::Serial::Serialize(*back), compact));
    // An old full file, once read, is written in the compact form.
    auto fromFull = Read(Engine::Serial::SerializeFull(*Quorvel::OpenProject::Current().Root));
    ASSERT_TRUE(fromFull);
    EXPECT_TRUE(SameText(Engine::Serial::Serialize(*fromFull), compact));
}

TEST_F(CompactFileTest, ListsOtherReadersNeedAndEveryIdAndTypeStay) {
    auto layer = Layer(Quorvel::OpenProject::Current().Root);
    const std::string text = Engine::Serial::Serialize(*layer);
    // Prop, child and parameter lists and the influence settings are written even when empty or
    // as constructed; the cached key sampling time and parameters' back references are not.
    for (const char* kept : {"\"Props\":[", "\"ChildList\":[", "\"Params\":{", "\"NestedParams\":[{"})
        EXPECT_NE(text.find(kept), std::string::npos) << kept;
    EXPECT_EQ(text.find("\"Prop\":"), std::string::npos);
    EXPECT_EQ(text.find("\"_lastPosTime\""), std::string::npos);
    size_t ids = 0, objects = 0;
    for (size_t at = text.find("\"$id\""); at != std::string::npos; at = text.find("\"$id\"", at + 1)) ++ids;
    for (char c : text) objects += c == '{';
    size_t others = 0; // references, and vectors and colours (values without ids)
    for (const char* v : {"{\"$ref\":", "{\"x\":", "{\"r\":"})
        for (size_t at = text.find(v); at != std::string::npos; at = text.find(v, at + 1)) ++others;
    EXPECT_EQ(ids + others, objects);
    // Each influence setting keeps its class name.
    EXPECT_NE(text.find(R"("$type":"Quorvel.Data.PFloat, Assembly-CSharp")"), std::string::npos);
}

// Settings props of earlier versions hold fewer parameters (no resolution or export size
// presets, no codec, no audio or template lists): they open with exactly what they hold, nothing
// invented or lost, and an unedited reopened project is written as it was read.
TEST_F(CompactFileTest, OlderSettingsListsOpenAsTheyWereWritten) {
    // Each step takes more away from the project opened by the step before.
    const std::vector<std::vector<std::string>> older = {
        {"_export_resolution_preset"},
        {"_resolution_preset", "_export_codec", "_export_template_settings"},
        {"_audio_settings", "_preview_render_mode"},
    };
    for (const auto& missing : older) {
        ASSERT_TRUE(Quorvel::OpenProject::Current().Root) << missing[0];
        auto& params = Setting().Params;
        for (const auto& key : missing) ASSERT_TRUE(params.erase(key)) << key;
        Setting().GetParam("_fps")->Value = 24.0f;
        std::vector<std::string> kept;
        for (const auto& [key, p] : params) kept.push_back(key);
        ASSERT_TRUE(files.SaveProject(false, false));
        const std::string guid = Setting().ProjectGUID;
        const std::string saved = ReadFile(ProjectFile());

        ASSERT_TRUE(files.CloseProject(false));
        ASSERT_TRUE(files.LoadProjectByDir(guid, Quorvel::Project::ELoadMode::LoadProject));
        ASSERT_GE(LoadFrames(), 0) << missing[0];
        ASSERT_TRUE(Quorvel::OpenProject::Current().Root) << missing[0];
        std::vector<std::string> read;
        for (const auto& [key, p] : Setting().Params) read.push_back(key);
        EXPECT_EQ(read, kept) << missing[0];
        EXPECT_EQ(Setting().GetParam("_fps")->Value, 24.0f);
        if (auto audio = Setting().GetParam("_audio_settings/_audio_bit_rate")) EXPECT_EQ(audio->Value, 4.0f);
        EXPECT_TRUE(SameText(Text(), saved)) << missing[0];
    }
}
