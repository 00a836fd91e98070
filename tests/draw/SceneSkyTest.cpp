// The 3D settings' sky and lens flare in the drawn frame: the gradient and the panorama behind the
// 3D layers, seen through the camera, and the flare over the scene at the sun's position.
#include "DrawFixture.h"

#include "engine/gpu/Texture.h"
#include "media/QVAssetImage.h"
#include "model/nodes/draw/NodeCamera.h"
#include "model/nodes/media/NodeMediaImage.h"
#include "support/VideoClip.h"
#include "model/params/PColor.h"
#include "model/params/GroupParam.h"

#include <algorithm>

using namespace QvTest;
using Quorvel::Data::Data3DSettings;
using Quorvel::Data::PColor;
using Quorvel::Data::PFloat;
using Quorvel::Data::PVector2;
using Quorvel::Data::PVector3;
using QvTest::ExpectPixelNear;

namespace {

class SceneSkyTest : public DrawTest {
protected:
    std::shared_ptr<Data3DSettings> Settings() { return root->GetProp<Data3DSettings>(); }
    void Row(const std::string& key, float v) { Settings()->GetParam(key)->Set(v, false); }
    void GradientSky() {
        Row("_skybox2/_enable", 1.0f);
        Row("_skybox2/_type", 1.0f);
    }
    void Enable3D(Node& n, float scale) {
        n.Transform()->Enable3D = true;
        n.Transform()->Scale3D()->Set(glm::vec3(scale, scale, 1.0f));
    }
    // An image layer whose picture runs round the panorama in four quarters: behind the default
    // camera white, to its left green, ahead red, to its right blue; its top rows (the sky above)
    // yellow and its bottom rows (the ground below) black. Pictures are stored top row first.
    std::shared_ptr<Node> PanoramaLayer() {
        auto img = std::make_shared<Quorvel::Native::QVAssetImage>();
        img->Width = 8;
        img->Height = 8;
        img->Texture = Engine::Texture2D::Create(8, 8, Engine::TextureFormat::RGBA8);
        const std::uint8_t quarters[4][4] = {{255, 255, 255, 255},
                                             {0, 255, 0, 255},
                                             {255, 0, 0, 255},
                                             {0, 0, 255, 255}};
        const std::uint8_t above[4] = {255, 255, 0, 255}, below[4] = {0, 0, 0, 255};
        auto& px = img->Texture->RawData();
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                std::copy_n(y < 2    ? above
                            : y >= 6 ? below
                                     : quarters[((x + 1) / 2) % 4],
                            4, &px[(static_cast<size_t>(y) * 8 + x) * 4]);
        img->Texture->Apply();
        auto n = Node::New<Quorvel::Logic::NodeMediaImage>(img);
        n->Name = "Panorama";
        root->AddChild(n);
        return n;
    }
    // The brightest pixel of the output, by the sum of its channels.
    glm::ivec2 Brightest(const std::vector<std::uint8_t>& out) {
        glm::ivec2 at(-1);
        int best = -1;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const auto p = PixelAt(out, kW, x, y);
                if (p[0] + p[1] + p[2] > best) best = p[0] + p[1] + p[2], at = {x, y};
            }
        return at;
    }
};

