// The explorer's model tile: a frame after it shows, the model's template is made, given a prop of
// its own and drawn into the tile's preview; an unknown template leaves the preview empty.
#include "ShellFixture.h"
#include "support/Gpu.h"

#include "engine/gpu/RenderTexture.h"
#include "engine/scene/Templates.h"
#include "engine/ui/Image.h"
#include "props/models/DataViewModel.h"
#include "render/RenderManager.h"
#include "props/models/ViewModel.h"
#include "engine/gpu/Material.h"
#include "engine/mesh/Mesh.h"
#include "ui/explorer/ExplorerData.h"
#include "ui/explorer/items/UIExplorerItemModel.h"

namespace {

using Quorvel::UI::UIExplorerItemModel;

// Gives each test a running renderer, a registered "test/box" model and a way to make an explorer
// tile for a chosen group and model name.
class ModelTileTest : public QvTest::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // The skip leaves SetUp here, so without a GL context neither the renderer nor the
        // template is set up and the test body does not run.
        if (!QvTest::SharedGfx()) GTEST_SKIP() << "no headless GL context";
        Quorvel::Renderer::RenderManager::Start(); // as the application does
        // A model template of our own: one box in front of the thumbnail camera.
        Engine::Templates::Register("test/box", [](Engine::SceneObject& root) {
            auto* view = root.AddComponent<Quorvel::Models::ViewModel>();
            // The box reaches from -0.4 to 0.4 on each axis, so its near face lies 1.8 from the
            // camera.
            view->Camera.position = {0.0f, 0.0f, -2.2f};
            view->Camera.fieldOfView = 40.0f;
            auto mesh = Engine::Mesh::Create();
            std::vector<glm::vec3> corners;
            // The bits of k choose the signs of x, y and z: k = 5 (binary 101) gives (0.4, -0.4,
            // 0.4). The index list below depends on this numbering.
            for (int k = 0; k < 8; ++k)
                corners.emplace_back(k & 1 ? 0.4f : -0.4f, k & 2 ? 0.4f : -0.4f, k & 4 ? 0.4f : -0.4f);
            mesh->SetVertices(corners);
            // The corner positions serve as normals too, since the box is centred on the origin
            // and each corner points away from it.
            mesh->SetNormals(corners);
            // Two triangles for each of the six faces, in the order -z, +z, -x, +x, -y, +y.
            mesh->SetIndices({0, 1, 2, 2, 1, 3, 4, 6, 5, 5, 6, 7, 0, 2, 4, 4, 2, 6,
                              1, 5, 3, 3, 5, 7, 0, 4, 1, 1, 4, 5, 2, 3, 6, 6, 3, 7});
            Quorvel::Models::ModelRenderer r;
            r.mesh = mesh;
            // Builds a material of its own from the manager's, so the colour set next does not go
            // to the one GetMat hands out.
            r.materials = {std::make_shared<Engine::Material>(
                *Quorvel::Renderer::RenderManager::GetMat("model_standard", "Quorvel/3D/"))};
            r.materials[0]->SetColor("_Color", glm::vec4(0.9f, 0.6f, 0.2f, 1.0f));
            view->Renderers.push_back(r);
        });
    }
    // Undoes SetUp in reverse order, the renderer before the shell. GoogleTest calls this after a
    // skip as well, when Start has not run.
    void TearDown() override {
        Quorvel::Renderer::RenderManager::Stop();
        ShellTest::TearDown();
    }
    // A tile for the leaf `model` of the models page ("_model/_BreakWindow" style).
    UIExplorerItemModel* Tile(const std::string& group, const std::string& model) {
        const std::string leafJson = "{\"Name\":\"" + model + "\"}";
        const std::string groupJson = "{\"Name\":\"" + group + "\",\"Subs\":[" + leafJson + "]}";
        // Nests the leaf under the path of the models page. The root is kept in the member, so the
        // whole tree outlives this call and the tile can go on using its leaf.
        tree = Quorvel::UI::ExplorerData::FromJson(
            "{\"Name\":\"_3D\",\"Subs\":[{\"Name\":\"_AssetStore\",\"Subs\":[{\"Name\":\"_Models\",\"Subs\":[" +
            groupJson + "]}]}]}");
        // The steps down from "_3D" are _AssetStore, _Models, the group and then the model.
        auto leaf = tree->Subs[0]->Subs[0]->Subs[0]->Subs[0];
        Engine::SceneObject* o = Engine::Templates::Instantiate("Prefab/UI/Explorer/Model", editor);
        // Gives null when the template or its component is missing, so callers assert on the
        // result before using it.
        auto* tile = o ? o->GetComponent<UIExplorerItemModel>() : nullptr;
        if (tile) tile->Activate(nullptr, leaf, [](const std::string&) {});
        return tile;
    }
    std::shared_ptr<Quorvel::UI::ExplorerData> tree;
};

