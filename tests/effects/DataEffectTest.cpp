#include "EffectFixture.h"

#include "core/Env.h"
#include "core/Extension.h"
#include "model/params/PBool.h"
#include "model/params/PColor.h"
#include "model/params/PFloat.h"
#include "model/params/ParamServices.h"
#include "props/effects/AEClassRegistry.h"
#include "props/effects/AESinglePass.h"


using namespace QvTest;
using Quorvel::AE::AEClassRegistry;
using Quorvel::AE::AssetEffect;
using Quorvel::Data::NData;
using Quorvel::Data::PFloat;

namespace {

// Counts the life-cycle calls that reach an instance.
struct CountingEffect : AssetEffect {
    // Static because the registry's factory makes the instances inside the prop. The totals run on
    // across successive instances, which is how a test tells a rebuilt instance from a kept one.
    static inline int inits = 0, releases = 0, resets = 0;
    // The owning prop's parameter count at each Init, in call order; it shows whether the
    // parameters existed before the instance was initialised.
    static inline std::vector<size_t> paramsAtInit;
    static void Clear() {
        inits = releases = resets = 0;
        paramsAtInit.clear();
    }
    // The base Init runs first, then the call is recorded. A null data pointer is recorded as 0
    // parameters.
    void Init(NData* data) override {
        AssetEffect::Init(data);
        ++inits;
        paramsAtInit.push_back(data ? data->Params.size() : 0);
    }
    void Release() override { ++releases; }
    void ResetForPlaying() override { ++resets; }
};

// Stands in for an inner mask: counts what the host forwards to it.
class FakeMask : public NData {
    // Together with the registration below, this lets a mask that was saved inside a prop be read
    // back as this class.
    QV_SERIAL_CLASS(FakeMask)
    FakeMask() = default;
    int fixes = 0, resolutions = 0, fetches = 0, added = 0, removed = 0;
    // Starts at -1 so that a fetch that never arrived differs from the 1.5 the test sends.
    float lastFetch = -1;
    // Keeps the base behaviour and counts on top of it; the three overrides below only count.
    void OnFixRef(Quorvel::Logic::NodeBase* node) override {
        NData::OnFixRef(node);
        ++fixes;
    }
    void ResetResolution() override { ++resolutions; }
    void OnFetched(float wtime) override {
        ++fetches;
        lastFetch = wtime;
    }
    // One counter for each direction: true raises added, false raises removed.
    void OnAddedOrRemoved(bool a) override { ++(a ? added : removed); }
};
QV_SERIAL_REGISTER(FakeMask, "QvTest.FakeMask", NData) {}

// Has no asset until a test writes one through TempAssets, so that has to happen before a prop is
// built on it.
constexpr const char* kCounting = "_Effect/_AssetStore/_Test/_Counting";

class DataEffectTest : public EffectTest {
protected:
    // The class has to be registered before a prop is built, because the test assets name it in
    // their "Class" field. The counters are cleared here since static values would otherwise carry
    // over from the test before.
    void SetUp() override {
        EffectTest::SetUp();
        AEClassRegistry::Register("TestCountingEffect", [] { return std::make_shared<CountingEffect>(); });
        CountingEffect::Clear();
        layer = Fill(root, {1, 0, 0, 1}, "L");
    }
    // The props get this node as a raw pointer; the shared pointer here keeps it alive while they
    // use it.
    std::shared_ptr<Quorvel::Logic::NodeFill> layer;
};


} // namespace