// Default rows: red looking down, blue looking up, blended along the view's height. With no 3D
// layer at all the sky still draws. (Read-back rows run bottom first.)
TEST_F(SceneSkyTest, TheGradientRunsFromTheFirstColourBelowToTheSecondAbove) {
    Fill(root, {0, 1, 0, 1}, "Flat"); // a 2D layer: the scene lies over it
    GradientSky();
    Prepare();
    root->Draw(1.0f, false);
    ExpectPixelNear(OutPixel(kW / 2, kH - 1), {53, 0, 202, 255}, 6);
    ExpectPixelNear(OutPixel(kW / 2, 0), {202, 0, 53, 255}, 6);
    ExpectPixelNear(OutPixel(kW / 2, kH / 2), {128, 0, 128, 255}, 8);

    struct Case {
        const char* what;
        glm::vec4 color1, color2;
        glm::vec3 amount;
        float power;
        std::vector<int> top, bottom;
    };
    const Case cases[] = {
        {"other colours", {0, 1, 0, 1}, {1, 1, 1, 1}, {0, 0.6f, 0}, 1, {202, 255, 202, 255}, {53, 255, 53, 255}},
        {"no amount: an even blend", {1, 0, 0, 1}, {0, 0, 1, 1}, {0, 0, 0}, 1, {128, 0, 128, 255}, {128, 0, 128, 255}},
        {"the axis turned down swaps the ends",
         {1, 0, 0, 1},
         {0, 0, 1, 1},
         {0, -0.6f, 0},
         1,
         {202, 0, 53, 255},
         {53, 0, 202, 255}},
        {"a steep amount saturates", {1, 0, 0, 1}, {0, 0, 1, 1}, {0, 1, 0}, 1, {2, 0, 253, 255}, {253, 0, 2, 255}},
        {"a power of 2 leans to the first colour",
         {1, 0, 0, 1},
         {0, 0, 1, 1},
         {0, 0.6f, 0},
         2,
         {95, 0, 160, 255},
         {245, 0, 10, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Settings()->Get<PColor>("_skybox2/_color1")->Color = {c.color1.r, c.color1.g, c.color1.b, c.color1.a};
        Settings()->Get<PColor>("_skybox2/_color2")->Color = {c.color2.r, c.color2.g, c.color2.b, c.color2.a};
        Settings()->Get<PVector3>("_skybox2/_amount")->Set(c.amount);
        Row("_skybox2/_power", c.power);
        root->Draw(1.0f, false);
        ExpectPixelNear(OutPixel(kW / 2, kH - 1), c.top, 8);
        ExpectPixelNear(OutPixel(kW / 2, 0), c.bottom, 8);
    }
}

// The sky is seen through the camera: tilted straight down or up the picture is nearly all one end
// of the gradient; a narrow view sees only the middle of it.
TEST_F(SceneSkyTest, TheSkyTurnsAndZoomsWithTheCamera) {
    GradientSky();
    Prepare();
    auto rotation = Settings()->Get<PVector3>("_global_camera/_rotation");
    rotation->Set(glm::vec3(0.25f, 0.0f, 0.0f));
    root->Draw(1.0f, false);
    const auto down = OutPixel(kW / 2, kH / 2);
    ExpectPixelNear(OutPixel(2, 2), down, 40); // the corners look a little aside
    ExpectPixelNear(OutPixel(kW - 3, kH - 3), down, 40);
    rotation->Set(glm::vec3(-0.25f, 0.0f, 0.0f));
    root->Draw(1.0f, false);
    const auto up = OutPixel(kW / 2, kH / 2);
    EXPECT_TRUE((down == std::vector<int>{255, 0, 0, 255} && up == std::vector<int>{0, 0, 255, 255}) ||
                (down == std::vector<int>{0, 0, 255, 255} && up == std::vector<int>{255, 0, 0, 255}))
        << down[0] << "," << down[2] << " / " << up[0] << "," << up[2];

    rotation->Set(glm::vec3(0.0f));
    Settings()->Get<PFloat>("_global_camera/_field_of_view")->Set(20.0f, false);
    root->Draw(1.0f, false);
    const auto top = OutPixel(kW / 2, kH - 1);
    EXPECT_NEAR(top[2], 154, 8) << "the top of a 20 degree view looks 10 degrees up";
    EXPECT_NEAR(top[0], 101, 8);
}

// A 3D layer stands in front of the sky; the sky fills the rest of the picture, with the 3D
// motion blur's passes too.
TEST_F(SceneSkyTest, A3DLayerIsDrawnInFrontOfTheSky) {
    auto a = Fill(root, {0, 1, 0, 1}, "A");
    Enable3D(*a, 0.5f);
    GradientSky();
    Prepare();
    for (const float blur : {0.0f, 1.0f}) {
        SCOPED_TRACE(blur);
        Row("_motion_blur/_enable", blur);
        root->Draw(1.0f, false);
        ExpectPixelNear(OutPixel(kW / 2, kH / 2), {0, 255, 0, 255}, 2);
        ExpectPixelNear(OutPixel(kW / 2, kH - 1), {53, 0, 202, 255}, 6);
        ExpectPixelNear(OutPixel(2, kH / 2), {128, 0, 128, 255}, 10);
    }
}

// A camera layer's own 3D settings give its scene a sky of its own.
TEST_F(SceneSkyTest, ACameraLayerDrawsTheSkyOfItsOwnSettings) {
    auto camera = Node::New<Quorvel::Logic::NodeCamera>(ENode::Normal);
    camera->Name = "Cam";
    root->AddChild(camera);
    auto g = Fill(camera, {0, 1, 0, 1}, "G");
    Enable3D(*g, 0.5f);
    auto own = camera->GetProp<Data3DSettings>();
    own->GetParam("_skybox2/_enable")->Set(1.0f, false);
    own->GetParam("_skybox2/_type")->Set(1.0f, false);
    Prepare();
    root->Draw(1.0f, false);
    const auto pic = camera->RT->ReadRGBA8();
    ExpectPixelNear(PixelAt(pic, kW, kW / 2, kH / 2), {0, 255, 0, 255}, 2);
    ExpectPixelNear(PixelAt(pic, kW, kW / 2, kH - 1), {53, 0, 202, 255}, 6);
}

// The panorama wraps the picked image round the camera; its rotation turns it about the vertical.
TEST_F(SceneSkyTest, ThePanoramaSurroundsTheCameraAndTurnsByItsRotation) {
    auto pano = PanoramaLayer();
    Row("_skybox2/_enable", 1.0f);
    Prepare();
    root->Draw(1.0f, false);
    ExpectPixelNear(OutPixel(kW / 2, kH / 2), {0, 0, 0, 255}, 2); // nothing picked: black
    Settings()->Get<Quorvel::Data::PEnum>("_skybox2/_panoramic_texture")->PickedID = pano->UID;
    struct Case {
        float rotation;
        std::vector<int> ahead;
    };
    std::vector<int> first;
    for (const Case c : {Case{0, {255, 0, 0, 255}}, Case{90, {0, 255, 0, 255}}, Case{180, {255, 255, 255, 255}},
                         Case{270, {0, 0, 255, 255}}}) {
        SCOPED_TRACE(c.rotation);
        Row("_skybox2/_rotation", c.rotation);
        root->Draw(1.0f, false);
        ExpectPixelNear(OutPixel(kW / 2, kH / 2), c.ahead, 4);
    }
    // Turning the camera half round shows what lay behind it; tilted up it sees the picture's top,
    // down its bottom.
    Row("_skybox2/_rotation", 0.0f);
    struct Turn {
        glm::vec3 turns;
        std::vector<int> ahead;
    };
    for (const Turn c : {Turn{{0.0f, 0.5f, 0.0f}, {255, 255, 255, 255}}, Turn{{-0.2f, 0.0f, 0.0f}, {255, 255, 0, 255}},
                         Turn{{0.2f, 0.0f, 0.0f}, {0, 0, 0, 255}}}) {
        SCOPED_TRACE(c.turns.x);
        Settings()->Get<PVector3>("_global_camera/_rotation")->Set(c.turns);
        root->Draw(1.0f, false);
        ExpectPixelNear(OutPixel(kW / 2, kH / 2), c.ahead, 4);
    }
}

// A video panorama stands upright as a picture does: its top overhead, its bottom below.
TEST_F(SceneSkyTest, AVideoPanoramaIsUpright) {
    const std::string clip = LavfiClip("sky/upright.mp4",
                                       "color=c=yellow:s=64x32:r=10,drawbox=x=0:y=16:w=64:h=16:color=blue:t=fill",
                                       1.0f);
    ASSERT_FALSE(clip.empty()) << "ffmpeg could not make the clip";
    auto video = VideoClipLayer(*root, clip);
    ASSERT_NE(video, nullptr);
    Row("_skybox2/_enable", 1.0f);
    Settings()->Get<Quorvel::Data::PEnum>("_skybox2/_panoramic_texture")->PickedID = video->UID;
    Prepare();
    auto rotation = Settings()->Get<PVector3>("_global_camera/_rotation");
    struct Case {
        float tilt;
        std::vector<int> ahead;
    };
    for (const Case c : {Case{-0.2f, {255, 255, 0, 255}}, Case{0.2f, {0, 0, 255, 255}}}) {
        SCOPED_TRACE(c.tilt);
        rotation->Set(glm::vec3(c.tilt, 0.0f, 0.0f));
        FetchVideoFrame(*video, 0.5f);
        root->Draw(0.5f, false);
        ExpectPixelNear(OutPixel(kW / 2, kH / 2), c.ahead, 24);
    }
}

// The flare is brightest where the sun stands, follows it, takes its colour and is gone when off.
TEST_F(SceneSkyTest, TheLensFlareShinesFromTheSunsPosition) {
    auto a = Fill(root, {0.1f, 0.1f, 0.1f, 1}, "A");
    Enable3D(*a, 0.2f);
    Prepare();
    root->Draw(1.0f, false);
    const auto off = Output();
    Row("_lensflare/_enable", 1.0f);
    auto sun = Settings()->Get<PVector2>("_lensflare/_sun_pos");
    for (const glm::vec2 p : {glm::vec2(0.25f, 0.7f), glm::vec2(0.8f, 0.3f)}) {
        SCOPED_TRACE(p.x);
        sun->Set(p, false);
        root->Draw(1.0f, false);
        const glm::ivec2 at = Brightest(Output());
        EXPECT_NEAR(at.x, p.x * kW, 3.0f);
        EXPECT_NEAR(at.y, p.y * kH, 3.0f);
        EXPECT_GT(OutPixel(at.x, at.y)[1], 200);
    }
    ExpectPixelNear(OutPixel(kW / 2, kH / 2), PixelAt(off, kW, kW / 2, kH / 2), 80); // the layer still shows
    Settings()->Get<PColor>("_lensflare/_color")->Color = {1, 0, 0, 1};
    root->Draw(1.0f, false);
    const glm::ivec2 at = Brightest(Output());
    const auto red = OutPixel(at.x, at.y);
    EXPECT_GT(red[0], 200);
    EXPECT_LT(red[2], red[0] / 2) << "a red sun gives a red flare";
    Row("_lensflare/_enable", 0.0f);
    root->Draw(1.0f, false);
    EXPECT_EQ(Output(), off);
}

} // namespace