TEST_F(ModelTileTest, RendersTheTemplatesModelIntoThePreviewOnceLoaded) {
    UIExplorerItemModel* tile = Tile("_Test", "_Box");
    ASSERT_NE(tile, nullptr);
    // The template name comes from the last two parts of the path, without underscores and in
    // lower case: "_Test/_Box" becomes "test/box", the name registered in SetUp.
    EXPECT_EQ(UIExplorerItemModel::TemplateOf("_3D/_AssetStore/_Models/_Test/_Box"), "test/box");
    // The tile names the template the layer made from the same entry instantiates.
    EXPECT_EQ(UIExplorerItemModel::TemplateOf("_NewNode/_3D/_AssetStore/_Model/_Book"), "model/book");
    EXPECT_TRUE(
        Engine::Templates::Has(UIExplorerItemModel::TemplateOf("_NewNode/_3D/_AssetStore/_Model/_PhoneBroken")));
    EXPECT_FALSE(tile->Loaded());
    ASSERT_NE(tile->Target(), nullptr) << "the tile shows its target at once";
    EXPECT_EQ(tile->Preview->texture, tile->Target());
    EXPECT_TRUE(tile->LoadingMark->ActiveSelf());
    // Loading waits for a frame, so the checks above see the tile with a target and loading mark
    // but no model yet.
    ui->Step();
    ASSERT_TRUE(tile->Loaded());
    EXPECT_FALSE(tile->LoadingMark->ActiveSelf());
    ASSERT_NE(tile->Model(), nullptr);
    ASSERT_NE(tile->Model()->Data(), nullptr) << "the view has a prop of its own";
    EXPECT_EQ(tile->Model()->Data()->View, tile->Model());
    const std::vector<std::uint8_t> px = tile->Target()->ReadRGBA8();
    size_t drawn = 0;
    // A pixel counts as drawn when any of its four channels is not zero.
    for (size_t i = 0; i < px.size(); i += 4) drawn += (px[i] | px[i + 1] | px[i + 2] | px[i + 3]) != 0;
    // px.size() / 4 is the number of pixels, and a twentieth of that is 5% of the tile.
    EXPECT_GT(drawn, px.size() / 4 / 20) << "the model covers part of the tile";
    Engine::UI::RectOf(tile->Owner())->SetAnchoredPosition(glm::vec2(200, -150));
    ui->Step();
    EXPECT_TRUE(ui->SavePng(QvTest::ShotPath("explorer-model-tile.png"), glm::vec4(0.2f, 0.2f, 0.24f, 1.0f)));

    // Release gives up both the model and the render target, so px, a copy, is all that is left of
    // the picture.
    tile->OnRelease();
    EXPECT_EQ(tile->Model(), nullptr);
    EXPECT_EQ(tile->Target(), nullptr);
}

TEST_F(ModelTileTest, AnUnknownTemplateLeavesAnEmptyPreview) {
    UIExplorerItemModel* tile = Tile("_Device", "_Nothing");
    ASSERT_NE(tile, nullptr);
    // One frame more than the known template needed, so a tile that is still not loaded is not
    // merely early.
    ui->Step(2);
    EXPECT_FALSE(tile->Loaded());
    EXPECT_EQ(tile->Model(), nullptr);
    EXPECT_NE(tile->Target(), nullptr);
}

} // namespace
