/*
 * Runs 3D text through its view: fonts are loaded, the prop's values are mapped to mesh and layout
 * settings, glyph meshes are rebuilt, and the result is drawn and read back as pixels. The fixture
 * supplies linked system fonts, instantiates templates directly and collects the messages a user
 * would see. Layer() prepares the scene before it asks for the prop and the view, since the later
 * steps need both. The rendering cases compare frames with each other, or check position and
 * colour balance, instead of matching stored images.
 */
#include "engine/ui/PngFile.h"
#include "draw/DrawFixture.h"

#include "core/Env.h"
#include "core/Extension.h"
#include "engine/mesh/Mesh.h"
#include "engine/scene/Templates.h"
#include "engine/textmesh/SystemFonts.h"
#include "model/nodes/draw/NodeViewKinds.h"
#include "model/params/PColor.h"
#include "model/params/PText.h"
#include "props/text/TextViewServices.h"
#include "props/text3d/DataText3D.h"
#include "props/text3d/ViewText3D.h"
#include "media/QVAssetImage.h"
#include "model/nodes/media/NodeMediaImage.h"
#include "support/VideoClip.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>


using namespace QvTest;
using Quorvel::Data::DataText3D;
using Quorvel::Data::PColor;
using Quorvel::Data::PEnum;
using Quorvel::Data::PFloat;
using Quorvel::Data::PText;
using Quorvel::Logic::NodeViewText3D;
using Quorvel::Text::TextViewServices;
using Quorvel::Text3D::ViewText3D;
namespace fs = std::filesystem;

namespace {

// The app font folder with installed fonts standing in for the shipped ones.
bool SeedAppFonts() {
    // The shipped names Roboto and Serif are linked to two different typefaces, so that a change
    // of font shows up as different glyph shapes.
    const std::string sans = Engine::FindSystemFont("DejaVuSans.ttf"),
                      serif = Engine::FindSystemFont("DejaVuSerif.ttf");
    if (sans.empty() || serif.empty()) return false;
    const fs::path dir = fs::path(Quorvel::Env::FontDir()) / "English";
    std::error_code ec;
    fs::create_directories(dir, ec);
    // Errors are ignored on purpose: from the second test on, the link may exist already. The
    // check at the end decides, and because it follows links, one that leads nowhere counts as
    // absent.
    fs::create_symlink(sans, dir / "Roboto.ttf", ec);
    fs::create_symlink(serif, dir / "Serif.ttf", ec);
    return fs::exists(dir / "Roboto.ttf") && fs::exists(dir / "Serif.ttf");
}

// Bounds (x0, y0, x1, y1) of the pixels brighter than the background; x1 is -1 when none are.
std::array<int, 4> InkBounds(const std::vector<std::uint8_t>& px, int w, int h) {
    // The box starts inside out, with its minimum at the far edge and its maximum at -1, so the
    // first bright pixel sets all four sides.
    std::array<int, 4> b{w, h, -1, -1};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Pixels are four bytes each, stored row by row. The row is widened before the
            // multiplication so that the offset is computed in size_t.
            const std::uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
            if (std::max({p[0], p[1], p[2]}) > 40)
                b = {std::min(b[0], x), std::min(b[1], y), std::max(b[2], x), std::max(b[3], y)};
        }
    return b;
}

