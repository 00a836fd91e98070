// Environment cube maps: the shipped strips load as cube textures, a malformed strip is refused,
// and an extruded layer with the environment material reflects the map it names.
#include "draw/DrawFixture.h"

#include "core/Config.h"
#include "engine/gpu/CubeTexture.h"
#include "engine/resources/Resources.h"
#include "model/params/PEnum.h"
#include "props/mesh/DataExtruder.h"
#include "render/GlobalCamera.h"

using namespace QvTest;

TEST_F(DrawTest, EveryEnvironmentOptionHasACubeMap) {
    for (const auto& option : Quorvel::Config::RelectionEnvMaterials()) {
        auto cube = Engine::CubeTexture::Load("CubeMap/" + option);
        ASSERT_NE(cube, nullptr) << option;
        EXPECT_EQ(cube->Size(), 32) << option;
        EXPECT_EQ(cube->GLTarget(), static_cast<GLenum>(GL_TEXTURE_CUBE_MAP));
        EXPECT_EQ(Engine::CubeTexture::Load("CubeMap/" + option), cube) << "cached";
    }
    for (const auto& option : Quorvel::Config::MatCapMaterials()) {
        const std::string path = option.substr(option.find(':') + 1);
        EXPECT_NE(Engine::Resources::LoadImage(path), nullptr) << path;
    }
}

TEST_F(DrawTest, AStripThatIsNotSixSquareFacesIsRefused) {
    Engine::PixelImage img;
    for (auto [w, h] : {std::pair{12, 3}, std::pair{6, 0}, std::pair{18, 3}}) {
        img.width = w;
        img.height = h;
        img.pixels.assign(static_cast<size_t>(w) * h * 4, 0);
        EXPECT_EQ(Engine::CubeTexture::FromStrip(img) == nullptr, w != 6 * h || h == 0) << w << "x" << h;
    }
    EXPECT_EQ(Engine::CubeTexture::Load("CubeMap/none"), nullptr);
}

class EnvironmentDraw : public DrawTest {
protected:
    std::vector<int> Centre(int env) {
        ex->Get<Quorvel::Data::PEnum>("_material/_environment_texture")->Set(static_cast<float>(env), false, false);
        CameraView(4.0f);
        root->Draw(1.0f, false);
        CameraView(60.0f);
        return OutPixel(kW / 2, kH / 2);
    }
    std::shared_ptr<Quorvel::Data::DataExtruder> ex;
};

TEST_F(EnvironmentDraw, AnExtrudedLayerReflectsTheChosenEnvironment) {
    auto a = Fill(root, {0.5f, 0.5f, 0.5f, 1}, "A");
    a->Transform()->Enable3D = true;
    Prepare();
    ex = std::make_shared<Quorvel::Data::DataExtruder>(a.get());
    a->Props->push_back(ex);
    ex->OnAddedOrRemoved(true);
    ex->Get<Quorvel::Data::PEnum>("_material/_type")->Set(1.0f, false, false);
    ex->Get<Quorvel::Data::PFloat>("_material/_diffusion")->Set(1.0f, false, false);
    // The studio map (E2) is nearly white, the night map (E3) nearly black: in multiply mode the
    // grey cap takes each one's light.
    const auto studio = Centre(2), night = Centre(3), again = Centre(2);
    EXPECT_GT(studio[0], night[0] + 20) << studio[0] << " vs " << night[0];
    EXPECT_EQ(studio, again) << "the same map gives the same picture";
}