// The constructor makes one parameter for each descriptor, in the asset's order, and only then
// initialises the instance. A paramsAtInit of exactly {3} proves two things: all three parameters
// were there, and Init ran once.
TEST_F(DataEffectTest, ParametersComeFromTheDescriptorsBeforeInit) {
    TempAssets tmp;
    tmp.Asset(kCounting, R"({"Class":"TestCountingEffect","Shader":"Quorvel/Effects/_Invert","Params":[
        {"Name":"_amount","Type":0,"Float":0.5,"FloatMin":0,"FloatMax":1},
        {"Name":"_tint","Type":3,"Color":{"r":0,"g":1,"b":0,"a":1}},
        {"Name":"_steps","Type":6,"Float":3,"FloatMin":1,"FloatMax":9}]})");
    DataEffect e(kCounting, layer.get());
    std::vector<std::string> keys;
    for (auto& [k, p] : e.Params) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"_amount", "_tint", "_steps"}));
    EXPECT_EQ(CountingEffect::paramsAtInit, std::vector<size_t>{3});
    EXPECT_FLOAT_EQ(e.Get<PFloat>("_amount")->Eval(), 0.5f);
    // Type 6 also yields a PFloat, told apart by its snapping to whole numbers.
    EXPECT_TRUE(e.Get<PFloat>("_steps")->SnapToInt);
    // AE hands out the instance made by the constructor; it never rebuilds the parameters.
    auto* ae = e.AE();
    ASSERT_NE(ae, nullptr);
    // Emptying the list makes a rebuild visible: if AE() made the parameters again, Params would
    // not stay empty, and a new instance would raise inits to 2.
    e.Params.clear();
    EXPECT_EQ(e.AE(), ae);
    EXPECT_TRUE(e.Params.empty());
    EXPECT_EQ(CountingEffect::inits, 1);
}

// Follows one prop through removal, adding, adding again and OnFixRef. The inits run 1
// (constructor), 2 (added), 2 (added again), 3 (references fixed); the releases run 1 at removal
// and 2 when OnFixRef replaces the second instance.
TEST_F(DataEffectTest, RemovalDropsTheInstanceAndAddingMakesAFreshOne) {
    TempAssets tmp;
    tmp.Asset(kCounting, R"({"Class":"TestCountingEffect","Shader":"Quorvel/Effects/_Invert"})");
    auto e = std::make_shared<DataEffect>(kCounting, layer.get());
    auto mask = std::make_shared<FakeMask>();
    e->SetMask(mask);
    EXPECT_EQ(e->GetMask(), mask);

    e->ResetForPlaying();
    EXPECT_EQ(CountingEffect::resets, 1);
    // The argument false means removal: the instance is released, and the mask hears of the
    // removal too.
    e->OnAddedOrRemoved(false);
    EXPECT_EQ(CountingEffect::releases, 1);
    EXPECT_EQ(mask->removed, 1);
    // Without an instance the name is the path, and nothing reaches an instance.
    EXPECT_EQ(e->GetName(), kCounting);
    e->ResetForPlaying();
    EXPECT_EQ(CountingEffect::resets, 1);
    e->OnAddedOrRemoved(true);
    EXPECT_EQ(CountingEffect::inits, 2);
    EXPECT_EQ(mask->added, 1);
    // With an instance back in place, the name is the localised last segment of the path instead
    // of the whole path.
    EXPECT_EQ(e->GetName(), Quorvel::Extension::LocString("_Counting"));
    // Being added again while an instance exists keeps it.
    e->OnAddedOrRemoved(true);
    EXPECT_EQ(CountingEffect::inits, 2);

    // Fixing references again makes a new instance and releases the old one.
    e->OnFixRef(layer.get());
    EXPECT_EQ(CountingEffect::inits, 3);
    EXPECT_EQ(CountingEffect::releases, 2);
    EXPECT_EQ(mask->fixes, 1);

    // Resolution changes and fetched frames reach only the mask.
    e->ResetResolution();
    e->OnFetched(1.5f);
    EXPECT_EQ(mask->resolutions, 1);
    EXPECT_EQ(mask->fetches, 1);
    EXPECT_FLOAT_EQ(mask->lastFetch, 1.5f);
    // Still the 1 from the call before the removal, so neither the rebuilds nor the two calls
    // above reset an instance.
    EXPECT_EQ(CountingEffect::resets, 1);
}

TEST_F(DataEffectTest, MaskOfferedExceptForTheKeyAndLayerMasks) {
    struct Case {
        const char* path;
        bool hasMask;
    };
    // A luma key still offers a mask although the chroma key does not. The last path would give
    // false if the comparison ignored case.
    const Case cases[] = {
        {"_Effect/_ChromaKey", false},
        {"_Effect/_LayerMask", false},
        {"_Effect/_LumaKey", true},
        {"_Effect/_AssetStore/_Stylize/_Invert", true},
        {"_Effect/_AssetStore/_Nope/_chromakey", true}, // the test is case-sensitive
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        DataEffect e(c.path, layer.get());
        EXPECT_EQ(e.HasMask(), c.hasMask);
    }
}

