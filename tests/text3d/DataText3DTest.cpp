/*
 * Checks the data side of extruded 3D text: the parameter table a fresh prop is built with, its
 * trip through the serializer, the per-glyph record it fills for a frame, and the matrix that
 * places a glyph. Where the layer plays no part the prop is built with a null one; the world
 * transform and the layer reference are tested with a real node. Nothing is drawn, so the expected
 * numbers follow by hand from the values set in the cases.
 */
#include "core/StringTable/StringTable.h"
#include "engine/serial/Serializer.h"
#include "model/nodes/DataTransform.h"
#include "model/nodes/draw/NodeViewKinds.h"
#include "model/params/GroupParam.h"
#include "model/params/PBool.h"
#include "model/params/PColor.h"
#include "model/params/PEnum.h"
#include "model/params/PFloat.h"
#include "model/params/PList.h"
#include "model/params/PText.h"
#include "props/text3d/DataText3D.h"
#include "props/text/TextFontRows.h"
#include "support/Text.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

using namespace Quorvel::Data;
using Quorvel::Logic::Node;
using Quorvel::Logic::NodeViewText3D;

namespace {

class DataText3DTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { QvTest::UseEnglishStrings(); }
};

TEST_F(DataText3DTest, TheParameterTableHasItsKeysDefaultsAndRanges) {
    DataText3D prop(nullptr);
    std::vector<std::string> keys;
    for (const auto& [k, p] : prop.Params) keys.push_back(k);
    // Comparing whole vectors pins the order as well as the names, and a parameter added to the
    // table fails here until it is listed.
    EXPECT_EQ(keys, (std::vector<std::string>{"_font", "_text", "_size", "_depth", "_text_alignment", "_layout",
                                              "_spacing", "_material", "_fill", "_bevel", "_circular"}));
    // One expected row for a float parameter. The three angle rows have a cycle of 360, equal to
    // their maximum; the other rows have -1.
    struct Case {
        const char* key;
        float value, min, max;
        bool aboveZero;
        float cycle;
    };
    // A slash reaches into a group: "_material/_reflection" is the child "_reflection" of the
    // top-level entry "_material", which is why the key list above shows the groups alone.
    const Case floats[] = {
        {"_size", 1, 0, 1, true, -1},
        {"_depth", 0.5f, 0, 1, true, -1},
        {"_spacing", 0, -1, 1, false, -1},
        {"_material/_reflection", 1, 0, 2, true, -1},
        {"_material/_diffusion", 0.2f, 0, 1, false, -1},
        {"_fill/_rotation", 0, 0, 360, false, 360},
        {"_bevel/_bevel", 0.1f, 0, 1, true, -1},
        {"_circular/_radius", 2, 0, 5, true, -1},
        {"_circular/_start_angle", 0, 0, 360, false, 360},
        {"_circular/_end_angle", 360, 0, 360, false, 360},
    };
    for (const auto& c : floats) {
        auto p = prop.Get<PFloat>(c.key);
        // A wrong key or type gives a null pointer, so the test must stop here before the reads
        // below; the streamed key tells which row failed.
        ASSERT_TRUE(p) << c.key;
        EXPECT_FLOAT_EQ(p->Value, c.value) << c.key;
        EXPECT_FLOAT_EQ(p->Min, c.min) << c.key;
        EXPECT_FLOAT_EQ(p->Max, c.max) << c.key;
        EXPECT_EQ(p->AboveZero, c.aboveZero) << c.key;
        EXPECT_FLOAT_EQ(p->Cycle, c.cycle) << c.key;
    }
    EXPECT_TRUE(prop.Get<PFloat>("_material/_diffusion")->Clamp);
    // Choices hold their index as a float, so value is the default index and max the highest one
    // allowed.
    const struct {
        const char* key;
        float value, max;
    } choices[] = {{"_text_alignment", 1, 3},
                   {"_layout", 0, 1},
                   {"_material/_type", 0, 2},
                   {"_material/_matcap_texture", 1, 25},
                   {"_material/_environment_texture", 2, 5},
                   {"_bevel/_bevel_style", 0, 3}};
    for (const auto& c : choices) {
        auto p = prop.Get<PEnum>(c.key);
        ASSERT_TRUE(p) << c.key;
        EXPECT_FLOAT_EQ(p->Value, c.value) << c.key;
        EXPECT_FLOAT_EQ(p->Max, c.max) << c.key;
    }
    EXPECT_EQ(prop.Get<PEnum>("_material/_matcap_texture")->GetEnumStr(), "M1|Icon:Texture/M1");
    // The environment texture is shown while "_material/_type" stands at index 1. The dependency
    // is kept as a path and a list of indices, so renaming or reordering the type choices has to
    // be followed here.
    EXPECT_EQ(*prop.Get<PEnum>("_material/_environment_texture")->VisibilityDependEnumName, "_material/_type");
    EXPECT_EQ(*prop.Get<PEnum>("_material/_environment_texture")->VisibilityIndexs, std::vector<int>{1});
    EXPECT_TRUE(prop.Get<PEnum>("_material/_panoramic_texture")->IsPathPicker);
    EXPECT_EQ(static_cast<int>(prop.Get<PEnum>("_material/_panoramic_texture")->PickFilter), 3);
    EXPECT_TRUE(prop.Get<PEnum>("_fill/_texture")->IsTexturePicker);
    EXPECT_TRUE(prop.Get<PVector2>("_fill/_scale")->CanSync);
    EXPECT_EQ(prop.Get<PVector3>("_material/_light_direction")->EvalVec3(0.0f), glm::vec3(0.0f, 0.1f, 0.0f));
    // Exact comparison works for 0.5 because a float holds it without rounding.
    EXPECT_EQ(prop.Get<PColor>("_fill/_side_color")->Color.r, 0.5f);
    EXPECT_EQ(prop.Get<PColor>("_bevel/_bevel_color")->Color.g, 0.5f);
    EXPECT_EQ(prop.Get<PList>("_circular")->EnableParamName, "_enable");
    EXPECT_EQ(prop.Get<PList>("_material")->HelpURL, "panoramic.html");
    // Without an application object the interface language is Chinese.
    ASSERT_EQ(Quorvel::StringTable::Language(), Quorvel::ELanguage::Chinese);
    EXPECT_EQ(prop.Get<PEnum>("_font")->PickedFont, "Chinese/NotoSansSC");
    EXPECT_FLOAT_EQ(prop.Get<PEnum>("_font")->Value, 11.0f);
    EXPECT_EQ(prop.Get<PEnum>("_font")->Style, 0);
    // Both style bits, 4 and 8, must be set and no others, which makes 12.
    EXPECT_EQ(prop.Get<PText>("_text")->Style, 4 | 8);
    EXPECT_EQ(DefaultTextFont(), 11);
    EXPECT_FALSE(prop.AllowDelete());
    EXPECT_EQ(prop.GetCommand(), Quorvel::Renderer::ERenderCommand::ViewRender);
    EXPECT_EQ(prop.GetMaterial(), nullptr);
}

