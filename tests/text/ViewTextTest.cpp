#include "TextFonts.h"
#include "draw/DrawFixture.h"
#include "draw/PictureCompare.h"
#include "render/FixtureSums.h"

#include "core/Env.h"
#include "core/Extension.h"
#include "engine/scene/Templates.h"
#include "engine/ui/PngFile.h"
#include "model/nodes/draw/DataTimeEffect.h"
#include "model/nodes/draw/NodeViewKinds.h"
#include "model/params/PBool.h"
#include "model/params/PColor.h"
#include "model/params/PText.h"
#include "engine/serial/Serializer.h"
#include "model/OpenProject.h"
#include "ops/OPManager.h"
#include "project/FileManager.h"
#include "ops/OPAddBuiltInPreset.h"
#include "model/nodes/DataRepeTile.h"
#include "support/ScratchDataFolder.h"
#include "props/text/DataText.h"
#include "props/text/DataText2.h"
#include "props/text/DataTextAnimation.h"
#include "props/text/DataTextCounter.h"
#include "props/text/DataTextPathWarp.h"
#include "render/RenderManager.h"
#include "model/ProjectConfig.h"
#include "model/params/PPath.h"
#include "model/params/PList.h"
#include "props/text/TextViewServices.h"
#include "props/text/ViewText.h"
#include "support/BuildPaths.h"
#include "ui/explorer/ExplorerData.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace QvTest;
using Quorvel::Data::DataText2;
using Quorvel::Logic::NodeViewText2;
using Quorvel::Text::TextViewServices;
using Quorvel::Text::ViewText;
namespace fs = std::filesystem;

namespace {

// The app font folder as a first start leaves it: the shipped fonts copied by the file manager,
// with installed fonts standing in for the shipped ones (English/Roboto.ttf is Noto Sans here).
bool SeedAppFonts() {
    static const bool ok = [] {
        const std::string latin = Engine::FindSystemFont(QvTest::kLatin), cjk = Engine::FindSystemFont(QvTest::kCJK);
        if (latin.empty() || cjk.empty()) return false;
        const fs::path shipped = fs::temp_directory_path() / ("qv-text-shipped-" + std::to_string(getpid()));
        std::error_code ec;
        fs::create_directories(shipped / "Fonts" / "English", ec);
        fs::create_directories(shipped / "Fonts" / "Chinese", ec);
        fs::create_symlink(latin, shipped / "Fonts" / "English" / "Roboto.ttf", ec);
        fs::create_symlink(cjk, shipped / "Fonts" / "Chinese" / "NotoSansSC.ttf", ec);
        Quorvel::Project::FileManager::SetReadOnlyDataDir(shipped.string());
        auto& fm = Quorvel::Project::FileManager::Main();
        fm.CopyFont("English", "Roboto.ttf");
        fm.CopyFont("Chinese", "NotoSansSC.ttf");
        Quorvel::Project::FileManager::SetReadOnlyDataDir("");
        fs::remove_all(shipped, ec);
        const fs::path dir = Quorvel::Env::FontDir();
        return fs::exists(dir / "English" / "Roboto.ttf") && fs::exists(dir / "Chinese" / "NotoSansSC.ttf");
    }();
    return ok;
}

struct Info {
    std::string title, text;
};
struct Warning {
    std::string text;
    float height;
    int type;
};

class TextLayerTest : public DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        if (!SeedAppFonts()) GTEST_SKIP() << "the Noto fonts are not installed";
        Quorvel::Logic::ViewServices::Get().Instantiate = [](const std::string& name, auto cb) {
            cb(Engine::Templates::Instantiate(name));
        };
        auto& s = TextViewServices::Get();
        s.ShowInfo = [this](const std::string& title, const std::string& text, const std::string&) {
            infos.push_back({title, text});
        };
        s.HasVisibleRow = [](const Quorvel::Data::NData&) { return true; };
        s.ShowWarning = [this](const Quorvel::Data::NData&, const std::string& text, float h, int type) {
            warnings.push_back({text, h, type});
        };
        Quorvel::Logic::NodeServices::Get().ViewportSize = [] { return glm::vec2(1600.0f, 900.0f); };
    }
    void TearDown() override {
        Quorvel::Logic::ViewServices::Reset();
        TextViewServices::Reset();
        DrawTest::TearDown();
    }

    // A text layer with the Latin app font and `text`.
    std::shared_ptr<NodeViewText2> Layer(const std::string& text) {
        auto t = Node::New<NodeViewText2>("x");
        t->Name = "Text";
        root->AddChild(t);
        Prepare();
        prop = t->GetProp<DataText2>(true);
        view = t->TextView();
        if (!prop || !view) return t;
        prop->Get<Quorvel::Data::PEnum>("_font")->PickedFont = "English/Roboto";
        prop->Get<Quorvel::Data::PText>("_text")->Text = text;
        t->RefreshFont(false);
        return t;
    }

    std::shared_ptr<DataText2> prop;
    ViewText* view = nullptr;
    std::vector<Info> infos;
    std::vector<Warning> warnings;
};

TEST_F(TextLayerTest, ANewLayerMakesItsPropAndViewAndDrawsItsText) {
    auto t = Layer("HI");
    ASSERT_TRUE(prop);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->GetData(), prop);
    EXPECT_EQ(t->SelectedPropId, static_cast<int>(t->Props->size()) - 1);
    prop->Get<Quorvel::Data::PFloat>("_font_size")->Set(1.0f, false);
    Prepare();
    root->Draw(0.0f, false);
    auto px = t->RT->ReadRGBA8();
    const auto ink = QvTest::InkBounds(px, kW, kH);
    ASSERT_GE(ink[2], 0) << "no text in the layer's target";
    // An em of 4 of the box's 9 units: capitals about 0.71 em, 11 pixels of 36.
    EXPECT_NEAR(ink[3] - ink[1] + 1, 11, 2);
    EXPECT_NEAR((ink[0] + ink[2]) / 2.0f, kW / 2.0f, 2.0f);
    EXPECT_NEAR((ink[1] + ink[3]) / 2.0f, kH / 2.0f, 3.0f);
    QvTest::ExpectPixelNear(QvTest::PixelAt(px, kW, 0, 0), {0, 0, 0, 0}, 0);
    // The H's left stem is white.
    QvTest::ExpectPixelNear(QvTest::PixelAt(px, kW, ink[0], (ink[1] + ink[3]) / 2), {255, 255, 255, 255}, 40);

    // A red fill colours the glyphs.
    prop->Get<Quorvel::Data::PColor>("_text_fill/_fill_color")->Color = Quorvel::Data::Color(1, 0, 0, 1);
    root->Draw(0.0f, false);
    px = t->RT->ReadRGBA8();
    const auto stem = QvTest::PixelAt(px, kW, ink[0], (ink[1] + ink[3]) / 2);
    EXPECT_GT(stem[0], 200);
    EXPECT_LT(stem[1], 30);
    EXPECT_EQ(view->Mat()->GetInt("_fill_texture", 0), -1);
}

