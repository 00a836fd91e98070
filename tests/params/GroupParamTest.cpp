#include "ParamFixtures.h"
#include "core/Context.h"
#include "model/OpenProject.h"
#include "support/ScopedValue.h"

using namespace QvTest;

using GroupParamTest = ParamTest;

TEST_F(GroupParamTest, LinkedEditingScalesTheOtherComponents) {
    struct Case {
        glm::vec2 start;
        float newX;
        float expectedY;
    };
    const Case cases[] = {
        {{1, 2}, 2, 4}, // same ratio
        {{0, 2}, 2, 4}, // old X near zero: divisor 1
        {{1, 0}, 2, 2}, // Y near zero takes the new value itself
        {{2, -3}, -1, 1.5f},
    };
    for (const Case& c : cases) {
        PVector2 v("_scale", c.start, {-10, -10}, {10, 10}, prop.get());
        v.CanSync = true;
        v.Sync = true;
        v.X()->Set(c.newX, false); // a component hands its change to the group
        EXPECT_EQ(v.X()->Value, c.newX);
        EXPECT_FLOAT_EQ(v.Y()->Value, c.expectedY) << c.start.x << "," << c.start.y;
        // Setting the whole vector sets each component independently.
        v.Set(glm::vec2(3, 5), false);
        EXPECT_EQ(v.EvalVec2(0.0f, false), glm::vec2(3, 5));
    }
    PVector2 unlinked("_s", {1, 2}, {0, 0}, {10, 10}, prop.get());
    unlinked.X()->Set(4, false);
    EXPECT_EQ(unlinked.Y()->Value, 2);
    // The group's clamp and above-zero flags govern its components.
    PVector2 clamped("_c", {0.5f, 0.5f}, {0, 0}, {1, 1}, prop.get());
    clamped.Clamp = true;
    clamped.X()->Set(3, false);
    EXPECT_EQ(clamped.X()->Value, 1);
    clamped.AboveZero = true;
    clamped.Clamp = false;
    clamped.Y()->Set(-2, false);
    EXPECT_EQ(clamped.Y()->Value, 0);
}

