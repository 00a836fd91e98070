/*
 * Gives each expression test a fresh context, layer and parameter owner, and runs script text on a
 * parameter to hand back what the run left in "_val". The process-wide services and time limit are
 * saved before the test and put back after it, so a test may replace them. Apply sets the text;
 * Val applies it, runs it at a local time and then reads the global from the parameter's
 * interpreter.
 */
#include "ExprFixture.h"

#include "model/OpenProject.h"

namespace QvTest {

QV_SERIAL_REGISTER(TestProp, "Test.ExprProp", NData) {}

void ExprTest::SetUp() {
    (void)TestLayer::StaticType(); // documents may name the fixture classes before one is written
    (void)TestProp::StaticType();
    saved_ = ParamServices::Get();
    savedLimit_ = ExpressionRuntime::TimeLimit();
    QVIntrinsics::Install();
    QVIntrinsics::randomSeedOffset_ = 0;
    QVIntrinsics::randomTimeLess_ = false;
    Quorvel::OpenProject::Current().Context = std::make_shared<Quorvel::Context>();
    layer = std::make_shared<TestLayer>();
    prop = std::make_shared<TestProp>(layer.get());
    layer->Props.push_back(prop);
}

void ExprTest::TearDown() {
    ParamServices::Get() = saved_;
    ExpressionRuntime::SetTimeLimit(savedLimit_);
    QVIntrinsics::randomSeedOffset_ = 0;
    QVIntrinsics::randomTimeLess_ = false;
    Quorvel::OpenProject::Current().Context.reset();
}

std::shared_ptr<PFloat> ExprTest::Number(float value, float min, float max) {
    // The owner is passed as a plain pointer; the fixture keeps it alive for the whole test.
    return std::make_shared<PFloat>("_n", value, min, max, nullptr, prop.get());
}

void ExprTest::Key(AnimParam& p, float t, float y) {
    // Keys are stored as a fraction of the layer's duration, counted from before the trim: with
    // Start 1 and Duration 10, t = 2 lands at 0.3. Set Start before adding keys.
    auto k = std::make_shared<PKeyFrame>((t + layer->Start) / layer->Duration, &p);
    k->y_ = y;
    k->Handle = PKeyFrame::EHandle::Linear;
    p.KeyFrames.push_back(k);
    p.SortOwnKeys();
}

void ExprTest::Apply(AnimParam& p, const std::string& text) {
    p.ExpressionEnabled = true;
    p.ResetExpression(text);
}

MiniScript::Value ExprTest::Val(AnimParam& p, const std::string& text, float time) {
    Apply(p, text);
    p.RunExp(time);
    auto* runtime = dynamic_cast<ExpressionRuntime*>(p.interpreter_.get());
    // Without an expression runtime there is no global to read, so the result is an empty value.
    if (!runtime) return {};
    return runtime->Interpreter().GetGlobal("_val");
}

void ExprTest::ExpectNumbers(const MiniScript::Value& v, const std::vector<double>& want, double tol) {
    // An item that is not a number becomes NAN, which no EXPECT_NEAR accepts. A value that is
    // neither list nor number leaves this empty and fails on the size.
    std::vector<double> got;
    if (v.IsList())
        for (const auto& item : v.Items()) got.push_back(item.IsNumber() ? item.Num() : NAN);
    else if (v.IsNumber()) got.push_back(v.Num());
    ASSERT_EQ(got.size(), want.size()) << v.ToRepr();
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], tol) << v.ToRepr() << " at " << i;
}

MiniScript::Value ExprTest::Val(const std::string& text, float time) {
    auto p = Number();
    return Val(*p, text, time);
}

} // namespace QvTest
