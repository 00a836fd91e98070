// Imported models: a glTF with two bones and a turning joint, written here, is read with its
// skin and animation; the layer's view bakes the pose at the layer's time, so two times render
// differently and the same time renders the same picture again. The prop's own rules too.
#include "ModelLayerFixture.h"

#include "core/Env.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Templates.h"
#include "model/nodes/draw/ModelViewHooks.h"
#include "model/nodes/draw/NodeViewKinds.h"
#include "model/params/PBool.h"
#include "model/params/PEnum.h"
#include "props/models/DataViewModel.h"
#include "props/models/SkinnedModel.h"
#include "project/ProjectHooks.h"
#include "props/models/ViewModel.h"
#include "render/GlobalCamera.h"
#include "support/ModelFiles.h"

#include <cstring>
#include <filesystem>
#include <fstream>

using namespace QvTest;
using Quorvel::Data::DataViewModel;
using Quorvel::Models::SkinnedModel;
using Quorvel::Models::ViewModel;

namespace {
// A strip 0.4 wide and 2 high: its lower two rows follow bone 0 at the origin, its top row
// bone 1 at (0, 1, 0), which turns 90 degrees about z over the first second.
std::string WriteSkinnedStrip(const std::string& path) {
    // Each block is appended in the order of the JSON's buffer views, whose offsets and lengths
    // are written out by hand. A change to one block's size moves every block after it, so the
    // views, the accessor counts and the total of 384 bytes must change with it.
    std::string b;
    PutBytes<float>(b, {-0.2f, 0, 0, 0.2f, 0, 0, -0.2f, 1, 0, 0.2f, 1, 0, -0.2f, 2, 0, 0.2f, 2, 0});     // 0: 72
    // Four joint numbers per vertex, counted in the skin's joint list and not in the node list: 0
    // is node 1 and 1 is node 2. Only vertices 4 and 5, the top row, name joint 1.
    PutBytes<std::uint8_t>(b, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}); // 72: 24
    // The whole weight lies on the first joint, so each vertex moves rigidly with one bone and the
    // tests can work out its place by hand.
    for (int v = 0; v < 6; ++v) PutBytes<float>(b, {1, 0, 0, 0});                                        // 96: 96
    // Four triangles make two quads. The upper one, vertices 2 to 5, has its lower edge on bone 0
    // and its upper edge on bone 1, so it is the part that deforms.
    PutBytes<std::uint16_t>(b, {0, 1, 2, 1, 3, 2, 2, 3, 4, 3, 5, 4});                                    // 192: 24
    PutBytes<float>(b, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});                                // 216: 128
    // Matrices are stored column by column, so the -1 is a move of (0, -1, 0). It cancels bone 1's
    // own (0, 1, 0), which leaves the strip unmoved in the bind pose.
    PutBytes<float>(b, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -1, 0, 1});
    PutBytes<float>(b, {0, 1});                                       // 344: 8
    // Quaternions as x, y, z, w: no turn at 0 s, then sin 45 and cos 45 degrees in z and w, which
    // is a turn of 90 degrees about z at 1 s.
    PutBytes<float>(b, {0, 0, 0, 1, 0, 0, 0.70710678f, 0.70710678f}); // 352: 32
    // The buffer is embedded as a base64 data URI, so the model is a single file with nothing
    // beside it to find.
    const std::string json = R"({
 "asset": {"version": "2.0"},
 "scene": 0, "scenes": [{"nodes": [0, 1]}],
 "nodes": [{"name": "Strip", "mesh": 0, "skin": 0}, {"name": "Bone0", "children": [2]},
           {"name": "Bone1", "translation": [0, 1, 0]}],
 "meshes": [{"name": "Strip", "primitives": [{"attributes": {"POSITION": 0, "JOINTS_0": 1, "WEIGHTS_0": 2},
             "indices": 3, "material": 0}]}],
 "materials": [{"name": "Red", "pbrMetallicRoughness": {"baseColorFactor": [1, 0, 0, 1]}}],
 "skins": [{"joints": [1, 2], "inverseBindMatrices": 4}],
 "animations": [{"name": "Bend", "channels": [{"sampler": 0, "target": {"node": 2, "path": "rotation"}}],
                 "samplers": [{"input": 5, "output": 6, "interpolation": "LINEAR"}]}],
 "buffers": [{"byteLength": 384, "uri": "data:application/octet-stream;base64,)" +
                             Base64(b) + R"("}],
 "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 72}, {"buffer": 0, "byteOffset": 72, "byteLength": 24},
                 {"buffer": 0, "byteOffset": 96, "byteLength": 96}, {"buffer": 0, "byteOffset": 192, "byteLength": 24},
                 {"buffer": 0, "byteOffset": 216, "byteLength": 128}, {"buffer": 0, "byteOffset": 344, "byteLength": 8},
                 {"buffer": 0, "byteOffset": 352, "byteLength": 32}],
 "accessors": [
  {"bufferView": 0, "componentType": 5126, "count": 6, "type": "VEC3", "min": [-0.2, 0, 0], "max": [0.2, 2, 0]},
  {"bufferView": 1, "componentType": 5121, "count": 6, "type": "VEC4"},
  {"bufferView": 2, "componentType": 5126, "count": 6, "type": "VEC4"},
  {"bufferView": 3, "componentType": 5123, "count": 12, "type": "SCALAR"},
  {"bufferView": 4, "componentType": 5126, "count": 2, "type": "MAT4"},
  {"bufferView": 5, "componentType": 5126, "count": 2, "type": "SCALAR", "min": [0], "max": [1]},
  {"bufferView": 6, "componentType": 5126, "count": 2, "type": "VEC4"}]
})";
    // An output stream does not create missing folders; without this the write would fail silently
    // and the load would find no file.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The temporary stream is closed at the end of the statement, so the file is complete before a
    // caller loads it.
    std::ofstream(path) << json;
    return path;
}