// The render guard's text fixture (render/FixtureSums.h): a text layer over a fill, turned and
// half transparent, drawn in the editor and during an export.
// A typed text reaches the view through the layer: its glyphs are laid out again and the row's
// hint names the characters the font lacks.
TEST_F(TextLayerTest, TheLayersResetTextLaysOutTheTypedText) {
    auto t = Layer("HI");
    ASSERT_TRUE(view);
    warnings.clear();
    prop->Get<Quorvel::Data::PText>("_text")->Text = "H\xe2\x98\x83";
    t->ResetText(false);
    ASSERT_FALSE(warnings.empty()) << "the text was laid out again";
    EXPECT_EQ(warnings.back().type, 1);
    EXPECT_NE(warnings.back().text.find("\xe2\x98\x83"), std::string::npos) << warnings.back().text;
    EXPECT_EQ(prop->MissingCharacters, "\xe2\x98\x83");
}

// A built-in preset on a text layer drops the layer's loaded font and loads it again.
TEST_F(TextLayerTest, ABuiltInPresetReloadsTheTextLayersFont) {
    auto t = Layer("HI");
    ASSERT_TRUE(view);
    const fs::path shipped = QvTest::ScratchFile("builtin-presets");
    fs::create_directories(shipped / "BuiltInPresets");
    Quorvel::Data::DataRepeTile preset(t.get());
    std::ofstream(shipped / "BuiltInPresets" / "text.json") << Engine::Serial::Serialize(preset);
    Quorvel::Project::FileManager::SetReadOnlyDataDir(shipped.string());
    Engine::SceneObject* before = t->ViewObject();
    ASSERT_NE(before, nullptr);
    Quorvel::Ops::OPAddBuiltInPreset op(t, preset.GetTypeInfo().Name(), "text.json");
    const size_t props = t->Props->size();
    op.Begin();
    Quorvel::Project::FileManager::SetReadOnlyDataDir("");
    ASSERT_EQ(t->Props->size(), props + 1) << "the preset is added";
    ASSERT_NE(t->ViewObject(), nullptr);
    EXPECT_NE(t->ViewObject(), before) << "the layer loaded its view and font again";
}

TEST_F(TextLayerTest, FixtureFramesOfATextLayerStayTheSame) {
    Place(*Fill(root, {0.2f, 0.3f, 0.5f, 1.0f}, "Back"), {0.5f, 0.5f}, {1.0f, 1.0f});
    auto t = Layer("Quorvel 42");
    ASSERT_TRUE(prop);
    prop->Get<Quorvel::Data::PFloat>("_font_size")->Set(0.6f, false);
    Place(*t, {0.45f, 0.55f}, {1.0f, 1.0f}, 0.8f, 12.0f);
    Prepare();
    const QvTest::Sums want{0x3aa3f07e4b3e4b90ull, 0x3aa3f07e4b3e4b90ull, 0x3aa3f07e4b3e4b90ull};
    const QvTest::Sums got = QvTest::DrawSums(*root, 0.0f);
    EXPECT_TRUE(got == want) << "text fixture changed; found:\n" << got.Line("text");
    // The sums are of the text: without it the picture differs.
    t->Hided = true;
    EXPECT_NE(QvTest::DrawSums(*root, 0.0f).root, got.root);
}

// A text layer turned 3D, alone in its project, stands where and as large as its 2D picture.
TEST_F(TextLayerTest, ATextLayerTurned3DLooksAsItDidFlat) {
    auto t = Layer("HI 42");
    ASSERT_TRUE(prop);
    prop->Get<Quorvel::Data::PFloat>("_font_size")->Set(1.0f, false);
    Prepare();
    root->Draw(0.0f, false);
    const auto flat = Output();
    ASSERT_GT(QvTest::PixelsLit(flat), kW * kH / 50) << "the text shows";
    t->Transform()->Enable3D = true;
    t->ResetRT(false);
    Prepare();
    root->Draw(0.0f, false);
    const auto turned = Output();
    Engine::UI::WritePngFile(ScratchFile("turned_text.png").string(), kW, kH, turned);
    EXPECT_LT(QvTest::PixelsDiffering(flat, turned), kW * kH / 100) << "the 3D picture is the 2D one, bar its edges";
}

TEST_F(TextLayerTest, EdgeHandlesReadTheBoxAndWriteItsMargins) {
    Layer("Hi");
    ASSERT_TRUE(view);
    // The 16 x 9 box fills the 1600 x 900 viewport: 100 viewport units per box unit.
    auto near = [](glm::vec2 a, glm::vec2 b) { return glm::length(a - b) < 0.5f; };
    EXPECT_TRUE(near(view->WLeft(), {0, 450})) << view->WLeft().x << " " << view->WLeft().y;
    EXPECT_TRUE(near(view->WTop(), {800, 900}));
    EXPECT_TRUE(near(view->WRight(), {1600, 450}));
    EXPECT_TRUE(near(view->WBottom(), {800, 0}));

    view->SetWLeft({800, 450}); // to the box's centre
    EXPECT_NEAR(view->Text->margin.x, ViewText::kBoxWidth / 2, 1e-4f);
    view->SetWTop({800, 800});
    EXPECT_NEAR(view->Text->margin.y, 1.0f, 1e-4f);
    view->SetWRight({1500, 450});
    EXPECT_NEAR(view->Text->margin.z, 1.0f, 1e-4f);
    view->SetWBottom({800, 200});
    EXPECT_NEAR(view->Text->margin.w, 2.0f, 1e-4f);
    EXPECT_NEAR(view->Text->margin.x, 8.0f, 1e-4f); // the others stay
    EXPECT_TRUE(near(view->WLeft(), {800, 500}));   // inside the margins: between bottom 2 and top 1
    EXPECT_TRUE(near(view->WBottom(), {(800 + 1500) / 2.0f, 200}));

    // The per-frame update takes the margins from the prop again.
    prop->Get<Quorvel::Data::PFloat>("_margin/_margin_left")->Set(1.0f, false);
    view->UpdateText(0.0f);
    EXPECT_TRUE(near(view->WLeft(), {100, 450}));
}

