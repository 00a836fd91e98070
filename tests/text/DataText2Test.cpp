/*
 * Checks the parameter set of a text layer without drawing anything: what a fresh one holds, how
 * values are limited, what reaches a material, and what survives saving and loading. The tests
 * reach parameters by slash-separated paths such as "_style/_glow/_power" and change them through
 * Set, the way to see range limits and change callbacks at work. Most of them use a set that
 * belongs to no layer, so callbacks have to cope with a null one. The round trip makes a real
 * layer and attaches it after reading, because the owner is restored by OnFixRef and not by the
 * reader.
 */
#include "engine/serial/Serializer.h"
#include "model/nodes/draw/NodeViewKinds.h"
#include "model/params/PBool.h"
#include "model/params/PColor.h"
#include "model/params/PEnum.h"
#include "model/params/PFloat.h"
#include "model/params/PList.h"
#include "model/params/PText.h"
#include "props/text/DataText2.h"
#include "props/text/TextFontRows.h"
#include "core/StringTable/StringTable.h"
#include "support/Text.h"

#include <gtest/gtest.h>

using Quorvel::Data::DataText2;
using namespace Quorvel::Data;

namespace {

class DataText2Test : public ::testing::Test {
protected:
    // Runs once before the first test, so the string table exists by the time any fixture builds
    // its `prop`.
    static void SetUpTestSuite() { QvTest::UseEnglishStrings(); }
    // Built with no layer. gtest makes a new fixture for each test, so values set or parameters
    // removed in one test do not reach the next.
    DataText2 prop{nullptr};
};

TEST_F(DataText2Test, TheParameterTableHasItsKeysDefaultsAndRanges) {
    struct Case {
        const char* key;
        float value, min, max;
        bool clamp;
    };
    // Only a sample of the float parameters, as key, default, minimum, maximum and whether Set
    // holds the value to that range. A changed default or range has to be changed here too.
    const Case floats[] = {
        {"_font_size", 0.5f, 0, 1, false},
        {"_spacing", 0, -50, 50, false},
        {"_text_fill/_dilate", 0, -2, 2, true},
        {"_style/_outline/_width", 0.1f, 0, 1, true},
        {"_style/_glow/_offset", 0.1f, -1, 1, true},
        {"_style/_glow/_power", 0.75f, 0, 1, true},
        {"_style/_shadow/_offsetY", -0.5f, -1, 1, true},
        {"_style/_bevel/_offset", -0.05f, -0.5f, 0.5f, true},
        {"_style/_bevel/_light_angle", 180, 0, 360, false},
        {"_style/_bevel/_reflectivity_power", 5, 5, 15, true},
        {"_margin/_margin_bottom", 0, -5, 5, false},
    };
    for (const auto& c : floats) {
        auto p = prop.Get<PFloat>(c.key);
        ASSERT_TRUE(p) << c.key;
        EXPECT_FLOAT_EQ(p->Value, c.value) << c.key;
        EXPECT_FLOAT_EQ(p->Min, c.min) << c.key;
        EXPECT_FLOAT_EQ(p->Max, c.max) << c.key;
        EXPECT_EQ(p->Clamp, c.clamp) << c.key;
    }
    // Top-level order and list membership.
    std::vector<std::string> keys;
    // Collects the outer names only; members of lists are reached by path. The comparison covers
    // order as well, so moving or adding a top-level parameter fails it.
    for (const auto& [k, p] : prop.Params) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"_font", "_text", "_font_size", "_spacing", "_add_animation_preset",
                                              "_render_quality", "_text_fill", "_style", "_margin"}));
    auto style = prop.Get<PList>("_style");
    ASSERT_EQ(style->Count(), 5u);
    EXPECT_EQ(prop.Get<PList>("_style/_outline")->EnableParamName, "_enable");
    // Enum parameters keep the chosen index as a float, hence the float literals here.
    EXPECT_EQ(prop.Get<PEnum>("_margin/_text_alignment")->Value, 1.0f);
    EXPECT_EQ(prop.Get<PEnum>("_margin/_text_alignment")->Max, 3.0f);
    EXPECT_EQ(prop.Get<PFloat>("_style/_bevel/_light_angle")->Cycle, 360.0f);
    // Compared exactly, not within a tolerance: the value is 235 / 255 as a float.
    EXPECT_EQ(prop.Get<PColor>("_style/_glow/_color")->Color.g, 0.92156863f);
    EXPECT_TRUE(prop.Get<PEnum>("_text_fill/_texture")->IsTexturePicker);
    EXPECT_EQ(prop.Get<PEnum>("_font")->Style, 0);
    EXPECT_EQ(prop.Get<PText>("_text")->Style, 4 | 8);
    // The name is the full path from the top of the set, not one relative to the list. The colour
    // depends on "_type" having index 1.
    EXPECT_EQ(*prop.Get<PColor>("_text_fill/_gradient_color1")->VisibilityDependEnumName, "_text_fill/_type");
    EXPECT_EQ(*prop.Get<PColor>("_text_fill/_gradient_color1")->VisibilityIndexs, std::vector<int>{1});
    EXPECT_EQ(*prop.Get<PFloat>("_style/_shadow/_softness")->VisibilityDependBoolName, "_style/_shadow/_enable");
    EXPECT_FALSE(prop.AllowDelete());
    EXPECT_EQ(prop.GetCommand(), Quorvel::Renderer::ERenderCommand::ViewRender);
    EXPECT_EQ(prop.GetMaterial(), nullptr);

    // Clamped parameters keep their range, the margins do not.
    prop.Get<PFloat>("_style/_glow/_offset")->Set(3.0f, false);
    // 3 is cut to the maximum of 1, whereas the margin below keeps 7 although its range ends at 5.
    EXPECT_FLOAT_EQ(prop.Get<PFloat>("_style/_glow/_offset")->Value, 1.0f);
    prop.Get<PFloat>("_margin/_margin_left")->Set(7.0f, false);
    EXPECT_FLOAT_EQ(prop.Get<PFloat>("_margin/_margin_left")->Value, 7.0f);
}

