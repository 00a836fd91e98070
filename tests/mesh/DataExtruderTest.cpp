// The extruder: traced alpha images become caps with side walls, opaque ones the 16-vertex box,
// the mesh is saved with the prop, and the slab renders in the 3D scene.
#include "draw/DrawFixture.h"

#include "engine/gpu/Texture.h"
#include "engine/mesh/Mesh.h"
#include "engine/serial/Serializer.h"
#include "model/nodes/Data3DSettings.h"
#include "model/params/PFloat.h"
#include "media/QVAssetImage.h"
#include "model/nodes/media/NodeMediaImage.h"
#include "props/mesh/DataExtruder.h"
#include "props/mesh/ViewMesh.h"
#include "render/GlobalCamera.h"
#include "render/tasks/RenderTrace.h"

#include <cmath>

using Quorvel::Data::DataExtruder;
using Quorvel::Data::DataMesh;
using namespace QvTest;

namespace {
// An RGBA image whose alpha is a ring around the centre (rows bottom first).
std::shared_ptr<Engine::Texture2D> RingImage(int w, int h, float r0, float r1) {
    auto tex = Engine::Texture2D::Create(w, h, Engine::TextureFormat::RGBA8);
    auto& px = tex->RawData();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Measures from pixel centres, so the ring is symmetric about the middle of the image.
            const float d = std::hypot(x + 0.5f - w / 2.0f, y + 0.5f - h / 2.0f);
            std::uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = 255;
            // Alpha is either 0 or 255, with no soft edge. If r0 is larger than the distance to
            // the corner pixels, no pixel qualifies and the image is fully transparent.
            p[3] = d >= r0 && d <= r1 ? 255 : 0;
        }
    return tex;
}

std::shared_ptr<Engine::Texture2D> Opaque(int w, int h) {
    auto tex = Engine::Texture2D::Create(w, h, Engine::TextureFormat::RGBA8);
    std::fill(tex->RawData().begin(), tex->RawData().end(), std::uint8_t(255));
    return tex;
}

// Compares whole values, not bits. The types overlap: 5 and 6 share bit 4, 9 and 10 share bit 8, 5
// and 9 share bit 1, 6 and 10 share bit 2.
int Count(const std::vector<int>& v, int value) { return static_cast<int>(std::count(v.begin(), v.end(), value)); }

// Checks the fallback box for extrusion depth e. A failed ASSERT leaves only this helper, so the
// calling test carries on after it.
void ExpectBox(const DataExtruder& ex, float e) {
    ASSERT_TRUE(ex.Vertices);
    // Each cap has 4 corners, and the walls have their own copies of those 8 points. They can't
    // share vertices with the caps because type and colour differ.
    ASSERT_EQ(ex.Vertices->size(), 16u);
    // Two triangles for each of the two caps and two for each of the four walls make 12.
    EXPECT_EQ(ex.Indices.size(), 12u * 3);
    EXPECT_EQ(ex.VertsType, (std::vector<int>{5, 5, 5, 5, 6, 6, 6, 6, 9, 9, 9, 9, 10, 10, 10, 10}));
    for (int i = 0; i < 16; ++i) {
        const bool front = ex.VertsType[i] & DataMesh::Top;
        // The depth is split evenly around z = 0: for e = 0.05 the front lies at -0.025 and the
        // back at 0.025.
        EXPECT_FLOAT_EQ((*ex.Vertices)[i].z, front ? -e / 2 : e / 2) << i;
        // Vertex colour tells the parts apart: 0 on the caps, 1 on the walls.
        EXPECT_EQ((*ex.Colors)[i], glm::vec4(i < 8 ? 0.0f : 1.0f)) << i;
    }
}
} // namespace

TEST(DataExtruder, OpaqueOrEmptyImagesAreExtrudedAsTheLayerRectangle) {
    // The second image is the empty one: in 40 x 30 pixels the farthest pixel centre is about 24
    // from the middle, so a ring starting at 100 marks nothing.
    for (auto image : {Opaque(40, 30), RingImage(40, 30, 100, 200)}) {
        DataExtruder ex(nullptr);
        ex.GenerateMeshFrom(*image);
        // 0.05 is the default of _extrusion, which this test leaves alone.
        ExpectBox(ex, 0.05f);
        EXPECT_EQ(ex.Width, 40);
        EXPECT_EQ(ex.Height, 30);
    }
}

