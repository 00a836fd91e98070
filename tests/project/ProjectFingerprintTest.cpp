#include "project/ProjectFingerprint.h"

#include "ProjectFixture.h"

#include "model/OpenProject.h"
#include "project/MediaRegistry.h"

#include <gtest/gtest.h>

#include <functional>

using namespace QvTest;
using Quorvel::Logic::Node;
using Quorvel::Project::MediaRef;
using Quorvel::Project::ProjectFingerprint;
using Quorvel::Project::TextFingerprint;

namespace {
int K(MediaRef::Kind k) { return static_cast<int>(k); }
} // namespace

class ProjectFingerprintTest : public ProjectTest {};

// The fingerprint made while the project serialises (as the quit check does) is the one of the
// text the save writes, for layers of several kinds, a group, and open rows scattered through a
// text long enough to be handed on in many parts; one changed value changes it.
TEST_F(ProjectFingerprintTest, StreamedIsTheSavedTextsAndOneEditChangesIt) {
    const auto& root = Quorvel::OpenProject::Current().Root;
    auto group = Node::New<Node>(Quorvel::Logic::ENode::Normal);
    root->AddChild(group);
    const MediaRef::Kind kinds[] = {MediaRef::Kind::Image, MediaRef::Kind::Video, MediaRef::Kind::Audio,
                                    MediaRef::Kind::Model};
    std::vector<std::shared_ptr<FileLayer>> layers;
    for (int i = 0; i < 400; ++i)
        layers.push_back(AddFile(K(kinds[i % 4]), "/elsewhere/media " + std::to_string(i), i % 5 ? nullptr : group));
    for (size_t i = 0; i < layers.size(); i += 3)
        for (const auto& prop : layers[i]->GetPropList()) prop->Expanded = true;
    ASSERT_TRUE(files.SaveProject(false, false));
    const std::string saved = ReadFile(ProjectFile());
    ASSERT_GT(saved.size(), 2'000'000u) << "long enough to be handed on in parts";
    EXPECT_EQ(Text(), saved);

    const auto streamed = ProjectFingerprint(*root);
    EXPECT_EQ(streamed, TextFingerprint(saved));
    // Open rows are no edit.
    for (const auto& prop : layers[1]->GetPropList()) prop->Expanded = true;
    EXPECT_EQ(ProjectFingerprint(*root), streamed);

    // One value anywhere in the text changes it, and the streamed fingerprint still follows the text.
    const std::function<void()> edits[] = {
        [&] { layers.front()->Name = "first edited"; },
        [&] { layers[211]->FilePath = "/elsewhere/media 2110"; },
        [&] { layers.back()->Name += "!"; },
    };
    for (const auto& edit : edits) {
        const auto before = ProjectFingerprint(*root);
        edit();
        const auto after = ProjectFingerprint(*root);
        EXPECT_NE(after, before);
        EXPECT_EQ(after, TextFingerprint(Text()));
    }
}
