/*
 * Tests colour parameters, whose keys hold colours and whose number curve supplies the fraction
 * for blending the two keys around a time. Wiggle and audio bands replace that fraction instead of
 * adding to the colour, while an expression list replaces the colour itself. The later tests
 * follow a colour into copies, resets and the text recorded by a command buffer, and check what
 * other parameter types bind. Several tests share the gradient from RedToBlue, so their numbers
 * follow from its keys at 2 s and 6 s.
 */
#include "ParamFixtures.h"

#include "engine/gpu/CommandBuffer.h"
#include "model/params/PColor.h"

#include <cmath>

using namespace QvTest;

namespace {

using ColorParamTest = ParamTest;

const Color kRed(1, 0, 0, 1);
const Color kBlue(0, 0, 1, 1);

// A colour keyed red at 0.2 and blue at 0.6 of the 10 s layer, keyed the way the editor does.
std::shared_ptr<PColor> RedToBlue(ParamTest&, DataProbe* prop, FakeNode* node) {
    auto c = std::make_shared<PColor>("_color", Color::White(), nullptr, prop);
    node->CurTime = 2;
    // AddKeyFrame stores the colour held at that moment, so the assignment must come before the
    // call. CurTime moves along with the position, 2 s for 0.2. When the helper returns, the layer
    // stands at 6 s and the colour was last set to blue.
    c->Color = kRed;
    c->AddKeyFrame(0.2f);
    node->CurTime = 6;
    c->Color = kBlue;
    c->AddKeyFrame(0.6f);
    return c;
}

void ExpectColor(const Color& got, const Color& want, float tol = 1e-5f) {
    EXPECT_NEAR(got.r, want.r, tol);
    EXPECT_NEAR(got.g, want.g, tol);
    EXPECT_NEAR(got.b, want.b, tol);
    EXPECT_NEAR(got.a, want.a, tol);
}

} // namespace

TEST_F(ColorParamTest, KeysCarryTheirColourAndBlendAlongTheKeyCurve) {
    auto c = RedToBlue(*this, prop.get(), node.get());
    ASSERT_EQ(c->KeyFrames.size(), 2u);
    EXPECT_EQ(c->KeyFrames[0]->y_, c->KeyFrames[0]->x_); // new colour keys have y = x
    ExpectColor(c->EvalColor(1.0f, true), kRed);
    // At 4 s the fraction is (0.4 - 0.2) / (0.6 - 0.2) = 0.5, an even mix of red and blue.
    ExpectColor(c->EvalColor(4.0f, true), Color(0.5f, 0, 0.5f, 1));
    ExpectColor(c->EvalColor(9.0f, true), kBlue);
    ExpectColor(c->EvalColor(NAN, true), c->Color); // no segment found
    // Refreshed with the same value, both keys have equal y: the colour stays, then jumps.
    c->Value = 0.3f;
    // Equal y values leave no span to divide by, so the curve cannot give a fraction. The left
    // key's colour is kept until the time of the next key, 6 s.
    c->KeyFrames[0]->y_ = 0.3f;
    c->KeyFrames[1]->y_ = 0.3f;
    ExpectColor(c->EvalColor(5.9f, false), kRed);
    ExpectColor(c->EvalColor(6.0f, false), kBlue);
}

TEST_F(ColorParamTest, WiggleAndBandSupplyTheBlendFraction) {
    auto c = RedToBlue(*this, prop.get(), node.get());
    c->WiggleEnabled = true;
    c->WiggleType()->Value = 1; // sine
    c->WiggleAmp()->Value = 0.5f;
    c->WiggleFreq()->Value = 0.5f;
    for (float t : {4.0f, 5.0f}) {
        // The sine times the amplitude is the fraction itself, without the extra factors a number
        // parameter applies: at 4 s, sin(2) x 0.5 is about 0.45. It is positive at both times, so
        // clamping does not interfere.
        float f = std::sin(0.5f * t) * 0.5f;
        ExpectColor(c->EvalColor(t, false), Color(1 - f, 0, f, 1)); // applies whatever influence says
    }
    c->WiggleFreq()->Value = 1;
    ExpectColor(c->EvalColor(4.0f, true), kRed); // sin(4) < 0 clamps to the first key

    // Noise: a logistic of the noise, strictly inside (0, 1).
    c->WiggleType()->Value = 0;
    ParamServices::Get().OctavePerlin = [](float, float, float, float, int, float) { return 0.0f; };
    // Zero noise gives 1 / (1 + e^0) = 0.5, the middle of the gradient.
    ExpectColor(c->EvalColor(4.0f, true), Color(0.5f, 0, 0.5f, 1));

    // Band: the raw band value at the local frame; no amplitude factor.
    c->WiggleEnabled = false;
    c->BandEnabled = true;
    int frameAsked = -1;
    ParamServices::Get().GetSpectrumData = [&](AnimParam&, int frame, float, float, float,
                                               const std::string&) -> std::optional<SpectrumData> {
        frameAsked = frame;
        SpectrumData d;
        // The lists are filled differently so that the result shows which was read: a fraction of
        // 0.25 means the raw one.
        d.bands.assign(31, 0.25f);
        d.bandBuffer.assign(31, 0.75f);
        return d;
    };
    node->Pos = 100; // the colour band reads the local frame
    ExpectColor(c->EvalColor(4.0f, true), Color(0.75f, 0, 0.25f, 1));
    // 4 s x 30 fps is 120; counting the layer position of 100 s as well would give 3120.
    EXPECT_EQ(frameAsked, 120);
    // Without audio the key curve value is the fraction, not normalised by the key values.
    ParamServices::Get().GetSpectrumData = [](AnimParam&, int, float, float, float,
                                              const std::string&) -> std::optional<SpectrumData> {
        return std::nullopt;
    };
    float b = c->_Eval(4.0f, true); // 0.4 on the y = x curve
    // The fraction 0.4 gives 0.6 red and 0.4 blue, where normalising between the keys would give
    // 0.5 of both.
    ExpectColor(c->EvalColor(4.0f, true), Color(1 - b, 0, b, 1));
}

