// The built-in model templates made by our own code: the new-layer menu's model entries make
// their layers, the phone shows its own screen picture in its bezel and the lighting card its
// rounded mask; PNGs of both go to the test's temporary folder.
#include "draw/DrawFixture.h"
#include "support/Text.h"
#include "core/Extension.h"
#include "engine/gpu/Texture.h"
#include "engine/mesh/Mesh.h"
#include "engine/scene/Templates.h"
#include "model/params/ParamServices.h"
#include "engine/ui/PngFile.h"
#include "model/nodes/draw/NodeView.h"
#include "model/nodes/draw/NodeViewKinds.h"
#include "ops/OPManager.h"
#include "ops/OPNewNode.h"
#include "props/models/BuiltInModels.h"
#include "props/models/DataViewModel.h"
#include "props/models/GlassCut.h"
#include "props/models/ViewModelBook.h"
#include "props/models/ViewModelBreakWindow.h"
#include "props/models/ViewModelCamera.h"
#include "props/models/ViewModelLaptop.h"
#include "props/models/ViewModelLighting.h"
#include "props/models/ViewModelOldTV.h"
#include "props/models/ViewModelPhone.h"
#include "props/models/ViewModelPhone2.h"
#include "model/params/PColor.h"
#include "props/models/ViewParticle.h"
#include "model/params/PFloat.h"
#include "render/GlobalCamera.h"

using namespace QvTest;
using Quorvel::Data::DataViewModel;
using Quorvel::Models::BuiltInModels;

namespace {
// Makes layers from the new-layer menu's model entries and judges them by their parts and by the
// pixels they draw. An entry path goes through the real new-node operation, which instantiates the
// template and attaches prop and view; a parameter is then changed, a frame drawn and the picture
// measured. Pixel checks count pixels of a colour kind instead of comparing with stored pictures,
// so small shading changes do not break them. The last part also cuts a pane of glass into cells
// directly and checks their geometry.
constexpr int kBigW = 256, kBigH = 144;

// Puts the drawing fixture together with a model loader that works at once. The tests call Add
// first and then Frame, and may change parameters and call Frame again on the same layer.
class BuiltInModelLayer : public DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        // The render size is 512 x 288, twice the 256 x 144 that the frames are measured and saved
        // at.
        SetResolution(2 * kBigW, 2 * kBigH);
        // Calls back before returning, so a layer's view is already there when the operation has
        // run and the tests need not wait.
        Quorvel::Logic::ViewServices::Get().Instantiate = [](const std::string& name, auto cb) {
            cb(Engine::Templates::Instantiate(name));
        };
    }
    void TearDown() override {
        // The services are shared by the whole process, so this loader is taken out again before
        // the next test.
        Quorvel::Logic::ViewServices::Reset();
        DrawTest::TearDown();
    }
    // The layer the new-layer menu entry `key` makes, added under the root by the operation.
    std::shared_ptr<Quorvel::Logic::NodeViewModel> Add(const std::string& key) {
        auto& ops = Quorvel::Ops::OPManager::Main();
        const size_t before = root->Children().size();
        ops.Enqueue(std::make_shared<Quorvel::Ops::OPNewNode>(key));
        ops.RunAll();
        ops.ClearUndoStack();
        // Anything but exactly one new child counts as a failure. An entry that makes another kind
        // of node also gives null, through the cast below, and the tests stop on it.
        if (root->Children().size() != before + 1) return nullptr;
        return std::dynamic_pointer_cast<Quorvel::Logic::NodeViewModel>(root->Children().back());
    }
    // How many pixels of two frames differ clearly, and how many of `a` are not black.
    static int Changed(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
        // The differences of red, green and blue are added and must pass 60: 30 + 20 + 15 = 65
        // counts, 20 + 20 + 20 = 60 does not. Alpha is left out.
        int n = 0;
        for (size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4)
            n += std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) + std::abs(a[i + 2] - b[i + 2]) > 60;
        return n;
    }
    static int Lit(const std::vector<std::uint8_t>& a) {
        // Lit means a colour sum above 40: 14 + 14 + 14 = 42 counts, 13 + 13 + 13 = 39 does not.
        int n = 0;
        for (size_t i = 0; i + 3 < a.size(); i += 4) n += a[i] + a[i + 1] + a[i + 2] > 40;
        return n;
    }
    // Draws the root at the given time and returns the picture as RGBA, row by row. The camera
    // view is set to 8 for the drawing and to 60 before the output is read. The PNG is there to be
    // looked at; no test reads it back.
    std::vector<std::uint8_t> Frame(const std::string& png, float time = 0.0f) {
        CameraView(8.0f);
        Prepare();
        root->Draw(time, false);
        CameraView(60.0f);
        auto px = Output();
        Engine::UI::WritePngFile(testing::TempDir() + png, kBigW, kBigH, px);
        return px;
    }
};
} // namespace