TEST_F(DataText3DTest, ARoundTripKeepsParametersAndRestoresTheLayerReference) {
    auto layer = Node::New<NodeViewText3D>("x");
    EXPECT_EQ(DataText3D(layer.get()).FillText(), layer.get());
    // Built without a layer, so the reference found in the copy at the end can come from OnFixRef
    // alone.
    auto original = std::make_shared<DataText3D>(nullptr);
    original->Get<PText>("_text")->Text = "Extruded";
    original->Get<PFloat>("_bevel/_bevel")->Set(0.3f, false);
    original->Get<PEnum>("_material/_type")->Set(2.0f, false);
    original->Get<PBool>("_circular/_enable")->Set(1.0f, false);
    const std::string json = Engine::Serial::Serialize(*original);
    std::string error;
    auto copy = Engine::Serial::Deserialize<DataText3D>(json, &error);
    ASSERT_TRUE(copy) << error;
    EXPECT_EQ(copy->FillText(), nullptr);
    // A second trip writes what the first read.
    const std::string again = Engine::Serial::Serialize(*copy);
    // Comparing the two texts covers the complete table at once: a parameter that is written but
    // read back differently would change the second text.
    EXPECT_EQ(Engine::Serial::Serialize(*Engine::Serial::Deserialize<DataText3D>(again)), again);
    // Reading the text leaves the copy without its layer; this call has to follow before anything
    // asks the copy for it.
    copy->OnFixRef(layer.get());
    EXPECT_EQ(copy->FillText(), layer.get());
    EXPECT_EQ(copy->Get<PText>("_text")->Text, "Extruded");
    EXPECT_FLOAT_EQ(copy->Get<PFloat>("_bevel/_bevel")->Value, 0.3f);
    EXPECT_FLOAT_EQ(copy->Get<PEnum>("_material/_type")->Value, 2.0f);
    EXPECT_TRUE(copy->Get<PBool>("_circular/_enable")->Boolean());
}

