/*
 * Exercises single-value parameters (switches, choices, numbers and texts) by changing them
 * through their various entry points and reading back the value, shader binding, keys, visibility
 * and labels. Parameters are built against the fixture's prop, and node->CurTime picks the moment
 * at which keys are recorded and evaluated. Where one parameter's visibility depends on another,
 * both are added to prop first, because the dependency is given by name. The truncation test at
 * TruncToInt runs without the fixture and pins the float-to-int rule that also explains several
 * expectations on choices and switches.
 */
#include "ParamFixtures.h"

using namespace QvTest;
using EHandle = PKeyFrame::EHandle;

namespace {
using ScalarParamTest = ParamTest;
}

// There are two stored forms of off: SetBoolean(false) writes -1, while Set(0) writes 0. Both read
// as false, but the shader binding passes the stored number on, so a shader can receive either
// one.
TEST_F(ScalarParamTest, SwitchOffIsZeroFromThePanelAndMinusOneFromBoolean) {
    PBool viaProperty("_s", true, nullptr, prop.get());
    viaProperty.SetBoolean(false);
    EXPECT_EQ(viaProperty.Value, -1);
    EXPECT_FALSE(viaProperty.Boolean());
    EXPECT_EQ(viaProperty.GetShaderBinding().i, -1);
    EXPECT_EQ(viaProperty.GetShaderBinding().kind, ShaderBinding::Kind::Int);
    EXPECT_EQ(viaProperty.GetShaderBinding().name, "_s");
    PBool viaPanel("_s", true, nullptr, prop.get());
    viaPanel.Set(0, true);
    EXPECT_EQ(viaPanel.Value, 0);
    EXPECT_FALSE(viaPanel.Boolean());
    EXPECT_EQ(viaPanel.GetShaderBinding().i, 0);
    viaPanel.SetBoolean(true);
    EXPECT_TRUE(viaPanel.Boolean());
    // A nonzero value is not enough to be on: 0.9 reads as off. Infinity is off too, which agrees
    // with TruncToInt turning it into INT_MIN.
    viaPanel.Value = 0.9f;
    EXPECT_FALSE(viaPanel.Boolean());
    viaPanel.Value = INFINITY;
    EXPECT_FALSE(viaPanel.Boolean());
}

TEST_F(ScalarParamTest, KeyedSwitchHoldsFromKeyToKey) {
    auto sw = std::make_shared<PBool>("_s", true, nullptr, prop.get());
    node->CurTime = 2;
    // The argument is a position along the time line, not seconds: the keys made at 0.2 and 0.6
    // take effect at times 2 and 6.
    sw->AddKeyFrame(0.2f);
    sw->Value = 0;
    sw->AddKeyFrame(0.6f);
    ASSERT_EQ(sw->KeyFrames.size(), 2u);
    EXPECT_EQ(sw->KeyFrames[1]->Handle, EHandle::Hold);
    // The first key's state also applies before it, at time 0, and lasts until just short of the
    // second key at 6, with no blending between 1 and 0.
    for (float t : {0.0f, 3.0f, 5.9f}) {
        node->CurTime = t;
        EXPECT_TRUE(sw->Boolean()) << t;
    }
    for (float t : {6.0f, 9.0f}) {
        node->CurTime = t;
        EXPECT_FALSE(sw->Boolean()) << t;
    }
    // CurTime is still 9 from the loop above, past the second key, so the clone starts from off.
    auto copy = std::static_pointer_cast<PBool>(sw->CreateInstanceForClone());
    EXPECT_EQ(copy->OriValue, 0); // the state evaluated now
}