TEST_F(DataEffectTest, PresetFolderManualPageAndWarning) {
    DataEffect glow("_Effect/_AssetStore/_Shine/_Glow", layer.get());
    // The type name, an underscore and the last path segment are joined. The segment brings an
    // underscore of its own, hence two in a row: DataEffect + _ + _Glow.
    EXPECT_EQ(glow.GetPresetFolder(), "DataEffect__Glow");

    auto& services = Quorvel::Data::ParamServices::Get();
    // The services object is shared by the whole program, so its hook is kept here and put back
    // after the check. The replacement also refers to the local string asked and must not outlive
    // this test.
    auto saved = services.ManualUrl;
    std::string asked;
    services.ManualUrl = [&](const std::string& key) {
        asked = key;
        return "https://help/" + key;
    };
    DataEffect blur("_Effect/_AssetStore/_Blur/_GaussianBlur", layer.get());
    // The key is "data" followed by the last path segment in lower case: _GaussianBlur gives
    // data_gaussianblur.
    EXPECT_EQ(blur.GetManualUrl(), "https://help/data_gaussianblur");
    EXPECT_EQ(asked, "data_gaussianblur");
    services.ManualUrl = saved;

    TempAssets tmp;
    tmp.Asset("_Fill/_Procedural/_WaterCaustics3", R"({"Shader":"Quorvel/Effects/_PassThrough"})");
    DataEffect caustics("_Fill/_Procedural/_WaterCaustics3", layer.get());
    ASSERT_NE(caustics.AE(), nullptr);
    struct Case {
        Quorvel::EPlatform platform;
        DataEffect* prop;
        int level;
    };
    // Platform and effect must both match for a warning: caustics warns on Android alone, and blur
    // does not warn even there.
    const Case cases[] = {
        {Quorvel::EPlatform::Android, &caustics, 1}, {Quorvel::EPlatform::Android, &blur, 0},
        {Quorvel::EPlatform::Linux, &caustics, 0},   {Quorvel::EPlatform::Iphone, &caustics, 0},
        {Quorvel::EPlatform::Windows, &caustics, 0},
    };
    for (const auto& c : cases) {
        Quorvel::Env::SetPlatform(c.platform);
        auto [text, level] = c.prop->GetWarningInfo();
        EXPECT_EQ(level, c.level);
        EXPECT_EQ(text, c.level ? Quorvel::Extension::LocString("_compability_warn") : "");
    }
    // The platform is global state too; without this line the Windows of the last case would stay
    // set for whatever runs next.
    Quorvel::Env::SetPlatform(Quorvel::EPlatform::Linux);
}

TEST_F(DataEffectTest, SavedAndReadBackKeepsPathValuesAndMask) {
    auto e = std::make_shared<DataEffect>("_Effect/_AssetStore/_Stylize/_Vignette", layer.get());
    e->Get<PFloat>("_amount")->Set(0.9f, false);
    e->Get<Quorvel::Data::PColor>("_color")->Color = Quorvel::Data::Color(0, 0, 1, 1);
    e->UseMask = true;
    e->SetMask(std::make_shared<FakeMask>());
    const std::string text = Engine::Serial::Serialize(*e);

    std::string error;
    auto back = Engine::Serial::Deserialize<DataEffect>(text, &error);
    ASSERT_NE(back, nullptr) << error;
    // Makes the instance for the stored path and passes the call on to the mask, which is why
    // fixes is 1 below.
    back->OnFixRef(layer.get());
    EXPECT_EQ(back->DataPath, e->DataPath);
    ASSERT_NE(back->AE(), nullptr);
    EXPECT_EQ(back->AE()->Name, "_Vignette");
    EXPECT_FLOAT_EQ(back->Get<PFloat>("_amount")->Eval(), 0.9f);
    EXPECT_FLOAT_EQ(back->Get<Quorvel::Data::PColor>("_color")->Color.b, 1.0f);
    EXPECT_TRUE(back->UseMask);
    // The loaded mask is a new object, not the one given to SetMask above, so its counter holds
    // only the OnFixRef call made after loading.
    auto mask = std::dynamic_pointer_cast<FakeMask>(back->GetMask());
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->fixes, 1);
}

