// An imported model shows its own materials: the albedo picture (a side file, a data URI, a GLB's
// own buffer), its vertex colours and its base colour, in the default look and in the lighting
// looks; smoothness comes from the metallic-gloss picture, or the albedo's alpha without one.
#include "ModelLayerFixture.h"

#include "core/Env.h"
#include "engine/gpu/Material.h"
#include "engine/ui/PngFile.h"
#include "model/nodes/DataProjectSetting.h"
#include "model/nodes/draw/NodeViewKinds.h"
#include "model/params/PEnum.h"
#include "engine/resources/Resources.h"
#include "project/ProjectCleaner.h"
#include "props/models/DataViewModel.h"
#include "props/models/SkinnedModel.h"
#include "props/models/ViewModel.h"
#include "support/ModelFiles.h"

#include <filesystem>
#include <fstream>
#include <set>

using namespace QvTest;
using Quorvel::Data::DataViewModel;
using Quorvel::Models::ViewModel;
namespace fs = std::filesystem;

namespace {

// The subfolder name "looks" is also the ProjectGUID that the clean test sets, so the two have to
// stay the same.
fs::path ModelsFile(const std::string& name) { return ModelsFileOf("looks", name); }

// A 2 x 2 picture: red and green on top, blue and yellow below.
std::string Quarters(unsigned char alpha = 255) {
    // Four bytes a pixel, row by row from the top: red and green, then blue and yellow. One alpha
    // serves all four pixels, which lets the smoothness test pass 128 without changing the
    // colours.
    const unsigned char px[16] = {255, 0, 0, alpha, 0, 255, 0, alpha, 0, 0, 255, alpha, 255, 255, 0, alpha};
    return Engine::UI::EncodePng(2, 2, px);
}

class ImportedModelLook : public ModelLayerTest {
protected:
    // Returns null unless the layer's data has a ViewModel whose Model is set once Prepare has
    // run, so one ASSERT_NE in a test covers the whole load. Each call points layer and prop at
    // the new layer while the earlier one stays under root; tests that add several hide the old
    // one first.
    ViewModel* Add(const fs::path& file) {
        layer = Node::New<Quorvel::Logic::NodeViewModelCustom>(file.string());
        root->AddChild(layer);
        layer->Transform()->Enable3D = true;
        prop = layer->GetProp<DataViewModel>(true);
        auto* view = prop ? dynamic_cast<ViewModel*>(prop->View) : nullptr;
        Prepare();
        return view && view->Model ? view : nullptr;
    }
    std::shared_ptr<Quorvel::Logic::NodeViewModelCustom> layer;
    std::shared_ptr<DataViewModel> prop;
};

// Dominant channel of a pixel: 0 red, 1 green, 2 blue, 3 yellow, -1 none.
int Hue(const std::vector<int>& p) {
    // Yellow has to be tested before the single channels. A pixel of (210, 91, 10) passes this
    // test and also the red one below, since 210 > 2 * 91 + 20, and it should count as yellow.
    if (p[0] > 90 && p[1] > 90 && p[2] < 60) return 3;
    // A channel wins only when it exceeds twice each of the others plus 20. (200, 80, 0) is red
    // because 200 > 180, while (200, 100, 0) fails here and was already taken as yellow above.
    for (int c = 0; c < 3; ++c)
        if (p[c] > 60 && p[c] > 2 * p[(c + 1) % 3] + 20 && p[c] > 2 * p[(c + 2) % 3] + 20) return c;
    // Black, white and grey end here, so a plain background or a white corner never counts as a
    // hue.
    return -1;
}

} // namespace