TEST_F(ScalarParamTest, SwitchRegistersACallbackOnceChoicesReplaceOrAdd) {
    int calls = 0;
    auto cb = MakeValueChanged([&](const std::string&, EDataChange) { ++calls; });
    // The weight of 100 lets the sum show which callbacks ran: 1 means only cb, 101 means both,
    // and 102 would mean that cb was registered twice.
    auto other = MakeValueChanged([&](const std::string&, EDataChange) { calls += 100; });
    PBool sw("_s", true, nullptr, prop.get());
    sw.SetOnValueChanged(other);
    sw.SetOnValueChanged(cb);
    sw.SetOnValueChanged(cb);
    sw.Set(0, false);
    EXPECT_EQ(calls, 101);

    calls = 0;
    PEnum choice("_e", 0, std::vector<std::string>{"a", "b"}, nullptr, prop.get());
    choice.SetOnValueChanged(other);
    choice.SetOnValueChanged(cb);
    choice.Set(1, false);
    EXPECT_EQ(calls, 1);
    calls = 0;
    // Apart from the name, this choice is built like the one above, yet its second callback joins
    // the first instead of replacing it.
    PEnum force("_force_type", 0, std::vector<std::string>{"a", "b"}, nullptr, prop.get());
    force.SetOnValueChanged(other);
    force.SetOnValueChanged(cb);
    force.Set(1, false);
    EXPECT_EQ(calls, 101);
    calls = 0;
    PFloat f("_f", 0, 0, 1, nullptr, prop.get());
    f.SetOnValueChanged(other);
    f.SetOnValueChanged(cb);
    // Reset notifies even though the value already equals the default of 0.
    f.Reset();
    EXPECT_EQ(calls, 1);
}

TEST_F(ScalarParamTest, ChoicesClampToTheirOptions) {
    // Max is the last option index, so three options give 2 and Set(5) lands on 2. GetEnumStr
    // returns the whole entry, including what follows the bar.
    PEnum three("_e", 1, std::vector<std::string>{"_A|Icon:a", "_B", "_C"}, nullptr, prop.get());
    EXPECT_EQ(three.Max, 2);
    EXPECT_TRUE(three.Clamp);
    three.Set(5, false);
    EXPECT_EQ(three.Value, 2);
    EXPECT_EQ(three.GetEnumStr(), "_C");
    three.Value = 0;
    EXPECT_EQ(three.GetEnumStr(), "_A|Icon:a");
    // With no option list the range collapses to 0 and the option text is empty instead of an
    // out-of-range read.
    PEnum none("_e", 0, std::nullopt, nullptr, prop.get());
    EXPECT_EQ(none.Max, 0);
    EXPECT_EQ(none.GetEnumStr(), "");
    // This constructor takes no options, so the upper limit is a wide 99 and the initial 2 is
    // kept.
    PEnum picker("_pick", 2, nullptr, prop.get());
    EXPECT_EQ(picker.Max, 99);
    EXPECT_EQ(picker.Value, 2);
    PEnum font("_font", 0, "explorer_font", nullptr, prop.get());
    EXPECT_EQ(font.ExtraAsset, "explorer/font");
    // The shipped font tree loads at once: eleven English fonts, the Chinese one, the import entry.
    ASSERT_TRUE(font.Option);
    EXPECT_EQ(font.Max, static_cast<float>(font.Option->size()) - 1);
    EXPECT_EQ(font.Option->size(), 13u);
    picker.IsPathPicker = true;
    EXPECT_EQ(picker.GetShaderBinding().kind, ShaderBinding::Kind::None);
    auto clone = std::static_pointer_cast<PEnum>(three.Clone());
    EXPECT_EQ(clone->Enums, three.Enums);
    EXPECT_EQ(clone->Max, 2);
}

TEST_F(ScalarParamTest, NumbersBindAsFloatOrSnappedInteger) {
    PFloat f("_f", 2.75f, 0, 10, nullptr, prop.get());
    ShaderBinding b = f.GetShaderBinding();
    EXPECT_EQ(b.kind, ShaderBinding::Kind::Float);
    EXPECT_EQ(b.f, 2.75f);
    // Snapping cuts the fraction off towards zero, so 2.75 binds as 2 and -2.75 as -2; rounding
    // would give 3 and -3.
    f.SnapToInt = true;
    b = f.GetShaderBinding();
    EXPECT_EQ(b.kind, ShaderBinding::Kind::Int);
    EXPECT_EQ(b.i, 2);
    f.Value = -2.75f;
    EXPECT_EQ(f.GetShaderBinding().i, -2);
}

