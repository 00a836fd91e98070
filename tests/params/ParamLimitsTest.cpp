// Stored values that are no number are held to what the prop's class chose, not to the low end
// of a range: a class's default is as cheap as the class made it, its range's end may not be.
#include "ParamFixtures.h"

#include "model/params/ParamLimits.h"

#include <limits>

using namespace QvTest;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

class ParamLimitsTest : public ParamTest {
protected:
    // Stores `value`, `original` and the range `lo`..`hi` in the parameter at `key` of the test prop.
    AnimParam& Store(const std::string& key, float value, float original, float lo, float hi) {
        auto* p = dynamic_cast<AnimParam*>(prop->GetParam(key).get());
        EXPECT_TRUE(p) << key;
        p->Value = value;
        p->OriValue = original;
        p->Min = lo;
        p->Max = hi;
        return *p;
    }
};

} // namespace

TEST_F(ParamLimitsTest, WhatIsNoNumberTakesTheClassesDefaultAndRange) {
    struct Case {
        const char* key;
        float value, original, lo, hi;
        float heldValue, heldMin, heldMax;
    } cases[] = {
        // Not held to its range: every part from the class.
        {"_parameters/_direction", kNaN, kNaN, kNaN, kNaN, 90.0f, 0.0f, 360.0f},
        // The stored default stands in for a value that is no number.
        {"_amount", kNaN, 0.25f, 0.0f, 1.0f, 0.25f, 0.0f, 1.0f},
        {"_parameters/_more/_seed", kNaN, kNaN, 0.0f, 50.0f, 3.0f, 0.0f, 50.0f},
        // Infinities count as no number too.
        {"_on", INFINITY, -INFINITY, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f},
    };
    for (const auto& c : cases) Store(c.key, c.value, c.original, c.lo, c.hi);
    auto& keyed = Store("_mode", 1.0f, 0.0f, 0.0f, 2.0f);
    Key(keyed, 0.0f, kNaN);
    const DataProbe defined(node.get());
    const ParamLimits::Ranges ranges(defined);
    EXPECT_GT(ParamLimits::Hold(*prop, &ranges), 0);
    for (const auto& c : cases) {
        const auto& p = *prop->GetParam(c.key);
        EXPECT_FLOAT_EQ(p.Value, c.heldValue) << c.key;
        EXPECT_FLOAT_EQ(p.OriValue, std::isfinite(c.original) ? c.original : c.heldValue) << c.key;
        EXPECT_FLOAT_EQ(p.Min, c.heldMin) << c.key;
        EXPECT_FLOAT_EQ(p.Max, c.heldMax) << c.key;
    }
    EXPECT_FLOAT_EQ(keyed.KeyFrames[0]->y_, 1.0f) << "a key's value that is no number takes the value";

    // Without a class to ask, the number nearest zero within the range stands in.
    auto& alone = Store("_parameters/_direction", kNaN, kNaN, 10.0f, 20.0f);
    ParamLimits::Hold(alone);
    EXPECT_FLOAT_EQ(alone.Value, 10.0f);
}