// Stored parameters win over the asset's present list. After loading, AE()->Params shows the
// asset's single _c while the prop still holds _a and _b, with _a at the 4 set before saving and
// not at the default of 1.
TEST_F(DataEffectTest, ALoadedPropKeepsTheParametersItWasSavedWith) {
    TempAssets tmp;
    const std::string path = "_Effect/_AssetStore/_Test/_Changing";
    tmp.Asset(path, R"({"Shader":"Quorvel/Effects/_Invert","Params":[
        {"Name":"_a","Type":0,"Float":1,"FloatMax":5},{"Name":"_b","Type":7,"Float":1}]})");
    DataEffect e(path, layer.get());
    e.Get<PFloat>("_a")->Set(4.0f, false);
    const std::string text = Engine::Serial::Serialize(e);

    tmp.Asset(path, R"({"Shader":"Quorvel/Effects/_Invert","Params":[{"Name":"_c","Type":0,"Float":2,"FloatMax":5}]})");
    // The asset was rewritten under the same path; without clearing the cache, the description
    // loaded earlier could be used again and the change would go untested.
    Quorvel::AE::EffectAssets::ClearCache();
    auto back = Engine::Serial::Deserialize<DataEffect>(text);
    ASSERT_NE(back, nullptr);
    back->OnFixRef(layer.get());
    ASSERT_NE(back->AE(), nullptr);
    EXPECT_EQ(back->AE()->Params.size(), 1u);
    std::vector<std::string> keys;
    for (auto& [k, p] : back->Params) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"_a", "_b"}));
    EXPECT_FLOAT_EQ(back->Get<PFloat>("_a")->Eval(), 4.0f);
}

TEST_F(DataEffectTest, AParameterOfARenamedKeyKeepsItsStoredValueUnderTheNewKey) {
    TempAssets tmp;
    const std::string path = "_Effect/_AssetStore/_Test/_Renaming";
    tmp.Asset(path, R"({"Shader":"Quorvel/Effects/_Invert","Params":[
        {"Name":"_length","Type":0,"Float":1,"FloatMax":50},{"Name":"_b","Type":0,"Float":1,"FloatMax":5}]})");
    DataEffect e(path, layer.get());
    auto length = e.Get<PFloat>("_length");
    length->Set(7.0f, false);
    const std::string text = Engine::Serial::Serialize(e);

    // The asset renames "_length" and adds "_new"; a renamed key the prop already has stays.
    tmp.Asset(path, R"({"Shader":"Quorvel/Effects/_Invert","Params":[
        {"Name":"_radius","Type":0,"Float":20,"FloatMax":50},{"Name":"_b","Type":0,"Float":1,"FloatMax":5},
        {"Name":"_new","Type":0,"Float":3,"FloatMax":5}],
        "Renamed":[{"From":"_length","To":"_radius"},{"From":"_gone","To":"_b"}]})");
    Quorvel::AE::EffectAssets::ClearCache();
    auto back = Engine::Serial::Deserialize<DataEffect>(text);
    ASSERT_NE(back, nullptr);
    back->OnFixRef(layer.get());
    std::vector<std::string> keys;
    for (auto& [k, p] : back->Params) keys.push_back(k);
    // The new key takes the old one's place, so _radius stays ahead of _b. The second rename finds
    // no stored _gone and leaves _b alone.
    EXPECT_EQ(keys, (std::vector<std::string>{"_radius", "_b"})) << "renamed in place, nothing added";
    auto radius = back->Get<PFloat>("_radius");
    ASSERT_NE(radius, nullptr);
    // The parameter carries its name as well as being filed under a key, and the rename has to
    // change both.
    EXPECT_EQ(radius->Name, "_radius");
    // 7 is the value set before saving; 20 here would mean that the asset's default had replaced
    // it.
    EXPECT_FLOAT_EQ(radius->Eval(), 7.0f);

    // The key the stored prop lacks reaches the shader at the asset's default, before the stored ones.
    Engine::CommandBuffer cmd;
    back->SetShader(Engine::RenderTargetIdentifier("src"), cmd);
    auto lines = Lines(cmd.Dump());
    // At least three lines are needed, for _new, _radius and _b; stopping here also keeps the
    // indexing below within the list.
    ASSERT_GE(lines.size(), 3u) << cmd.Dump();
    EXPECT_EQ(lines[0], "SetGlobalFloat _new = 3.000000");
    EXPECT_EQ(lines[1], "SetGlobalFloat _radius = 7.000000");
    // Saved again, the prop stores its parameters under the current keys only.
    const std::string again = Engine::Serial::Serialize(*back);
    // The quotes are part of the search, so only the complete name matches and not a longer one
    // that contains it.
    EXPECT_NE(again.find("\"_radius\""), std::string::npos);
    EXPECT_EQ(again.find("\"_length\""), std::string::npos);
    EXPECT_EQ(again.find("\"_new\""), std::string::npos);
}