TEST_F(ScalarParamTest, TextKeysHoldTheirText) {
    PText t("_text", "A", prop.get());
    EXPECT_EQ(t.EvalText(3.0f, true), "A");
    node->CurTime = 2;
    t.AddKeyFrame(0.2f);
    t.Text = "B";
    t.AddKeyFrame(0.6f);
    ASSERT_EQ(t.KeyFrames.size(), 2u);
    EXPECT_EQ(t.KeyFrames[0]->Handle, EHandle::Hold);
    struct Case {
        float time;
        const char* text;
    };
    for (Case c : {Case{1, "A"}, Case{5, "A"}, Case{6, "B"}, Case{9, "B"}}) EXPECT_EQ(t.EvalText(c.time, true), c.text);
    // UpdateText looks one millisecond ahead.
    node->CurTime = 5.9995f;
    // Text is emptied first so that the "B" below can only come from evaluating the keys: 5.9995
    // plus 0.001 passes the key at 6.
    t.Text = "";
    t.UpdateText();
    EXPECT_EQ(t.Text, "B");
    auto copy = std::static_pointer_cast<PText>(t.Clone());
    EXPECT_EQ(copy->Text, "B");
    // The clone carries the keys as well as the current text: at time 1 it gives "A" although its
    // Text is "B".
    EXPECT_EQ(copy->EvalText(1.0f, true), "A");
    t.UpdateCurValue(); // a text is left untouched
    EXPECT_EQ(t.Value, 1);
    EXPECT_EQ(ExpressionNumberText(3), "3");
    EXPECT_EQ(ExpressionNumberText(0.125), "0.125");
    EXPECT_EQ(ExpressionNumberText(1.0 / 3.0), "0.333333");
    EXPECT_EQ(ExpressionNumberText(-2.5), "-2.5");
}

TEST_F(ScalarParamTest, VisibilityFollowsSwitchAndChoiceChains) {
    auto mode = std::make_shared<PEnum>("_vmode", 0, std::vector<std::string>{"a", "b", "c"}, nullptr, prop.get());
    auto toggle = std::make_shared<PBool>("_vtoggle", true, nullptr, prop.get());
    auto shown = std::make_shared<PFloat>("_vshown", 0, 0, 1, nullptr, prop.get());
    toggle->VisibilityDependEnumName = "_vmode";
    // The switch itself is shown only while _vmode is 1, which makes a chain of _vmode, _vtoggle
    // and _vshown.
    toggle->VisibilityIndexs = std::vector<int>{1};
    shown->VisibilityDependBoolName = "_vtoggle";
    prop->AddParam(mode);
    prop->AddParam(toggle);
    prop->AddParam(shown);
    // The switch is on, but its own choice hides it, so the dependant is hidden too.
    EXPECT_FALSE(shown->IsVisibleInUI());
    mode->Value = 1;
    EXPECT_TRUE(shown->IsVisibleInUI());
    toggle->Value = 0;
    EXPECT_FALSE(shown->IsVisibleInUI());

    // A constant choice dependency compares its truncated value.
    auto cmode = std::make_shared<PEnumConst>("_cmode", 0, std::vector<std::string>{"a", "b", "c", "d"}, prop.get());
    auto cdep = std::make_shared<PFloatConst>("_cdep", 0, 0, 1, prop.get());
    cdep->VisibilityDependEnumName = "_cmode";
    cdep->VisibilityIndexs = std::vector<int>{2};
    prop->AddParam(cmode);
    prop->AddParam(cdep);
    cmode->Value = 2.7f;
    EXPECT_TRUE(cdep->IsVisibleInUI());
    cmode->Value = 3;
    EXPECT_FALSE(cdep->IsVisibleInUI());
    // Dependencies inside a section use "list/child" names.
    auto list = prop->Get<PList>("_parameters");
    auto sectionSwitch = std::make_shared<PBool>("_enable", false, nullptr, prop.get());
    list->Add(sectionSwitch);
    auto dir = prop->Get<PFloat>("_parameters/_direction");
    dir->VisibilityDependBoolName = "_parameters/_enable";
    EXPECT_FALSE(dir->IsVisibleInUI());
    sectionSwitch->Value = 1;
    EXPECT_TRUE(dir->IsVisibleInUI());
}