// A path needs both a group and a model to give a name: the last two steps are joined in lower
// case behind "view", so _Model/_Phone becomes view_model_phone. A path that ends at the group, or
// has an empty step, gives an empty name.
TEST(BuiltInModels, MenuPathsNameTheirModels) {
    const struct {
        const char* path;
        const char* name;
    } cases[] = {{"_NewNode/_3D/_AssetStore/_Model/_Phone", "view_model_phone"},
                 {"_NewNode/_3D/_AssetStore/_Model/_Lighting", "view_model_lighting"},
                 {"_NewNode/_3D/_AssetStore/_Model", ""},
                 {"_NewNode/_3D/_AssetStore//_Phone", ""}};
    for (const auto& c : cases) EXPECT_EQ(BuiltInModels::AssetNameOf(c.path), c.name) << c.path;
}

// Every model and particle effect of the asset store names its prop and the rows the panel shows in words.
TEST_F(BuiltInModelLayer, EveryAssetStoreModelNamesItsPropAndRowsInWords) {
    // Chosen before the layers are made, because a new layer takes its name from its model's text
    // at that moment.
    QvTest::UseEnglishStrings();
    for (const char* entry : {"_Model/_Phone", "_Model/_Phone2", "_Model/_Laptop", "_Model/_Camera", "_Model/_OldTV",
                              "_Model/_Lighting", "_Model/_PhoneBroken", "_Model/_Book", "_Particle1/_Embers"}) {
        auto layer = Add(std::string("_NewNode/_3D/_AssetStore/") + entry);
        ASSERT_TRUE(layer) << entry;
        auto prop = layer->GetProp<DataViewModel>(true);
        ASSERT_TRUE(prop) << entry;
        const std::string name = prop->GetName();
        // A leading underscore marks a text key, so a name that still has one was not turned into
        // words.
        EXPECT_FALSE(name.empty() || name[0] == '_') << entry << " is named " << name;
        EXPECT_EQ(layer->Name, name) << entry << ": the layer takes its model's name";
        for (const auto& param : prop->GetAllParams()) {
            // Rows that are hidden, unnamed or named without a leading underscore need no text and
            // are passed over.
            if (!param || param->HideInUI || param->Name.empty() || param->Name[0] != '_') continue;
            // A key without a text comes back as it was, which is what this looks for.
            EXPECT_NE(Quorvel::Extension::LocString(param->Name), param->Name)
                << entry << ": no text for " << param->Name;
        }
    }
}

TEST_F(BuiltInModelLayer, ThePhoneEntryMakesAPhoneShowingItsOwnScreen) {
    auto layer = Add("_NewNode/_3D/_AssetStore/_Model/_Phone");
    ASSERT_TRUE(layer) << "the entry made no layer";
    EXPECT_EQ(layer->AssetPath, "view_model_phone");
    auto prop = layer->GetProp<DataViewModel>(true);
    ASSERT_TRUE(prop);
    EXPECT_EQ(prop->Name, "view_model_phone");
    for (const char* key : {"_model_tex", "_tex_offset", "_tex_scale", "_metallic", "_smoothness"})
        EXPECT_TRUE(prop->GetParam(key)) << key;
    // The cast proves the kind of view, which the layer's name and path alone would not.
    ASSERT_TRUE(dynamic_cast<Quorvel::Models::ViewModelPhone*>(prop->View));
    EXPECT_EQ(layer->Transform()->Pos3D()->EvalVec3(), glm::vec3(0, 0, 0.8f)) << "phones stand nearer";
    const auto px = Frame("model_phone.png");
    // The screen's blue-violet gradient in the middle, the dark bezel round it, black beside it.
    const auto centre = QvTest::PixelAt(px, kBigW, kBigW / 2, kBigH / 2);
    EXPECT_GT(centre[2], 80);
    EXPECT_GT(centre[2], centre[1]);
    int bright = 0;
    // Looks at the middle row across the left eighth of the picture, 32 columns, where the phone
    // must not reach.
    for (int x = 0; x < kBigW / 8; ++x) bright += QvTest::PixelAt(px, kBigW, x, kBigH / 2)[2] > 40;
    EXPECT_EQ(bright, 0) << "nothing beside the phone";
}