// A list the asset gained after the prop was saved: its members reach the shader at their
// defaults, not at whatever another effect left in the globals.
TEST_F(DataEffectTest, AListTheStoredPropLacksReachesTheShaderAtItsDefaults) {
    TempAssets tmp;
    const std::string path = "_Effect/_AssetStore/_Test/_NewList";
    tmp.Asset(path, R"({"Shader":"Quorvel/Effects/_Invert","Params":[{"Name":"_a","Type":0,"Float":1,"FloatMax":5}]})");
    DataEffect e(path, layer.get());
    const std::string text = Engine::Serial::Serialize(e);
    tmp.Asset(path, R"({"Shader":"Quorvel/Effects/_Invert","Params":[{"Name":"_a","Type":0,"Float":1,"FloatMax":5},
        {"Name":"_exposure","Group":"_tone","Type":0,"Float":0.5,"FloatMin":-2,"FloatMax":2}]})");
    Quorvel::AE::EffectAssets::ClearCache();
    auto back = Engine::Serial::Deserialize<DataEffect>(text);
    ASSERT_NE(back, nullptr);
    back->OnFixRef(layer.get());
    ASSERT_NE(back->AE(), nullptr);
    Engine::CommandBuffer cmd;
    back->SetShader(Engine::RenderTargetIdentifier("src"), cmd);
    // The global carries the name of the list's member, not of its group _tone, and the value is
    // the asset's default of 0.5.
    EXPECT_NE(cmd.Dump().find("SetGlobalFloat _exposure = 0.500000"), std::string::npos) << cmd.Dump();
    // Sending the default must not add the list to the prop: the text saved after SetShader still
    // lacks the group's name.
    EXPECT_EQ(Engine::Serial::Serialize(*back).find("_tone"), std::string::npos) << "never stored";
}

TEST_F(DataEffectTest, APathWithoutAssetIsLoggedAndKept) {
    struct Case {
        const char* path;
        const char* refusal; // extra message for a refused path
    };
    const Case cases[] = {
        {"_Effect/_AssetStore/_Blur/_NoSuchBlur", nullptr},
        {"_Effect/../../../etc/passwd", "effect path refused (parent folder): _Effect/../../../etc/passwd"},
        {"C:\\effects\\_Glow", "effect path refused (backslash)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Starts from an existing effect so that the prop has an _amount to lose, set to 0.75 to
        // tell it from a default.
        DataEffect saved("_Effect/_AssetStore/_Stylize/_Invert", layer.get());
        saved.Get<PFloat>("_amount")->Set(0.75f, false);
        // Swapping the path just before saving gives a stored prop whose path leads to no asset,
        // as an old project might hold.
        saved.DataPath = c.path;
        const std::string text = Engine::Serial::Serialize(saved);
        auto e = Engine::Serial::Deserialize<DataEffect>(text);
        ASSERT_NE(e, nullptr);
        // Capturing starts after the prop is read, so the messages checked below come from
        // OnFixRef.
        LogCapture log;
        e->OnFixRef(layer.get());
        EXPECT_TRUE(log.Has(std::string("can't load asset effect. maybe version patch failed?") + c.path));
        if (c.refusal) EXPECT_TRUE(log.Contains(c.refusal));
        EXPECT_EQ(e->AE(), nullptr);
        EXPECT_EQ(e->GetMaterial(), nullptr);
        EXPECT_EQ(e->GetName(), c.path);
        Engine::CommandBuffer cmd;
        e->SetShader(Engine::RenderTargetIdentifier("src"), cmd);
        // Without an instance SetShader writes nothing at all, not even the mask switch that a
        // working effect sends each time.
        EXPECT_TRUE(cmd.Empty());
        // Nothing is lost: the prop saves its path and parameters again.
        auto again = Engine::Serial::Deserialize<DataEffect>(Engine::Serial::Serialize(*e));
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->DataPath, c.path);
        ASSERT_NE(again->Get<PFloat>("_amount"), nullptr);
        EXPECT_FLOAT_EQ(again->Get<PFloat>("_amount")->Eval(), 0.75f);
    }
}

