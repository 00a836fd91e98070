/*
 * Tests parameters that hold plain values without keys: choices, switches, numbers, texts and a
 * resolution made of two numbers. Changes go through Set, where clamping and rounding to even
 * apply if enabled, and callbacks fire. The resolution forwards width and height to its children
 * by position, so its list has to be read back before those two properties.
 */
#include "ParamFixtures.h"

using namespace QvTest;

namespace {

using ConstParamTest = ParamTest;

// The first child serves as the width and the second as the height, so the order of the pairs
// matters. Both limits are even, so rounding to even cannot leave the range.
std::shared_ptr<PResConst> Resolution(NData* prop, float w, float h) {
    auto res = std::make_shared<PResConst>("_resolution", prop);
    for (auto [name, v] : {std::pair{"_resolution_width", w}, std::pair{"_resolution_height", h}}) {
        auto c = std::make_shared<PFloatConst>(name, v, 64, 4096, prop);
        c->Clamp = true;
        c->MultipleOf2 = true;
        res->Add(c);
    }
    return res;
}

} // namespace

TEST_F(ConstParamTest, ChoicesClampToTheOptionCountAndSwitchesReadTruncated) {
    PEnumConst codec("_codec", 0, {"_h264", "_hevc"}, prop.get());
    EXPECT_EQ(codec.Max, 2);
    // Max is the number of options, not the last index, so 7 is clamped to 2 and the text lookup
    // has to cope with an index past the end.
    codec.Set(7, true);
    EXPECT_EQ(codec.Value, 2);
    EXPECT_EQ(codec.GetEnumStr(), ""); // one past the last option
    codec.Set(1, true);
    EXPECT_EQ(codec.GetEnumStr(), "_hevc");
    struct Case {
        float value;
        bool on;
    };
    // The fraction is dropped before the test against zero, so 0.5 reads as off while -1 reads as
    // on.
    for (Case c : {Case{1, true}, Case{-1, true}, Case{0, false}, Case{0.5f, false}, Case{INFINITY, true}}) {
        PBoolConst b("_b", false, prop.get());
        b.Value = c.value;
        EXPECT_EQ(b.Boolean(), c.on) << c.value;
    }
    PFloatConst f("_f", 5, 0, 1, prop.get());
    f.Set(7, true); // no clamp: stored as given
    EXPECT_EQ(f.Value, 7);
    int calls = 0;
    f.SetOnValueChanged(MakeValueChanged([&](const std::string& k, EDataChange c) {
        EXPECT_EQ(k, "_f");
        EXPECT_EQ(c, EDataChange::Set);
        ++calls;
    }));
    f.Reset();
    f.Reset(); // fires even when nothing changed
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(f.Value, 5);
}

TEST_F(ConstParamTest, ResolutionSwapsClampsAndKeepsEvenSides) {
    auto res = Resolution(prop.get(), 1280, 720);
    res->Swap();
    EXPECT_EQ(res->Width(), 720);
    EXPECT_EQ(res->Height(), 1280);
    res->SetWidth(721);
    // 721 is odd and goes up to 722; below, 10 and 5000 end at the limits 64 and 4096.
    EXPECT_EQ(res->Width(), 722);
    res->SetWidth(10);
    EXPECT_EQ(res->Width(), 64);
    res->SetHeight(5000);
    EXPECT_EQ(res->Height(), 4096);
    int calls = 0;
    res->SetOnValueChanged(MakeValueChanged([&](const std::string&, EDataChange) { ++calls; }));
    // The callback sits on the group, yet a change to one child reaches it, and just once.
    res->SetWidth(800);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(res->Get<PFloatConst>(1)->Name, "_resolution_height");
    EXPECT_EQ(res->Get<PFloatConst>(2), nullptr);

    auto copy = std::static_pointer_cast<PResConst>(res->Clone());
    EXPECT_EQ(copy->Width(), 800);
    EXPECT_NE(copy->List[0], res->List[0]);
    copy->SetWidth(1000);
    EXPECT_EQ(res->Width(), 800);

    PTextConst text("_name", "abc", prop.get());
    PTextConst other("_name", "xyz", prop.get());
    text.AssignTo(other);
    EXPECT_EQ(other.Text, "xyz"); // the text is not assigned
    EXPECT_EQ(std::static_pointer_cast<PTextConst>(text.Clone())->Text, "abc");
}

TEST_F(ConstParamTest, ResolutionPropertiesAreReadAfterTheirList) {
    auto res = Resolution(prop.get(), 1920, 1080);
    std::string json = Engine::Serial::SerializeFull(*res);
    EXPECT_NE(json.find(R"("MINIGroup":"None","Width":1920,"Height":1080})"), std::string::npos) << json;
    EXPECT_LT(json.find("\"List\""), json.find("\"Width\""));
    // The properties pass through the children's Set again, clamps included.
    std::string edited = json;
    // 12 is the length of the text being replaced, quotes included. Since the list comes first,
    // the children and their limits exist when Width is applied, so 9999 ends at 4096.
    edited.replace(edited.find(R"("Width":1920)"), 12, R"("Width":9999)");
    auto back = Engine::Serial::Deserialize<PResConst>(edited);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Width(), 4096);
    EXPECT_EQ(back->Height(), 1080);
}
