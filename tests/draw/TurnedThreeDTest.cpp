// A layer turned 3D shows where and as large as its 2D picture: the default 3D camera's picture of
// it matches the flat one, for each layer kind that draws itself in 3D.
#include "DrawFixture.h"
#include "PictureCompare.h"

#include "engine/ui/PngFile.h"
#include "media/QVAssetImage.h"
#include "model/nodes/draw/NodeShapeKinds.h"
#include "model/nodes/media/NodeMediaImage.h"
#include "props/shapes/DataShape.h"
#include "props/shapes/DataShape2.h"

#include <functional>
#include <string>

using namespace QvTest;

namespace {

// Draws each layer kind flat, then with its transform switched to 3D, then flat again, and
// compares both later outputs with the first. A table pairs each kind's name with a factory, and
// the parameterised test runs once per entry. After each switch of the 3D flag, ResetRT and
// Prepare run before the next draw.
constexpr int kWide = 192; // the preview size: half the project's
constexpr int kHigh = 108;

// A 32 x 18 picture (the project's aspect): red on the left half, green on the right, a blue top row.
std::shared_ptr<Quorvel::Native::QVAssetImage> Picture() {
    auto img = std::make_shared<Quorvel::Native::QVAssetImage>();
    img->Width = 32;
    img->Height = 18;
    img->Texture = Engine::Texture2D::Create(32, 18, Engine::TextureFormat::RGBA8);
    std::vector<std::uint8_t> px;
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 32; ++x) {
            const bool top = y < 3;
            // Each pixel has exactly one full colour channel: (0, 0) is blue, (0, 3) red and (16,
            // 3) green, so a flipped or mirrored picture differs from the upright one.
            px.insert(px.end(), {std::uint8_t(!top && x < 16 ? 255 : 0), std::uint8_t(!top && x >= 16 ? 255 : 0),
                                 std::uint8_t(top ? 255 : 0), 255});
        }
    img->Texture->LoadRawData(px.data(), px.size());
    img->Texture->Apply();
    return img;
}

struct Kind {
    const char* name;
    // A factory rather than a finished layer: the table is built during static initialisation,
    // while the layer and its texture are made only when the test body calls this, after the
    // fixture is set up.
    std::function<std::shared_ptr<Node>()> make;
};

const Kind kKinds[] = {
    {"shape",
     [] {
         auto layer = Node::New<Quorvel::Logic::NodeShape>(Quorvel::Logic::NodeShape::EType::Polygon);
         layer->GetProp<Quorvel::Data::DataShape>()->GetParam("_shape_type")->Set(1.0f, false); // rectangle
         return std::shared_ptr<Node>(layer);
     }},
    {"vector_disc",
     [] {
         auto layer = Node::New<Quorvel::Logic::NodeShape2>(Quorvel::Logic::NodeShape::EType::Polygon);
         layer->GetProp<Quorvel::Data::DataShape2>()->GetParam("_radius")->Set(0.2f, false);
         return std::shared_ptr<Node>(layer);
     }},
    {"image", [] { return std::shared_ptr<Node>(Node::New<Quorvel::Logic::NodeMediaImage>(Picture())); }},
};

class TurnedThreeD : public DrawTest, public testing::WithParamInterface<Kind> {};

} // namespace

TEST_P(TurnedThreeD, TheLayerLooksAsItDidFlat) {
    SetResolution(2 * kWide, 2 * kHigh);
    auto layer = GetParam().make();
    layer->Name = "Layer";
    root->AddChild(layer);
    Prepare();
    root->Draw(1.0f, false);
    const auto flat = Output();
    // More than 192 * 108 / 20 = 1036 pixels must be lit, otherwise two blank pictures would match
    // and the comparison below would prove nothing.
    ASSERT_GT(PixelsLit(flat), kWide * kHigh / 20) << "the layer shows";

    layer->Transform()->Enable3D = true;
    layer->ResetRT(false);
    Prepare();
    ASSERT_TRUE(layer->Is3DPipeline());
    root->Draw(1.0f, false);
    const auto turned = Output();
    Engine::UI::WritePngFile(ScratchFile(std::string("turned_") + GetParam().name + ".png").string(), kWide, kHigh,
                             turned);
    // The limit is 20736 / 100 = 207, so at most 206 pixels may differ.
    EXPECT_LT(PixelsDiffering(flat, turned), kWide * kHigh / 100) << "the 3D picture is the 2D one, bar its edges";

    layer->Transform()->Enable3D = false;
    layer->ResetRT(false);
    Prepare();
    root->Draw(1.0f, false);
    EXPECT_EQ(PixelsDiffering(flat, Output()), 0) << "and turned back, the 2D picture again";
}

// The kind's name becomes the test's suffix, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Kinds, TurnedThreeD, testing::ValuesIn(kKinds),
                         [](const testing::TestParamInfo<Kind>& info) { return std::string(info.param.name); });