// Gives the path only. Several tests share it, so each writes its own contents there before
// anything loads the file.
std::string ModelFile() {
    namespace fs = std::filesystem;
    return (fs::path(Quorvel::Env::ProjectBaseDir()) / "skinproj" / Quorvel::Env::LocalModelFolderName / "strip.gltf")
        .string();
}
} // namespace

// Checks the loader and the skinning without a layer or a picture, by following one vertex whose
// place at 0, 0.5 and 1 s can be worked out by hand.
TEST(SkinnedModel, TheBonesAndTheAnimationMoveTheTopRow) {
    SkinnedModel model;
    std::string error;
    ASSERT_TRUE(SkinnedModel::Load(WriteSkinnedStrip(ModelFile()), model, &error)) << error;
    ASSERT_EQ(model.meshes.size(), 1u);
    ASSERT_TRUE(model.meshes[0].Skinned());
    ASSERT_EQ(model.animations.size(), 1u);
    EXPECT_NEAR(model.animations[0].durationSeconds, 1.0, 1e-6);
    // The colour is reached through the mesh's own material index, so the link from mesh to
    // material is checked along with the value.
    EXPECT_EQ(model.materials[model.meshes[0].material].color, glm::vec4(1, 0, 0, 1));
    std::vector<glm::vec3> p, n;
    // Find the top right corner in the importer's vertex order.
    model.Skin(0, model.Pose(0, 0.0f), p, n);
    // If no vertex matches, this stays at 0 and the distance check below has to catch it. The
    // limits 1.9 and 0.1 fit only the corner at (0.2, 2, 0).
    size_t top = 0;
    for (size_t i = 0; i < p.size(); ++i)
        if (p[i].y > 1.9f && p[i].x > 0.1f) top = i;
    EXPECT_NEAR(glm::distance(p[top], glm::vec3(0.2f, 2, 0)), 0.0f, 1e-5f) << "the bind pose";
    // Seen from bone 1 the corner is at (0.2, 1). A quarter turn takes it to (-1, 0.2), and adding
    // the bone's (0, 1) gives (-1, 1.2).
    model.Skin(0, model.Pose(0, 1.0f), p, n);
    EXPECT_NEAR(glm::distance(p[top], glm::vec3(-1.0f, 1.2f, 0)), 0.0f, 1e-4f) << "turned 90 degrees about bone 1";
    model.Skin(0, model.Pose(0, 0.5f), p, n);
    // The same turn by 45 degrees: (0.2 cos - sin, 0.2 sin + cos) is about (-0.566, 0.849), and
    // with the bone's height added the corner is near (-0.566, 1.849). Blending the vertex
    // positions in a straight line would give (-0.4, 1.6) instead.
    const glm::vec3 half = glm::vec3(0, 1, 0) +
                           glm::vec3(std::cos(glm::radians(45.0f)) * 0.2f - std::sin(glm::radians(45.0f)),
                                     std::sin(glm::radians(45.0f)) * 0.2f + std::cos(glm::radians(45.0f)), 0);
    EXPECT_NEAR(glm::distance(p[top], half), 0.0f, 1e-4f) << "halfway at half a second";
    // A missing file must be reported by the return value and a message, not by an exception.
    EXPECT_FALSE(SkinnedModel::Load("/nowhere/missing.gltf", model, &error));
    EXPECT_FALSE(error.empty());
}