// Each test gets a fresh scene from DrawTest. Layer() fills prop and view, which stay null if the
// layer could not make them, so the tests assert on them before use.
class Text3DLayerTest : public DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        // Skipping in SetUp keeps the test body from running, but TearDown still follows, so the
        // resets there must also work when the services below were never set.
        if (!SeedAppFonts()) GTEST_SKIP() << "the DejaVu fonts are not installed";
        Quorvel::Logic::ViewServices::Get().Instantiate = [](const std::string& name, auto cb) {
            // The callback runs before the call returns, so there is no pending load to wait for.
            cb(Engine::Templates::Instantiate(name));
        };
        // Messages go into infos as "title: text", where tests can count and search them. The
        // lambda holds this fixture's pointer, so TearDown has to reset the service before the
        // fixture is gone.
        TextViewServices::Get().ShowInfo = [this](const std::string& title, const std::string& text,
                                                  const std::string&) { infos.push_back(title + ": " + text); };
    }
    void TearDown() override {
        Quorvel::Logic::ViewServices::Reset();
        TextViewServices::Reset();
        DrawTest::TearDown();
    }

    std::shared_ptr<NodeViewText3D> Layer(const std::string& text) {
        auto t = Node::New<NodeViewText3D>("x");
        t->Name = "Text3D";
        root->AddChild(t);
        Prepare();
        prop = t->GetProp<DataText3D>(true);
        view = t->TextView3D();
        // Returns early with the layer alone, so that a failed setup shows as a failed assertion
        // in the test and not as a crash here.
        if (!prop || !view) return t;
        prop->Get<PText>("_text")->Text = text;
        // Picking the name changes only the data; RefreshFont is what makes the view load it.
        prop->Get<PEnum>("_font")->PickedFont = "English/Roboto";
        t->RefreshFont(false);
        return t;
    }

    std::shared_ptr<DataText3D> prop;
    ViewText3D* view = nullptr;
    std::vector<std::string> infos;
};

TEST_F(Text3DLayerTest, ANewLayerMakesItsPropAndViewAndLoadsTheDefaultFont) {
    auto t = Layer("HI");
    ASSERT_TRUE(prop);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->GetData(), prop);
    EXPECT_EQ(prop->FillText(), t.get());
    // The prop the layer adds for itself is the last in the list and becomes the selected one.
    EXPECT_EQ(t->SelectedPropId, static_cast<int>(t->Props->size()) - 1);
    // The default (Chinese) font is not seeded here: the dialog names the file tried.
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_NE(infos[0].find("NotoSansSC.ttf"), std::string::npos) << infos[0];
    EXPECT_TRUE(view->Font()); // the Latin font picked afterwards
}

TEST_F(Text3DLayerTest, RebuildMakesOneMeshPerVisibleGlyphWithItsParts) {
    Layer("A B");
    ASSERT_TRUE(view);
    ASSERT_TRUE(view->Rebuild());
    ASSERT_EQ(view->Records().size(), 2u); // no record for the space
    ASSERT_EQ(view->Meshes().size(), 2u);
    for (const auto& m : view->Meshes()) {
        ASSERT_TRUE(m);
        // The submesh order is faces, bevel, sides. The drawing code assigns colours by it, so a
        // change here has to be matched there.
        EXPECT_EQ(m->SubMeshCount(), 3); // faces, bevel, sides
    }
    EXPECT_EQ(view->Meshes()[0]->Name(), "A_0_0");
    // The settings mapped from the prop.
    EXPECT_FLOAT_EQ(view->MeshParameter->Depth(), 0.5f);
    // The bevel reaches the mesh at half the prop's value: 0.1 becomes 0.05, and in a later test
    // 0.6 becomes 0.3. The depth of 0.5 passes through unchanged.
    EXPECT_FLOAT_EQ(view->MeshParameter->Bevel(), 0.05f);
    EXPECT_TRUE(view->MeshParameter->HasBackface());
    EXPECT_EQ(view->LayoutParameter->Major(), Halvane::Extrudo::Align::Center);
    EXPECT_EQ(view->LayoutParameter->Minor(), Halvane::Extrudo::Align::Center);
    EXPECT_TRUE(view->LayoutParameter->IsHorizontal());
    const auto& box = view->Records()[0].Bounds;
    EXPECT_GT(box.Extents.x, 0.0f);
    EXPECT_GT(box.Extents.z, 0.0f);

    // No bevel: faces and sides only; left alignment and columns reach the layout settings.
    prop->Get<PFloat>("_bevel/_bevel")->Set(0.0f, false);
    prop->Get<PEnum>("_text_alignment")->Set(0.0f, false);
    prop->Get<PEnum>("_layout")->Set(1.0f, false);
    ASSERT_TRUE(view->Rebuild());
    // A zero bevel drops its submesh altogether instead of leaving an empty one, so the sides then
    // stand at index 1.
    EXPECT_EQ(view->Meshes()[0]->SubMeshCount(), 2);
    EXPECT_EQ(view->LayoutParameter->Major(), Halvane::Extrudo::Align::Start);
    EXPECT_FALSE(view->LayoutParameter->IsHorizontal());
}