TEST_F(ScalarParamTest, LabelsMiniSettingsAndPaths) {
    // The "L" prefix marks what has been localised, so the expected strings show that each path
    // segment is translated separately. The axis letter is appended after translation.
    ParamServices::Get().LocString = [](const std::string& k) { return k == "_position" ? "Position" : "L" + k; };
    PVector2 v("_position", {0, 0}, {0, 0}, {1, 1}, prop.get());
    EXPECT_EQ(v.X()->GetUIName(), "PositionX");
    EXPECT_EQ(v.Y()->GetUIName(), "PositionY");
    EXPECT_EQ(v.GetUIName(), "Position");
    auto amount = prop->Get<PFloat>("_amount");
    EXPECT_EQ(amount->GetNavName(), "L_DataProbe.L_amount");
    EXPECT_EQ(amount->Path(), "Root/Layer/L_DataProbe/L_amount");
    EXPECT_EQ(amount->WiggleFreq()->Path(), "Root/Layer/L_DataProbe/L_amount/L_wiggle_freq");

    amount->SetMINI(EMINIFlags::Param);
    EXPECT_TRUE(amount->HasMINI(EMINIFlags::Param));
    // A combined mask matches only if all of its bits are set; here just Param is.
    EXPECT_FALSE(amount->HasMINI(static_cast<EMINIFlags>(ToInt(EMINIFlags::Param) | ToInt(EMINIFlags::UI))));
    amount->ToogleMINI(EMINIFlags::UI);
    EXPECT_EQ(amount->MINIFlags, static_cast<EMINIFlags>(3));
    amount->UnsetMINI(EMINIFlags::Param);
    EXPECT_EQ(amount->MINIFlags, EMINIFlags::UI);
    EXPECT_EQ(amount->GetMINIGroup(), "None");
    // Until a MINI name is set, the parameter's own name is used; both are localised.
    EXPECT_EQ(amount->GetMININame(), "L_amount");
    amount->SetMININame("_size");
    EXPECT_EQ(amount->GetMININame(), "L_size");

    // AssignTo of the base copies the value and the MINI flags only.
    PFloatConst a("_a", 5, 0, 10, prop.get()), b("_b", 1, -1, 1, prop.get());
    a.MINIFlags = EMINIFlags::Stretch;
    a.AssignTo(b);
    // The 5 arrives unclamped although b's own range ends at 1.
    EXPECT_EQ(b.Value, 5);
    EXPECT_EQ(b.MINIFlags, EMINIFlags::Stretch);
    EXPECT_EQ(b.Name, "_b");
    EXPECT_EQ(b.Max, 1);
}

TEST(TruncToInt, MatchesTheStoredDataRules) {
    EXPECT_EQ(TruncToInt(2.7f), 2);
    EXPECT_EQ(TruncToInt(-2.7f), -2);
    EXPECT_EQ(TruncToInt(INFINITY), INT_MIN);
    EXPECT_EQ(TruncToInt(-INFINITY), INT_MIN);
    EXPECT_EQ(TruncToInt(NAN), INT_MIN);
    // 3e9 is beyond the int range and, like NaN and the infinities, gives INT_MIN. The next value,
    // 2147483520, is the largest float below 2^31 and passes unchanged.
    EXPECT_EQ(TruncToInt(3e9f), INT_MIN);
    EXPECT_EQ(TruncToInt(2147483520.0f), 2147483520);
}

// A font choice takes its font from the leaf at its value: a shipped family by folder and name, a
// user's font file by its file name; the import entry or no leaf clears it, no tree keeps it.
TEST_F(ScalarParamTest, AFontChoicePicksItsFontFromTheOptionTree) {
    using Quorvel::Data::OptionLeaf;
    const std::vector<OptionLeaf> tree = {{"Roboto", "_English"},
                                          {"NotoSansSC", "_Chinese"},
                                          {"/home/me/fonts/Mine.ttf", "_CustomFonts"},
                                          {"_import_font", "_CustomFonts"}};
    // The value is an index into the four leaves, and rebuild is the expected return of
    // PickFontOfValue. Index 3 is the import entry and 7 is past the end, so both clear the font
    // and return false; without a tree, the font stays and the result is true.
    struct Case {
        float value;
        bool loaded;
        bool rebuild;
        std::string font;
    } cases[] = {
        {0, true, true, "English/Roboto"},
        {1, true, true, "Chinese/NotoSansSC"},
        {2, true, true, "Mine.ttf"},
        {3, true, false, ""},
        {7, true, false, ""},
        {1, false, true, "kept"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        PEnum font("_font", 0, std::vector<std::string>{}, nullptr, prop.get());
        font.Clamp = false;
        font.Value = c.value;
        // A preset font makes a cleared result distinguishable from an untouched one.
        font.PickedFont = "kept";
        if (c.loaded) font.Option = tree;
        EXPECT_EQ(font.PickFontOfValue(), c.rebuild);
        EXPECT_EQ(font.PickedFont, c.font);
    }
}