TEST_F(GroupParamTest, GroupKeysStayParallel) {
    PVector2 v("_pos", {0, 0}, {0, 0}, {1, 1}, prop.get());
    EXPECT_EQ(v.AddKeyFrame(1.2f).Result, EParamSetResult::None);
    auto r = v.AddKeyFrame(0.5f);
    EXPECT_EQ(r.Result, EParamSetResult::KeyAdded);
    EXPECT_EQ(v.X()->KeyFrames.size(), 1u);
    EXPECT_EQ(v.Y()->KeyFrames.size(), 1u);
    // X has a key within 0.9 frame, Y has none: both lists stay as they were, X's key refreshed.
    Key(*v.X(), 0.7f, 0.1f);
    v.X()->Value = 0.9f;
    r = v.AddKeyFrame(0.7f + 0.5f / 300.0f);
    EXPECT_EQ(r.Result, EParamSetResult::KeyAdded); // Y's result
    EXPECT_EQ(v.X()->KeyFrames.size(), 2u);
    EXPECT_EQ(v.Y()->KeyFrames.size(), 1u);
    EXPECT_EQ(v.X()->KeyFrames[1]->y_, 0.9f);

    // Moving a key of X moves Y's key at the same index; a shorter Y is left alone.
    v.Y()->KeyFrames.push_back(std::make_shared<PKeyFrame>(0.9f, v.Y()));
    v.X()->KeyFrames[1]->SetX(0.8f);
    EXPECT_EQ(v.Y()->KeyFrames[1]->x_, 0.8f);
    PVector3 w("_w", {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, prop.get());
    for (float x : {0.1f, 0.3f, 0.6f}) w.X()->KeyFrames.push_back(std::make_shared<PKeyFrame>(x, w.X()));
    for (float x : {0.1f, 0.3f}) w.Y()->KeyFrames.push_back(std::make_shared<PKeyFrame>(x, w.Y()));
    w.X()->KeyFrames[2]->SetX(0.5f);
    EXPECT_EQ(w.Y()->KeyFrames.size(), 2u);

    // Repair: drop extras, copy the last key, or make a key at 0 holding the current value.
    w.Z()->Value = 0.7f;
    w.SyncKeyFrames();
    EXPECT_EQ(w.Y()->KeyFrames.size(), 3u);
    EXPECT_EQ(w.Y()->KeyFrames[2]->x_, 0.3f);
    ASSERT_EQ(w.Z()->KeyFrames.size(), 3u);
    EXPECT_EQ(w.Z()->KeyFrames[0]->x_, 0);
    EXPECT_EQ(w.Z()->KeyFrames[0]->y_, 0.7f);

    ErrorLog log;
    w.DeleteKeyFrames({0, 2, 5});
    EXPECT_EQ(w.X()->KeyFrames.size(), 1u);
    EXPECT_EQ(w.X()->KeyFrames[0]->x_, 0.3f);
    EXPECT_EQ(log.lines.size(), 3u); // index 5 is missing in each child
    EXPECT_EQ(w.GetKeyFrames(false), w.X()->KeyFrames);
    EXPECT_EQ(w.GetKeyFrames(true).size(), 3u);
}

TEST_F(GroupParamTest, SelectingAGroupKeySelectsItsSiblings) {
    PVector2 v("_pos", {0, 0}, {0, 0}, {1, 1}, prop.get());
    v.AddKeyFrame(0.2f);
    v.AddKeyFrame(0.6f);
    int yCalls = 0;
    v.Y()->KeyFrames[1]->OnSelectCB.Add([&] { ++yCalls; });
    v.X()->KeyFrames[1]->SetSelected(true);
    EXPECT_TRUE(v.Y()->KeyFrames[1]->selected_);
    EXPECT_FALSE(v.Y()->KeyFrames[0]->selected_);
    EXPECT_EQ(yCalls, 1);
    // A sibling lacking the index is repaired.
    v.Y()->KeyFrames.pop_back();
    ErrorLog log;
    v.X()->KeyFrames[1]->SetSelected(false);
    EXPECT_TRUE(log.Has("Fix Me: Key frame messed up!"));
    EXPECT_EQ(v.Y()->KeyFrames.size(), 2u);
    // Hovering spreads to the siblings only in the curve editor.
    v.X()->KeyFrames[0]->SetHovered(true);
    EXPECT_FALSE(v.Y()->KeyFrames[0]->hovered_);
    auto& context = Quorvel::OpenProject::Current().Context;
    QvTest::ScopedValue keptContext(context);
    context = std::make_shared<Quorvel::Context>();
    context->SetUIState(Quorvel::EUIState::Curve);
    v.X()->KeyFrames[0]->SetHovered(true);
    EXPECT_TRUE(v.Y()->KeyFrames[0]->hovered_);
    // A hovered group key is refreshed by a component's keying.
    v.X()->Value = 0.4f;
    auto r = v.X()->AddKeyFrame(0.9f);
    EXPECT_EQ(r.Result, EParamSetResult::KeyRefreshed);
    EXPECT_EQ(v.X()->KeyFrames[0]->y_, 0.4f);
}

TEST_F(GroupParamTest, ExpressionsYieldWholeVectors) {
    struct Case {
        ExpressionValue::Kind kind;
        std::vector<double> list;
        glm::vec2 v2;
        glm::vec3 v3;
    };
    const Case cases[] = {
        {ExpressionValue::Kind::List, {3}, {3, 3}, {3, 3, 3}},
        {ExpressionValue::Kind::List, {1, 2}, {1, 2}, {1, 2, 2}},
        {ExpressionValue::Kind::List, {1, 2, 3}, {0.5f, 0.25f}, {1, 2, 3}},
        {ExpressionValue::Kind::Number, {7}, {7, 7}, {7, 7, 7}},
        {ExpressionValue::Kind::None, {}, {0.5f, 0.25f}, {0.5f, 0.25f, 0.125f}},
    };
    for (const Case& c : cases) {
        ParamServices::Get().CreateExpressionRuntime = [&](AnimParam&) {
            auto r = std::make_unique<FixedRuntime>();
            r->val.kind = c.kind;
            r->val.list = c.list;
            if (!c.list.empty()) r->val.number = c.list[0];
            return r;
        };
        PVector2 v2("_v", {0.5f, 0.25f}, {0, 0}, {1, 1}, prop.get());
        PVector3 v3("_w", {0.5f, 0.25f, 0.125f}, {0, 0, 0}, {1, 1, 1}, prop.get());
        for (GroupParam* g : std::initializer_list<GroupParam*>{&v2, &v3}) {
            g->ExpressionEnabled = true;
            g->SetExpression("_val = x");
        }
        EXPECT_EQ(v2.EvalVec2(1.0f, true), c.v2);
        EXPECT_EQ(v3.EvalVec3(1.0f, true), c.v3);
        EXPECT_EQ(v2.EvalVec2(1.0f, false), glm::vec2(0.5f, 0.25f));
    }
}

TEST_F(GroupParamTest, RangesCopiesAndResets) {
    PVector3 v("_v", {1, 2, 3}, {-1, 0, -5}, {1, 8, 2}, prop.get());
    float lo = INFINITY, hi = -INFINITY;
    v.GetRange(lo, hi);
    EXPECT_EQ(lo, -5);
    EXPECT_EQ(hi, 8);
    v.AddKeyFrame(0.5f);
    v.Sync = false;
    v.CanSync = true;
    auto copy = std::static_pointer_cast<PVector3>(v.Clone());
    EXPECT_EQ(copy->EvalVec3(5.0f), glm::vec3(1, 2, 3));
    EXPECT_FALSE(copy->CanSync);
    EXPECT_FALSE(copy->Sync);
    EXPECT_EQ(copy->X()->KeyFrames.size(), 1u);
    EXPECT_EQ(copy->X()->Group, copy.get());
    copy->X()->Value = 0;
    EXPECT_EQ(v.X()->Value, 1);
    v.WiggleEnabled = true;
    v.X()->Value = 0;
    v.Reset();
    EXPECT_EQ(v.X()->Value, 1);
    EXPECT_TRUE(v.X()->KeyFrames.empty());
    EXPECT_FALSE(v.WiggleEnabled);

    // OriVec2 is a property: written after the components and applied to them when read.
    PVector2 p("_p", {0.1f, 0.2f}, {0, 0}, {1, 1}, prop.get());
    p.SetOriVec2({0.3f, 0.4f});
    std::string json = Engine::Serial::Serialize(p);
    EXPECT_LT(json.find("\"Params\""), json.find("\"OriVec2\""));
    auto back = Engine::Serial::Deserialize<PVector2>(json);
    ASSERT_TRUE(back);
    back->OnFixRef(prop.get());
    EXPECT_EQ(back->OriVec2(), glm::vec2(0.3f, 0.4f));
    EXPECT_EQ(back->Y()->Group, back.get());
    back->Reset();
    EXPECT_EQ(back->EvalVec2(0.0f), glm::vec2(0.3f, 0.4f));
}