TEST_F(DataText2Test, TheFontDefaultFollowsTheInterfaceLanguage) {
    // Without an application object the interface language is Chinese.
    ASSERT_EQ(Quorvel::StringTable::Language(), Quorvel::ELanguage::Chinese);
    // The font index follows StringTable::Language(), asserted just above, and not the English
    // table the suite asks for. Index 11 and the font name below have to stay in step.
    EXPECT_EQ(DefaultTextFont(), 11);
    auto font = prop.Get<PEnum>("_font");
    EXPECT_EQ(font->Value, 11.0f);
    EXPECT_EQ(font->PickedFont, "Chinese/NotoSansSC");
    EXPECT_TRUE(font->Clamp);
}

TEST_F(DataText2Test, EveryParameterReportsChangesAndChangesWithoutALayerAreIgnored) {
    // A std::function, so that the lambda can call itself for lists within lists. A list is only
    // descended into; its own callback is not checked.
    std::function<void(const std::shared_ptr<BaseParam>&)> check = [&](const std::shared_ptr<BaseParam>& p) {
        if (auto list = std::dynamic_pointer_cast<PList>(p)) {
            for (const auto& c : list->List) check(c);
            return;
        }
        EXPECT_FALSE(p->OnValueChanged.empty()) << p->Name;
    };
    for (const auto& [k, p] : prop.Params) check(p);
    EXPECT_EQ(prop.FillText(), nullptr);
    prop.Get<PEnum>("_render_quality")->Set(1.0f, false); // no layer: nothing happens
    prop.Get<PEnum>("_add_animation_preset")->Set(1.0f, false);
}

