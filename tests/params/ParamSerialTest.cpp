#include "ParamFixtures.h"

using namespace QvTest;
namespace Serial = Engine::Serial;

namespace {

using ParamSerialTest = ParamTest;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

} // namespace

TEST_F(ParamSerialTest, APropRoundTripsWithTypesReferencesAndKeys) {
    prop->OnFixRef(nullptr); // detached from its layer: the layer is not part of the document
    auto amount = prop->Get<PFloat>("_amount");
    Key(*amount, 0.25f, 0.1f, PKeyFrame::EHandle::Bezier)->CP1 = {0.1f, 0.2f};
    Key(*amount, 0.75f, 0.9f);
    amount->WiggleFreq()->Value = 3.3f;
    auto text = std::make_shared<PText>("_label", "hello", prop.get());
    text->AddKeyFrame(0.5f);
    prop->AddParam(text);
    auto colorKey = std::make_shared<PKeyFrame>(0.5f, amount.get());
    colorKey->SetExtra(Color(1, 0.5f, 0, 1));
    amount->KeyFrames.push_back(colorKey);
    amount->SortOwnKeys();

    std::string json = Serial::SerializeFull(static_cast<const Serial::Object&>(*prop), NData::StaticType());
    EXPECT_EQ(
        json.rfind(
            R"({"$id":"1","$type":"Test.DataProbe, Assembly-CSharp","Params":{"$id":"2","_amount":{"$id":"3","$type":"Quorvel.Data.PFloat, Assembly-CSharp","Clamp":false,)",
            0),
        0u)
        << json.substr(0, 300);
    EXPECT_TRUE(Contains(json, R"("Prop":{"$ref":"1"})"));
    EXPECT_TRUE(
        Contains(json, R"("_extra":{"$type":"Quorvel.Data.Color, Assembly-CSharp","r":1,"g":0.5,"b":0,"a":1})"));
    EXPECT_TRUE(Contains(json, R"("_extra":"hello")"));
    EXPECT_TRUE(Contains(json, R"("Version":"2.1.0")"));
    EXPECT_TRUE(Contains(json, R"("MINIGroup":"None"})")); // the property closes each parameter
    EXPECT_FALSE(Contains(json, "_MININame"));
    EXPECT_FALSE(Contains(json, "OnValueChanged"));
    EXPECT_FALSE(Contains(json, "\"Node\""));

    auto back = Serial::Deserialize<NData>(json);
    ASSERT_TRUE(back);
    auto probe = std::dynamic_pointer_cast<DataProbe>(back);
    ASSERT_TRUE(probe);
    back->OnFixRef(node.get());
    auto bamount = back->Get<PFloat>("_amount");
    ASSERT_TRUE(bamount);
    EXPECT_EQ(bamount->Prop, back.get());
    ASSERT_EQ(bamount->KeyFrames.size(), 3u);
    EXPECT_EQ(bamount->KeyFrames[0]->Param, bamount.get());
    EXPECT_EQ(bamount->KeyFrames[0]->CP1, glm::vec2(0.1f, 0.2f));
    ASSERT_TRUE(bamount->KeyFrames[1]->GetExtraColor());
    EXPECT_EQ(*bamount->KeyFrames[1]->GetExtraColor(), Color(1, 0.5f, 0, 1));
    EXPECT_EQ(bamount->WiggleFreq()->Value, 3.3f);
    EXPECT_EQ(bamount->WiggleFreq()->Parent, bamount.get());
    EXPECT_EQ(bamount->BandDecrease()->Parent, bamount.get());
    EXPECT_EQ(bamount->GetMINIGroup(), "None");
    EXPECT_EQ(bamount->GetMINIGroup(), "None");
    for (float t : {0.0f, 2.0f, 4.0f, 6.0f, 9.0f}) {
        amount->OnFixRef(prop.get());
        bamount->OnFixRef(back.get());
        EXPECT_EQ(bamount->Eval(t), amount->Eval(t)) << t;
    }
    EXPECT_EQ(back->Get<PText>("_label")->EvalText(6.0f, true), "hello");
    EXPECT_EQ(back->Get<PFloat>("_parameters/_more/_seed")->Value, 3);
    // After one round trip the document is stable.
    back->OnFixRef(nullptr);
    std::string again = Serial::Serialize(static_cast<const Serial::Object&>(*back), NData::StaticType());
    auto back2 = Serial::Deserialize<NData>(again);
    ASSERT_TRUE(back2);
    EXPECT_TRUE(Serial::Serialize(static_cast<const Serial::Object&>(*back2), NData::StaticType()) == again);
}

