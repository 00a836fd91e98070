// An imported model's clips move what they animate: whole nodes, morph weights and bones alike.
// The layer plays the clip its "_animation" choice names at "_evolution" of its length, so a file
// with one clip per node plays each of them; a model without clips gets no animation list, and a
// list stored by an earlier version is fitted to the model.
#include "ModelLayerFixture.h"

#include "core/Env.h"
#include "model/nodes/draw/ModelViewHooks.h"
#include "model/nodes/draw/NodeViewKinds.h"
#include "model/params/PBool.h"
#include "model/params/PEnum.h"
#include "model/params/PFloat.h"
#include "model/params/ParamRead.h"
#include "model/params/ParamTable.h"
#include "props/models/DataViewModel.h"
#include "props/models/ViewModel.h"
#include "support/ModelFiles.h"

#include <filesystem>
#include <fstream>

using namespace QvTest;
using Quorvel::Data::DataViewModel;
using Quorvel::Models::ViewModel;
namespace fs = std::filesystem;

namespace {

fs::path ModelsFile(const std::string& name) { return ModelsFileOf("moves", name); }

// The second buffer: key times 0 and 1 s, a slide of one unit right, a lift of one unit up, morph
// weights 0 and 1, and a morph target that moves the square's right edge two units right.
std::string AnimationBytes() {
    std::string b;
    PutBytes<float>(b, {0, 1});                               // 0: 8
    PutBytes<float>(b, {-1.5f, 0, 0, -0.5f, 0, 0});           // 8: 24
    PutBytes<float>(b, {1.5f, 0, 0, 1.5f, 1, 0});             // 32: 24
    PutBytes<float>(b, {0, 1});                               // 56: 8
    PutBytes<float>(b, {0, 0, 0, 2, 0, 0, 2, 0, 0, 0, 0, 0}); // 64: 48
    return b;
}

const char* kViewsAndAccessors =
    R"("buffers":[{"uri":"quad.bin","byteLength":160},{"uri":"moves.bin","byteLength":112}],)"
    R"("bufferViews":[{"buffer":0,"byteOffset":0,"byteLength":48},{"buffer":0,"byteOffset":144,"byteLength":12},)"
    R"({"buffer":1,"byteOffset":0,"byteLength":8},{"buffer":1,"byteOffset":8,"byteLength":24},)"
    R"({"buffer":1,"byteOffset":32,"byteLength":24},{"buffer":1,"byteOffset":56,"byteLength":8},)"
    R"({"buffer":1,"byteOffset":64,"byteLength":48}],)"
    R"("accessors":[{"bufferView":0,"componentType":5126,"count":4,"type":"VEC3","min":[-1,-1,0],"max":[1,1,0]},)"
    R"({"bufferView":1,"componentType":5123,"count":6,"type":"SCALAR"},)"
    R"({"bufferView":2,"componentType":5126,"count":2,"type":"SCALAR","min":[0],"max":[1]},)"
    R"({"bufferView":3,"componentType":5126,"count":2,"type":"VEC3"},)"
    R"({"bufferView":4,"componentType":5126,"count":2,"type":"VEC3"},)"
    R"({"bufferView":5,"componentType":5126,"count":2,"type":"SCALAR"},)"
    R"({"bufferView":6,"componentType":5126,"count":4,"type":"VEC3","min":[0,0,0],"max":[2,0,0]}]})";

// A red square on the left and a blue one on the right, each with a clip of its own: the first
// slides the red one right, the second lifts the blue one.
void WriteTwoClips(const fs::path& file) {
    WriteFile(file.parent_path() / "quad.bin", QuadBytes());
    WriteFile(file.parent_path() / "moves.bin", AnimationBytes());
    WriteFile(file,
              std::string(R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0,1]}],)"
                          R"("nodes":[{"name":"Red","mesh":0,"translation":[-1.5,0,0]},)"
                          R"({"name":"Blue","mesh":1,"translation":[1.5,0,0]}],)"
                          R"("meshes":[{"primitives":[{"attributes":{"POSITION":0},"indices":1,"material":0}]},)"
                          R"({"primitives":[{"attributes":{"POSITION":0},"indices":1,"material":1}]}],)"
                          R"("materials":[{"pbrMetallicRoughness":{"baseColorFactor":[1,0,0,1]}},)"
                          R"({"pbrMetallicRoughness":{"baseColorFactor":[0,0,1,1]}}],)"
                          R"("animations":[)"
                          R"({"name":"Slide","channels":[{"sampler":0,"target":{"node":0,"path":"translation"}}],)"
                          R"("samplers":[{"input":2,"output":3}]},)"
                          R"({"name":"Lift","channels":[{"sampler":0,"target":{"node":1,"path":"translation"}}],)"
                          R"("samplers":[{"input":2,"output":4}]}],)") +
                  kViewsAndAccessors);
}

