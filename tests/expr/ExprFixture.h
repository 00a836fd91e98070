#pragma once
// A stand-in layer, a prop and helpers for running expressions on parameters.
#include "core/Context.h"
#include "engine/base/Numbers.h"
#include "engine/script/Interpreter.h"
#include "model/OpenProject.h"
#include "model/params/AnimParam.h"
#include "model/params/GroupParam.h"
#include "model/params/NData.h"
#include "model/params/NodeBase.h"
#include "model/params/PColor.h"
#include "model/params/PFloat.h"
#include "model/params/PText.h"
#include "model/params/ParamServices.h"
#include "model/params/expr/ExpressionRuntime.h"
#include "model/params/expr/QVIntrinsics.h"
#include "support/FakeLayer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace QvTest {

using namespace Quorvel::Data;

using TestLayer = QvTest::FakeLayer;

class TestProp : public NData {
    QV_SERIAL_CLASS(TestProp)
    TestProp() = default;
    explicit TestProp(Quorvel::Logic::NodeBase* node) : NData(node) {}
};

// Installs the expression host with a fresh editor context; restores the services after.
class ExprTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::shared_ptr<PFloat> Number(float value = 0, float min = 0, float max = 100);
    // A key at trimmed time `t` (seconds) with value y, linear.
    void Key(AnimParam& p, float t, float y);
    // Switches the expression on and applies the text as the editor does.
    void Apply(AnimParam& p, const std::string& text);
    // Runs `text` on a fresh number parameter at local time `time`; the "_val" it leaves.
    MiniScript::Value Val(const std::string& text, float time = 0);
    MiniScript::Value Val(AnimParam& p, const std::string& text, float time = 0);
    std::string Repr(const std::string& text, float time = 0) { return Val(text, time).ToRepr(); }
    // A number or a list of numbers, compared within `tol`.
    static void ExpectNumbers(const MiniScript::Value& v, const std::vector<double>& want, double tol = 1e-4);
    const std::string& Error() const { return Quorvel::OpenProject::Current().Context->ExpressionError; }

    std::shared_ptr<TestLayer> layer;
    std::shared_ptr<TestProp> prop;

private:
    ParamServices saved_;
    double savedLimit_ = 2;
};

} // namespace QvTest