TEST(DataExtruder, ARingGetsCapsAndWallsAlongBothOutlines) {
    DataExtruder ex(nullptr);
    ex.GenerateMeshFrom(*RingImage(120, 100, 15, 40));
    ASSERT_TRUE(ex.Vertices);
    const auto& v = *ex.Vertices;
    const size_t n = v.size();
    ASSERT_EQ(ex.VertsType.size(), n);
    ASSERT_EQ(ex.UVs.size(), n);
    ASSERT_EQ(ex.Colors->size(), n);
    // Vertices in one cap. The back cap must have as many, because its indices are the front ones
    // shifted by this count.
    const int caps = Count(ex.VertsType, 5);
    EXPECT_EQ(Count(ex.VertsType, 6), caps);
    // Vertices on one rim of the walls, over both outlines together. For radii 15 and 40 about
    // 34.6 are expected.
    const int walls = Count(ex.VertsType, 9);
    EXPECT_EQ(Count(ex.VertsType, 10), walls);
    EXPECT_EQ(static_cast<size_t>(2 * caps + 2 * walls), n);
    // Two outlines of about 2 pi r / 10 samples each.
    EXPECT_NEAR(walls, 2 * 3.14159 * (15 + 40) / 10, 4.0);
    for (auto i : ex.Indices) ASSERT_LT(static_cast<size_t>(i), n);
    // Back cap triangles mirror the front ones.
    const size_t capTris = (ex.Indices.size() - 6 * static_cast<size_t>(walls)) / 2;
    // Each rim vertex starts one wall quad of two triangles, or six indices; what remains is
    // shared equally by the caps. So capTris counts the indices of one cap, not its triangles, and
    // t moves by three.
    for (size_t t = 0; t < capTris; t += 3) {
        EXPECT_EQ(ex.Indices[capTris + t], ex.Indices[t] + caps);
        // The second index of a back triangle comes from the third of the front one. That reverses
        // the winding, so the back cap faces away from the front.
        EXPECT_EQ(ex.Indices[capTris + t + 1], ex.Indices[t + 2] + caps);
    }
    // No vertex of the caps lies in the hole.
    for (size_t i = 0; i < n; ++i) {
        // Positions run from 0 to 1 over the image, so scaling by 120 and 100 and moving the
        // origin to the middle gives pixels again.
        const float d = std::hypot(v[i].x * 120 - 60, v[i].y * 100 - 50);
        // The bounds leave 2 pixels around the radii 15 and 40 for the tracing. The loop covers
        // wall vertices as well as caps.
        EXPECT_GT(d, 13.0f) << i;
        EXPECT_LT(d, 42.0f) << i;
    }
}

TEST(DataExtruder, ExtrusionChangesMoveCapsOnly) {
    for (auto image : {Opaque(16, 16), RingImage(120, 100, 15, 40)}) {
        DataExtruder ex(nullptr);
        ex.GenerateMeshFrom(*image);
        // A copy, not a reference, since the change below rewrites the vertices in place.
        const auto before = *ex.Vertices;
        const auto tris = ex.Indices;
        // Setting the parameter is all that happens here: the depth follows without another
        // GenerateMeshFrom. Both rims of the walls move along with their caps, so index order and
        // outline must stay as they were.
        ex.Get<Quorvel::Data::PFloat>("_extrusion")->Set(0.2f, false, false);
        ASSERT_EQ(ex.Vertices->size(), before.size());
        EXPECT_EQ(ex.Indices, tris);
        for (size_t i = 0; i < before.size(); ++i) {
            EXPECT_FLOAT_EQ((*ex.Vertices)[i].z, ex.VertsType[i] & DataMesh::Top ? -0.1f : 0.1f);
            EXPECT_EQ(glm::vec2((*ex.Vertices)[i]), glm::vec2(before[i]));
        }
    }
}

TEST(DataExtruder, TheMeshIsSavedWithThePropAndReadBackAsItIs) {
    DataExtruder ex(nullptr);
    ex.GenerateMeshFrom(*RingImage(120, 100, 15, 40));
    // A value other than the default proves that the parameters travel with the mesh, too.
    ex.Get<Quorvel::Data::PFloat>("_material/_reflection")->Set(1.25f, false, false);
    const std::string json = Engine::Serial::Serialize(ex);
    for (const char* key :
         {"\"Vertices\"", "\"Indices\"", "\"UVs\"", "\"Colors\"", "\"Width\"", "\"Height\"", "\"VertsType\""})
        EXPECT_NE(json.find(key), std::string::npos) << key;
    std::string error;
    auto copy = Engine::Serial::Deserialize<DataExtruder>(json, &error);
    ASSERT_TRUE(copy) << error;
    // Compared before OnFixRef runs, so these arrays come from the text and not from a rebuild.
    // The comparison is exact: floats must survive the trip unchanged.
    EXPECT_EQ(*copy->Vertices, *ex.Vertices);
    EXPECT_EQ(copy->Indices, ex.Indices);
    EXPECT_EQ(copy->UVs, ex.UVs);
    EXPECT_EQ(*copy->Colors, *ex.Colors);
    EXPECT_EQ(copy->VertsType, ex.VertsType);
    EXPECT_EQ(copy->Width, 120);
    EXPECT_EQ(copy->Height, 100);
    EXPECT_FLOAT_EQ(copy->Get<Quorvel::Data::PFloat>("_material/_reflection")->Eval(), 1.25f);
    const std::string again = Engine::Serial::Serialize(*copy);
    // One more trip through text must give the same text, so repeated saving does not drift.
    EXPECT_EQ(Engine::Serial::Serialize(*Engine::Serial::Deserialize<DataExtruder>(again)), again);
    // After reading, a depth change still moves the caps.
    copy->OnFixRef(nullptr);
    copy->Get<Quorvel::Data::PFloat>("_extrusion")->Set(0.3f, false, false);
    // The first vertex belongs to the front cap, hence minus half of 0.3.
    EXPECT_FLOAT_EQ(copy->Vertices->front().z, -0.15f);
}