TEST_F(DataText2Test, ApplyToMaterialWritesTheStyle) {
    Engine::Material mat(nullptr);
    prop.Get<PFloat>("_text_fill/_dilate")->Set(0.25f, false);
    prop.Get<PFloat>("_style/_outline/_width")->Set(0.4f, false);
    prop.Get<PFloat>("_style/_outline/_softness")->Set(0.3f, false);
    prop.Get<PFloat>("_style/_bevel/_light_angle")->Set(90.0f, false);
    // The outline values set above are nonzero on purpose, so the zeros below come from the switch
    // being off and not from defaults.
    prop.ApplyToMaterial(mat, 0.0f, false);
    // The outline is off: width, softness and colour are zero whatever its parameters hold.
    EXPECT_EQ(mat.GetFloat("_OutlineWidth", -1), 0.0f);
    EXPECT_EQ(mat.GetFloat("_OutlineSoftness", -1), 0.0f);
    EXPECT_EQ(mat.GetVector("_OutlineColor", glm::vec4(1)), glm::vec4(0.0f));
    // The parameter is in degrees and the material gets radians: 90 * pi / 180 = 1.5707964.
    EXPECT_FLOAT_EQ(mat.GetFloat("_LightAngle"), 1.5707964f);
    EXPECT_EQ(mat.GetInt("_ZTest"), 8);
    EXPECT_EQ(mat.GetInt("_SrcFactor"), 5);
    EXPECT_EQ(mat.GetInt("_DstFactor"), 10);
    // The expected value is 0, so the fallback of -1 keeps a property that was never written from
    // passing.
    EXPECT_EQ(mat.GetInt("_ZWrite", -1), 0);
    EXPECT_EQ(mat.GetInt("_Cull", -1), 0);
    EXPECT_FLOAT_EQ(mat.GetFloat("_FaceDilate"), 0.25f);
    EXPECT_EQ(mat.GetVector("_FaceColor"), glm::vec4(1.0f));
    EXPECT_EQ(mat.GetInt("_enable_shadow", -1), 0);
    EXPECT_EQ(mat.GetInt("_enable_glow", -1), 0);
    EXPECT_EQ(mat.GetInt("_enable_bevel", -1), 0);
    // Effects that are off still receive their values.
    EXPECT_FLOAT_EQ(mat.GetFloat("_UnderlayOffsetY"), -0.5f);
    EXPECT_FLOAT_EQ(mat.GetFloat("_GlowPower"), 0.75f);
    EXPECT_FLOAT_EQ(mat.GetFloat("_Reflectivity"), 5.0f);
    EXPECT_FLOAT_EQ(mat.GetVector("_UnderlayColor").a, 0.9f);

    prop.Get<PBool>("_style/_outline/_enable")->Set(1.0f, false);
    prop.Get<PBool>("_style/_shadow/_enable")->Set(1.0f, false);
    prop.Get<PEnum>("_style/_bevel/_type")->Set(1.0f, false);
    // Same material, now with the outline on: the width of 0.4 was kept while it was off. The last
    // argument is the one that changes "_ZTest" from 8 to 2.
    prop.ApplyToMaterial(mat, 0.0f, true);
    EXPECT_FLOAT_EQ(mat.GetFloat("_OutlineWidth"), 0.4f);
    EXPECT_FLOAT_EQ(mat.GetFloat("_OutlineSoftness"), 0.3f);
    EXPECT_EQ(mat.GetVector("_OutlineColor"), glm::vec4(0.5f, 0.5f, 0.5f, 1.0f));
    EXPECT_EQ(mat.GetInt("_enable_shadow"), 1);
    // Follows the bevel "_type" of 1 set above, though this test never switches the bevel on.
    EXPECT_EQ(mat.GetInt("_ShaderFlags"), 1);
    EXPECT_EQ(mat.GetInt("_ZTest"), 2);

    // A prop of an older version without "_text_fill/_dilate" reads the top-level "_dilate".
    auto fill = prop.Get<PList>("_text_fill");
    // Removal is by position, so "_dilate" must stay first in "_text_fill". The removed one held
    // 0.25, which is why reading -0.5 below shows that the top-level value was used.
    fill->RemoveAt(0);
    prop.AddParam(std::make_shared<PFloat>("_dilate", -0.5f, -2.0f, 2.0f, nullptr, &prop));
    prop.ApplyToMaterial(mat, 0.0f, false);
    EXPECT_FLOAT_EQ(mat.GetFloat("_FaceDilate"), -0.5f);
}

TEST_F(DataText2Test, ARoundTripKeepsParametersAndMissingCharactersAndRestoresReferences) {
    auto layer = Quorvel::Logic::Node::New<Quorvel::Logic::NodeViewText2>("x");
    EXPECT_EQ(DataText2(layer.get()).FillText(), layer.get());
    auto original = std::make_shared<DataText2>(nullptr); // inside a project the layer writes itself
    original->MissingCharacters = "中界";
    original->Get<PText>("_text")->Text = "Hello";
    original->Get<PFloat>("_style/_glow/_inner")->Set(0.4f, false);
    const std::string json = Engine::Serial::Serialize(*original);
    EXPECT_NE(json.find("\"MissingCharacters\""), std::string::npos);

    std::string error;
    auto copy = Engine::Serial::Deserialize<DataText2>(json, &error);
    ASSERT_TRUE(copy) << error;
    // Reading alone leaves the set without a layer.
    EXPECT_EQ(copy->FillText(), nullptr);
    // A second trip writes what the first read.
    const std::string again = Engine::Serial::Serialize(*copy);
    // Compares the second save with the third, not with `json`, so anything the first read
    // normalises does not count as a difference.
    EXPECT_EQ(Engine::Serial::Serialize(*Engine::Serial::Deserialize<DataText2>(again)), again);
    copy->OnFixRef(layer.get());
    EXPECT_EQ(copy->FillText(), layer.get());
    EXPECT_EQ(copy->MissingCharacters, "中界");
    EXPECT_EQ(copy->Get<PText>("_text")->Text, "Hello");
    EXPECT_FLOAT_EQ(copy->Get<PFloat>("_style/_glow/_inner")->Value, 0.4f);
    // Checked after OnFixRef: a loaded set must report changes just as a newly made one does.
    EXPECT_FALSE(copy->Get<PFloat>("_style/_glow/_inner")->OnValueChanged.empty());
}

} // namespace