// Choosing another font of the tree rebuilds the layer's font from the chosen leaf; the import
// entry clears the pick and keeps the font drawn.
TEST_F(TextLayerTest, AChosenFontOfTheTreeBecomesTheLayersFont) {
    Layer("A");
    ASSERT_TRUE(view && view->FontAsset());
    auto font = prop->Get<Quorvel::Data::PEnum>("_font");
    ASSERT_TRUE(font->Option) << "the shipped font tree";
    auto family = [this] { return view->FontAsset()->Face()->FamilyName(); };
    const std::string latin = family();
    font->Set(11.0f, false); // the Chinese font
    prop->OnDataChanged("_font", Quorvel::Data::EDataChange{});
    EXPECT_EQ(font->PickedFont, "Chinese/NotoSansSC");
    EXPECT_NE(family(), latin) << "rebuilt from the chosen font";
    EXPECT_FALSE(view->FontMissing());
    const std::string chinese = family();
    font->Set(static_cast<float>(font->Option->size()) - 1, false); // the import entry
    prop->OnDataChanged("_font", Quorvel::Data::EDataChange{});
    EXPECT_EQ(font->PickedFont, "");
    EXPECT_EQ(family(), chinese) << "the drawn font stays";
}

// A layer's user font is the font it names, not the place that font had in the font tree: a newer
// user font goes first, a deleted one leaves the import entry in its place. After reopening, a
// report of the whole prop (as its undo makes) keeps the font, and the saved project still names it.
TEST_F(TextLayerTest, AUserFontStaysTheLayersFontWhenOtherUserFontsComeAndGo) {
    const fs::path custom = Quorvel::Env::CustomFontDir();
    const fs::path latin = fs::path(Quorvel::Env::FontDir()) / "English" / "Roboto.ttf";
    std::error_code ec;
    fs::create_directories(custom, ec);
    auto addFont = [&](const std::string& name, int hoursAgo) {
        fs::copy_file(latin, custom / name, fs::copy_options::overwrite_existing, ec);
        fs::last_write_time(custom / name, fs::file_time_type::clock::now() - std::chrono::hours(hoursAgo), ec);
    };
    auto leafOf = [](Quorvel::Data::PEnum& font, const std::string& file) {
        for (size_t i = 0; i < font.Option->size(); ++i)
            if (fs::path((*font.Option)[i].name).filename() == file) return static_cast<int>(i);
        return -1;
    };
    auto reopen = [&](std::shared_ptr<DataText2>& text) {
        ASSERT_NO_FATAL_FAILURE(Reopen("userfonts/project.json"));
        Prepare();
        auto layer = std::dynamic_pointer_cast<NodeViewText2>(root->Children().back());
        ASSERT_TRUE(layer);
        text = layer->GetProp<DataText2>(true);
        ASSERT_TRUE(text && layer->GetRenderer());
    };
    auto reportWholeProp = [](const std::shared_ptr<DataText2>& text) {
        for (const auto& p : text->GetAllParams())
            for (const auto& cb : p->OnValueChanged)
                if (cb && *cb) (*cb)(p->Name, Quorvel::Data::EDataChange::Set);
    };
    auto saidMissingWithoutPath = [this] {
        for (const Info& i : infos)
            if (i.text == Quorvel::Extension::LocString("_font_missing")) return true;
        return false;
    };

    addFont("Mine.ttf", 3);
    Layer("A");
    ASSERT_TRUE(view);
    auto font = prop->Get<Quorvel::Data::PEnum>("_font");
    font->ReloadExtra();
    const int mine = leafOf(*font, "Mine.ttf");
    ASSERT_GE(mine, 0);
    font->Set(static_cast<float>(mine), false);
    prop->OnDataChanged("_font", Quorvel::Data::EDataChange{});
    ASSERT_EQ(font->PickedFont, "Mine.ttf");

    // A newer font takes the first place of the user fonts.
    addFont("Newer.ttf", 1);
    std::shared_ptr<DataText2> text;
    reopen(text);
    auto reopened = text->Get<Quorvel::Data::PEnum>("_font");
    EXPECT_EQ(reopened->PickedFont, "Mine.ttf");
    EXPECT_EQ(static_cast<int>(reopened->Value), leafOf(*reopened, "Mine.ttf")) << "the choice follows its font";
    reportWholeProp(text);
    EXPECT_EQ(reopened->PickedFont, "Mine.ttf");

    // The font is deleted: the project still names it, and says the file is gone.
    fs::remove(custom / "Mine.ttf", ec);
    infos.clear();
    reopen(text);
    reopened = text->Get<Quorvel::Data::PEnum>("_font");
    reportWholeProp(text);
    EXPECT_EQ(reopened->PickedFont, "Mine.ttf");
    EXPECT_FALSE(saidMissingWithoutPath());
    ASSERT_FALSE(infos.empty());
    EXPECT_EQ(infos.back().text, (custom / "Mine.ttf").string());
    EXPECT_NE(Engine::Serial::Serialize(*root).find("\"PickedFont\":\"Mine.ttf\""), std::string::npos);

    // Choosing a font of the tree still takes that font.
    reopened->Set(0.0f, false);
    text->OnDataChanged("_font", Quorvel::Data::EDataChange{});
    EXPECT_EQ(reopened->PickedFont, "English/Roboto");
    fs::remove(custom / "Newer.ttf", ec);
}