TEST_F(Text3DLayerTest, TextFontAndBevelChangesReachTheNextRebuild) {
    auto t = Layer("O");
    ASSERT_TRUE(view && view->Rebuild());
    const auto first = view->Meshes()[0];
    // Stored as a number now, since the rebuilds below replace the meshes.
    const size_t sansVertices = first->Vertices().size();
    const float depthBefore = view->Records()[0].Bounds.Extents.z;

    prop->Get<PText>("_text")->Text = "OO";
    ASSERT_TRUE(view->Rebuild());
    EXPECT_EQ(view->Meshes().size(), 2u);
    EXPECT_NE(view->Meshes()[0], first); // every rebuild makes new meshes

    prop->Get<PFloat>("_bevel/_bevel")->Set(0.6f, false);
    ASSERT_TRUE(view->Rebuild());
    EXPECT_FLOAT_EQ(view->MeshParameter->Bevel(), 0.3f);
    // The bevel also changes the depth of the glyph's box, so the records have to be made anew
    // together with the meshes.
    EXPECT_NE(view->Records()[0].Bounds.Extents.z, depthBefore);

    prop->Get<PEnum>("_font")->PickedFont = "English/Serif";
    t->RefreshFont(true);
    // Back to the bevel of the first build, so that the different vertex count can come from the
    // font alone.
    prop->Get<PFloat>("_bevel/_bevel")->Set(0.1f, false);
    ASSERT_TRUE(view->Rebuild());
    EXPECT_NE(view->Meshes()[0]->Vertices().size(), sansVertices);
}

TEST_F(Text3DLayerTest, FontsAreLookedUpSafelyAndAMissingOneKeepsThePrevious) {
    Layer("A");
    ASSERT_TRUE(view);
    const auto font = view->Font();
    // One name that does not exist, and four that step out of the font folder or give an absolute
    // path. For each the lookup returns an empty string, reports once and leaves the current font
    // in place, so the text stays drawable.
    for (const char* name :
         {"English/Missing", "../English/Roboto", "English/../../x", "/etc/passwd.ttf", "../x.ttf"}) {
        infos.clear();
        EXPECT_EQ(view->ResetFont(name, false), "") << name;
        EXPECT_EQ(infos.size(), 1u) << name;
        EXPECT_EQ(view->Font(), font) << name;
    }
    // A damaged user font is said to be damaged and keeps the previous font too.
    std::error_code ec;
    std::filesystem::create_directories(Quorvel::Env::CustomFontDir(), ec);
    // The temporary stream closes at the end of the statement, so the bytes are on disk before the
    // font is loaded.
    std::ofstream(std::filesystem::path(Quorvel::Env::CustomFontDir()) / "Broken.ttf") << "not a font at all";
    infos.clear();
    EXPECT_EQ(view->ResetFont("Broken.ttf", false), "");
    ASSERT_EQ(infos.size(), 1u);
    // Searching backwards from position 0 tests whether the message starts with the title. It must
    // be the title for an unreadable font.
    EXPECT_EQ(infos[0].rfind(Quorvel::Extension::LocString("_font_unreadable_title") + ": ", 0), 0u) << infos[0];
    EXPECT_EQ(view->Font(), font);
    // Another built-in font replaces the current one.
    EXPECT_NE(view->ResetFont("English/Serif", false), "");
    EXPECT_NE(view->Font(), font);
    // After the release a rebuild has no font to work with: it returns false and leaves no meshes
    // that could still be drawn.
    view->ReleaseAsset();
    EXPECT_FALSE(view->Font());
    EXPECT_FALSE(view->Rebuild()); // "no font!"
    EXPECT_TRUE(view->Meshes().empty());
}