// A red square whose right edge a morph target moves; `weight` without animation, and a clip that
// takes the weight from 0 to 1.
void WriteMorph(const fs::path& file, float weight) {
    WriteFile(file.parent_path() / "quad.bin", QuadBytes());
    WriteFile(file.parent_path() / "moves.bin", AnimationBytes());
    WriteFile(file,
              std::string(R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],)"
                          R"("nodes":[{"name":"Wing","mesh":0}],)"
                          R"("meshes":[{"primitives":[{"attributes":{"POSITION":0},"indices":1,"material":0,)"
                          R"("targets":[{"POSITION":6}]}],"weights":[)") +
                  std::to_string(weight) +
                  R"(]}],"materials":[{"pbrMetallicRoughness":{"baseColorFactor":[1,0,0,1]}}],)"
                  R"("animations":[{"name":"Spread","channels":[{"sampler":0,"target":{"node":0,"path":"weights"}}],)"
                  R"("samplers":[{"input":2,"output":5}]}],)" +
                  kViewsAndAccessors);
}

// Where pixels of one colour lie in a picture (rows from the bottom): their extent.
struct Extent {
    int x0 = 1 << 20, x1 = -1, y0 = 1 << 20, y1 = -1;
    int Width() const { return x1 - x0 + 1; }
};
Extent Of(const std::vector<std::uint8_t>& out, int channel) {
    Extent e;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const auto p = PixelAt(out, kW, x, y);
            if (p[channel] > 60 && p[channel] > 2 * p[(channel + 1) % 3] + 20 &&
                p[channel] > 2 * p[(channel + 2) % 3] + 20) {
                e.x0 = std::min(e.x0, x), e.x1 = std::max(e.x1, x), e.y0 = std::min(e.y0, y), e.y1 = std::max(e.y1, y);
            }
        }
    return e;
}

class ImportedModelAnimation : public ModelLayerTest {
protected:
    std::shared_ptr<DataViewModel> Add(const fs::path& file) {
        layer = Node::New<Quorvel::Logic::NodeViewModelCustom>(file.string());
        root->AddChild(layer);
        layer->Transform()->Enable3D = true;
        Prepare();
        return layer->GetProp<DataViewModel>(true);
    }
    void Play(DataViewModel& prop, int clip, float evolution) {
        prop.Get<Quorvel::Data::PBool>("_animation/_enable")->SetBoolean(true);
        prop.Get<Quorvel::Data::PEnum>("_animation/_animation")->Set(static_cast<float>(clip), false);
        prop.Get<Quorvel::Data::PFloat>("_animation/_evolution")->Set(evolution, false);
    }
    std::shared_ptr<Quorvel::Logic::NodeViewModelCustom> layer;
};

} // namespace

TEST_F(ImportedModelAnimation, AFileWithOneClipPerNodePlaysEachOfThem) {
    WriteTwoClips(ModelsFile("pair.gltf"));
    auto prop = Add(ModelsFile("pair.gltf"));
    ASSERT_NE(prop, nullptr);
    auto choice = prop->Get<Quorvel::Data::PEnum>("_animation/_animation");
    ASSERT_NE(choice, nullptr);
    ASSERT_TRUE(choice->Enums.has_value());
    EXPECT_EQ(*choice->Enums, (std::vector<std::string>{"Animation 1", "Animation 2"}));
    EXPECT_FALSE(Quorvel::Data::BoolOf(*prop, "_animation/_enable")) << "off until the user turns it on";

    const auto still = Render(0.0f);
    const Extent red = Of(still, 0), blue = Of(still, 2);
    ASSERT_GT(red.Width(), 2);
    ASSERT_GT(blue.Width(), 2);

    Play(*prop, 0, 1.0f);
    auto out = Render(0.0f);
    EXPECT_GT(Of(out, 0).x0, red.x0 + 2) << "the first clip slides the red square right";
    EXPECT_EQ(Of(out, 2).y0, blue.y0) << "and leaves the blue one";
    Play(*prop, 0, 0.0f);
    EXPECT_EQ(Render(0.0f), still) << "the clip's start";

    Play(*prop, 1, 1.0f);
    out = Render(0.0f);
    EXPECT_GT(Of(out, 2).y0, blue.y0 + 2) << "the second clip lifts the blue square";
    EXPECT_EQ(Of(out, 0).x0, red.x0) << "and leaves the red one";
}