// Fixes the order of the globals: textures, then parameters, then the mask switch, then whatever
// the mask hook writes. The same prop is sent with the mask off, with the switch on but no mask,
// and with both.
TEST_F(DataEffectTest, SetShaderWritesTexturesParametersAndTheMaskSwitchInOrder) {
    TempAssets tmp;
    // The images are written with an extension, but the asset below names them without it.
    for (const char* t : {"t0", "t1", "t2"}) tmp.Image(std::string("effects/Textures/") + t + ".tga", 1, 1, 9, 9, 9);
    const std::string path = "_Effect/_AssetStore/_Test/_Three";
    tmp.Asset(path, R"({"Shader":"Quorvel/Effects/_Invert",
        "Textures":["effects/Textures/t0","effects/Textures/t1","effects/Textures/t2"],
        "Params":[{"Name":"_amount","Type":0,"Float":0.25,"FloatMax":1},{"Name":"_on","Type":7,"Float":1}]})");
    DataEffect e(path, layer.get());
    std::vector<NData*> masked;
    // Stands in for the code that writes a mask's globals. It notes which mask it was given and
    // leaves one recognisable line, so that both the number of calls and their place in the order
    // can be checked.
    Quorvel::Data::EffectMaskHooks::Get().SetShader = [&](NData& m, const Engine::RenderTargetIdentifier&,
                                                          Engine::CommandBuffer& cmd) {
        masked.push_back(&m);
        cmd.SetGlobalFloat("_mask_global", 1);
    };
    Engine::CommandBuffer cmd;
    e.SetShader(Engine::RenderTargetIdentifier("src"), cmd);
    auto lines = Lines(cmd.Dump());
    // Three textures, two parameters and the switch make six lines.
    ASSERT_EQ(lines.size(), 6u) << cmd.Dump();
    EXPECT_EQ(lines[0], "SetGlobalTexture _texture0 = effects/Textures/t0");
    EXPECT_EQ(lines[1], "SetGlobalTexture _texture1 = effects/Textures/t1");
    EXPECT_EQ(lines[2], "SetGlobalTexture _texture2 = effects/Textures/t2");
    EXPECT_EQ(lines[3], "SetGlobalFloat _amount = 0.250000");
    EXPECT_EQ(lines[4], "SetGlobalInt _on = 1");
    // The switch is written even when it is 0. Shader globals keep their value, so leaving it out
    // would let a 1 from an earlier effect stay in force.
    EXPECT_EQ(lines[5], "SetGlobalInt _use_inner_mask = 0");
    EXPECT_TRUE(masked.empty());

    // UseMask without a mask: the switch only. With a mask: its globals follow.
    e.UseMask = true;
    // The buffer gathers commands, so it is emptied before each round; otherwise the lines of the
    // round before would still be in the dump.
    cmd.Clear();
    e.SetShader(Engine::RenderTargetIdentifier("src"), cmd);
    EXPECT_EQ(Lines(cmd.Dump()).back(), "SetGlobalInt _use_inner_mask = 1");
    EXPECT_TRUE(masked.empty());
    auto mask = std::make_shared<FakeMask>();
    e.SetMask(mask);
    cmd.Clear();
    e.SetShader(Engine::RenderTargetIdentifier("src"), cmd);
    EXPECT_EQ(Lines(cmd.Dump()).back(), "SetGlobalFloat _mask_global = 1.000000");
    EXPECT_EQ(masked, std::vector<NData*>{mask.get()});

    // A chroma key offers no mask, yet writes the switch and the mask's globals.
    tmp.Asset("_Effect/_ChromaKey", R"({"Shader":"Quorvel/Effects/_PassThrough"})");
    DataEffect key("_Effect/_ChromaKey", layer.get());
    key.UseMask = true;
    key.SetMask(mask);
    cmd.Clear();
    key.SetShader(Engine::RenderTargetIdentifier("src"), cmd);
    auto keyLines = Lines(cmd.Dump());
    // This asset has neither textures nor parameters, which leaves the switch and the one line
    // from the hook.
    ASSERT_EQ(keyLines.size(), 2u) << cmd.Dump();
    EXPECT_EQ(keyLines[0], "SetGlobalInt _use_inner_mask = 1");
    // One call from the first effect and one from the key. The round without a mask added none,
    // since the hook is called only when there is a mask to pass.
    EXPECT_EQ(masked.size(), 2u);
}