TEST_F(ImportedModelLook, ASideFilePictureIsDrawnTheRightWayUp) {
    WriteFile(ModelsFile("quad.bin"), QuadBytes());
    WriteFile(ModelsFile("maps/skin one.png"), Quarters());
    // The uri writes the space in the file name as %20, so the picture is found only if the
    // importer decodes percent escapes.
    WriteFile(ModelsFile("quad.gltf"), QuadGltf("quad.bin", "maps/skin%20one.png", false));
    ASSERT_NE(Add(ModelsFile("quad.gltf")), nullptr);
    const auto out = Render(0.0f);
    // The square's extent in the output (rows read back from the bottom), then the centres of the
    // picture's four pixels within it.
    int x0 = kW, x1 = -1, y0 = kH, y1 = -1;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            if (Hue(PixelAt(out, kW, x, y)) >= 0) {
                x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
    // With no coloured pixel the extent keeps its inverted start values, x1 - x0 is negative and
    // the test stops here. More than 8 pixels also keeps the sample points below well apart.
    ASSERT_GT(x1 - x0, 8) << "the picture is drawn";
    // Takes fractions of the square measured from its top left. Rows count from the bottom, so y1
    // is the top edge and fyFromTop is subtracted from it. With x0 = 10 and x1 = 50, fx = 0.25
    // gives column 20.
    const auto at = [&](float fx, float fyFromTop) {
        return Hue(PixelAt(out, kW, static_cast<int>(x0 + fx * (x1 - x0) + 0.5f),
                           static_cast<int>(y1 - fyFromTop * (y1 - y0) + 0.5f)));
    };
    EXPECT_EQ(at(0.25f, 0.25f), 0) << "red at the top left";
    EXPECT_EQ(at(0.75f, 0.25f), 1) << "green at the top right";
    EXPECT_EQ(at(0.25f, 0.75f), 2) << "blue at the bottom left";
    EXPECT_EQ(at(0.75f, 0.75f), 3) << "yellow at the bottom right";
}

TEST_F(ImportedModelLook, DataUriPicturesVertexColoursAndTheBaseColourAreDrawn) {
    WriteFile(ModelsFile("quad.bin"), QuadBytes());
    const unsigned char blue[4] = {0, 0, 255, 255};
    WriteFile(ModelsFile("inline.gltf"),
              QuadGltf("quad.bin", "data:image/png;base64," + Base64(Engine::UI::EncodePng(1, 1, blue)), false));
    ASSERT_NE(Add(ModelsFile("inline.gltf")), nullptr);
    // Read before Render, this shows that the output holds no hue yet, so the blue found
    // afterwards must come from the draw.
    EXPECT_EQ(Hue(OutPixel(kW / 2, kH / 2)), -1) << "before the draw";
    auto out = Render(0.0f);
    EXPECT_EQ(Hue(PixelAt(out, kW, kW / 2, kH / 2)), 2) << "the embedded picture";
    // The blue square would still be drawn from under root and could supply the blue that the next
    // check looks for.
    layer->Hided = true;

    // Corners red, green, blue and white: the colours blend across the square.
    WriteFile(ModelsFile("painted.gltf"), QuadGltf("quad.bin", "", true));
    ASSERT_NE(Add(ModelsFile("painted.gltf")), nullptr);
    out = Render(0.0f);
    std::set<int> hues;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) hues.insert(Hue(PixelAt(out, kW, x, y)));
    // The white corner is not checked, since Hue gives -1 for white just as it does for a
    // colourless background.
    EXPECT_TRUE(hues.count(0) && hues.count(1) && hues.count(2)) << "each corner keeps its colour";
}

TEST_F(ImportedModelLook, TheLightingLooksKeepThePicture) {
    WriteFile(ModelsFile("quad.bin"), QuadBytes());
    WriteFile(ModelsFile("skin.png"), Quarters());
    WriteFile(ModelsFile("quad.gltf"), QuadGltf("quad.bin", "skin.png", false));
    ASSERT_NE(Add(ModelsFile("quad.gltf")), nullptr);
    for (int type : {1, 2}) {
        // The same layer is drawn again with another look, so the picture has to survive the
        // switch as well as the look itself.
        prop->Get<Quorvel::Data::PEnum>("_material/_type")->Set(static_cast<float>(type), false);
        const auto out = Render(0.0f);
        std::set<int> hues;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) hues.insert(Hue(PixelAt(out, kW, x, y)));
        EXPECT_TRUE(hues.count(0) && hues.count(2)) << "look " << type << ": red and blue quarters";
    }
}