TEST_F(ParamSerialTest, ALayerWritesItsPropsWithBackReferences) {
    std::string json = Serial::Serialize(*node);
    EXPECT_TRUE(Contains(json, R"("Node":{"$ref":"1"})"));
    auto back = Serial::Deserialize<FakeNode>(json);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->Props.size(), 1u);
    EXPECT_EQ(back->Props[0]->Node, back.get());
    // A parameter's back reference is not stored in files: fixing references restores it.
    EXPECT_FALSE(Contains(json, R"("Prop":)"));
    back->Props[0]->OnFixRef(back.get());
    EXPECT_EQ(back->Props[0]->Get<PFloat>("_amount")->Prop, back->Props[0].get());
}

TEST_F(ParamSerialTest, APresetEmbedsItsLayerAndIsReboundOnLoad) {
    // Written alone, the prop's layer comes in full and that layer's list refers back.
    std::string json = Serial::Serialize(static_cast<const Serial::Object&>(*prop), NData::StaticType());
    prop->Version = std::nullopt;
    std::string withNode = Serial::Serialize(*prop);
    EXPECT_TRUE(Contains(withNode, R"("Node":{"$id":)"));
    EXPECT_TRUE(Contains(withNode, R"("Props":[{"$ref":"1"}])"));
    EXPECT_FALSE(Contains(withNode, "\"Version\""));
    auto back = Serial::Deserialize<DataProbe>(withNode);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Node, nullptr); // the embedded layer did not outlive the read
    EXPECT_FALSE(back->Version.has_value());
    auto target = std::make_shared<FakeNode>();
    back->OnFixRef(target.get());
    EXPECT_EQ(back->Node, target.get());
    EXPECT_EQ(back->Get<PFloat>("_amount")->Node(), target.get());
    (void)json;
}

TEST_F(ParamSerialTest, CloneBySerializerKeepsTheLayerAndCopiesTheRest) {
    Key(*prop->Get<PFloat>("_amount"), 0.5f, 1);
    auto copy = Serial::Clone(*prop);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->Node, node.get());
    auto a = copy->Get<PFloat>("_amount");
    EXPECT_NE(a, prop->Get<PFloat>("_amount"));
    EXPECT_EQ(a->Prop, copy.get());
    EXPECT_EQ(node->Props.size(), 1u);
}

TEST_F(ParamSerialTest, BadParametersAreDroppedAndTheRestLoads) {
    ErrorLog log;
    const char* doc = R"({"$type":"Test.DataProbe","Params":{)"
                      R"("_a":{"$type":"Quorvel.Data.PNope, Assembly-CSharp","Value":1},)"
                      R"("_b":{"$type":"Quorvel.Data.PKeyFrame","_x":1},)"
                      R"("_c":{"$type":"Quorvel.Data.BaseParam"},)"
                      R"("_d":{"$type":"Quorvel.Data.PFloat","Name":"_d","Value":"bad","Max":4,"Future":[1]},)"
                      R"("_e":{"$type":"Quorvel.Data.PBoolConst","Name":"_e","Value":1}},"Hided":true})";
    auto back = Serial::Deserialize<NData>(doc);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->Hided);
    EXPECT_FALSE(back->Params.contains("_a"));
    EXPECT_FALSE(back->Params.contains("_b"));
    EXPECT_FALSE(back->Params.contains("_c"));
    auto d = back->Get<PFloat>("_d");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->Value, 0);
    EXPECT_EQ(d->Max, 4);
    EXPECT_TRUE(d->NestedParams.empty()); // a file parameter has exactly the settings it holds
    EXPECT_TRUE(back->Get<PBoolConst>("_e")->Boolean());
    EXPECT_TRUE(log.Has("unknown type"));
    EXPECT_TRUE(log.Has("does not fit"));
    EXPECT_TRUE(log.Has("abstract"));
    EXPECT_TRUE(log.Has("Quorvel.Data.PFloat.Value"));
    // A prop read from a file without the settings still evaluates.
    back->OnFixRef(node.get());
    d->WiggleEnabled = true;
    d->BandEnabled = true;
    EXPECT_EQ(d->Eval(1.0f), 0);
}

TEST_F(ParamSerialTest, KeyExtraDataIsATextOrAColour) {
    struct Case {
        const char* extra;
        int kind; // 0 none, 1 text, 2 colour
    };
    const Case cases[] = {
        {R"("hi")", 1},
        {R"({"$type":"Quorvel.Data.Color","r":1,"g":0,"b":0,"a":1})", 2},
        {R"({"r":1,"g":0,"b":0,"a":1})", 2},
        {R"({"$type":"Quorvel.Data.PFloat","r":1})", 0},
        {R"(3)", 0},
        {R"(null)", 0},
    };
    for (const Case& c : cases) {
        auto k = Engine::Serial::Deserialize<PKeyFrame>(std::string(R"({"_x":0.5,"_extra":)") + c.extra + "}");
        ASSERT_TRUE(k) << c.extra;
        EXPECT_EQ(k->x_, 0.5f);
        EXPECT_EQ(std::holds_alternative<std::string>(k->extra_), c.kind == 1) << c.extra;
        EXPECT_EQ(std::holds_alternative<Color>(k->extra_), c.kind == 2) << c.extra;
    }
}