// Each render sends the _evolution of the render before and then remembers the present one. With
// the parameter at 0, the first render sends -1, as nothing is remembered yet. After it is set to
// 2, the next sends 0, and the one after that sends 2.
TEST_F(DataEffectTest, SinglePassSendsThePreviousEvolution) {
    TempAssets tmp;
    const std::string with = "_Effect/_AssetStore/_Test/_Evolving", without = "_Effect/_AssetStore/_Test/_Still";
    tmp.Asset(with, R"({"Class":"AESinglePass","Shader":"Quorvel/Effects/_Invert",
        "Params":[{"Name":"_evolution","Type":0,"Float":0,"FloatMin":-100,"FloatMax":100}]})");
    tmp.Asset(without, R"({"Class":"AESinglePass","Shader":"Quorvel/Effects/_Invert"})");
    DataEffect e(with, layer.get());
    auto evolution = e.Get<PFloat>("_evolution");
    // Renders once into a new buffer and returns the first of its two lines; the second is the
    // blit. Every call moves the remembered value on, so the order of the checks below matters.
    auto sent = [&] {
        Engine::CommandBuffer cmd;
        e.AE()->Render(cmd, "src", "dst", false);
        auto lines = Lines(cmd.Dump());
        EXPECT_EQ(lines.size(), 2u);
        return lines.front();
    };
    EXPECT_EQ(sent(), "SetGlobalFloat _prev_evolution = -1.000000");
    evolution->Set(2.0f, false);
    EXPECT_EQ(sent(), "SetGlobalFloat _prev_evolution = 0.000000");
    EXPECT_EQ(sent(), "SetGlobalFloat _prev_evolution = 2.000000");
    evolution->Set(5.0f, false);
    // Takes the parameter's present value as the previous one. Without it the next render would
    // send 2, the value last rendered, and the effect would see a jump from 2 to 5.
    e.ResetForPlaying();
    EXPECT_EQ(sent(), "SetGlobalFloat _prev_evolution = 5.000000");
    // A fresh instance starts again at -1.
    e.OnAddedOrRemoved(false);
    // The parameter belongs to the prop and still holds 5; only the remembered value went with the
    // old instance, so -1 is sent again.
    e.OnAddedOrRemoved(true);
    EXPECT_EQ(sent(), "SetGlobalFloat _prev_evolution = -1.000000");

    DataEffect still(without, layer.get());
    Engine::CommandBuffer cmd;
    still.AE()->Render(cmd, "src", "dst", false);
    // The asset has no _evolution parameter, so the class leaves the global out instead of sending
    // -1.
    EXPECT_EQ(cmd.Dump().find("_prev_evolution"), std::string::npos);
    // One full-target blit of the asset's shader, pass 0.
    EXPECT_EQ(Lines(cmd.Dump()), std::vector<std::string>{"Blit src -> dst mat Quorvel/Effects/_Invert pass 0"});
}

// Create gives null when the path has no asset or climbs to a parent folder. That differs from
// loading a saved prop, which keeps such a path and simply has no instance.
TEST_F(DataEffectTest, TheNewPropOperationGetsAPropOnlyForAnAsset) {
    auto grid = DataEffect::Create("_Fill/_Pattern/_Grid", layer.get());
    ASSERT_NE(grid, nullptr);
    EXPECT_TRUE(grid->Params.contains("_count"));
    EXPECT_EQ(grid->Node, layer.get());
    EXPECT_EQ(DataEffect::Create("_Fill/_Pattern/_NoSuchFill", layer.get()), nullptr);
    EXPECT_EQ(DataEffect::Create("_Fill/../../_Pattern/_Grid", layer.get()), nullptr);
}