TEST_F(TextLayerTest, FontsAreFoundInTheirFoldersOrFallBackWithADialog) {
    Layer("A");
    ASSERT_TRUE(view);
    const fs::path fonts = Quorvel::Env::FontDir();
    EXPECT_EQ(view->ResetFont("English/Roboto", false), (fonts / "English" / "Roboto.ttf").string());
    EXPECT_FALSE(view->FontMissing());
    EXPECT_TRUE(infos.empty());
    ASSERT_TRUE(view->FontAsset());
    EXPECT_EQ(view->FontAsset()->Settings().atlasWidth, 1024);

    const std::string fallback = (fonts / "Chinese" / "NotoSansSC.ttf").string();
    EXPECT_EQ(view->ResetFont("Mine.ttf", false), fallback);
    EXPECT_TRUE(view->FontMissing());
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_EQ(infos[0].title, Quorvel::Extension::LocString("_font_missing_title"));
    EXPECT_EQ(infos[0].text, (fs::path(Quorvel::Env::CustomFontDir()) / "Mine.ttf").string());
    EXPECT_TRUE(view->FontAsset()) << "the fallback font draws";
    // Released means no font asset, also after a fallback, so the layer rebuilds it on re-entry.
    view->ReleaseAsset();
    EXPECT_TRUE(view->IsReleased());

    // A user font in the custom folder, then one in the project's own font folder.
    std::error_code ec;
    fs::create_directories(Quorvel::Env::CustomFontDir(), ec);
    fs::copy_file(fonts / "English" / "Roboto.ttf", fs::path(Quorvel::Env::CustomFontDir()) / "Mine.ttf",
                  fs::copy_options::overwrite_existing, ec);
    EXPECT_EQ(view->ResetFont("Mine.ttf", false), (fs::path(Quorvel::Env::CustomFontDir()) / "Mine.ttf").string());
    EXPECT_FALSE(view->FontMissing());
    const fs::path project = fs::path(root->GetProp<Quorvel::Data::DataProjectSetting>()->ProjectPath()) / "Fonts";
    fs::create_directories(project, ec);
    fs::copy_file(fonts / "English" / "Roboto.ttf", project / "Other.otf", fs::copy_options::overwrite_existing, ec);
    EXPECT_EQ(view->ResetFont("Other.otf", false), (project / "Other.otf").string());

    // Names from a project file that would leave the font folders are treated as missing.
    infos.clear();
    for (const char* bad : {"../Fonts/English/Roboto.ttf", "English/../../x", "/etc/passwd.ttf", "English"}) {
        EXPECT_EQ(view->ResetFont(bad, false), fallback) << bad;
        EXPECT_TRUE(view->FontMissing()) << bad;
    }
    EXPECT_EQ(infos.size(), 4u);

    // A damaged file in the custom folder is said to be unreadable, and the app font draws.
    infos.clear();
    std::ofstream(fs::path(Quorvel::Env::CustomFontDir()) / "Broken.ttf") << "not a font at all";
    EXPECT_EQ(view->ResetFont("Broken.ttf", false), fallback);
    EXPECT_TRUE(view->FontMissing());
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_EQ(infos[0].title, Quorvel::Extension::LocString("_font_unreadable_title"));
    EXPECT_EQ(infos[0].text, (fs::path(Quorvel::Env::CustomFontDir()) / "Broken.ttf").string());
    EXPECT_TRUE(view->FontAsset()) << "the app font draws instead";
}

TEST_F(TextLayerTest, QualityAndShadowRebuildTheAtlas) {
    Layer("A");
    ASSERT_TRUE(view);
    struct Case {
        float quality;
        bool shadow;
        int size, padding, atlas;
    };
    const Case cases[] = {{1, false, 200, 9, 2048},
                          {1, true, 200, 16, 2048},
                          {0, true, 71, 9, 1024},
                          {0, false, 71, 9, 1024}};
    for (const auto& c : cases) {
        prop->Get<Quorvel::Data::PEnum>("_render_quality")->Set(c.quality, false);
        prop->Get<Quorvel::Data::PBool>("_style/_shadow/_enable")->Set(c.shadow ? 1.0f : 0.0f, false);
        const auto& s = view->FontAsset()->Settings();
        EXPECT_EQ(s.samplingPointSize, c.size);
        EXPECT_EQ(s.padding, c.padding);
        EXPECT_EQ(s.atlasWidth, c.atlas);
        EXPECT_EQ(s.atlasHeight, c.atlas);
    }
    // The outline's switch leaves the font alone.
    const auto asset = view->FontAsset();
    prop->Get<Quorvel::Data::PBool>("_style/_outline/_enable")->Set(1.0f, false);
    EXPECT_EQ(view->FontAsset(), asset);
}

TEST_F(TextLayerTest, MissingCharactersAreListedAndShown) {
    Layer("A中B界中");
    ASSERT_TRUE(view);
    EXPECT_EQ(prop->MissingCharacters, "中界");
    ASSERT_FALSE(warnings.empty());
    EXPECT_EQ(warnings.back().text, Quorvel::Extension::LocString("_info_font_character_missing") + "【中界】");
    EXPECT_EQ(warnings.back().type, 1);
    EXPECT_EQ(warnings.back().height, 80.0f);

    prop->Get<Quorvel::Data::PText>("_text")->Text = "AB";
    view->ResetText(false);
    EXPECT_EQ(prop->MissingCharacters, "");
    EXPECT_EQ(warnings.back().text, Quorvel::Extension::LocString("_text_animation_tips"));
    EXPECT_EQ(warnings.back().type, 0);
}

TEST_F(TextLayerTest, AReleasedLayerRebuildsItsFontWhenItsTimeComes) {
    auto t = Layer("A");
    ASSERT_TRUE(view);
    view->ReleaseAsset();
    ASSERT_TRUE(view->IsReleased());
    EXPECT_TRUE(t->TimeInRange(1.0f, false));
    EXPECT_FALSE(view->IsReleased());
    // During an export a layer past its end lets its font go.
    Quorvel::Logic::NodeServices::Get().IsExporting = [] { return true; };
    EXPECT_FALSE(t->TimeInRange(t->GetTimeLineEnd() + 1.0f, true));
    EXPECT_TRUE(view->IsReleased());
}