// Both ends lose their fraction towards zero, the progress is held between 0 and 1, and padding
// fills up to the digits of the longer end without counting the sign. From 1.7 to 10.2 at 0.5 the
// middle of 1 and 10 is 5.5, cut to 5 and padded to "05". From 0 to -100 at 0.03 the value -3
// becomes "-003". A progress of 2 gives the end and -1 the start.
TEST_F(Text3DLayerTest, CounterTextTruncatesClampsAndPadsAfterTheSign) {
    const struct {
        float start, end, progress;
        bool pad;
        const char* text;
    } cases[] = {
        {1.7f, 10.2f, 0.5f, true, "05"}, {-3.7f, 2.0f, 0.0f, false, "-3"}, {0, 100, 2.0f, true, "100"},
        {0, 100, -1.0f, true, "000"},    {-10, 5, 0.0f, false, "-10"},     {-1, -100, 1.0f, true, "-100"},
        {0, -100, 0.03f, true, "-003"},
    };
    for (const auto& c : cases) EXPECT_EQ(ViewText3D::CounterText(c.start, c.end, c.progress, c.pad), c.text) << c.text;
}

TEST_F(Text3DLayerTest, TheLayerDrawsExtrudedTextInThe3DPass) {
    auto t = Layer("HI");
    ASSERT_TRUE(view);
    ASSERT_TRUE(t->Is3DPipeline());
    // Pure red faces make the colour test below possible: the grey walls add equally to red and
    // green, so only the faces can tip the balance.
    prop->Get<PColor>("_fill/_face_color")->Color = Quorvel::Data::Color(1, 0, 0, 1);
    Prepare();
    root->Draw(0.0f, false);
    const auto ink = InkBounds(Output(), kW, kH);
    // A box without ink would make the centre and width below meaningless, so the test stops here.
    ASSERT_GE(ink[2], 0) << "no text in the output";
    const int width = ink[2] - ink[0] + 1;
    // The default centre alignment must put the middle of the ink in the middle of the output,
    // within three pixels.
    EXPECT_NEAR((ink[0] + ink[2]) / 2.0f, kW / 2.0f, 3.0f);
    EXPECT_NEAR((ink[1] + ink[3]) / 2.0f, kH / 2.0f, 3.0f);
    EXPECT_LT(width, kW);
    // The faces carry the face colour (red), the walls the grey side colour.
    const auto px = Output();
    long red = 0, green = 0;
    for (size_t i = 0; i < px.size(); i += 4) red += px[i], green += px[i + 1];
    EXPECT_GT(red, 2 * green);

    // Half the size: about half the width, about the same centre.
    prop->Get<PFloat>("_size")->Set(0.5f, false);
    root->Draw(0.0f, false);
    const auto half = InkBounds(Output(), kW, kH);
    ASSERT_GE(half[2], 0);
    // Size scales the glyphs about the layer's origin, so the width halves while the centre stays.
    // The tolerance allows for edges that fall between pixels.
    EXPECT_NEAR(half[2] - half[0] + 1, width / 2.0f, 2.5f);
    EXPECT_NEAR((half[0] + half[2]) / 2.0f, kW / 2.0f, 3.0f);
}