TEST_F(BuiltInModelLayer, TheLightingEntryMakesARoundedLitCard) {
    auto layer = Add("_NewNode/_3D/_AssetStore/_Model/_Lighting");
    ASSERT_TRUE(layer) << "the entry made no layer";
    auto prop = layer->GetProp<DataViewModel>(true);
    ASSERT_TRUE(prop);
    auto* view = dynamic_cast<Quorvel::Models::ViewModelLighting*>(prop->View);
    ASSERT_TRUE(view);
    // The picture without a pick: the style's checkerboard, here a plain orange one.
    auto& tree = Quorvel::Data::ParamServices::Get().Tree;
    // Kept so that the shared checkerboard can be put back at the end; later tests use the same
    // parameter services.
    const auto checker = tree.Checker;
    auto orange = Engine::Texture2D::Create(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            // Red stays at 255 and blue at 0 while green alternates between 160 and 90, so both
            // squares are orange.
            const std::uint8_t c[4] = {255, static_cast<std::uint8_t>((x + y) % 2 ? 160 : 90), 0, 255};
            orange->SetPixel32(x, y, c);
        }
    orange->Apply();
    // The function holds the texture too, which keeps it alive for as long as the style may ask
    // for it. It is set before the frame is drawn, when the card looks for its picture.
    tree.Checker = [orange] { return orange; };
    ASSERT_TRUE(view->MaskTex);
    ASSERT_EQ(view->Renderers.size(), 1u);
    const auto px = Frame("model_lighting.png");
    const auto centre = QvTest::PixelAt(px, kBigW, kBigW / 2, kBigH / 2);
    EXPECT_GT(centre[0] + centre[1] + centre[2], 60) << "the card shows the checker picture, lit";
    EXPECT_EQ(QvTest::PixelAt(px, kBigW, 2, 2)[0], 0) << "nothing in the frame's corner";
    tree.Checker = checker;
}

TEST_F(BuiltInModelLayer, TheEmbersEntryMakesAParticleEffectThatRisesAndGlows) {
    EXPECT_EQ(BuiltInModels::AssetNameOf("_NewNode/_3D/_AssetStore/_Particle1/_Embers"), "view_particle1_embers");
    auto layer = Add("_NewNode/_3D/_AssetStore/_Particle1/_Embers");
    ASSERT_TRUE(layer) << "the entry made no layer";
    auto prop = layer->GetProp<DataViewModel>(true);
    ASSERT_TRUE(prop);
    auto* view = dynamic_cast<Quorvel::Models::ViewParticle*>(prop->View);
    ASSERT_TRUE(view);
    EXPECT_FLOAT_EQ(prop->Get<Quorvel::Data::PFloat>("_emitter/_emit_rate")->Eval(), 60.0f)
        << "the prop takes the effect's rate";
    // Drawn at 3 s so that the effect has had time to fill: at 60 sparks a second up to 180 have
    // been sent out, and more than 60 of them must still be alive.
    const auto px = Frame("model_embers.png", 3.0f);
    const auto& sparks = view->System.Particles();
    ASSERT_GT(sparks.size(), 60u);
    float meanY = 0;
    for (const auto& p : sparks) meanY += p.position.y;
    meanY /= static_cast<float>(sparks.size());
    EXPECT_GT(meanY, -0.25f) << "the sparks rise from the foot";
    int warm = 0;
    // Warm means a red above 120 with less blue than red, so white and blue pixels do not count.
    for (size_t i = 0; i + 3 < px.size(); i += 4) warm += px[i] > 120 && px[i + 2] < px[i];
    EXPECT_GT(warm, 20) << "orange sparks in the picture";
}