TEST(DataExtruder, TheSameImageBuildsTheSameMesh) {
    auto image = RingImage(120, 100, 15, 40);
    // Two separate props, so equal results cannot come from one prop keeping its earlier mesh.
    DataExtruder a(nullptr), b(nullptr);
    a.GenerateMeshFrom(*image);
    b.GenerateMeshFrom(*image);
    EXPECT_EQ(*a.Vertices, *b.Vertices);
    EXPECT_EQ(a.Indices, b.Indices);
    EXPECT_EQ(a.VertsType, b.VertsType);
}

TEST(DataExtruder, ParametersHaveTheirDefaults) {
    DataExtruder ex(nullptr);
    std::vector<std::string> keys;
    for (auto& [key, p] : ex.Params) keys.push_back(key);
    // Comparing the whole list checks the order of the parameters as well as their names.
    EXPECT_EQ(keys, (std::vector<std::string>{"_extrusion", "_edge", "_edge_color", "_tint", "_material"}));
    EXPECT_FLOAT_EQ(ex.Get<Quorvel::Data::PFloat>("_extrusion")->Eval(), 0.05f);
    EXPECT_EQ(ex.Get<Quorvel::Data::PEnum>("_edge")->Eval(), 0.0f);
    EXPECT_EQ(ex.Get<Quorvel::Data::PEnum>("_material/_matcap_texture")->GetEnumStr(), "M1|Icon:Texture/M1");
    EXPECT_EQ(ex.Get<Quorvel::Data::PEnum>("_material/_environment_texture")->GetEnumStr(), "E2");
    EXPECT_FLOAT_EQ(ex.Get<Quorvel::Data::PFloat>("_material/_diffusion")->Eval(), 0.6f);
    EXPECT_TRUE(ex.Is3DPipeline());
    EXPECT_FALSE(ex.IsOrthographic());
    EXPECT_EQ(ex.GetCommand(), Quorvel::Renderer::ERenderCommand::Mesh);
}

TEST(DataExtruder, CaptureSizesKeepTheAspectWithinTheLimit) {
    // Without exact, a size is only ever reduced: 6000 x 4000 has its long side cut to 4096, and
    // 4000 * 4096 / 6000 = 2730.67 is truncated to 2730. With exact, the long side is brought to
    // 4096 even from below, so 1280 x 720 grows by 3.2 to 4096 x 2304.
    struct Case {
        int w, h;
        bool exact;
        int ow, oh;
    } cases[] = {{6000, 4000, false, 4096, 2730},
                 {3000, 5000, false, 2457, 4096},
                 {1000, 800, false, 1000, 800},
                 {1280, 720, true, 4096, 2304}};
    for (const auto& c : cases) {
        int w = 0, h = 0;
        DataExtruder::CaptureSize(c.w, c.h, c.exact, w, h);
        EXPECT_EQ(w, c.ow) << c.w << "x" << c.h;
        EXPECT_EQ(h, c.oh) << c.w << "x" << c.h;
    }
}