TEST_F(Text3DLayerTest, OnlyTheColourPassDrawsAndItSetsTheMaterialGlobals) {
    auto t = Layer("I");
    ASSERT_TRUE(view);
    // The command buffer is shared, so it is cleared before each recording; otherwise the dump
    // would hold draws from an earlier pass.
    auto& cmd = *Quorvel::Renderer::RenderManager::SharedCommandBuffer;
    // Passes 1 and 2 must record no mesh draw, yet the meshes are there afterwards: the rebuild
    // does not wait for the colour pass.
    for (int mode : {1, 2}) {
        cmd.Clear();
        view->Render3D(mode);
        EXPECT_EQ(cmd.Dump().find("DrawMesh"), std::string::npos) << mode;
        EXPECT_FALSE(view->Meshes().empty()) << "rebuilt in pass " << mode;
    }
    prop->Get<PColor>("_fill/_face_color")->Color = Quorvel::Data::Color(1, 0, 0, 1);
    prop->Get<PColor>("_bevel/_bevel_color")->Color = Quorvel::Data::Color(0, 1, 0, 1);
    // Three different colours tell the submeshes apart in the dump, and the alpha of 0.5 shows
    // that it is passed on as well.
    prop->Get<PColor>("_fill/_side_color")->Color = Quorvel::Data::Color(0, 0, 1, 0.5f);
    cmd.Clear();
    view->Render3D(0);
    const std::string dump = cmd.Dump();
    // Faces, bevel and sides take their own colours, in submesh order.
    const size_t face = dump.find("SetGlobalColor _color = (1,0,0,1)"),
                 bevel = dump.find("SetGlobalColor _color = (0,1,0,1)"),
                 side = dump.find("SetGlobalColor _color = (0,0,1,0.5)");
    ASSERT_NE(face, std::string::npos) << dump;
    // A colour that is missing is found at npos, the largest value. A missing bevel would
    // therefore fail the next comparison, and a missing side colour is caught by the check after
    // it.
    EXPECT_LT(face, bevel);
    EXPECT_LT(bevel, side);
    EXPECT_NE(side, std::string::npos);
    size_t draws = 0;
    // Starting one character past the last hit moves the search on; searching from the hit itself
    // would never end.
    for (size_t at = dump.find("DrawMesh"); at != std::string::npos; at = dump.find("DrawMesh", at + 1)) ++draws;
    EXPECT_EQ(draws, 3u); // one glyph: faces, bevel, sides
    for (const char* global :
         {"_diffusion", "_material", "_reflection", "_reflection_mode", "_WorldToObject", "_color", "_has_texture"})
        EXPECT_NE(dump.find(global), std::string::npos) << global;
    // The panoramic kind without a picked layer sets no panoramic globals.
    prop->Get<PEnum>("_material/_type")->Set(2.0f, false);
    cmd.Clear();
    view->Render3D(0);
    EXPECT_EQ(cmd.Dump().find("_panoramic"), std::string::npos);
    EXPECT_NE(cmd.Dump().find("SetGlobalInt _material = 2"), std::string::npos);
    // Leaves the shared buffer empty for whatever records next.
    cmd.Clear();
}

} // namespace

TEST_F(Text3DLayerTest, TheChosenMaterialLookChangesTheRender) {
    auto t = Layer("HI");
    ASSERT_TRUE(view);
    // Enlarged so that the glyph faces cover enough pixels for differences in shading to be
    // counted.
    t->Transform()->Scale3D()->Set(glm::vec3(50.0f));
    prop->Get<PColor>("_fill/_face_color")->Color = Quorvel::Data::Color(1, 1, 1, 1);
    Prepare();
    auto frame = [&] {
        root->Draw(0.0f, false);
        return Output();
    };
    auto matcap = prop->Get<PEnum>("_material/_matcap_texture");
    ASSERT_TRUE(matcap);
    matcap->Set(0.0f, false);
    const auto first = frame();
    ASSERT_GE(InkBounds(first, kW, kH)[2], 0) << "no text in the output";
    matcap->Set(5.0f, false);
    const auto other = frame();
    prop->Get<PEnum>("_material/_type")->Set(1.0f, false); // the environment cube map
    const auto environment = frame();
    // The images are written for looking at by eye; no assertion reads them.
    Engine::UI::WritePngFile(testing::TempDir() + "text3d_matcap.png", kW, kH, first);
    Engine::UI::WritePngFile(testing::TempDir() + "text3d_environment.png", kW, kH, environment);
    // Counts the pixels whose red, green and blue differ by more than 6 in sum. Bytes are promoted
    // to int before subtracting, so a darker second pixel does not wrap around. Alpha is left out.
    auto differing = [](const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
        int n = 0;
        for (size_t i = 0; i + 2 < a.size(); i += 4)
            if (std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) + std::abs(a[i + 2] - b[i + 2]) > 6) ++n;
        return n;
    };
    EXPECT_GT(differing(first, other), 10) << "another matcap shades the glyphs otherwise";
    EXPECT_GT(differing(first, environment), 10) << "the environment look differs from the matcap";
    // With the first settings restored not one pixel may differ, which shows that the differences
    // above come from the material and not from drawing twice.
    matcap->Set(0.0f, false);
    prop->Get<PEnum>("_material/_type")->Set(0.0f, false);
    EXPECT_EQ(differing(first, frame()), 0) << "the same look draws the same";
}