TEST_F(BuiltInModelLayer, TheLaptopEntryMakesALaptopWhoseLidOpensWithTheAnimation) {
    auto layer = Add("_NewNode/_3D/_AssetStore/_Model/_Laptop");
    ASSERT_TRUE(layer) << "the entry made no layer";
    auto prop = layer->GetProp<DataViewModel>(true);
    ASSERT_TRUE(prop);
    auto* view = dynamic_cast<Quorvel::Models::ViewModelLaptop*>(prop->View);
    ASSERT_TRUE(view);
    ASSERT_EQ(view->Renderers.size(), 2u);
    EXPECT_EQ(view->Renderers[0].mesh->SubMeshCount(), 4) << "lid: back, bezel, screen, camera";
    EXPECT_EQ(view->Renderers[1].mesh->SubMeshCount(), 6) << "base: shell, feet, deck, keys, touchpad, strip";
    EXPECT_EQ(layer->Transform()->Pos3D()->EvalVec3(), glm::vec3(0, 0, 0.8f));
    const auto open = Frame("model_laptop.png");
    int screen = 0;
    // Screen pixels have blue above 90 and above green, which grey parts of the case do not.
    for (size_t i = 0; i + 3 < open.size(); i += 4) screen += open[i + 2] > 90 && open[i + 2] > open[i + 1];
    EXPECT_GT(screen, 200) << "the screen's blue picture shows";
    // The first frame was drawn at the default, an open lid; 0 closes it.
    prop->Get<Quorvel::Data::PFloat>("_animation")->Set(0.0f, false, false);
    const auto closed = Frame("model_laptop_closed.png");
    int closedScreen = 0;
    for (size_t i = 0; i + 3 < closed.size(); i += 4)
        closedScreen += closed[i + 2] > 90 && closed[i + 2] > closed[i + 1];
    // Some bluish pixels may remain, but fewer than a quarter: of 400 open pixels, under 100.
    EXPECT_LT(closedScreen, screen / 4) << "a closed lid hides the screen";
}

TEST_F(BuiltInModelLayer, TheCameraEntryMakesACameraShowingItsRearScreen) {
    auto layer = Add("_NewNode/_3D/_AssetStore/_Model/_Camera");
    ASSERT_TRUE(layer) << "the entry made no layer";
    auto prop = layer->GetProp<DataViewModel>(true);
    ASSERT_TRUE(prop);
    ASSERT_TRUE(dynamic_cast<Quorvel::Models::ViewModelCamera*>(prop->View));
    EXPECT_TRUE(prop->Get<Quorvel::Data::PEnum>("_material/_panoramic_texture")->IsPathPicker);
    const auto plain = Frame("model_camera.png");
    int screen = 0, body = 0;
    for (size_t i = 0; i + 3 < plain.size(); i += 4) {
        screen += plain[i + 2] > 90 && plain[i + 2] > plain[i + 1];
        // Grey means that red and blue lie within 8 of each other; red above 20 keeps out the
        // black background.
        body += plain[i] > 20 && std::abs(plain[i] - plain[i + 2]) < 8;
    }
    EXPECT_GT(screen, 200) << "the rear screen's picture";
    EXPECT_GT(body, 200) << "the grey body round it";
    prop->Get<Quorvel::Data::PEnum>("_material/_type")->Set(2.0f, false, false);
    const auto matcap = Frame("model_camera_environment.png");
    int changed = 0;
    // Compares the red channel alone, pixel by pixel, against the first frame of the same layer.
    for (size_t i = 0; i + 3 < plain.size(); i += 4) changed += std::abs(plain[i] - matcap[i]) > 10;
    EXPECT_GT(changed, 200) << "the environment look shades it otherwise";
    // The picture reads left to right as it does on the laptop: its window on the left.
    int left = 0, right = 0;
    for (int y = 0; y < kBigH; ++y)
        for (int x = 0; x < kBigW; ++x) {
            const auto p = QvTest::PixelAt(plain, kBigW, x, y);
            // Nearly white pixels belong to the window in the picture. A mirrored texture would
            // move them to the right half and turn the comparison below round.
            if (p[0] > 180 && p[1] > 180 && p[2] > 180) ++(x < kBigW / 2 ? left : right);
        }
    EXPECT_GT(left, right);
}