TEST_F(TextLayerTest, TheAnimationPresetQueuesOnlyTheBuiltInPresets) {
    Layer("A");
    ASSERT_TRUE(view);
    auto& ops = Quorvel::Ops::OPManager::Main();
    ops.Reset();
    prop->Get<Quorvel::Data::PEnum>("_add_animation_preset")->Set(0.0f, false);
    EXPECT_TRUE(ops.Idle()) << "_None adds nothing";
    prop->Get<Quorvel::Data::PEnum>("_add_animation_preset")->Set(1.0f, false);
    EXPECT_FALSE(ops.Idle());
    ops.Reset();
    EXPECT_TRUE(DataText2::IsBuiltInAnimationPreset("_Jump"));
    EXPECT_FALSE(DataText2::IsBuiltInAnimationPreset("/../../x"));
}

} // namespace

namespace {

TEST_F(TextLayerTest, The2DPassSetsTheCameraGlobals) {
    auto t = Layer("A");
    ASSERT_TRUE(view);
    root->Draw(0.0f, false);
    auto& g = Engine::Globals::Properties();
    const glm::vec4 screen = g.GetVector("_ScreenParams");
    EXPECT_EQ(screen, glm::vec4(64.0f, 36.0f, 1.0f + 1.0f / 64.0f, 1.0f + 1.0f / 36.0f));
    EXPECT_NEAR(g.GetVector("_WorldSpaceCameraPos").z, -7.7942286f, 1e-5f);
    EXPECT_EQ(view->Text->Owner()->LocalScale(), glm::vec3(1.0f));
}

TEST_F(TextLayerTest, InThe3DPipelineTheTextIsDrawnIn3DAtHalfScale) {
    auto t = Layer("HI");
    ASSERT_TRUE(view);
    prop->Get<Quorvel::Data::PFloat>("_font_size")->Set(1.0f, false);
    t->Transform()->Enable3D = true;
    ASSERT_TRUE(t->Is3DPipeline());
    Prepare();
    root->Draw(0.0f, false);
    EXPECT_EQ(view->Text->Owner()->LocalScale(), glm::vec3(0.5f));
    EXPECT_EQ(view->Mat()->GetInt("_ZTest"), 2);
    // The 2D pass only copied its (empty) source.
    const auto layerPx = t->RT->ReadRGBA8();
    for (size_t i = 3; i < layerPx.size(); i += 4) ASSERT_EQ(layerPx[i], 0);
}

} // namespace

