// The media collections of the tree, and the configuration's re-decoding of every decoded track.
#include "MediaLayerFixture.h"

#include "core/Config.h"
#include "model/ProjectConfig.h"

#include <random>

using namespace QvTest;

namespace {

// Checks how media layers are gathered from the tree and how their tracks are decoded anew. The
// tests write small WAV files into a folder of their own, hang layers on the root and compare the
// lists by order and identity. A re-decoding pass is started once and then moved on by repeated
// UpdateResampling calls until the configuration reports it over.
class MediaCollect : public MediaLayerTest {
protected:
    void SetUp() override {
        MediaLayerTest::SetUp();
        dir = fs::temp_directory_path() / ("qv-collect-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir);
    }
    void TearDown() override {
        // With an error code, a failed removal does not throw out of the teardown.
        std::error_code ec;
        fs::remove_all(dir, ec);
        MediaLayerTest::TearDown();
    }
    // Writes half a second of a quiet sawtooth, the right channel mirrored, and returns its path.
    std::string Tone(const std::string& name) {
        const std::string path = (dir / name).string();
        WriteWav(
            path, 22050, [](int i) { return (i % 100) * 100; }, [](int i) { return -(i % 100) * 100; });
        return path;
    }
    fs::path dir;
};

TEST_F(MediaCollect, MediasArePostOrderAndSameMediasMatchByPath) {
    auto group = Node::New<NodeGroup>(ENode::Normal);
    root->AddChild(group);
    auto inGroup = Node::New<NodeMediaAudio>(LoadedAudio(Tone("a.wav")));
    group->AddChild(inGroup);
    auto top = Node::New<NodeMediaAudio>(LoadedAudio(Tone("b.wav")));
    root->AddChild(top);
    // The same file through a second asset object, so the match below has to come from the path
    // and not from a shared asset.
    auto again = Node::New<NodeMediaAudio>(LoadedAudio((dir / "a.wav").string()));
    root->AddChild(again);

    std::vector<std::shared_ptr<NodeMedia>> medias;
    root->GetAllMedias(medias);
    ASSERT_EQ(medias.size(), 3u);
    // The layer inside the group comes before the group's later siblings.
    EXPECT_EQ(medias[0], inGroup);
    EXPECT_EQ(medias[1], top);
    EXPECT_EQ(medias[2], again);

    std::vector<std::shared_ptr<NodeMedia>> self;
    // Asked of a single media layer, the collection is that layer itself.
    top->GetAllMedias(self);
    ASSERT_EQ(self.size(), 1u);
    EXPECT_EQ(self[0], top);

    EXPECT_TRUE(root->GetSameMedias(nullptr).empty());
    // The layer asked about is part of its own result.
    auto same = root->GetSameMedias(inGroup);
    ASSERT_EQ(same.size(), 2u);
    EXPECT_EQ(same[0], inGroup);
    EXPECT_EQ(same[1], again);

    std::vector<std::shared_ptr<NodeMediaVideo>> videos;
    root->GetAllVideoMedias(videos);
    EXPECT_TRUE(videos.empty());
}

TEST_F(MediaCollect, ReSamplingDecodesEveryTrackAgainOneAtATime) {
    auto& config = Quorvel::ProjectConfig::Instance();
    config.ReSampleAudios(); // nothing decoded: no pass
    EXPECT_FALSE(config.IsResampling());

    auto first = Node::New<NodeMediaAudio>(LoadedAudio(Tone("a.wav")));
    auto second = Node::New<NodeMediaAudio>(LoadedAudio(Tone("b.wav")));
    // This asset was never opened, so it has no track, and the list of decoded audios below must
    // leave it out.
    auto silent = Node::New<NodeMediaAudio>(std::make_shared<Quorvel::Native::QVAssetAudio>());
    root->AddChild(first);
    root->AddChild(second);
    root->AddChild(silent);
    ASSERT_TRUE(first->AssetAudio->PCM() && second->AssetAudio->PCM());

    std::vector<std::shared_ptr<Quorvel::Native::QVAssetAudio>> decoded;
    Quorvel::ProjectConfig::RetrieveAllAudios(*root, decoded);
    ASSERT_EQ(decoded.size(), 2u);
    EXPECT_EQ(decoded[0], first->AssetAudio);
    EXPECT_EQ(decoded[1], second->AssetAudio);

    config.ReSampleAudios();
    ASSERT_TRUE(config.IsResampling());
    // Starting the pass drops the old samples at once, so a layer has no PCM until its track is
    // decoded again.
    EXPECT_FALSE(first->AssetAudio->PCM());
    EXPECT_FALSE(second->AssetAudio->PCM());
    EXPECT_TRUE(WaitFor([&] {
        // The pass moves on through these calls. Waiting without them would run into the time
        // limit.
        config.UpdateResampling();
        return !config.IsResampling();
    }));
    ASSERT_TRUE(first->AssetAudio->PCM());
    ASSERT_TRUE(second->AssetAudio->PCM());
    // 22050 frames of two channels: the new track has its full length.
    EXPECT_EQ(first->AssetAudio->PCM()->size(), 22050u * 2);
}

} // namespace
