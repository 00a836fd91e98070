/*
 * Checks how effect assets are found, read and refused, without drawing a picture. A path must
 * first pass CheckPath; Load then turns the JSON file behind it into a shared asset with class,
 * shader, textures and parameters, and Instantiate makes a separate effect object from that asset.
 * Load remembers its results, misses included, so the tests that write their own assets do it
 * under a TempAssets, which switches the resource root and clears the cache when it is made and
 * when it goes. The catalogue tests read the real resource folder instead.
 */
#include "support/BuildPaths.h"
#include "EffectFixture.h"

#include "engine/gpu/Shader.h"
#include "props/effects/AEClassRegistry.h"
#include "props/effects/AESinglePass.h"
#include "project/EffectPaths.h"

using namespace QvTest;
using Quorvel::AE::AEClassRegistry;
using Quorvel::AE::AssetEffect;
using Quorvel::AE::EffectAssets;

// Three shapes pass: _Effect/name, _Effect/_AssetStore/group/name and _Fill/group/name. The
// allowed depth therefore depends on the root, which is why _Effect/_LayerStyles2 passes with two
// parts while _Fill/_SolidColor does not.
TEST(EffectPathCheck, OnlyTheCatalogueFormsPass) {
    struct Case {
        const char* path;
        bool accepted;
    };
    // After the accepted rows come the refusals: parent folders, absolute paths, backslashes,
    // empty parts, a dot or space inside a name, a part without its leading underscore, a wrong
    // depth, and an unknown root.
    const Case cases[] = {
        {"_Effect/_AssetStore/_Blur/_GaussianBlur", true},
        {"_Effect/_LayerStyles2", true},
        {"_Fill/_Pattern/_SolidColor", true},
        {"_Fill/_AudioVisualization/_Bars", true},
        {"_Effect/_AssetStore/_Stylize/_FilmCutting_BW", true},
        {"", false},
        {"_Fill/_Pattern/../_Pattern/_SolidColor", false},
        {"_Effect/..", false},
        {"../effects/_Effect/_Tint", false},
        {"/_Effect/_Tint", false},
        {"/etc/passwd", false},
        {"_Effect\\_Tint", false},
        {"_Fill\\..\\..\\secret", false},
        {"_Effect/_Tint/", false},
        {"_Effect//_Tint", false},
        {"_Effect/_Tint.json", false},
        {"_Effect/_Ti nt", false},
        {"_Effect/Tint", false},
        {"_Effect", false},
        {"_Effect/_AssetStore", false},
        {"_Effect/_AssetStore/_Blur", false},
        {"_Effect/_Blur/_GaussianBlur", false},
        {"_Effect/_AssetStore/_Blur/_GaussianBlur/_More", false},
        {"_Fill/_SolidColor", false},
        {"_Other/_Pattern/_SolidColor", false},
        {"_View/_Text", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // CheckPath answers with the reason for refusing, so an empty string means accepted. The
        // reason is printed when a row fails.
        EXPECT_EQ(EffectAssets::CheckPath(c.path).empty(), c.accepted) << EffectAssets::CheckPath(c.path);
    }
}

TEST(EffectPathCheck, ARefusedPathIsNeverOpenedEvenWhenItWouldReachAnAsset) {
    LogCapture log;
    const std::string sneaky = "_Fill/_Pattern/../_Pattern/_SolidColor";
    EXPECT_EQ(EffectAssets::Load(sneaky), nullptr);
    EXPECT_TRUE(log.Contains("effect path refused (parent folder): " + sneaky));
    // The folder trick above would resolve to this same asset. Loading it by its plain path proves
    // the file exists, so the null came from the path check and not from a missing file.
    EXPECT_NE(EffectAssets::Load("_Fill/_Pattern/_SolidColor"), nullptr);
}

// The catalogue paths whose look is still a marked stand-in.
const std::vector<std::string>& StandIns() {
    // While the list is empty, the catalogue test expects StandIn to be false for every path and
    // accepts no _PassThrough shader. A path added here must have StandIn set in its asset, and
    // its shader name is no longer checked.
    static const std::vector<std::string> standIns = {};
    return standIns;
}

TEST(EffectCatalogue, EveryPathResolvesToALoadableAsset) {
    const auto all = Quorvel::Project::EffectPaths::All();
    // A floor on the size, so that an empty or truncated catalogue can't pass by giving the loop
    // nothing to check.
    ASSERT_GT(all.size(), 80u);
    for (const auto& path : all) {
        SCOPED_TRACE(path);
        auto asset = EffectAssets::Load(path);
        ASSERT_NE(asset, nullptr);
        // The name is the last part of the path: _Effect/_AssetStore/_Blur/_GaussianBlur gives
        // _GaussianBlur.
        EXPECT_EQ(asset->Name, path.substr(path.rfind('/') + 1));
        EXPECT_TRUE(AEClassRegistry::Has(asset->ClassName));
        ASSERT_NE(asset->Shader, nullptr);
        // A fallback shader is an object too, so the null check alone would not notice a shader
        // that failed to load.
        EXPECT_FALSE(asset->Shader->IsFallback());
        EXPECT_GE(asset->Shader->PassCount(), 1);
        const bool real = std::count(StandIns().begin(), StandIns().end(), path) == 0;
        EXPECT_EQ(asset->StandIn, !real);
        if (real) EXPECT_NE(asset->Shader->Name(), "Quorvel/Effects/_PassThrough");
        auto instance = EffectAssets::Instantiate(path);
        ASSERT_NE(instance, nullptr);
        EXPECT_EQ(instance->Name, asset->Name);
    }
    // Every asset file is a catalogue path: nothing extra is shipped.
    size_t files = 0;
    for (const auto& e : fs::recursive_directory_iterator(fs::path(QvTest::ResourceDir()) / "effects")) {
        if (!e.is_regular_file()) continue;
        ++files;
        // Turns a file back into a catalogue path: effects/_Effect/_Tint.json becomes
        // _Effect/_Tint. generic_string keeps forward slashes, the only separator the catalogue
        // uses.
        std::string rel =
            fs::relative(e.path(), fs::path(QvTest::ResourceDir()) / "effects").replace_extension().generic_string();
        EXPECT_TRUE(Quorvel::Project::EffectPaths::IsCurrent(rel)) << rel;
    }
    // Equal counts close the comparison from the other side: a path listed twice loads both times,
    // but has only one file.
    EXPECT_EQ(files, all.size());
}

TEST(EffectCatalogue, AnAssetNamesItsClassAndDefaultsToTheBase) {
    auto stripes = EffectAssets::Instantiate("_Fill/_Pattern/_Stripes");
    EXPECT_NE(dynamic_cast<Quorvel::AE::AESinglePass*>(stripes.get()), nullptr);
    auto invert = EffectAssets::Instantiate("_Effect/_AssetStore/_Stylize/_Invert");
    ASSERT_NE(invert, nullptr);
    EXPECT_EQ(dynamic_cast<Quorvel::AE::AESinglePass*>(invert.get()), nullptr);
    // The cast above only rules out AESinglePass; typeid demands exactly the base class. It needs
    // the object itself, hence the null check before it.
    EXPECT_EQ(typeid(*invert), typeid(AssetEffect));
    // Two instances share the descriptors and shader but not the material.
    auto other = EffectAssets::Instantiate("_Effect/_AssetStore/_Stylize/_Invert");
    EXPECT_EQ(invert->Params, other->Params);
    EXPECT_EQ(invert->Shader, other->Shader);
    EXPECT_NE(invert->Mat(), other->Mat());
    // Asking twice must give the same material, so values set on it are still there at the next
    // call.
    EXPECT_EQ(invert->Mat(), invert->Mat());
    EXPECT_EQ(AEClassRegistry::Create("AENoSuchClass"), nullptr);
}

// The name alone decides, so a bare AssetEffect with no asset behind it is enough. The match is
// exact and case-sensitive: _squeeze doesn't wrap.
TEST(EffectCatalogue, TextureWrapBelongsToTwoNames) {
    AssetEffect ae;
    for (const char* name : {"_Tunnel", "_Squeeze"}) {
        ae.Name = name;
        EXPECT_TRUE(ae.UseTextureWrap()) << name;
    }
    for (const char* name : {"_Twirl", "_squeeze", ""}) {
        ae.Name = name;
        EXPECT_FALSE(ae.UseTextureWrap()) << name;
    }
}

TEST(EffectAssetFormat, BrokenAssetsAreRefusedWithAReason) {
    TempAssets tmp;
    struct Case {
        const char* path;
        const char* json; // null: no file
        const char* logged;
    };
    // Each row breaks one thing and keeps the rest usable, so the logged reason points at that
    // fault. _BadClass, for example, names a shader that does load.
    const Case cases[] = {
        {"_Effect/_NotJson", "{ this is not json", "effect asset _Effect/_NotJson can't be read"},
        {"_Effect/_BadClass", R"({"Class":"AENope","Shader":"Quorvel/Effects/_Invert"})",
         "names an unknown class AENope"},
        {"_Effect/_NoShader", R"({"Class":"AssetEffect","Shader":"Quorvel/Effects/_Missing"})",
         "shader Quorvel/Effects/_Missing does not load"},
        {"_Effect/_EscapingShader", R"({"Shader":"Quorvel/../../x"})", "names no usable shader"},
        {"_Effect/_NoTexture", R"({"Shader":"Quorvel/Effects/_Invert","Textures":["effects/Textures/none"]})",
         "can't load texture effects/Textures/none"},
        {"_Effect/_Absent", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // A row without JSON writes no file. A missing asset gives null silently, while a present
        // but broken one must also log why.
        if (c.json) tmp.Asset(c.path, c.json);
        LogCapture log;
        EXPECT_EQ(EffectAssets::Load(c.path), nullptr);
        if (c.logged) EXPECT_TRUE(log.Contains(c.logged));
        else EXPECT_TRUE(log.Empty());
        // A miss is remembered: no second probe, no second message.
        LogCapture again;
        // Without the remembered miss, a caller asking again for a broken asset would fill the log
        // with the same message.
        EXPECT_EQ(EffectAssets::Load(c.path), nullptr);
        EXPECT_TRUE(again.Empty());
    }
}

TEST(EffectAssetFormat, DescriptorsTexturesAndCubemapsAreRead) {
    TempAssets tmp;
    // The two images differ in size, so width 2 and height 3 below show that the textures were
    // kept in order. One is named without its extension and one with it; both must load.
    tmp.Image("effects/Textures/a.tga", 2, 2, 255, 0, 0);
    tmp.Image("effects/Textures/b.tga", 1, 3, 0, 255, 0);
    tmp.Asset("_Effect/_AssetStore/_Test/_Full", R"({
        "Class": "AESinglePass", "Shader": "Quorvel/Effects/_Invert",
        "Textures": ["effects/Textures/a", "effects/Textures/b.tga"], "Cubemaps": ["effects/Textures/a"],
        "Params": [
          {"Name": "_amount", "Type": 0, "Float": 0.25, "FloatMin": 0, "FloatMax": 2, "Clamp": true},
          {"Name": "_mode", "Type": 4, "Float": 1, "Enums": ["_A", "_B"]},
          {"Name": "_on", "Group": "_extra", "Type": 7, "Float": 1, "GroupEnableByMe": true},
          {"Name": "_tint", "Group": "_extra", "Type": 3, "Color": {"r": 0.5, "g": 0.25, "b": 1, "a": 1}}
        ],
        "StandIn": true, "Note": "made by a test"})");
    auto asset = EffectAssets::Load("_Effect/_AssetStore/_Test/_Full");
    ASSERT_NE(asset, nullptr);
    EXPECT_EQ(asset->Name, "_Full");
    EXPECT_EQ(asset->ClassName, "AESinglePass");
    EXPECT_TRUE(asset->StandIn);
    ASSERT_EQ(asset->Textures.size(), 2u);
    EXPECT_EQ(asset->Textures[0]->Width(), 2);
    EXPECT_EQ(asset->Textures[1]->Height(), 3);
    EXPECT_EQ(asset->Cubemaps.size(), 1u);
    ASSERT_EQ(asset->Params.size(), 4u);
    EXPECT_EQ(asset->Params[0]->Name, "_amount");
    EXPECT_FLOAT_EQ(asset->Params[0]->Float, 0.25f);
    EXPECT_TRUE(asset->Params[0]->Clamp);
    // The type is stored as a number; the 4 in the JSON must arrive as Enum.
    EXPECT_EQ(asset->Params[1]->Type, Quorvel::Data::EParam::Enum);
    EXPECT_EQ(asset->Params[1]->Enums, (std::vector<std::string>{"_A", "_B"}));
    EXPECT_EQ(asset->Params[3]->Group, "_extra");
    // Red, green and blue were written with different values, so a mix-up between them would show
    // here.
    EXPECT_FLOAT_EQ(asset->Params[3]->Color.g, 0.25f);
}