// Takes the same strip through a layer and compares whole pictures, to show which settings decide
// the pose: the enable switch and the evolution, but not the time passed to the draw.
TEST_F(ModelLayerTest, AnImportedBoneAnimationRendersItsPoseAtEachTime) {
    WriteSkinnedStrip(ModelFile());
    auto layer = Node::New<Quorvel::Logic::NodeViewModelCustom>(ModelFile());
    root->AddChild(layer);
    auto prop = layer->GetProp<DataViewModel>(true);
    ASSERT_NE(prop, nullptr);
    auto* view = dynamic_cast<ViewModel*>(prop->View);
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->Model, nullptr) << "the layer's model file was read";
    EXPECT_EQ(prop->Name, "custommodel");
    // The prop's Name is a fixed key, while GetName looks up words, so the language is set before
    // the words are compared.
    QvTest::UseEnglishStrings();
    EXPECT_EQ(prop->GetName(), "Custom model") << "the layer is named in words";
    EXPECT_FALSE(prop->AllowDelete());
    layer->Transform()->Enable3D = true;
    Prepare();

    // Off at first, as every new layer: the strip stands straight.
    ASSERT_NE(prop->GetParam("_animation/_evolution"), nullptr);
    const auto off = Render(0.0f);
    prop->Get<Quorvel::Data::PBool>("_animation/_enable")->SetBoolean(true);
    const auto at0 = Render(0.0f);
    auto evolution = prop->Get<Quorvel::Data::PFloat>("_animation/_evolution");
    evolution->Set(0.5f, false);
    // Both pictures use evolution 0.5 and differ only in the time drawn, 0 and 0.7 s. A pose that
    // followed the layer's time would make them differ.
    const auto at1 = Render(0.0f), again = Render(0.7f);
    int red = 0;
    // Four bytes per pixel, so the step is 4. A pixel counts when red is over 100 and green under
    // 60. Without this count, blank pictures would satisfy the equality checks.
    for (size_t i = 0; i < at1.size(); i += 4) red += at1[i] > 100 && at1[i + 1] < 60 ? 1 : 0;
    EXPECT_GT(red, 10) << "the red strip is drawn";
    EXPECT_EQ(at0, off) << "the clip's start is the straight strip";
    EXPECT_NE(at0, at1) << "the bent pose differs from the straight one";
    EXPECT_EQ(at1, again) << "the evolution, not the layer's time, gives the pose";

    // With the animation off the strip stays straight at every evolution.
    prop->Get<Quorvel::Data::PBool>("_animation/_enable")->SetBoolean(false);
    // The evolution is still 0.5 here, so a match with the straight strip shows that the switch
    // overrides it.
    EXPECT_EQ(Render(0.5f), at0);

    // The tree lists its imported models, children before their group.
    auto group = Node::New<NodeGroup>(ENode::Normal);
    root->AddChild(group);
    auto inner = Node::New<Quorvel::Logic::NodeViewModelCustom>(ModelFile());
    group->AddChild(inner);
    std::vector<std::shared_ptr<Quorvel::Logic::NodeViewModelCustom>> models;
    root->GetAllModels(models);
    // Shared pointers compare by address, so the list must hold these very nodes, once each and in
    // this order. The plain group is not a model and does not appear.
    EXPECT_EQ(models, (std::vector<std::shared_ptr<Quorvel::Logic::NodeViewModelCustom>>{layer, inner}));
}