TEST_F(ImportedModelAnimation, MorphWeightsFollowTheClipAndKeepTheirOwnValueWithoutIt) {
    WriteMorph(ModelsFile("wing.gltf"), 0.0f);
    auto prop = Add(ModelsFile("wing.gltf"));
    ASSERT_NE(prop, nullptr);
    const Extent square = Of(Render(0.0f), 0);
    const int narrow = square.Width();
    ASSERT_GT(narrow, 2);
    Play(*prop, 0, 1.0f);
    const int wide = Of(Render(0.0f), 0).Width();
    EXPECT_GT(wide, narrow + narrow / 2) << "weight 1 moves the right edge two units out";
    Play(*prop, 0, 0.5f);
    const int half = Of(Render(0.0f), 0).Width();
    EXPECT_GT(half, narrow + 1);
    EXPECT_LT(half, wide - 1);

    // A mesh whose own weight is 1 shows the moved edge while no clip plays: fitted as a whole,
    // the square of side 2 is then 4 wide and 2 high.
    layer->Hided = true;
    WriteMorph(ModelsFile("spread.gltf"), 1.0f);
    ASSERT_NE(Add(ModelsFile("spread.gltf")), nullptr);
    const Extent spread = Of(Render(0.0f), 0);
    const auto aspect = [](const Extent& e) {
        return static_cast<float>(e.Width()) / static_cast<float>(e.y1 - e.y0 + 1);
    };
    EXPECT_NEAR(aspect(spread) / aspect(square), 2.0f, 0.25f);
}

TEST_F(ImportedModelAnimation, AModelWithoutClipsHasNoAnimationListAndStoredListsAreFitted) {
    WriteFile(ModelsFile("quad.bin"), QuadBytes());
    WriteFile(ModelsFile("still.gltf"), QuadGltf("quad.bin", "", false));
    auto still = Add(ModelsFile("still.gltf"));
    ASSERT_NE(still, nullptr);
    EXPECT_NE(still->GetParam("_material"), nullptr);
    EXPECT_EQ(still->GetParam("_animation"), nullptr);

    // The list an earlier version stored ("_enable" on, a clip number played at a speed).
    const auto oldList = [](DataViewModel& prop, float clip) {
        prop.Params.erase("_animation");
        Quorvel::Data::ParamTable t(prop);
        auto a = t.List("_animation");
        a.Switch("_enable", true);
        a.Float("_clip", clip, 0, 16);
        a.Float("_speed", 1, 0, 4);
    };
    oldList(*still, 0);
    Quorvel::Logic::ModelViewHooks::Get().SetData(*layer);
    EXPECT_EQ(still->GetParam("_animation"), nullptr) << "a model without clips loses it";

    layer->Hided = true;
    WriteTwoClips(ModelsFile("pair.gltf"));
    auto pair = Add(ModelsFile("pair.gltf"));
    oldList(*pair, 1);
    Quorvel::Logic::ModelViewHooks::Get().SetData(*layer);
    ASSERT_NE(pair->GetParam("_animation/_evolution"), nullptr);
    EXPECT_EQ(pair->GetParam("_animation/_clip"), nullptr);
    EXPECT_EQ(Quorvel::Data::IntOf(*pair, "_animation/_animation"), 1) << "the stored clip is the one chosen";
    EXPECT_TRUE(Quorvel::Data::BoolOf(*pair, "_animation/_enable"));

    // A list of this version keeps its keys when read again; its options follow the model's clips.
    auto evolution = pair->Get<Quorvel::Data::PFloat>("_animation/_evolution");
    evolution->ForceAddKeyFrame(0.5f);
    auto choice = pair->Get<Quorvel::Data::PEnum>("_animation/_animation");
    choice->Enums = std::vector<std::string>{"Animation 1", "Animation 2", "Animation 3"};
    Quorvel::Logic::ModelViewHooks::Get().SetData(*layer);
    EXPECT_EQ(pair->Get<Quorvel::Data::PFloat>("_animation/_evolution"), evolution);
    EXPECT_EQ(choice->Enums->size(), 2u);
}