TEST_F(DataText3DTest, TheFrameRecordStartsAtIdentityAndWhiteWithTheRecordsBounds) {
    DataText3D prop(nullptr);
    // No records is a valid input and must give empty vectors, not a default glyph.
    EXPECT_TRUE(prop.UpdateAnimation({}).Characters.empty());
    const auto empty = prop.UpdateAnimation({});
    EXPECT_TRUE(empty.Mats.empty() && empty.Colors.empty() && empty.Bounds.empty() && empty.Words.empty() &&
                empty.Lines.empty());

    std::vector<Halvane::Extrudo::TransForQV> records{Halvane::Extrudo::TransForQV(u"A"),
                                                      Halvane::Extrudo::TransForQV(u"B")};
    // Giving bounds to the second record alone shows that index 1 of the result comes from record
    // 1. The fractions are powers of two, so the exact comparisons below hold.
    records[1].Bounds.Center = {1, 2, 3};
    records[1].Bounds.Extents = {0.5f, 0.25f, 0.125f};
    const auto info = prop.UpdateAnimation(records);
    // The characters are stored as positions in the record list, not as letter codes: "A" and "B"
    // give 0 and 1.
    EXPECT_EQ(info.Characters, (std::vector<std::int32_t>{0, 1}));
    ASSERT_EQ(info.Mats.size(), 2u);
    ASSERT_EQ(info.Colors.size(), 2u);
    ASSERT_EQ(info.Bounds.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(info.Mats[i], glm::mat4(1.0f));
        EXPECT_EQ(info.Colors[i], glm::vec4(1.0f));
    }
    EXPECT_EQ(info.Bounds[1].Center, glm::vec3(1, 2, 3));
    EXPECT_EQ(info.Bounds[1].Extents, glm::vec3(0.5f, 0.25f, 0.125f));
    EXPECT_TRUE(info.Words.empty());
    EXPECT_TRUE(info.Lines.empty());
}

TEST_F(DataText3DTest, TheBaseTransformIsWorldThenSizeScaleThenPlacement) {
    auto layer = Node::New<NodeViewText3D>("x");
    DataText3D prop(layer.get());
    Halvane::Extrudo::TransForQV record(u"A");
    record.Position = {2.0f, 1.0f, 0.0f};
    record.Rotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1));
    const glm::mat4 world = layer->GetWorldTransMat3D(layer->CCurTime);
    // Two sizes show that the factor follows the parameter: 1 gives 0.1 and 0.5 gives 0.05, so the
    // point (2, 2, 0) lands at (0.2, 0.2, 0) and (0.1, 0.1, 0) before the world transform.
    for (float size : {1.0f, 0.5f}) {
        prop.Get<PFloat>("_size")->Set(size, false);
        // Starting from zeros instead of identity exposes a call that leaves the matrix unwritten:
        // the result would have w = 0 where 1 is expected.
        glm::mat4 m(0.0f);
        prop.GetBaseTrans(record, m);
        // The glyph's point (1, 0, 0) turns to (0, 1, 0), moves to (2, 2, 0), then scales by 0.1 x size.
        const glm::vec4 expected = world * glm::vec4(glm::vec3(2.0f, 2.0f, 0.0f) * 0.1f * size, 1.0f);
        // A w of 1 lets the translation act on the point. The tolerance below is needed because
        // the cosine of 90 degrees is not exactly zero in floats.
        const glm::vec4 got = m * glm::vec4(1, 0, 0, 1);
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(got[k], expected[k], 1e-4f) << "size " << size << " component " << k;
    }
}

TEST_F(DataText3DTest, ChangesOtherThanTheFontChangeNothing) {
    DataText3D prop(nullptr);
    // The serialized text stands for the prop's saved state, so one comparison afterwards covers
    // its parameters together.
    const std::string before = Engine::Serial::Serialize(prop);
    prop.OnDataChanged("_depth", EDataChange{});
    prop.OnDataChanged("_font", EDataChange{}); // without a layer only the missing tree is logged
    EXPECT_EQ(Engine::Serial::Serialize(prop), before);
    EXPECT_EQ(prop.Get<PEnum>("_font")->PickedFont, "Chinese/NotoSansSC");
}

} // namespace