namespace {

// A time effect that keeps what the view hands it.
class KeepingTimeEffect : public Quorvel::Data::DataTimeEffect {
public:
    using DataTimeEffect::DataTimeEffect;
    std::vector<std::shared_ptr<Engine::Mesh>> meshes;
    void AddCustomResource(std::shared_ptr<void> res) override {
        meshes.push_back(std::static_pointer_cast<Engine::Mesh>(res));
        DataTimeEffect::AddCustomResource(std::move(res));
    }
};

TEST_F(TextLayerTest, WithATimeEffectEachDrawHandsOverItsOwnMeshCopy) {
    auto t = Layer("Hi");
    ASSERT_TRUE(view);
    auto effect = std::make_shared<KeepingTimeEffect>(t.get());
    t->Props->push_back(effect);
    auto target = Engine::RenderTexture::Create(kW, kH, 0);
    for (int i = 0; i < 2; ++i) {
        Quorvel::Renderer::RenderManager::BeginRender();
        view->Render2D(t->RT, target);
        Quorvel::Renderer::RenderManager::EndRender();
    }
    ASSERT_EQ(effect->meshes.size(), 2u);
    EXPECT_NE(effect->meshes[0], effect->meshes[1]);
    EXPECT_NE(effect->meshes[0], view->Text->GetMesh());
    EXPECT_EQ(effect->meshes[1]->VertexCount(), view->Text->GetMesh()->VertexCount());
    EXPECT_EQ(effect->meshes[1]->Indices(0), view->Text->GetMesh()->Indices(0));
    EXPECT_GE(QvTest::InkBounds(target->ReadRGBA8(), kW, kH)[2], 0) << "the copy is drawn";
}

TEST_F(TextLayerTest, PathWarpAndAnimationDrawWithUnplacedCharactersHidden) {
    auto t = Layer("IIII");
    ASSERT_TRUE(view);
    prop->Get<Quorvel::Data::PFloat>("_font_size")->Set(1.0f, false);
    // A path across the upper part of the canvas; phase 0.5 pushes the last two characters past its end.
    auto warp = std::make_shared<Quorvel::Data::DataTextPathWarp>(t.get());
    auto path = warp->Get<Quorvel::Data::PPath>("_shape_path");
    path->AddPoint({-0.3f, 0.15f}, glm::vec2(0.0f), glm::vec2(0.0f), 0);
    path->AddPoint({0.3f, 0.15f}, glm::vec2(0.0f), glm::vec2(0.0f), 0);
    warp->Get<Quorvel::Data::PFloat>("_phase")->Set(0.5f, false);
    t->Props->push_back(warp);
    // An animation that has revealed every character would show them again without the hiding.
    auto anim = std::make_shared<Quorvel::Data::DataTextAnimation>(t.get());
    anim->OnNewDynamicList();
    anim->Get<Quorvel::Data::PFloat>("_animation_list/_evolution")->Set(2.0f, false);
    t->Props->push_back(anim);

    Prepare();
    root->Draw(0.0f, false);
    const auto px = t->RT->ReadRGBA8();
    const auto& info = view->Text->Info();
    ASSERT_EQ(info.characterCount, 4);
    auto alpha = [&](int i) {
        return info.meshInfo[0].colors32[static_cast<size_t>(info.characterInfo[static_cast<size_t>(i)].vertexIndex)].a;
    };
    EXPECT_EQ(alpha(0), 255);
    EXPECT_EQ(alpha(1), 255);
    EXPECT_EQ(alpha(2), 0);
    EXPECT_EQ(alpha(3), 0);

    const float rw = static_cast<float>(Quorvel::ProjectConfig::Instance().ResWidth()),
                rh = static_cast<float>(Quorvel::ProjectConfig::Instance().ResHeight());
    auto pixelOf = [&](int i) {
        const auto& c = info.characterInfo[static_cast<size_t>(i)];
        const auto& v = info.meshInfo[0].vertices;
        const glm::vec3 rt = view->WorldToRT(
            (v[static_cast<size_t>(c.vertexIndex)] + v[static_cast<size_t>(c.vertexIndex + 2)]) * 0.5f);
        return glm::ivec2(static_cast<int>(rt.x / rw * kW), static_cast<int>(rt.y / rh * kH));
    };
    // The placed characters sit on the path's line, above the middle: ink there, none in the middle rows.
    for (int i : {0, 1}) {
        const glm::ivec2 p = pixelOf(i);
        EXPECT_GT(p.y, kH * 0.6f) << i;
        EXPECT_GT(QvTest::PixelAt(px, kW, p.x, p.y)[3], 128) << i;
    }
    for (int i : {2, 3}) {
        const glm::ivec2 p = pixelOf(i);
        EXPECT_NEAR(p.y, kH / 2, 2) << "left where the layout put it";
        EXPECT_EQ(QvTest::PixelAt(px, kW, p.x, p.y)[3], 0) << i;
    }
    // Drawing again gives the same picture: modifiers start from the fresh layout every frame.
    root->Draw(0.0f, false);
    EXPECT_EQ(t->RT->ReadRGBA8(), px);
}

TEST_F(TextLayerTest, CounterReplacesTheTextUnlessHiddenAndDeletingAnEntryIsUndoable) {
    auto t = Layer("Hi");
    ASSERT_TRUE(view);
    auto counter = std::make_shared<Quorvel::Data::DataTextCounter>(t.get());
    counter->Get<Quorvel::Data::PFloat>("_counter_progress")->Set(0.07f, false);
    counter->Get<Quorvel::Data::PBool>("_counter_padzero")->SetBoolean(true);
    t->Props->push_back(counter);
    view->UpdateText(0.0f);
    EXPECT_EQ(view->Text->text, "007");
    counter->Hided = true;
    view->UpdateText(0.0f);
    EXPECT_EQ(view->Text->text, "Hi");

    // The view hands the animation's pipes back; deleting its entry is one undoable edit.
    auto anim = std::make_shared<Quorvel::Data::DataTextAnimation>(t.get());
    anim->OnNewDynamicList();
    t->Props->push_back(anim);
    std::vector<Quorvel::Text::TextPipe> pipes;
    view->UpdateText(0.0f, &pipes);
    EXPECT_EQ(pipes.size(), 1u);
    auto& ops = Quorvel::Ops::OPManager::Main();
    ops.Reset();
    auto list = anim->Get<Quorvel::Data::PList>("_animation_list");
    auto entry = list->Get<Quorvel::Data::PList>(2);
    anim->OnDeleteDynamicList(*entry);
    ASSERT_TRUE(ops.RunAll());
    EXPECT_EQ(list->Count(), 2u);
    view->UpdateText(0.0f, &pipes);
    EXPECT_TRUE(pipes.empty());
    ops.Undo();
    ASSERT_TRUE(ops.RunAll());
    EXPECT_EQ(list->Count(), 3u);
    ops.Reset();
}

// `quorvel --export` draws text layers as the editor does: white text on the black project.
TEST_F(TextLayerTest, TheExportCommandDrawsTextLayers) {
    auto t = Layer("HI");
    ASSERT_TRUE(prop && view);
    prop->Get<Quorvel::Data::PFloat>("_font_size")->Set(1.0f, false);
    auto setting = root->GetProp<Quorvel::Data::DataProjectSetting>();
    setting->ProjectGUID = "7e470000-0000-4000-8000-0000000000e1";
    setting->ProjectName = "Words";
    root->TimeLine->Duration = root->TimeLine->End = 0.2f;
    t->TimeLine->Duration = t->TimeLine->End = 0.2f;
    ASSERT_TRUE(Quorvel::Project::FileManager::Main().SaveProject(false, false));
    const fs::path out = fs::path(setting->ProjectPath()) / "words.mp4";
    const std::string run = std::string("'") + QvTest::QuorvelBin() + "' --export '" + setting->ProjectPath() +
                            "' --out '" + out.string() + "' 2>&1";
    std::string log;
    FILE* p = popen(run.c_str(), "r");
    ASSERT_TRUE(p);
    char buf[512];
    while (fgets(buf, sizeof buf, p)) log += buf;
    ASSERT_EQ(pclose(p), 0) << log;
    // The first frame as grey levels: the letters are the bright pixels.
    const std::string grey = "ffmpeg -v error -i '" + out.string() +
                             "' -frames:v 1 -f rawvideo -pix_fmt gray - 2>/dev/null";
    p = popen(grey.c_str(), "r");
    ASSERT_TRUE(p);
    size_t bright = 0, total = 0;
    int c;
    while ((c = fgetc(p)) != EOF) {
        ++total;
        bright += c > 128;
    }
    pclose(p);
    ASSERT_GT(total, 0u) << log;
    EXPECT_GT(bright, total / 1000) << "no text in the exported frame\n" << log;
}

} // namespace