// Follows a refused file from the load to the user: the view keeps no model, the message names the
// layer, and drawing still works.
TEST_F(ModelLayerTest, AModelTheImporterRefusesLeavesTheLayerWithoutItAndSaysWhichLayer) {
    namespace fs = std::filesystem;
    // 20,000 nested nodes: the importer would recurse past the stack.
    const fs::path file = ModelFile();
    fs::create_directories(file.parent_path());
    // The glTF refers to this file by its bare name, so it has to lie in the same folder.
    std::ofstream(file.parent_path() / "tri.bin", std::ios::binary) << QvTest::TriangleBytes();
    std::ofstream(file) << QvTest::ChainGltf(20000, "tri.bin");
    std::string title, text;
    auto& hooks = Quorvel::Project::ProjectHooks::Get();
    // The hooks are shared by the whole process, so the present one is kept to be put back.
    const auto keep = hooks.ShowInfo;
    hooks.ShowInfo = [&](const std::string& t, const std::string& m) {
        title = t;
        text = m;
    };
    auto layer = Node::New<Quorvel::Logic::NodeViewModelCustom>(file.string());
    // The message quotes the layer's name, so it is set before the binding below, which can raise
    // that message.
    layer->Name = "Tower";
    root->AddChild(layer);
    // As a project open binds it: the stored prop to the view.
    Quorvel::Logic::ModelViewHooks::Get().SetData(*layer);
    // Put back before the first ASSERT, which would leave the test early. The replacement refers
    // to this test's local strings and must not outlive them.
    hooks.ShowInfo = keep;
    auto prop = layer->GetProp<DataViewModel>(true);
    ASSERT_NE(prop, nullptr);
    auto* view = dynamic_cast<ViewModel*>(prop->View);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->Model, nullptr);
    EXPECT_EQ(title, "_model_not_read");
    EXPECT_NE(text.find("\"Tower\""), std::string::npos) << text;
    EXPECT_NE(text.find("levels deep"), std::string::npos) << text;
    Prepare();
    root->Draw(0.0f, false); // the layer draws nothing rather than failing
}

// Builds the prop directly from a parameter list, with no layer or project, and asks for its
// warning. The table varies both conditions: the phone has a layer picked but gives no warning,
// and the camera gives none while the pick is 0.
TEST(DataViewModel, TheWarningNamesThreeModelsWhileALayerIsPicked) {
    QvTest::UseEnglishStrings();
    const struct {
        const char* name;
        float picked;
        bool warns;
    } cases[] = {{"view_model_camera", 1, true},
                 {"view_model_laptop", 2, true},
                 {"view_model_phone2", 1, true},
                 {"view_model_phone", 1, false},
                 {"view_model_camera", 0, false}};
    for (const auto& c : cases) {
        Quorvel::Data::AEParamList pars;
        auto tex = std::make_shared<Quorvel::Data::AEParam>();
        tex->Name = "_model_tex";
        tex->Type = Quorvel::Data::EParam::Float;
        tex->Float = c.picked;
        tex->FloatMax = 4;
        pars.push_back(tex);
        DataViewModel d(c.name, nullptr, pars);
        // Makes sure the prop took the parameter; otherwise the rows that expect no warning could
        // pass for the wrong reason.
        ASSERT_NE(d.GetParam("_model_tex"), nullptr);
        EXPECT_EQ(!d.GetWarningInfo().first.empty(), c.warns) << c.name << " " << c.picked;
    }
}