TEST_F(BuiltInModelLayer, TheOldTVEntryMakesAWoodenSetWithItsCurvedScreen) {
    auto layer = Add("_NewNode/_3D/_AssetStore/_Model/_OldTV");
    ASSERT_TRUE(layer) << "the entry made no layer";
    auto prop = layer->GetProp<DataViewModel>(true);
    ASSERT_TRUE(prop);
    auto* view = dynamic_cast<Quorvel::Models::ViewModelOldTV*>(prop->View);
    ASSERT_TRUE(view);
    ASSERT_TRUE(view->MaskTex && view->DefaultTex);
    ASSERT_TRUE(view->ScreenMaterial()) << "the set's material is bound";
    const auto px = Frame("model_oldtv.png");
    int wood = 0, screen = 0;
    for (size_t i = 0; i + 3 < px.size(); i += 4) {
        // Brown falls from red to green to blue: (90, 60, 40) counts, as 90 > 60 + 15 and 60 > 40,
        // while grey fails the first step.
        wood += px[i] > 50 && px[i] > px[i + 1] + 15 && px[i + 1] > px[i + 2];
        screen += px[i + 1] > 60 && px[i + 2] > 30 && px[i + 2] < 120;
    }
    EXPECT_GT(wood, 300) << "the wooden cabinet";
    EXPECT_GT(screen, 300) << "the screen shows its map's picture";
}

TEST_F(BuiltInModelLayer, TheSecondPhoneEntryMakesAPhoneOfSixteenPartsThatTakeTheirColours) {
    auto layer = Add("_NewNode/_3D/_AssetStore/_Model/_Phone2");
    ASSERT_TRUE(layer) << "the entry made no layer";
    auto prop = layer->GetProp<DataViewModel>(true);
    ASSERT_TRUE(prop);
    auto* view = dynamic_cast<Quorvel::Models::ViewModelPhone2*>(prop->View);
    ASSERT_TRUE(view);
    // One mesh with 16 submeshes goes with 16 materials, one for each part.
    EXPECT_EQ(view->Renderers.front().mesh->SubMeshCount(), 16);
    EXPECT_EQ(view->StandardMaterials.size(), 16u);
    const auto plain = Frame("model_phone2.png");
    int screen = 0;
    for (size_t i = 0; i + 3 < plain.size(); i += 4) screen += plain[i + 2] > 80 && plain[i + 2] > plain[i + 1];
    EXPECT_GT(screen, 300) << "its own screen picture";
    // The edge colour reaches the front edge round the screen.
    prop->Get<Quorvel::Data::PColor>("_color/_edge_color")->Color = Quorvel::Data::Color(1, 0, 0, 1);
    const auto red = Frame("model_phone2_red.png");
    int reddened = 0;
    // Red must rise by more than 60 at the same pixel while green stays below 80, so a pixel that
    // just got brighter does not count.
    for (size_t i = 0; i + 3 < red.size(); i += 4) reddened += red[i] > plain[i] + 60 && red[i + 1] < 80;
    EXPECT_GT(reddened, 20);
    // A reflecting look turns the reflecting parts to their other material.
    prop->Get<Quorvel::Data::PEnum>("_material/_type")->Set(3.0f, false, false);
    // Compares addresses: the two parts must use two material objects, not two equal ones.
    EXPECT_NE(&view->GetMat(0), &view->GetMat(2)) << "different part kinds";
    EXPECT_EQ(view->GetMat(14).Name(), "Quorvel/3D/device_reflection");
}