// The lighting colour of the 3D settings tints the light on the glyphs.
TEST_F(Text3DLayerTest, TheLightingColourTintsTheGlyphs) {
    auto t = Layer("HI");
    ASSERT_TRUE(view);
    t->Transform()->Scale3D()->Set(glm::vec3(50.0f));
    prop->Get<PColor>("_fill/_face_color")->Color = Quorvel::Data::Color(1, 1, 1, 1);
    Prepare();
    // Gives green relative to red over the complete frame, so a plain change of brightness cancels
    // out. A frame without red returns 1 to avoid dividing by zero.
    auto greenOverRed = [&] {
        root->Draw(0.0f, false);
        const auto out = Output();
        long red = 0, green = 0;
        for (size_t i = 0; i + 2 < out.size(); i += 4) {
            red += out[i];
            green += out[i + 1];
        }
        return red > 0 ? static_cast<double>(green) / static_cast<double>(red) : 1.0;
    };
    const double white = greenOverRed();
    // The colour sits on the root's 3D settings and not on the layer, so the test also shows that
    // scene settings reach the text shading.
    root->GetProp<Quorvel::Data::Data3DSettings>()->Get<PColor>("_lighting/_color")->Color = Quorvel::Data::Color(1, 0,
                                                                                                                  0, 1);
    EXPECT_LT(greenOverRed(), white * 0.8) << "a red light leaves less green on the glyphs";
}

// The 3D settings' light direction turns the light on the glyphs: turned an eighth of a turn
// about x it grazes their faces, which then show little more than the ambient light.
TEST_F(Text3DLayerTest, TheLightDirectionShadesTheGlyphs) {
    auto t = Layer("HI");
    ASSERT_TRUE(view);
    t->Transform()->Scale3D()->Set(glm::vec3(50.0f));
    prop->Get<PColor>("_fill/_face_color")->Color = Quorvel::Data::Color(1, 1, 1, 1);
    auto settings = root->GetProp<Quorvel::Data::Data3DSettings>();
    settings->Get<PFloat>("_lighting/_intensity")->Set(0.5f, false); // below saturation
    auto direction = settings->Get<Quorvel::Data::PVector3>("_lighting/_direction");
    Prepare();
    // Sums the colour channels of a frame drawn with the light turned by the given amounts. The
    // angles are in turns, so 0.125 is 45 degrees and 0.5 is half a circle.
    auto brightness = [&](glm::vec3 turns) {
        direction->Set(turns);
        root->Draw(0.0f, false);
        const auto out = Output();
        long sum = 0;
        for (size_t i = 0; i + 2 < out.size(); i += 4) sum += out[i] + out[i + 1] + out[i + 2];
        return static_cast<double>(sum);
    };
    const double unturned = brightness(glm::vec3(0.0f));
    ASSERT_GT(unturned, 0.0) << "no text in the output";
    // The sums are whole numbers and well within what a double holds exactly, so a full turn can
    // be required to give the very same total.
    EXPECT_DOUBLE_EQ(brightness(glm::vec3(0.0f, 0.0f, -1.0f)), unturned) << "a whole turn is no turn";
    const double grazing = brightness(glm::vec3(0.125f, 0.0f, 0.0f));
    // The limits of 0.8 and 1.2 ask for a clear change of a fifth, not an exact level, since the
    // ambient light remains in each frame.
    EXPECT_LT(grazing, unturned * 0.8) << "a grazing light leaves the faces darker";
    EXPECT_GT(brightness(glm::vec3(0.0f, 0.5f, 0.0f)), grazing * 1.2) << "turned about y it lights them again";
}