TEST_F(ColorParamTest, ExpressionListsBecomeColours) {
    struct Case {
        std::vector<double> list;
        bool isNumber;
        Color expected;
    };
    const Color base(0.1f, 0.2f, 0.3f, 0.4f);
    // A short list repeats its last value through alpha, so two values give (1, 0.5, 0.5, 0.5).
    // Five values or a plain number do not form a colour and leave the base colour in place.
    const Case cases[] = {
        {{1}, false, Color(1, 1, 1, 1)},
        {{1, 0.5}, false, Color(1, 0.5f, 0.5f, 0.5f)},
        {{1, 0.5, 0.25}, false, Color(1, 0.5f, 0.25f, 0.25f)},
        {{1, 0.5, 0.25, 0}, false, Color(1, 0.5f, 0.25f, 0)},
        {{1, 1, 1, 1, 1}, false, base},
        {{0.3}, true, base},
    };
    for (const Case& cs : cases) {
        ParamServices::Get().CreateExpressionRuntime = [&](AnimParam&) {
            auto r = std::make_unique<FixedRuntime>();
            if (cs.isNumber) {
                r->val.kind = ExpressionValue::Kind::Number;
                r->val.number = cs.list[0];
            } else {
                r->val.kind = ExpressionValue::Kind::List;
                r->val.list = cs.list;
            }
            return r;
        };
        PColor c("_c", base, nullptr, prop.get());
        c.ExpressionEnabled = true;
        c.SetExpression("_val = x");
        ExpectColor(c.EvalColor(1.0f, true), cs.expected);
        // UpdateColor never runs the expression.
        c.UpdateColor();
        ExpectColor(c.Color, base);
    }
}

TEST_F(ColorParamTest, CopiesResetsAndBinding) {
    auto c = RedToBlue(*this, prop.get(), node.get());
    // Green differs from both key colours, so the checks can tell a reset colour from a current
    // one.
    c->OriColor = Color(0, 1, 0, 1);
    auto copy = std::static_pointer_cast<PColor>(c->Clone());
    ExpectColor(copy->Color, c->Color);
    ExpectColor(copy->OriColor, c->Color); // the copy's reset colour is the colour at copying
    ASSERT_EQ(copy->KeyFrames.size(), 2u);
    ExpectColor(*copy->KeyFrames[0]->GetExtraColor(), kRed);
    c->Reset();
    EXPECT_TRUE(c->KeyFrames.empty());
    ExpectColor(c->Color, Color(0, 1, 0, 1));

    auto keyed = RedToBlue(*this, prop.get(), node.get());
    node->CurTime = 4;
    Engine::CommandBuffer cmd("test");
    // Binding evaluates at CurTime, so 4 s gives the even mix although the colour was last set to
    // blue.
    keyed->SetShader(&cmd, nullptr);
    EXPECT_EQ(cmd.Dump(), "SetGlobalColor _color = (0.5,0,0.5,1)\n");
    // While the picker writes the colour, that colour is bound unchanged.
    ParamServices::Get().ColorPickerShowing = [] { return true; };
    keyed->Color = Color(0.1f, 0.2f, 0.3f, 1);
    cmd.Clear();
    keyed->SetShader(&cmd, nullptr);
    EXPECT_EQ(cmd.Dump(), "SetGlobalColor _color = (0.1,0.2,0.3,1)\n");
}

TEST_F(ColorParamTest, OtherParametersBindTheirGlobals) {
    Engine::CommandBuffer cmd("test");
    PBool off("_switch", true, nullptr, prop.get());
    off.SetBoolean(false);
    PFloat snapped("_count", 3.7f, 0, 10, nullptr, prop.get());
    snapped.SnapToInt = true;
    PFloat amount("_amount", 0.5f, 0, 1, nullptr, prop.get());
    PVector2 pos("_pos", {0.25f, 0.75f}, {0, 0}, {1, 1}, prop.get());
    PVector3 rot("_rot", {1, 2, 3}, {0, 0, 0}, {9, 9, 9}, prop.get());
    PText text("_label", "x", prop.get());
    PBoolConst flag("_flag", true, prop.get());
    PFloatConst constant("_k", 2, 0, 4, prop.get());
    PResConst res("_res", prop.get());
    res.Add(std::make_shared<PFloatConst>("_w", 1280, 64, 4096, prop.get()));
    for (BaseParam* p :
         std::initializer_list<BaseParam*>{&off, &snapped, &amount, &pos, &rot, &text, &flag, &constant, &res})
        p->SetShader(&cmd, nullptr);
    // Nine parameters leave seven lines, as the text and the resolution bind nothing. A PBool that
    // is off is sent as -1, not 0; 3.7 is cut to 3 and sent as an int; vectors are padded with
    // zeros to four components.
    EXPECT_EQ(cmd.Dump(), "SetGlobalInt _switch = -1\n"
                          "SetGlobalInt _count = 3\n"
                          "SetGlobalFloat _amount = 0.500000\n"
                          "SetGlobalVector _pos = (0.25,0.75,0,0)\n"
                          "SetGlobalVector _rot = (1,2,3,0)\n"
                          "SetGlobalInt _flag = 1\n"
                          "SetGlobalFloat _k = 2.000000\n");
}