TEST_F(DrawTest, AnExtrudedLayerRendersAsASlabInThe3DScene) {
    auto a = Fill(root, {1, 0, 0, 1}, "A");
    a->Transform()->Enable3D = true;
    Prepare();
    auto ex = std::make_shared<DataExtruder>(a.get());
    a->Props->push_back(ex);
    ex->OnAddedOrRemoved(true);
    // No GenerateMeshFrom is called here: making the prop for a layer and adding it has already
    // built the mesh.
    ExpectBox(*ex, 0.05f); // a solid fill traces to its own rectangle
    ASSERT_NE(ex->View(), nullptr);
    // Turned a little about y, the slab shows its front cap and one wall.
    CameraView(4.0f);
    Quorvel::Renderer::RenderTrace::Start();
    root->Draw(1.0f, false);
    const std::string trace = Quorvel::Renderer::RenderTrace::Stop();
    CameraView(60.0f);
    EXPECT_NE(trace.find("DrawMesh"), std::string::npos) << trace;
    const auto out = Output();
    const auto centre = QvTest::PixelAt(out, kW, kW / 2, kH / 2);
    // Shading changes the strength of the red, so the check asks for clear red with little green,
    // not for an exact colour.
    EXPECT_GT(centre[0], 40) << "the red cap is drawn";
    EXPECT_LT(centre[1], 20);
    EXPECT_EQ(centre[3], 255);
    EXPECT_GT(QvTest::PixelAt(out, kW, 1, 1)[0], 40) << "the slab of a full-frame layer fills the picture";
    // The view's engine mesh lies on the 3D layer plane: a diagonal of 1 at the project's aspect.
    const float n = std::sqrt(float(kW * kW + kH * kH));
    const auto& b = ex->View()->EngineMesh()->GetBounds();
    // For 128 x 72, n is about 146.9, so x reaches 0.436 and y 0.245. Only x and y are scaled this
    // way; the depth keeps the parameter's 0.05.
    EXPECT_NEAR(b.min.x, -0.5f * kW / n, 1e-5);
    EXPECT_NEAR(b.max.x, 0.5f * kW / n, 1e-5);
    EXPECT_NEAR(b.max.y, 0.5f * kH / n, 1e-3);
    EXPECT_NEAR(b.max.z - b.min.z, 0.05f, 1e-5);

    // Another matcap shades the cap otherwise; the same one draws the same.
    auto matcap = ex->Get<Quorvel::Data::PEnum>("_material/_matcap_texture");
    ASSERT_TRUE(matcap);
    ex->Get<Quorvel::Data::PFloat>("_material/_reflection")->Set(1.0f, false);
    auto drawWith = [&](float option) {
        matcap->Set(option, false);
        CameraView(4.0f);
        root->Draw(1.0f, false);
        CameraView(60.0f);
        return QvTest::PixelAt(Output(), kW, kW / 2, kH / 2);
    };
    const auto first = drawWith(0.0f);
    EXPECT_NE(drawWith(5.0f), first);
    // Going back to the first option must give the first pixel again, so nothing of option 5 may
    // linger in the material.
    EXPECT_EQ(drawWith(0.0f), first);
}

TEST_F(DrawTest, AnImageLayersAlphaBecomesAMeshSavedInTheProject) {
    auto asset = std::make_shared<Quorvel::Native::QVAssetImage>();
    asset->Texture = RingImage(96, 64, 10, 28);
    asset->Texture->Apply();
    // The asset is filled by hand instead of being loaded from a file, so its size has to be set
    // next to the texture.
    asset->Width = 96;
    asset->Height = 64;
    auto img = Node::New<Quorvel::Logic::NodeMediaImage>(asset);
    img->Name = "Ring";
    root->AddChild(img);
    Prepare();
    auto ex = std::make_shared<DataExtruder>(img.get());
    img->Props->push_back(ex);
    ASSERT_TRUE(ex->Vertices);
    EXPECT_EQ(ex->Width, 96);
    EXPECT_EQ(ex->Height, 64);
    EXPECT_GT(ex->Vertices->size(), 16u) << "traced, not the box";
    EXPECT_GT(std::count(ex->VertsType.begin(), ex->VertsType.end(), 9), 0);
    // An image layer is drawn with extrude_tex, while a solid fill's slab uses extrude_rt.
    EXPECT_EQ(ex->GetMaterial()->GetShader()->Name(), "Quorvel/RenderCommand/extrude_tex");

    // Saves the whole tree, so the prop must be found again through its layer and not on its own.
    const std::string project = Engine::Serial::Serialize(*root);
    std::string error;
    auto back = Engine::Serial::Deserialize<NodeGroup>(project, &error);
    ASSERT_TRUE(back) << error;
    std::shared_ptr<DataExtruder> read;
    for (auto& child : back->Children())
        if (child->Name == "Ring") read = child->GetProp<DataExtruder>();
    ASSERT_TRUE(read);
    EXPECT_EQ(*read->Vertices, *ex->Vertices);
    EXPECT_EQ(read->Indices, ex->Indices);
    EXPECT_EQ(read->VertsType, ex->VertsType);
    // The tree read back is separate from the fixture's root, so the test destroys it itself.
    back->Destroy();
}