TEST_F(TextLayerTest, AnimatingCharactersRunThroughTheEffectAtTheirProgress) {
    auto t = Layer("ABCDEFGH");
    ASSERT_TRUE(view);
    prop->Get<Quorvel::Data::PFloat>("_font_size")->Set(1.0f, false);
    auto anim = std::make_shared<Quorvel::Data::DataTextAnimation>(t.get());
    anim->OnNewDynamicList();
    anim->Get<Quorvel::Data::PFloat>("_animation_list/_evolution")->Set(0.5f, false);
    std::dynamic_pointer_cast<Quorvel::Data::AnimParam>(anim->GetParam("_effect2"))->Set(3.0f, false); // glow
    t->Props->push_back(anim);
    Prepare();
    auto target = Engine::RenderTexture::Create(kW, kH, 0);
    // One 2D draw of the layer in a drawing step of its own; its run commands come back.
    auto draw = [&] {
        Quorvel::Renderer::RenderManager::BeginRender();
        view->Render2D(t->RT, target);
        Quorvel::Renderer::RenderManager::EndRender();
        return Quorvel::Renderer::RenderManager::SharedCommandBuffer->LastRun();
    };
    const std::string run = draw();
    std::vector<Quorvel::Text::TextPipe> pipes;
    view->UpdateText(0.0f, &pipes);
    ASSERT_FALSE(pipes.empty());
    const auto& pipe = pipes.front();
    ASSERT_FALSE(pipe.CurChars.empty()) << "the evolution leaves characters in flight";
    EXPECT_EQ(view->ScratchMeshCount(), pipe.CurChars.size() + 1);
    // "_start_glow" 1 and "_end_glow" 1.8: each character glows by its clamped progress.
    for (float p : pipe.CurPs) {
        char line[96];
        std::snprintf(line, sizeof line, "SetGlobalFloat _BloomIntensity = %f",
                      1.0f + std::clamp(p, 0.0f, 1.0f) * 0.8f);
        EXPECT_NE(run.find(line), std::string::npos) << line << "\n" << run;
    }
    EXPECT_NE(run.find("ReleaseTemporaryRT TextNonEffect"), std::string::npos);
    // The text is still there: the characters at rest drawn once, the glowing ones over them.
    EXPECT_GE(QvTest::InkBounds(target->ReadRGBA8(), kW, kH)[2], 0);

    // A frame with none in flight keeps the larger scratch buffer and draws the plain part only.
    const size_t grown = view->ScratchMeshCount();
    anim->Get<Quorvel::Data::PFloat>("_animation_list/_evolution")->Set(2.0f, false);
    const std::string calm = draw();
    EXPECT_EQ(view->ScratchMeshCount(), grown);
    EXPECT_EQ(calm.find("_BloomIntensity"), std::string::npos);
    EXPECT_NE(calm.find("TextNonEffect"), std::string::npos);

    // The blur kind blurs each character by its own radius into "_bluredTex".
    std::dynamic_pointer_cast<Quorvel::Data::AnimParam>(anim->GetParam("_effect2"))->Set(1.0f, false);
    anim->Get<Quorvel::Data::PFloat>("_animation_list/_evolution")->Set(0.5f, false);
    const std::string blur = draw();
    size_t released = 0;
    for (size_t at = blur.find("ReleaseTemporaryRT _bluredTex"); at != std::string::npos;
         at = blur.find("ReleaseTemporaryRT _bluredTex", at + 1))
        ++released;
    EXPECT_EQ(released, pipe.CurChars.size());
}

TEST_F(TextLayerTest, TheGlitchAndDirectionalBlurKindsHandTheirSettingsToTheEffects) {
    auto t = Layer("ABCDEFGH");
    ASSERT_TRUE(view);
    prop->Get<Quorvel::Data::PFloat>("_font_size")->Set(1.0f, false);
    auto anim = std::make_shared<Quorvel::Data::DataTextAnimation>(t.get());
    anim->OnNewDynamicList();
    anim->Get<Quorvel::Data::PFloat>("_animation_list/_evolution")->Set(0.5f, false);
    t->Props->push_back(anim);
    Prepare();
    auto target = Engine::RenderTexture::Create(kW, kH, 0);
    auto draw = [&](float kind) {
        auto effect2 = std::dynamic_pointer_cast<Quorvel::Data::AnimParam>(anim->GetParam("_effect2"));
        // The directional-blur kind has no option: only an expression reaches it.
        effect2->ExpressionEnabled = kind > 3.0f;
        if (kind > 3.0f) effect2->SetExpression("_val = 4");
        else effect2->Set(kind, false);
        Quorvel::Renderer::RenderManager::BeginRender();
        view->Render2D(t->RT, target);
        Quorvel::Renderer::RenderManager::EndRender();
        return Quorvel::Renderer::RenderManager::SharedCommandBuffer->LastRun();
    };
    struct Case {
        float kind;
        std::vector<const char*> lines;
    };
    const Case cases[] = {
        {2.0f,
         {"SetGlobalFloat _width = 0.700000", "SetGlobalFloat _offset = 0.850000", "SetGlobalFloat _speed = 2.000000"}},
        {4.0f, {"SetGlobalFloat _direction = 90.000000", "SetGlobalFloat _samples = 200.000000"}},
    };
    for (const Case& c : cases) {
        const std::string run = draw(c.kind);
        for (const char* line : c.lines) EXPECT_NE(run.find(line), std::string::npos) << line << "\n" << run;
    }
    // The blur radius the pass sets follows each character's progress and is the last word.
    std::vector<Quorvel::Text::TextPipe> pipes;
    view->UpdateText(0.0f, &pipes);
    ASSERT_FALSE(pipes.empty());
    ASSERT_FALSE(pipes.front().CurChars.empty());
    const std::string run = draw(4.0f);
    const float q = std::clamp(pipes.front().CurPs.front(), 0.0f, 1.0f);
    char radius[64];
    std::snprintf(radius, sizeof radius, "SetGlobalFloat _radius = %f\n", 1.0f - q); // "_start_blur" 1 to "_end_blur" 0
    const size_t at = run.find(radius);
    ASSERT_NE(at, std::string::npos) << radius << run;
    EXPECT_LT(run.rfind("SetGlobalFloat _radius = 20.000000", at), at) << "after the prop's own value";
}