// The panorama look reflects a picked video as it reflects a picture of the same frame: video
// frames are stored top row first too, so neither is turned upside down.
TEST_F(Text3DLayerTest, APanoramaFromAVideoReflectsAsThePictureDoes) {
    // One second of 64 by 32 frames, yellow above and blue below. The halves differ strongly, so a
    // reflection that is upside down cannot pass for the right one.
    const std::string clip = QvTest::LavfiClip(
        "text3d/pano.mp4", "color=c=yellow:s=64x32:r=10,drawbox=x=0:y=16:w=64:h=16:color=blue:t=fill", 1.0f);
    ASSERT_FALSE(clip.empty()) << "ffmpeg could not make the clip";
    auto video = QvTest::VideoClipLayer(*root, clip);
    ASSERT_NE(video, nullptr);
    auto img = std::make_shared<Quorvel::Native::QVAssetImage>();
    img->Width = 64;
    img->Height = 32;
    img->Texture = Engine::Texture2D::Create(64, 32, Engine::TextureFormat::RGBA8);
    auto& px = img->Texture->RawData();
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) {
            std::uint8_t* p = &px[(static_cast<size_t>(y) * 64 + x) * 4];
            // Rows 0 to 15 are yellow and 16 to 31 blue, the same split as the box drawn into the
            // clip, which starts at y = 16.
            const bool top = y < 16;
            p[0] = top ? 255 : 0, p[1] = top ? 255 : 0, p[2] = top ? 0 : 255, p[3] = 255;
        }
    // Must come after the writes: they change the bytes in memory, and this call hands them to the
    // texture that is drawn.
    img->Texture->Apply();
    auto picture = Node::New<Quorvel::Logic::NodeMediaImage>(img);
    root->AddChild(picture);
    video->Hided = picture->Hided = true; // only the reflection shows them

    auto t = Layer("HI");
    ASSERT_TRUE(view);
    t->Transform()->Scale3D()->Set(glm::vec3(50.0f));
    prop->Get<PColor>("_fill/_face_color")->Color = Quorvel::Data::Color(1, 1, 1, 1);
    prop->Get<PEnum>("_material/_type")->Set(2.0f, false);
    auto pick = prop->Get<PEnum>("_material/_panoramic_texture");
    ASSERT_TRUE(pick);
    Prepare();
    // Draws the same moment for either source; the video frame is fetched both times, so the
    // picked layer is the one thing that changes. Half a second lies inside the clip.
    auto frame = [&](const std::shared_ptr<Node>& source) {
        pick->PickedID = source->UID;
        FetchVideoFrame(*video, 0.5f);
        root->Draw(0.5f, false);
        return Output();
    };
    const auto fromPicture = frame(picture);
    const auto fromVideo = frame(video);
    int ink = 0, differing = 0;
    for (size_t i = 0; i + 2 < fromPicture.size(); i += 4) {
        // Only pixels with text in the picture's frame count; the dark background would agree
        // anyway and hide a difference.
        if (std::max({fromPicture[i], fromPicture[i + 1], fromPicture[i + 2]}) <= 40) continue;
        ++ink;
        const int d = std::abs(fromPicture[i] - fromVideo[i]) + std::abs(fromPicture[i + 1] - fromVideo[i + 1]) +
                      std::abs(fromPicture[i + 2] - fromVideo[i + 2]);
        // Video compression shifts colours a little, so a sum of up to 90 over three channels is
        // accepted. Yellow against blue would differ by as much as 765.
        differing += d > 90;
    }
    ASSERT_GT(ink, 50) << "no text in the output";
    // Fewer than one pixel in twenty may differ: with 1000 inked pixels the count has to stay
    // below 50, which leaves room for edges blurred by the encoder.
    EXPECT_LT(differing, ink / 20) << differing << " of " << ink << " pixels differ";
}
