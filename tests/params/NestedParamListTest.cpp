// The default influence settings are made only when asked for, and a project holding them reads
// and writes exactly as if they had been made.
#include "ParamFixtures.h"

using namespace QvTest;
namespace Serial = Engine::Serial;

namespace {

using NestedParamListTest = ParamTest;

// Every animatable parameter of the prop, list entries included (the settings are not entered).
void Collect(BaseParam& p, std::vector<AnimParam*>& out) {
    if (auto* a = dynamic_cast<AnimParam*>(&p)) out.push_back(a);
    if (auto* l = dynamic_cast<PList*>(&p))
        for (auto& c : l->List) Collect(*c, out);
}
std::vector<AnimParam*> AnimParams(NData& prop) {
    std::vector<AnimParam*> out;
    for (auto& [key, p] : prop.Params) Collect(*p, out);
    return out;
}

std::string Write(const NData& prop) {
    return Serial::Serialize(static_cast<const Serial::Object&>(prop), NData::StaticType());
}

std::shared_ptr<NData> Read(const std::string& text) {
    std::string error;
    auto back = Serial::Deserialize<NData>(text, &error);
    EXPECT_TRUE(back) << error;
    return back;
}

} // namespace

TEST_F(NestedParamListTest, ASetIsMadeOnFirstUseWithItsParentAndProp) {
    auto p = Number();
    EXPECT_TRUE(p->NestedParams.IsUnmadeDefault());
    // Bookkeeping passes an unmade set by.
    p->OnFixRef(prop.get());
    p->SetParent();
    EXPECT_EQ(p->GetKeyFrames(true).size(), 0u);
    auto copy = std::static_pointer_cast<PFloat>(p->Clone());
    EXPECT_TRUE(p->NestedParams.IsUnmadeDefault());
    EXPECT_TRUE(copy->NestedParams.IsUnmadeDefault());
    // Any access makes it.
    ASSERT_NE(p->WiggleAmp(), nullptr);
    EXPECT_FALSE(p->NestedParams.IsUnmadeDefault());
    EXPECT_EQ(p->WiggleAmp()->Parent, p.get());
    EXPECT_EQ(p->WiggleAmp()->Prop, prop.get());
    EXPECT_EQ(p->BandDecrease()->Parent, p.get());
    // A nested setting has none of its own.
    EXPECT_FALSE(p->WiggleAmp()->NestedParams.IsUnmadeDefault());
    EXPECT_TRUE(p->WiggleAmp()->NestedParams.empty());
}

TEST_F(NestedParamListTest, CopiesCarryChangedSettingsEitherWay) {
    auto changed = Number();
    changed->WiggleFreq()->Value = 3;
    auto fresh = Number();
    changed->AssignTo(*fresh); // into an unmade set: it is made to take the change
    EXPECT_EQ(fresh->WiggleFreq()->Value, 3);
    Number()->AssignTo(*changed); // defaults over a changed set restore it
    EXPECT_EQ(changed->WiggleFreq()->Value, 10);
}

TEST_F(NestedParamListTest, AnUnmadeSetWritesTheSameBytesAsAMadeOne) {
    prop->OnFixRef(nullptr);
    const std::string unmade = Write(*prop);
    ASSERT_GT(AnimParams(*prop).size(), 2u);
    for (AnimParam* a : AnimParams(*prop)) EXPECT_TRUE(a->NestedParams.IsUnmadeDefault()) << a->Name;
    for (AnimParam* a : AnimParams(*prop)) (void)a->NestedParams.size(); // make every set
    EXPECT_TRUE(Write(*prop) == unmade);
    // The full form writes every member of the settings, made or not.
    auto other = std::make_shared<DataProbe>(nullptr);
    EXPECT_TRUE(Serial::SerializeFull(static_cast<const Serial::Object&>(*other), NData::StaticType()) ==
                Serial::SerializeFull(static_cast<const Serial::Object&>(*prop), NData::StaticType()));
}