// A cube imported as it is: the default camera sees it from outside, its front face (the file's
// +z side faces the camera) in the middle of the picture and room around it.
TEST_F(ModelLayerTest, AnImportedModelShowsItsOutsideToTheDefaultCamera) {
    namespace fs = std::filesystem;
    // Keeps the folder of the strip's path and changes only the file name, so the cube does not
    // overwrite the strip.
    const fs::path file = fs::path(ModelFile()).replace_filename("cube.obj");
    fs::create_directories(file.parent_path());
    // The front is red and the other five sides are blue, so the colour of a pixel tells which
    // side is seen.
    std::ofstream(file.parent_path() / "cube.mtl") << "newmtl Front\nKd 1 0 0\nnewmtl Rest\nKd 0 0 1\n";
    // Face numbers count from 1, and every triangle runs anticlockwise seen from outside. Vertices
    // 5, 6, 7 and 8 are the +z side. Reversing the order would turn a face inwards.
    std::ofstream(file) << "mtllib cube.mtl\n"
                           "v -1 -1 -1\nv 1 -1 -1\nv 1 1 -1\nv -1 1 -1\nv -1 -1 1\nv 1 -1 1\nv 1 1 1\nv -1 1 1\n"
                           "o Front\nusemtl Front\nf 5 6 7\nf 5 7 8\n"
                           "o Rest\nusemtl Rest\nf 1 3 2\nf 1 4 3\nf 1 2 6\nf 1 6 5\nf 4 8 7\nf 4 7 3\n"
                           "f 1 5 8\nf 1 8 4\nf 2 3 7\nf 2 7 6\n";
    auto layer = Node::New<Quorvel::Logic::NodeViewModelCustom>(file.string());
    root->AddChild(layer);
    auto prop = layer->GetProp<DataViewModel>(true);
    ASSERT_NE(prop, nullptr);
    auto* view = dynamic_cast<ViewModel*>(prop->View);
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->Model, nullptr);
    layer->Transform()->Enable3D = true;
    Prepare();
    // Drawn directly and not through Render, which would move the camera in; the default camera's
    // framing is what is checked here.
    root->Draw(0.0f, false);
    const auto centre = OutPixel(kW / 2, kH / 2);
    EXPECT_GT(centre[0], 60) << "the front face";
    // If the near side were dropped in favour of the far one, the middle would show the blue
    // inside of the back.
    EXPECT_LT(centre[2], 30) << "not a face behind it seen from inside";
    // Red and blue are added so that neither the front nor another side may reach the corner.
    EXPECT_LT(OutPixel(1, 1)[2] + OutPixel(1, 1)[0], 30) << "the cube does not fill the picture";

    // The 3D settings' light direction turns the light on it: grazing the face, it darkens.
    auto direction = root->GetProp<Quorvel::Data::Data3DSettings>()->Get<Quorvel::Data::PVector3>(
        "_lighting/_direction");
    // The values count whole turns, so 0.125 about x is 45 degrees.
    direction->Set(glm::vec3(0.125f, 0.0f, 0.0f));
    root->Draw(0.0f, false);
    // Measured against the first picture and not a fixed level: a centre of 100 must fall below
    // 60.
    EXPECT_LT(OutPixel(kW / 2, kH / 2)[0], centre[0] * 0.6) << "a light grazing the face";
    // Replaces all three values, so the eighth of a turn about x is gone as well and the first
    // picture should return, within 1 per channel.
    direction->Set(glm::vec3(0.0f, 0.0f, -1.0f));
    root->Draw(0.0f, false);
    ExpectPixelNear(OutPixel(kW / 2, kH / 2), centre, 1); // a whole turn is no turn
}
