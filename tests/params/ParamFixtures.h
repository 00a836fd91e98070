#pragma once
// A stand-in layer and a small prop for the parameter tests.
#include "engine/base/Numbers.h"
#include "engine/log/Log.h"
#include "model/params/AnimParam.h"
#include "model/params/ConstParams.h"
#include "model/params/GroupParam.h"
#include "model/params/NData.h"
#include "model/params/NodeBase.h"
#include "model/params/PBool.h"
#include "model/params/PEnum.h"
#include "model/params/PFloat.h"
#include "model/params/PList.h"
#include "model/params/PText.h"
#include "model/params/ParamServices.h"
#include "support/FakeLayer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace QvTest {

using namespace Quorvel::Data;

using FakeNode = QvTest::FakeLayer;

// A prop with a number, a switch, a choice and a section holding a sub-section.
class DataProbe : public NData {
    QV_SERIAL_CLASS(DataProbe)
    DataProbe() = default;
    explicit DataProbe(Quorvel::Logic::NodeBase* node);
    std::shared_ptr<NData> CreateInstanceForClone() const override { return std::make_shared<DataProbe>(Node); }
};

// An expression runtime whose result is whatever the test put in `val`.
struct FixedRuntime : IExpressionRuntime {
    ExpressionValue val;
    void SetSource(const std::string&) override {}
    void Compile() override {}
    void Run(AnimParam&, float) override {}
    ExpressionValue GetVal() const override { return val; }
};

// Captures engine errors while alive.
struct ErrorLog {
    std::vector<std::string> lines;
    int id;
    ErrorLog();
    ~ErrorLog();
    bool Has(std::string_view part) const;
};

// The fixture's stored classes, so that documents can name them before one is written.
void RegisterTypes();

// Restores the parameter services after a test that replaced some of them.
class ParamTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterTypes();
        saved_ = ParamServices::Get();
        node = std::make_shared<FakeNode>();
        prop = std::make_shared<DataProbe>(node.get());
        node->Props.push_back(prop);
    }
    void TearDown() override { ParamServices::Get() = saved_; }

    // A number parameter on the test prop, range 0..max.
    std::shared_ptr<PFloat> Number(float value = 0, float max = 10) {
        return std::make_shared<PFloat>("_n", value, 0, max, nullptr, prop.get());
    }
    std::shared_ptr<PKeyFrame> Key(AnimParam& p, float x, float y, PKeyFrame::EHandle h = PKeyFrame::EHandle::Linear) {
        auto k = std::make_shared<PKeyFrame>(x, &p);
        k->y_ = y;
        k->Handle = h;
        p.KeyFrames.push_back(k);
        p.SortOwnKeys();
        return k;
    }

    std::shared_ptr<FakeNode> node;
    std::shared_ptr<DataProbe> prop;

private:
    ParamServices saved_;
};

} // namespace QvTest
