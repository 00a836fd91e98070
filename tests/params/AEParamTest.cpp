/*
 * Tests the conversion of flat parameter descriptors into the property tree kept by an NData.
 * Descriptors are built in code or read from JSON, then pass through AEParam::ToProp, which
 * reports success and fills the target, or through ToParam for a single one. The tests then look
 * results up by key or slash-separated path and check values, order and flags. Visibility is
 * checked twice where it can change: once as built, then after the controlling switch or enum has
 * been written.
 */
#include "ParamFixtures.h"

#include "model/params/AEParam.h"
#include "model/params/PColor.h"
#include "model/params/PPath.h"

using namespace QvTest;

namespace {

class AEParamTest : public ParamTest {
protected:
    // The base SetUp must run first, because the target is built on its node. The target is then
    // shared between the fixture and the node's Props.
    void SetUp() override {
        ParamTest::SetUp();
        target = std::make_shared<NData>(node.get());
        node->Props.push_back(target);
    }
    // An empty group leaves the parameter at the top level; any other value names the section that
    // will hold it.
    std::shared_ptr<AEParam> D(std::string name, EParam type, std::string group = "") {
        auto d = std::make_shared<AEParam>();
        d->Name = std::move(name);
        d->Type = type;
        d->Group = std::move(group);
        return d;
    }
    // Returns keys in the iteration order of Params, so comparing the result checks order as well
    // as presence.
    std::vector<std::string> Keys() const {
        std::vector<std::string> keys;
        for (auto& [k, v] : target->Params) keys.push_back(k);
        return keys;
    }
    std::shared_ptr<NData> target;
};

} // namespace

TEST_F(AEParamTest, UngroupedParametersComeFirstAndSectionsFollowInOrderOfAppearance) {
    // Grouped and ungrouped entries are interleaved on purpose: "_y" comes last in the list yet
    // must land ahead of both sections, and "_g1b" must join the "_g1" section opened by the first
    // entry.
    AEParamList list = {D("_g1a", EParam::Float, "_g1"), D("_x", EParam::Float), D("_g2a", EParam::Bool, "_g2"),
                        D("_g1b", EParam::Float, "_g1"), D("_y", EParam::Vector2)};
    EXPECT_TRUE(AEParam::ToProp(list, *target));
    EXPECT_EQ(Keys(), (std::vector<std::string>{"_x", "_y", "_g1", "_g2"}));
    auto g1 = target->Get<PList>("_g1");
    ASSERT_EQ(g1->Count(), 2u);
    EXPECT_EQ(g1->List[1]->Name, "_g1b");
    EXPECT_EQ(g1->EnableParamName, "");
    EXPECT_FALSE(g1->List[0]->VisibilityDependBoolName.has_value()); // no switch, no condition
    // The X component carries the name of the whole vector parameter.
    EXPECT_EQ(target->Get<PVector2>("_y")->X()->Name, "_y");
}

TEST_F(AEParamTest, AGroupSwitchHidesTheRestOfItsSection) {
    // The switch sits between "_a" and "_b" in the list, which shows that its condition also
    // reaches entries placed before it.
    auto sw = D("_on", EParam::Bool, "_fx");
    sw->GroupEnableByMe = true;
    sw->Float = 0.5f;
    AEParamList list = {D("_a", EParam::Float, "_fx"), sw, D("_b", EParam::Color, "_fx")};
    ASSERT_TRUE(AEParam::ToProp(list, *target));
    auto fx = target->Get<PList>("_fx");
    EXPECT_EQ(fx->EnableParamName, "_on");
    // The condition is stored as a path from the target, section name included, not as the bare
    // "_on" of EnableParamName.
    EXPECT_EQ(fx->Get<PFloat>("_a")->VisibilityDependBoolName, std::optional<std::string>("_fx/_on"));
    EXPECT_EQ(fx->Get<PColor>("_b")->VisibilityDependBoolName, std::optional<std::string>("_fx/_on"));
    // The switch carries no condition on itself; otherwise turning it off would also hide the
    // control that turns it back on.
    EXPECT_FALSE(fx->Get<PBool>("_on")->VisibilityDependBoolName.has_value());
    EXPECT_TRUE(fx->Enabled()); // 0.5 > 0: on
    EXPECT_TRUE(fx->Get<PFloat>("_a")->IsVisibleInUI());
    fx->SetEnabled(false);
    EXPECT_FALSE(fx->Get<PFloat>("_a")->IsVisibleInUI());
}