TEST_F(TextLayerTest, AFirstGenerationTextLayerFromAnOldProjectDrawsItsText) {
    // A layer as older versions saved it: the first-generation prop without the groups later
    // versions added (bevel, glow, shadow, outline, path warp, animation).
    auto old = Node::New<Quorvel::Logic::NodeViewText>("x");
    old->Name = "Old text";
    root->AddChild(old);
    Prepare();
    auto legacy = old->GetProp<Quorvel::Data::DataText>(true);
    ASSERT_TRUE(legacy);
    legacy->Get<Quorvel::Data::PText>("_text")->Text = "HI";
    legacy->Get<Quorvel::Data::PFloat>("_font_size")->Set(1.0f, false);
    legacy->Get<Quorvel::Data::PColor>("_text_fill/_fill_color")->Color = Quorvel::Data::Color(1, 0, 0, 1);
    Quorvel::Data::ParamMap kept;
    for (const auto& [name, p] : legacy->Params)
        if (name != "_bevel" && name != "_glow" && name != "_shadow" && name != "_outline" && name != "_path_warp" &&
            name != "_text_animation")
            kept.set(name, p);
    legacy->Params = kept;
    ASSERT_NO_FATAL_FAILURE(Reopen("old-text.json"));
    auto layer = std::dynamic_pointer_cast<Quorvel::Logic::NodeViewText>(root->Children().back());
    ASSERT_TRUE(layer);
    auto prop2 = layer->GetProp<Quorvel::Data::DataText>(true);
    ASSERT_TRUE(prop2);
    EXPECT_FALSE(prop2->GetParam("_bevel"));
    Prepare();
    root->Draw(0.0f, false);
    const auto px = layer->RT->ReadRGBA8();
    const auto ink = QvTest::InkBounds(px, kW, kH);
    ASSERT_GE(ink[2], 0) << "no text in the old layer's target";
    EXPECT_NEAR((ink[0] + ink[2]) / 2.0f, kW / 2.0f, 2.0f) << "centred, as its alignment says";
    // The H's left stem, one pixel inside its edge, is red: the face colour is the fill colour.
    const auto stem = QvTest::PixelAt(px, kW, ink[0] + 1, (ink[1] + ink[3]) / 2);
    EXPECT_GT(stem[0], 200) << stem[0] << " " << stem[1] << " " << stem[2] << " " << stem[3];
    EXPECT_LT(stem[1], 40);
    // The groups the old file lacks are switched off in the material.
    auto* view = layer->GetRenderer() ? dynamic_cast<ViewText*>(layer->GetRenderer()) : nullptr;
    ASSERT_TRUE(view && view->Mat());
    EXPECT_EQ(view->Mat()->GetInt("_enable_bevel", -1), 0);
    EXPECT_EQ(view->Mat()->GetInt("_enable_shadow", -1), 0);
    EXPECT_FLOAT_EQ(view->Mat()->GetFloat("_OutlineWidth", -1.0f), 0.0f);
}

// User fonts as people have them: a collection (".ttc", as most CJK system fonts come) and files
// named in capitals (".TTF", ".OTF"). Each is offered by the font choice, found by the import, and
// drawn as the layer's own font (its first face for the collection), with no font-missing dialog.
TEST_F(TextLayerTest, ACollectionAndCapitalisedFontFilesAreOfferedAndDrawn) {
    const fs::path custom = Quorvel::Env::CustomFontDir();
    std::error_code ec;
    fs::create_directories(custom, ec);
    const struct {
        const char* file;
        const char* system; // the installed font it is a copy of
        const char* text;
    } fonts[] = {{"Collection.ttc", kCJK, "中文"}, {"Shout.TTF", kLatin, "HI"}, {"Loud.OTF", kLatin, "HI"}};
    for (const auto& f : fonts) {
        fs::remove(custom / f.file, ec);
        fs::create_symlink(Engine::FindSystemFont(f.system), custom / f.file, ec);
        ASSERT_FALSE(ec) << f.file;
    }
    auto t = Layer("A");
    ASSERT_TRUE(view);
    auto font = prop->Get<Quorvel::Data::PEnum>("_font");
    auto tree = Quorvel::UI::ExplorerData::OptionTree("explorer/font");
    ASSERT_TRUE(tree);
    for (const auto& f : fonts) {
        SCOPED_TRACE(f.file);
        EXPECT_GE(tree->GetFontIndex((custom / f.file).string()), 0) << "the import finds the font it copied";
        font->ReloadExtra();
        int leaf = -1;
        for (size_t i = 0; i < font->Option->size(); ++i)
            if (fs::path((*font->Option)[i].name).filename() == f.file) leaf = static_cast<int>(i);
        ASSERT_GE(leaf, 0) << "offered by the font choice";
        infos.clear();
        prop->Get<Quorvel::Data::PText>("_text")->Text = f.text;
        font->Set(static_cast<float>(leaf), false);
        prop->OnDataChanged("_font", Quorvel::Data::EDataChange{});
        EXPECT_EQ(font->PickedFont, f.file);
        EXPECT_FALSE(view->FontMissing());
        EXPECT_TRUE(infos.empty()) << infos.front().title;
        ASSERT_TRUE(view->FontAsset());
        EXPECT_EQ(view->FontAsset()->Face()->FamilyName(), Face(f.system)->FamilyName());
        EXPECT_EQ(prop->MissingCharacters, "");
        prop->Get<Quorvel::Data::PFloat>("_font_size")->Set(1.0f, false);
        Prepare();
        root->Draw(0.0f, false);
        EXPECT_GE(QvTest::InkBounds(t->RT->ReadRGBA8(), kW, kH)[2], 0) << "the text is drawn";
    }
    for (const auto& f : fonts) fs::remove(custom / f.file, ec);
}

// Text the font cannot draw is named by the row's warning also when it arrives with a project or
// template that is opened, not only while it is typed.
TEST_F(TextLayerTest, MissingCharactersOfAnOpenedProjectAreListedForTheRowsWarning) {
    Layer("A中B");
    ASSERT_TRUE(view);
    prop->MissingCharacters = ""; // saved where the font had them, or by another program
    auto& services = TextViewServices::Get();
    services.HasVisibleRow = [](const Quorvel::Data::NData&) { return false; }; // no row while opening
    warnings.clear();
    ASSERT_NO_FATAL_FAILURE(Reopen("missing/project.json"));
    Prepare();
    auto layer = std::dynamic_pointer_cast<NodeViewText2>(root->Children().back());
    ASSERT_TRUE(layer && layer->GetRenderer());
    auto opened = layer->GetProp<DataText2>(true);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->MissingCharacters, "中");
    EXPECT_TRUE(warnings.empty()) << "no row to warn in yet";
    // Once the row shows, the check warns as it does while typing.
    services.HasVisibleRow = [](const Quorvel::Data::NData&) { return true; };
    layer->TextView()->ResetText(false);
    ASSERT_FALSE(warnings.empty());
    EXPECT_EQ(warnings.back().text, Quorvel::Extension::LocString("_info_font_character_missing") + "【中】");
}