// Checks the cut by its geometry: pieces inside the pane whose areas add up to it. The last
// argument of RadialSeeds is the random seed; 7 twice gives equal lists, 8 a different one.
TEST(GlassCut, TheCellsCoverThePaneOnceAndHoldTheirSeeds) {
    const glm::vec2 lo(-0.23f, -0.47f), hi(0.23f, 0.47f);
    using Quorvel::Models::GlassCut;
    auto seeds = GlassCut::RadialSeeds({0.02f, 0.06f}, 0.06f, 5, 7);
    EXPECT_EQ(seeds, GlassCut::RadialSeeds({0.02f, 0.06f}, 0.06f, 5, 7)) << "one seed, one cut";
    EXPECT_NE(seeds, GlassCut::RadialSeeds({0.02f, 0.06f}, 0.06f, 5, 8));
    seeds.push_back(seeds[3]);      // a repeated seed must not give a second, overlapping piece
    seeds.emplace_back(5.0f, 5.0f); // far outside: its cell misses the pane
    const auto cells = GlassCut::Cells(seeds, lo, hi);
    ASSERT_GT(cells.size(), 20u);
    float total = 0;
    for (const auto& cell : cells) {
        // The area is signed, so a cell listed clockwise would come out negative and fail along
        // with an empty one.
        const float a = GlassCut::Area(cell);
        EXPECT_GT(a, 0.0f) << "anticlockwise, with area";
        total += a;
        for (const glm::vec2& p : cell) {
            // The 1e-5 allows for rounding where a cell is cut off at the pane's edge.
            EXPECT_GE(p.x, lo.x - 1e-5f);
            EXPECT_LE(p.x, hi.x + 1e-5f);
            EXPECT_GE(p.y, lo.y - 1e-5f);
            EXPECT_LE(p.y, hi.y + 1e-5f);
        }
    }
    // The pane is 0.46 x 0.94, so the cells must add up to 0.4324. A second piece for the repeated
    // seed would push the sum above that.
    EXPECT_NEAR(total, (hi.x - lo.x) * (hi.y - lo.y), 1e-4f) << "no gap and no overlap";
    // The impact point's cell is the first and holds it; a square's centroid is its middle.
    const auto& first = cells.front();
    bool inside = true;
    for (size_t k = 0; k < first.size(); ++k) {
        // For an anticlockwise cell a point is inside when it lies to the left of each edge, that
        // is when the cross product is not negative. In a square with the edge (0,0) to (2,0), the
        // point (1,1) gives 2 * 1 - 0 * 1 = 2. The remainder joins the last corner to the first.
        const glm::vec2 e = first[(k + 1) % first.size()] - first[k], q = glm::vec2(0.02f, 0.06f) - first[k];
        inside = inside && e.x * q.y - e.y * q.x >= 0;
    }
    EXPECT_TRUE(inside);
    EXPECT_EQ(GlassCut::Centroid({{0, 0}, {2, 0}, {2, 2}, {0, 2}}), glm::vec2(1, 1));
    // Without seeds there are no pieces at all, not one piece the size of the pane.
    EXPECT_TRUE(GlassCut::Cells({}, lo, hi).empty());
}

TEST_F(BuiltInModelLayer, TheBrokenPhoneEntryMakesAPhoneWhoseScreenGlassFliesApart) {
    EXPECT_EQ(BuiltInModels::AssetNameOf("_NewNode/_3D/_AssetStore/_Model/_PhoneBroken"), "view_model_phonebroken");
    auto layer = Add("_NewNode/_3D/_AssetStore/_Model/_PhoneBroken");
    ASSERT_TRUE(layer) << "the entry made no layer";
    EXPECT_EQ(layer->AssetPath, "view_model_phonebroken");
    auto prop = layer->GetProp<DataViewModel>(true);
    ASSERT_TRUE(prop);
    EXPECT_EQ(prop->Name, "view_model_phonebroken");
    QvTest::UseEnglishStrings();
    EXPECT_EQ(prop->GetName(), "Broken phone") << "the layer's title";
    for (const char* key : {"_evolution", "_physics/_explosion_force", "_physics/_random_seed", "_light/_enable_light"})
        EXPECT_TRUE(prop->GetParam(key)) << key;
    auto* view = dynamic_cast<Quorvel::Models::ViewModelBreakWindow*>(prop->View);
    ASSERT_TRUE(view);
    // Pieces and bodies are matched by index, so the two lists must be equally long.
    ASSERT_EQ(view->Renderers.size(), view->PhysicsObjs.size()) << "a body for every piece";
    EXPECT_GT(view->Renderers.size(), 20u) << "the body and its shards";
    EXPECT_EQ(layer->Transform()->Pos3D()->EvalVec3(), glm::vec3(0, 0, 0.8f));

    // Drawing this first frame also makes the recording, which is why the records are looked at
    // after it.
    const auto whole = Frame("model_phonebroken_0.png");
    EXPECT_GT(Lit(whole), 2000) << "the phone shows";
    const auto centre = QvTest::PixelAt(whole, kBigW, kBigW / 2, kBigH / 2);
    EXPECT_GT(centre[2], 80) << "the screen picture on the unbroken glass";
    EXPECT_GT(centre[2], centre[1]);
    ASSERT_EQ(view->Records().size(), view->Renderers.size());
    // Places are copied out now, because the next frame overwrites the matrices. Renderer 0 is the
    // phone's body and the shards follow it.
    const glm::vec3 bodyAt = glm::vec3(view->Renderers[0].localToWorld[3]);
    const glm::vec3 shardAt = glm::vec3(view->Renderers[1].localToWorld[3]);

    prop->Get<Quorvel::Data::PFloat>("_evolution")->Set(0.25f, false, false);
    const auto broken = Frame("model_phonebroken_1.png");
    EXPECT_GT(Lit(broken), 1000) << "still a picture, not an empty frame";
    EXPECT_GT(Changed(whole, broken), 500) << "the shards moved";
    // Exact equality, not a tolerance: the body must not move at all while the shards fly.
    EXPECT_EQ(glm::vec3(view->Renderers[0].localToWorld[3]), bodyAt) << "the body stays";
    EXPECT_GT(glm::distance(glm::vec3(view->Renderers[1].localToWorld[3]), shardAt), 0.01f);
    EXPECT_EQ(view->Recordings(), 1) << "scrubbing replays the one recording";
}