TEST_F(ImportedModelLook, SmoothnessComesFromTheMetallicGlossPictureOrTheAlbedosAlpha) {
    // glTF packs roughness in the green channel and metalness in the blue one. The importer's own
    // picture orders them differently, as the pixel checks at the end of the loop show.
    const auto square = [](int side, unsigned char roughness) {
        std::vector<unsigned char> px(static_cast<size_t>(side) * side * 4);
        for (size_t i = 0; i < px.size(); i += 4) {
            px[i] = 0;
            px[i + 1] = roughness;
            px[i + 2] = 255; // metal
            px[i + 3] = 255;
        }
        return Engine::UI::EncodePng(side, side, px.data());
    };
    WriteFile(ModelsFile("quad.bin"), QuadBytes());
    WriteFile(ModelsFile("skin.png"), Quarters(128));
    WriteFile(ModelsFile("mr16.png"), square(16, 64));
    WriteFile(ModelsFile("mr4.png"), square(4, 64));
    // fromAlbedo is the expected flag. A 4 x 4 metallic-roughness picture counts as little as none
    // at all, and smoothness stays with the albedo's alpha; the 16 x 16 one takes over.
    const struct {
        const char* name;
        const char* metallicRoughness;
        int fromAlbedo;
    } cases[] = {{"none.gltf", "", 1}, {"small.gltf", "mr4.png", 1}, {"full.gltf", "mr16.png", 0}};
    for (const auto& c : cases) {
        std::string json = QuadGltf("quad.bin", "skin.png", false);
        if (*c.metallicRoughness) {
            // Three edits have to agree: the material points at texture 1, texture 1 at source 1,
            // and source 1 is the second image. Each searched text must match what QuadGltf writes
            // exactly, because replace throws std::out_of_range when find returns npos.
            const std::string from = R"("baseColorTexture":{"index":0})";
            json.replace(json.find(from), from.size(), from + R"(,"metallicRoughnessTexture":{"index":1})");
            const std::string images = R"("images":[{"uri":"skin.png"})";
            json.replace(json.find(images), images.size(), images + R"(,{"uri":")" + c.metallicRoughness + "\"}");
            // 24 is the length of the searched text, up to and including the brace that closes the
            // first texture; the array's own bracket stays in place.
            json.replace(json.find(R"("textures":[{"source":0})"), 24, R"("textures":[{"source":0},{"source":1})");
        }
        WriteFile(ModelsFile(c.name), json);
        auto* view = Add(ModelsFile(c.name));
        ASSERT_NE(view, nullptr) << c.name;
        const auto& mat = *view->Renderers.at(0).materials.at(0);
        EXPECT_EQ(mat.GetInt("_smoothness_from_albedo", -1), c.fromAlbedo) << c.name;
        EXPECT_EQ(mat.GetInt("_has_main_tex"), 1) << c.name;
        if (!c.fromAlbedo) {
            auto mg = view->Model->materials.at(0).metallicGloss;
            ASSERT_NE(mg, nullptr);
            // The imported picture holds metal in red and smoothness in alpha. A roughness of 64
            // becomes 255 - 64 = 191, with one step allowed for rounding.
            EXPECT_EQ(mg->pixels[0], 255) << "metal from the blue channel";
            EXPECT_NEAR(mg->pixels[3], 255 - 64, 1) << "smoothness is one less the roughness";
        }
        layer->Hided = true;
    }
}