TEST_F(AEParamTest, SimpleKindsTakeTheirDefaultsRangesAndFlags) {
    auto f = D("_f", EParam::Float);
    f->Float = 2;
    f->FloatMin = 1;
    f->FloatMax = 5;
    f->Clamp = true;
    f->Cycle = 360;
    f->AboveZero = true;
    auto i = D("_i", EParam::Int);
    *i = *f;
    // The copy also brought over the name and type of "_f", so both are set again; a repeated key
    // would make ToProp fail. The copied Cycle of 360 and AboveZero stay on the descriptor, so the
    // later checks for -1 and false show that an Int does not take them.
    i->Name = "_i";
    i->Type = EParam::Int;
    auto e = D("_e", EParam::Enum);
    // The fraction is dropped, not rounded: 2.7 selects index 2. Four names give a highest index
    // of 3.
    e->Float = 2.7f;
    e->Enums = {"_a", "_b", "_c", "_d"};
    auto off = D("_off", EParam::Bool);
    auto v2 = D("_v2", EParam::Vector2);
    v2->Vec2 = {0.5f, 0.25f};
    v2->Vec2Max = {1, 1};
    v2->CanSync = v2->IsRange = true;
    auto c = D("_c", EParam::Color);
    c->Color = Color(0.1f, 0.2f, 0.3f, 0.4f);
    c->PickSourceOnly = true;
    auto tex = D("_tex", EParam::TexPicker);
    auto path = D("_mypath", EParam::Path);
    // Names a controlling enum but lists no indexes, so no condition is created for it.
    auto hiddenByEmpty = D("_h", EParam::Float);
    hiddenByEmpty->VisibilityDependEnumName = "_e";
    auto shown = D("_s", EParam::Float);
    shown->VisibilityDependEnumName = "_e";
    shown->VisibilityDependEnumIndexs = {1, 2};
    ASSERT_TRUE(AEParam::ToProp({f, i, e, off, v2, c, tex, path, hiddenByEmpty, shown}, *target));

    auto pf = target->Get<PFloat>("_f");
    EXPECT_EQ(pf->Value, 2);
    EXPECT_EQ(pf->Min, 1);
    EXPECT_TRUE(pf->Clamp && pf->AboveZero);
    EXPECT_EQ(pf->Cycle, 360);
    auto pi = target->Get<PFloat>("_i");
    EXPECT_TRUE(pi->SnapToInt && pi->Clamp);
    EXPECT_FALSE(pi->AboveZero);
    EXPECT_EQ(pi->Cycle, -1);
    EXPECT_EQ(target->Get<PEnum>("_e")->Value, 2);
    EXPECT_EQ(target->Get<PEnum>("_e")->Max, 3);
    EXPECT_FALSE(target->Get<PBool>("_off")->Boolean());
    auto pv = target->Get<PVector2>("_v2");
    EXPECT_TRUE(pv->CanSync && pv->IsRange);
    EXPECT_EQ(pv->EvalVec2(0.0f), glm::vec2(0.5f, 0.25f));
    EXPECT_EQ(target->Get<PColor>("_c")->Color, Color(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_TRUE(target->Get<PColor>("_c")->PickSourceOnly);
    EXPECT_TRUE(target->Get<PEnum>("_tex")->IsTexturePicker);
    auto pp = target->Get<PPath>("_mypath");
    ASSERT_TRUE(pp);
    // The lookup key and the Name differ here: the entry is found under "_mypath" while the
    // property itself is called "_shape_path".
    EXPECT_EQ(pp->Name, "_shape_path");
    EXPECT_EQ(pp->Style, 4);
    EXPECT_FALSE(target->Get<PFloat>("_h")->VisibilityDependEnumName.has_value());
    auto ps = target->Get<PFloat>("_s");
    EXPECT_EQ(ps->VisibilityIndexs, (std::optional<std::vector<int>>{{1, 2}}));
    // Index 2 is in {1, 2}, so the parameter shows; setting the enum to 0 takes it out of the list
    // and hides it.
    EXPECT_TRUE(ps->IsVisibleInUI()); // "_e" is at 2
    target->Get<PEnum>("_e")->Value = 0;
    EXPECT_FALSE(ps->IsVisibleInUI());
}

TEST_F(AEParamTest, CameraSectionFollowsTheClampFlag) {
    for (bool local : {true, false}) {
        // Each pass needs its own target, since a second "_camera" in the same one would be a
        // duplicate key.
        auto t = std::make_shared<NData>(node.get());
        auto cam = D("_camera", EParam::Camera);
        // For a camera, Clamp picks the starting pipeline instead of limiting a range: true gives
        // value 0 with projection and zoom visible, false gives 1 with both hidden. The six
        // children exist either way.
        cam->Clamp = local;
        ASSERT_TRUE(AEParam::ToProp({cam}, *t));
        auto section = t->Get<PList>("_camera");
        ASSERT_TRUE(section);
        std::vector<std::string> names;
        for (auto& p : section->List) names.push_back(p->Name);
        EXPECT_EQ(names, (std::vector<std::string>{"_render_pipeline", "_projection", "_zoom", "_position", "_rotation",
                                                   "_scale"}));
        EXPECT_EQ(section->Get<PEnum>("_render_pipeline")->Value, local ? 0 : 1);
        EXPECT_EQ(section->Get<PEnum>("_render_pipeline")->Style, 0);
        EXPECT_EQ(section->Get<PEnum>("_projection")->IsVisibleInUI(), local);
        EXPECT_EQ(section->Get<PFloat>("_zoom")->IsVisibleInUI(), local);
        EXPECT_EQ(section->Get<PVector3>("_scale")->EvalVec3(0.0f), glm::vec3(1, 1, 1));
    }
}

TEST_F(AEParamTest, CompositeSectionsHaveTheirFixedChildren) {
    ASSERT_TRUE(AEParam::ToProp({D("_motion_blur", EParam::MotionBlur), D("_custom_material", EParam::CustomMaterial),
                                 D("_noise", EParam::ParticleNoise), D("_emitter", EParam::Emitter),
                                 D("_particle", EParam::Particle), D("_transform", EParam::TexTransform),
                                 D("_trans3d", EParam::Trans3D), D("_shape_transform", EParam::Transform)},
                                *target));
    auto blur = target->Get<PList>("_motion_blur");
    EXPECT_EQ(blur->EnableParamName, "_enable_motion_blur");
    EXPECT_EQ(blur->Count(), 6u);
    // The switch starts off, so the samples stay hidden until its Value is set to 1 directly.
    EXPECT_FALSE(target->Get<PFloat>("_motion_blur/_motion_samples")->IsVisibleInUI());
    target->Get<PBool>("_motion_blur/_enable_motion_blur")->Value = 1;
    EXPECT_TRUE(target->Get<PFloat>("_motion_blur/_motion_samples")->IsVisibleInUI());
    EXPECT_TRUE(target->Get<PFloat>("_motion_blur/_motion_samples")->SnapToInt);

    auto material = target->Get<PList>("_custom_material");
    auto sheet = material->Get<PList>("_texture_sheet");
    ASSERT_TRUE(sheet);
    EXPECT_FALSE(sheet->VisibilityDependBoolName.has_value()); // the sub-section carries no condition
    // Nested conditions hold the full path from the target, through both the outer section and the
    // sub-section.
    EXPECT_EQ(target->Get<PFloat>("_custom_material/_texture_sheet/_cols")->VisibilityDependBoolName,
              std::optional<std::string>("_custom_material/_texture_sheet/_enable"));
    EXPECT_EQ(material->Get<PEnum>("_blend_mode")->Value, 3);
    EXPECT_TRUE(material->Get<PEnum>("_custom_texture")->IsTexturePicker);
    EXPECT_EQ(material->Get<PEnum>("_custom_texture")->VisibilityDependBoolName,
              std::optional<std::string>("_custom_material/_enable"));

    auto noise = target->Get<PList>("_noise");
    EXPECT_EQ(noise->Count(), 7u);
    EXPECT_TRUE(noise->Get<PVector2>("_strength")->IsRange);
    EXPECT_EQ(noise->Get<PVector2>("_rotation_amount")->Y()->Max, 360);

    auto emitter = target->Get<PList>("_emitter");
    EXPECT_EQ(emitter->Count(), 9u);
    // The rotation limit sits two sections deep and follows the switch of its nearest section.
    auto rotMax = target->Get<PVector3>("_emitter/_start_3d_rotation/_rotation_max");
    ASSERT_TRUE(rotMax);
    EXPECT_FALSE(rotMax->IsVisibleInUI());
    target->Get<PBool>("_emitter/_start_3d_rotation/_enable")->Value = 1;
    EXPECT_TRUE(rotMax->IsVisibleInUI());

    auto particle = target->Get<PList>("_particle");
    EXPECT_TRUE(particle->Get<PColor>("_color1")->IsVisibleInUI());
    EXPECT_FALSE(particle->Get<PColor>("_color3")->IsVisibleInUI());
    // Color type 0 shows only the first of these two colors; type 1 brings in "_color3".
    particle->Get<PEnum>("_color_type")->Value = 1;
    EXPECT_TRUE(particle->Get<PColor>("_color3")->IsVisibleInUI());
    EXPECT_TRUE(particle->Get<PFloat>("_acceleration")->CanRandomBandChannel);

    EXPECT_TRUE(target->Get<PVector2>("_transform/_trans_scale")->CanSync);
    EXPECT_EQ(target->Get<PEnum>("_transform/_edge_behaviour")->Value, 1);
    EXPECT_EQ(target->Get<PList>("_trans3d")->Count(), 3u);
    EXPECT_EQ(target->Get<PFloat>("_shape_transform/_shape_scale")->Max, 4);
}

TEST_F(AEParamTest, TwoParametersUnderOneKeyAreRefused) {
    ErrorLog log;
    auto first = D("_a", EParam::Float);
    first->Float = 1;
    auto second = D("_a", EParam::Float);
    second->Float = 2;
    // Two clashes in one list: the second "_a" repeats a key, and the group "_a" wants a section
    // where a float already stands. Each logs one line, hence two. ToProp returns false but does
    // not roll back, so the first "_a" keeps its value of 1.
    EXPECT_FALSE(AEParam::ToProp({first, second, D("_x", EParam::Float, "_a")}, *target));
    EXPECT_EQ(target->Get<PFloat>("_a")->Value, 1);
    EXPECT_EQ(log.lines.size(), 2u);
    // A type outside the enum yields a null property, so callers of ToParam must check the result.
    auto bad = D("_bad", static_cast<EParam>(99));
    EXPECT_EQ(bad->ToParam(*target), nullptr);
}

TEST_F(AEParamTest, DescriptorsAreReadFromAssetData) {
    // Type is stored as a number, with 6 meaning Int, so renumbering EParam would change how
    // existing data reads. Cycle is absent from the text and keeps its default of -1.
    auto d = Engine::Serial::Deserialize<AEParam>(
        R"({"Name":"_amount","Type":6,"Float":3,"FloatMin":0,"FloatMax":10,"Clamp":true,"Enums":[],"Vec2":{"x":1,"y":2}})");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->Type, EParam::Int);
    EXPECT_EQ(d->Cycle, -1);
    EXPECT_EQ(d->Vec2, glm::vec2(1, 2));
    // An Int has no property class of its own here: it becomes a PFloat with SnapToInt set, so the
    // cast succeeds.
    auto p = std::dynamic_pointer_cast<PFloat>(d->ToParam(*target));
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->SnapToInt);
    EXPECT_EQ(p->Value, 3);
}