TEST_F(BuiltInModelLayer, TheBookEntryMakesAnOpenBookWhosePrintedPagesTurn) {
    auto layer = Add("_NewNode/_3D/_AssetStore/_Model/_Book");
    ASSERT_TRUE(layer) << "the entry made no layer";
    EXPECT_EQ(layer->AssetPath, "view_model_book");
    auto prop = layer->GetProp<DataViewModel>(true);
    ASSERT_TRUE(prop);
    EXPECT_EQ(prop->Name, "view_model_book");
    QvTest::UseEnglishStrings();
    EXPECT_EQ(prop->GetName(), "Book");
    auto* view = dynamic_cast<Quorvel::Models::ViewModelBook*>(prop->View);
    ASSERT_TRUE(view);
    ASSERT_TRUE(view->PageMaterial && view->PageMaterial->GetTexture("_MainTex")) << "printed paper";

    // The pages are counted after this frame, once the book has been laid out for drawing.
    const auto closedLeft = Frame("model_book_0.png");
    ASSERT_EQ(view->Renderers.size(), 10u) << "8 pages between the covers";
    EXPECT_GT(Lit(closedLeft), 3000);
    // Page 0: the front cover's red on the left of the spine, the first page's paper on the right.
    // Red pixels in the left and right halves of the book.
    const auto red = [](const std::vector<std::uint8_t>& px, bool leftHalf) {
        int n = 0;
        // Covers columns 38 to 117 on the left or 138 to 217 on the right, leaving 10 pixels free
        // on either side of the spine. With 60 rows that is 4800 pixels, of which more than 3000
        // must be red when the cover shows.
        for (int x = leftHalf ? kBigW / 2 - 90 : kBigW / 2 + 10; x < (leftHalf ? kBigW / 2 - 10 : kBigW / 2 + 90); ++x)
            for (int y = kBigH / 2 - 30; y < kBigH / 2 + 30; ++y) {
                const auto p = QvTest::PixelAt(px, kBigW, x, y);
                // Red has to exceed blue by more than 30, which pale paper and dark print do not.
                n += p[0] > p[2] + 30;
            }
        return n;
    };
    EXPECT_GT(red(closedLeft, true), 3000) << "the front cover lies open on the left";
    EXPECT_EQ(red(closedLeft, false), 0) << "the first page covers the back cover";
    // Measured in blue, since the red cover is weak in it and the paper is not.
    EXPECT_GT(QvTest::PixelAt(closedLeft, kBigW, kBigW / 2 + 25, kBigH / 2 - 50)[2], 120) << "pale paper";
    int ink = 0;
    for (int x = kBigW / 2 + 5; x < kBigW / 2 + 45; ++x)
        for (int y = kBigH / 2 - 20; y < kBigH / 2 + 20; ++y) ink += QvTest::PixelAt(closedLeft, kBigW, x, y)[2] < 100;
    EXPECT_GT(ink, 40) << "lines of print on the page";

    // Half a page: the first leaf is midway between right and left.
    prop->Get<Quorvel::Data::PFloat>("_page")->Set(0.5f, false, false);
    const auto turning = Frame("model_book_half.png");
    EXPECT_GT(Changed(closedLeft, turning), 200) << "the first page stands up mid-turn";
    EXPECT_GT(Lit(turning), 3000);

    // Four of the eight pages are turned, so paper lies on both sides of the spine and neither
    // cover may show through.
    prop->Get<Quorvel::Data::PFloat>("_page")->Set(4.0f, false, false);
    const auto middle = Frame("model_book_4.png");
    EXPECT_EQ(red(middle, true), 0) << "turned pages now cover the front cover";
    EXPECT_EQ(red(middle, false), 0);
    EXPECT_GT(Changed(closedLeft, middle), 500);
}