// The project's file work sees an imported model layer's files: a clean keeps the model, its
// buffer and its picture, and removes a model no layer uses.
TEST_F(ImportedModelLook, TheCleanKeepsTheFilesOfAnImportedModel) {
    WriteFile(ModelsFile("quad.bin"), QuadBytes());
    WriteFile(ModelsFile("maps/skin.png"), Quarters());
    WriteFile(ModelsFile("quad.gltf"), QuadGltf("quad.bin", "maps/skin.png", false));
    // This model shares quad.bin with the one in use, so removing it must not take the buffer
    // along.
    WriteFile(ModelsFile("unused.gltf"), QuadGltf("quad.bin", "", false));
    ASSERT_NE(Add(ModelsFile("quad.gltf")), nullptr);
    root->GetProp<Quorvel::Data::DataProjectSetting>()->ProjectGUID = "looks";
    Quorvel::Project::ProjectCleaner::Clean(*root);
    // The buffer and the picture are named only inside quad.gltf, not by the layer, so they
    // survive only if the clean follows the model's own references.
    for (const char* kept : {"quad.gltf", "quad.bin", "maps/skin.png"})
        EXPECT_TRUE(fs::exists(ModelsFile(kept))) << kept;
    EXPECT_FALSE(fs::exists(ModelsFile("unused.gltf")));
}

namespace {
// Changes the first match only. ASSERT_NE needs a void function and leaves just this helper, so
// after a failure the caller carries on with the string unchanged.
void Replace(std::string& s, const std::string& from, const std::string& to) {
    const size_t at = s.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    s.replace(at, from.size(), to);
}
// Lowest byte first, as GLB headers require: 300, which is 0x12C, becomes 2C 01 00 00.
std::string Le32(std::uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xff);
    return s;
}
} // namespace

// A binary glTF carries its picture in its own buffer.
TEST_F(ImportedModelLook, AGlbsOwnPictureIsDrawn) {
    // The picture follows the 160 bytes of geometry, which is the byteOffset its buffer view gets
    // below. GLB chunks must be multiples of four bytes long, so this one is padded with zeros and
    // the JSON with spaces.
    std::string bin = QuadBytes() + Quarters();
    while (bin.size() % 4) bin += '\0';
    std::string json = QuadGltf("BIN", "IMG", false);
    // A buffer without a uri stands for the GLB's binary chunk. Its length is taken after padding,
    // so bin must be complete by now.
    Replace(json, R"({"uri":"BIN","byteLength":160})", R"({"byteLength":)" + std::to_string(bin.size()) + "}");
    Replace(json, R"({"uri":"IMG"})", R"({"bufferView":4,"mimeType":"image/png"})");
    Replace(json, R"({"buffer":0,"byteOffset":144,"byteLength":12}])",
            R"({"buffer":0,"byteOffset":144,"byteLength":12},{"buffer":0,"byteOffset":160,"byteLength":)" +
                std::to_string(Quarters().size()) + "}]");
    while (json.size() % 4) json += ' ';
    // The total counts the 12-byte header and 8 bytes of length and type before each chunk: 1000
    // bytes of JSON and 240 of data give 1268. "BIN\0" needs its explicit length of 4, or the
    // string would end before the zero byte.
    const std::string glb = "glTF" + Le32(2) + Le32(static_cast<std::uint32_t>(12 + 8 + json.size() + 8 + bin.size())) +
                            Le32(static_cast<std::uint32_t>(json.size())) + "JSON" + json +
                            Le32(static_cast<std::uint32_t>(bin.size())) + std::string("BIN\0", 4) + bin;
    WriteFile(ModelsFile("packed.glb"), glb);
    ASSERT_NE(Add(ModelsFile("packed.glb")), nullptr);
    const auto out = Render(0.0f);
    std::set<int> hues;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) hues.insert(Hue(PixelAt(out, kW, x, y)));
    EXPECT_TRUE(hues.count(0) && hues.count(1) && hues.count(2) && hues.count(3)) << "its four colours";
}
