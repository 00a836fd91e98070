#include "DrawFixture.h"

#include "engine/gpu/Texture.h"
#include "media/QVAssetImage.h"
#include "model/nodes/draw/DataTexSource.h"
#include "model/nodes/media/NodeMediaImage.h"

using namespace QvTest;
using Quorvel::Data::DataTexSource;
using QvTest::ExpectPixelNear;

namespace {
// A 2 x 2 image, top row red, bottom row blue (stored top row first, as decoded).
std::shared_ptr<Quorvel::Native::QVAssetImage> Image() {
    auto img = std::make_shared<Quorvel::Native::QVAssetImage>();
    img->Width = img->Height = 2;
    img->Texture = Engine::Texture2D::Create(2, 2, Engine::TextureFormat::RGBA8);
    const std::vector<std::uint8_t> px{255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255};
    img->Texture->LoadRawData(px.data(), px.size());
    img->Texture->Apply();
    return img;
}

std::shared_ptr<Node> MediaLayer(const std::shared_ptr<Node>& parent, std::shared_ptr<Quorvel::Native::QVAsset> asset) {
    auto n = Node::New<Node>(ENode::Normal);
    n->Name = "Media";
    n->Props->insert(n->Props->begin(), std::make_shared<DataTexSource>(n.get(), std::move(asset)));
    parent->AddChild(n);
    return n;
}
} // namespace

TEST_F(DrawTest, TheMediaPictureFillsTheLayerUprightAndThenIsPlaced) {
    auto n = MediaLayer(root, Image());
    Prepare();
    root->Draw(0.0f, false);
    ExpectPixelNear(OutPixel(kW / 2, kH - 3), {255, 0, 0, 255}, 2); // top (read-back rows are bottom first)
    ExpectPixelNear(OutPixel(kW / 2, 2), {0, 0, 255, 255}, 2);
    // The transform pass places the picture after the source pass: moved right by a quarter.
    Place(*n, {0.75f, 0.5f}, {1.0f, 1.0f});
    root->Draw(0.0f, false);
    ExpectPixelNear(OutPixel(kW / 8, kH - 3), {0, 0, 0, 255}, 1);
    ExpectPixelNear(OutPixel(kW - 3, kH - 3), {255, 0, 0, 255}, 2);
}

TEST_F(DrawTest, TextureSourceGlobals) {
    auto image = Image();
    auto n = MediaLayer(root, image);
    auto ts = std::dynamic_pointer_cast<DataTexSource>(n->Props->front());
    Engine::CommandBuffer cmd;
    ts->SetShader(Engine::RenderTargetIdentifier(), cmd);
    const std::string dump = cmd.Dump();
    for (const char* line :
         {"SetGlobalInt _link_broken = 0", "SetGlobalInt _is_image_asset = 1", "SetGlobalInt _tex_rotation = 0",
          "SetGlobalFloat _ratio = 1.000000", "SetGlobalVector _tex_size = (1,1,0,0)",
          "SetGlobalFloat _start_pos = 0.000000", "SetGlobalFloat _end_pos = 1.000000"})
        EXPECT_NE(dump.find(line), std::string::npos) << line << "\n" << dump;
    EXPECT_EQ(ts->GetMaterial()->Name(), "Quorvel/RenderCommand/tex_source");

    // Without a picture only the broken-link flag is written, and the broken-link picture shows.
    image->Texture.reset();
    Engine::CommandBuffer broken;
    ts->SetShader(Engine::RenderTargetIdentifier(), broken);
    EXPECT_EQ(broken.Dump(), "SetGlobalInt _link_broken = 1\n");
    Prepare();
    root->Draw(0.0f, false);
    const auto p = OutPixel(1, 1);
    EXPECT_TRUE((p[0] == 255 && p[2] == 255) || (p[0] == 0 && p[2] == 0)) << "magenta and black";
}

// An image layer whose picture is missing draws nothing, and so does its thumbnail: it never
// shows the picture of the layer drawn before it.
TEST_F(DrawTest, AMissingImagesThumbnailIsEmptyNotThePictureOfTheLayerBelow) {
    // A layer below whose source pass draws its picture through the pass chain.
    auto present = MediaLayer(root, Image());
    auto gone = Image();
    gone->Texture.reset();
    gone->LinkBroken = true;
    auto missing = Node::New<Quorvel::Logic::NodeMediaImage>(gone);
    missing->Name = "Missing";
    root->AddChild(missing);
    Prepare();
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        root->Draw(0.5f + 0.5f * static_cast<float>(frame), false);
        ASSERT_NE(missing->UIRT, nullptr);
        const auto thumb = missing->UIRT->ReadRGBA8();
        const int w = missing->UIRT->Width(), h = missing->UIRT->Height();
        for (const auto& at : {glm::ivec2(w / 2, h - 3), glm::ivec2(w / 2, 2), glm::ivec2(w / 2, h / 2)})
            EXPECT_EQ(QvTest::PixelAt(thumb, w, at.x, at.y)[3], 0) << "at " << at.x << "," << at.y;
        // The layer below still shows in its own thumbnail and in the frame.
        EXPECT_GT(QvTest::PixelAt(present->UIRT->ReadRGBA8(), present->UIRT->Width(), w / 2, 2)[3], 0);
        ExpectPixelNear(OutPixel(kW / 2, kH - 3), {255, 0, 0, 255}, 2);
    }
}