TEST_F(NestedParamListTest, AFileWithDefaultSettingsReadsThemUnmadeAndWritesItsBytesAgain) {
    prop->OnFixRef(nullptr);
    auto amount = prop->Get<PFloat>("_amount");
    amount->WiggleAmp()->Value = 1.5f; // one changed set among default ones
    Key(*amount->WiggleFreq(), 0.5f, 4);
    const std::string text = Write(*prop);
    auto back = Read(text);
    ASSERT_TRUE(back);
    int unmade = 0;
    for (AnimParam* a : AnimParams(*back)) unmade += a->NestedParams.IsUnmadeDefault();
    EXPECT_EQ(unmade, static_cast<int>(AnimParams(*back).size()) - 1);
    auto amountBack = back->Get<PFloat>("_amount");
    ASSERT_FALSE(amountBack->NestedParams.IsUnmadeDefault());
    EXPECT_EQ(amountBack->WiggleAmp()->Value, 1.5f);
    EXPECT_EQ(amountBack->WiggleFreq()->KeyFrames.size(), 1u);
    EXPECT_TRUE(Write(*back) == text);
    // Made after reading, the settings are those a full read gives.
    back->OnFixRef(node.get());
    for (AnimParam* a : AnimParams(*back)) {
        ASSERT_EQ(a->NestedParams.size(), 12u);
        EXPECT_EQ(a->WiggleType()->Enums, (std::vector<std::string>{"_Noise", "_Sine"}));
        EXPECT_EQ(a->BandDecrease()->VisibilityDependBoolName, "_band_smooth/_enable");
        EXPECT_EQ(a->WiggleAmp()->Prop, back.get());
        EXPECT_EQ(a->BandDecreaseAcc()->Parent, a);
    }
    back->OnFixRef(nullptr); // the layer is not part of the document
    EXPECT_TRUE(Write(*back) == text);
}

TEST_F(NestedParamListTest, SettingsInAnyOtherFormAreReadOneByOne) {
    prop->OnFixRef(nullptr);
    const std::string text = Write(*prop);
    const std::string firstSet = R"("NestedParams":[{"$id":"4",)";
    ASSERT_NE(text.find(firstSet), std::string::npos);
    struct Case {
        const char* what;
        std::string from, to;
    } cases[] = {
        {"white space", R"("NestedParams":[{"$id")", R"("NestedParams": [ {"$id")"},
        {"ids out of order", R"("NestedParams":[{"$id":"4",)", R"("NestedParams":[{"$id":"400",)"},
        {"a changed value", R"("Name":"_wiggle_freq")", R"("Name":"_wiggle_freq","Cycle":2)"},
    };
    for (const Case& c : cases) {
        std::string doc = text;
        doc.replace(doc.find(c.from), c.from.size(), c.to);
        auto back = Read(doc);
        ASSERT_TRUE(back) << c.what;
        auto amount = back->Get<PFloat>("_amount");
        EXPECT_FALSE(amount->NestedParams.IsUnmadeDefault()) << c.what;
        ASSERT_EQ(amount->NestedParams.size(), 12u) << c.what;
        EXPECT_EQ(amount->WiggleFreq()->Value, 10) << c.what;
    }
    // A set cut short (older files) keeps what it holds.
    std::string doc = text;
    const size_t cut = doc.find(R"(,{"$id":"17")");
    doc.erase(cut, doc.find("]}", cut) + 2 - cut);
    auto back = Read(doc);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Get<PFloat>("_amount")->NestedParams.size(), 10u);
}

TEST_F(NestedParamListTest, AReferenceIntoAnUnreadSetFindsTheMadeSetting) {
    // "_wiggle_amp" of the first set has id 12; a list elsewhere names it.
    prop->OnFixRef(nullptr);
    std::string text = Write(*prop);
    const std::string listHead = R"("Name":"_more")";
    ASSERT_NE(
        text.find(
            R"({"$id":"12","$type":"Quorvel.Data.PFloat, Assembly-CSharp","OriValue":0.5,"Max":2,"Value":0.5,"Name":"_wiggle_amp")"),
        std::string::npos);
    const size_t list = text.find(listHead);
    ASSERT_NE(list, std::string::npos) << text.substr(0, 400);
    const size_t items = text.find(R"("List":[)", list) + 8;
    text.insert(items, R"({"$ref":"12"},)");
    auto back = Read(text);
    ASSERT_TRUE(back);
    auto more = std::dynamic_pointer_cast<PList>(back->GetParam("_parameters/_more"));
    ASSERT_TRUE(more);
    auto amount = back->Get<PFloat>("_amount");
    ASSERT_FALSE(more->List.empty());
    EXPECT_EQ(more->List.front().get(), amount->WiggleAmp());
    EXPECT_EQ(amount->WiggleAmp()->Parent, amount.get());
}
