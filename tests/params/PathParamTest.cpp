#include "ParamFixtures.h"

#include "model/params/PGrid.h"
#include "model/params/PPath.h"

using namespace QvTest;

namespace {

using PathParamTest = ParamTest;

struct WarningLog {
    std::vector<std::string> lines;
    int id;
    WarningLog() {
        id = Engine::Log::AddListener([this](Engine::LogType t, std::string_view m, std::string_view) {
            if (t == Engine::LogType::Warning) lines.emplace_back(m);
        });
    }
    ~WarningLog() { Engine::Log::RemoveListener(id); }
};

// Builds a grid of C x R cells the way the mesh-warp prop lays it out.
void BuildGrid(PGrid& g, int C, int R, NData* prop) {
    for (int i = 0; i <= R; ++i)
        for (int j = 0; j <= C; ++j) {
            g.P0s->Add(std::make_shared<PVector2>("p0", glm::vec2(float(j) / C, float(i) / R), glm::vec2(0),
                                                  glm::vec2(1), prop));
            g.PXs->Add(std::make_shared<PVector2>("px", glm::vec2(0.5f / C, 0), glm::vec2(0), glm::vec2(1), prop));
            g.PYs->Add(std::make_shared<PVector2>("py", glm::vec2(0, 0.5f / R), glm::vec2(0), glm::vec2(1), prop));
        }
}

size_t KeyCount(const PVector2& v) { return v.X()->KeyFrames.size(); }

} // namespace

TEST_F(PathParamTest, SquaresAndCirclesAreBuiltAsStated) {
    struct Case {
        int w, h;
        float a;
    };
    for (Case c : {Case{1920, 1080, 0.17777778f}, Case{1080, 1920, 0.17777778f}, Case{1080, 1080, 0.1f}}) {
        ParamServices::Get().ProjectResolution = [c] { return std::pair<int, int>(c.w, c.h); };
        PPath path("_path", prop.get());
        path.MakeSquare();
        ASSERT_EQ(path.P0s->Count(), 4u);
        auto first = path.P0s->Get<PVector2>(0);
        EXPECT_FLOAT_EQ(first->EvalVec2(0.0f).y, c.a);
        EXPECT_EQ(first->EvalVec2(0.0f).x, -0.2f);
        EXPECT_EQ(first->Name, "point");
        EXPECT_EQ(path.P1s->Get<PVector2>(2)->Name, "cp0");
        EXPECT_EQ(path.HandleTypes->Get<PEnum>(3)->Max, 99);
        EXPECT_TRUE(path.Closed->Boolean());
        EXPECT_EQ(path.GetCenter(0.0f), glm::vec2(0, 0));
    }
    PPath circle("_path", prop.get());
    circle.MakeSquare();
    circle.Reset();
    EXPECT_EQ(circle.Closed->Value, -1);
    EXPECT_FALSE(circle.Closed->Boolean());
    circle.MakeCircle();
    ASSERT_EQ(circle.P0s->Count(), 4u);
    EXPECT_TRUE(circle.Closed->Boolean());
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(circle.HandleTypes->Get<PEnum>(i)->Value, 1);
    EXPECT_EQ(circle.P0s->Get<PVector2>(1)->EvalVec2(0.0f), glm::vec2(0.20001104f, 0));
    EXPECT_EQ(circle.P2s->Get<PVector2>(3)->EvalVec2(0.0f), glm::vec2(-0.11068537f, -0.00026386976f));
}

TEST_F(PathParamTest, AddSetKeyKeysEveryOtherPointAtTheNewTime) {
    PPath path("_path", prop.get());
    path.MakeSquare();
    auto anchor = path.P0s->Get<PVector2>(1);
    // Refreshed keys and results without a key add nothing.
    path.AddSetKey(ParamSetResult(EParamSetResult::KeyRefreshed, std::make_shared<PKeyFrame>(0.5f, anchor->X())), {});
    path.AddSetKey(ParamSetResult(EParamSetResult::KeyAdded), {});
    EXPECT_TRUE(path.GetKeyFrames(true).empty());

    // Dragging anchor 1 keys it; AddSetKey keys every other point and all control offsets.
    node->CurTime = 5;
    anchor->SetAutoKey(true);
    anchor->X()->Set(0.3f, false);
    auto r = anchor->X()->AddKeyFrame(0.5f);
    r = ParamSetResult(EParamSetResult::KeyAdded, anchor->X()->KeyFrames[0]);
    anchor->Y()->ForceAddKeyFrame(0.5f);
    path.AddSetKey(r, {anchor->X(), anchor->Y()});
    for (PList* list : {path.P0s.get(), path.P1s.get(), path.P2s.get()})
        for (size_t i = 0; i < 4; ++i) {
            auto v = list->Get<PVector2>(i);
            EXPECT_EQ(KeyCount(*v), 1u) << list->Name << i;
            EXPECT_EQ(v->Y()->KeyFrames.size(), 1u);
            EXPECT_FLOAT_EQ(v->X()->KeyFrames[0]->x_, 0.5f);
        }
    EXPECT_EQ(path.GetKeyFrames(false), path.P0s->Get<PVector2>(0)->X()->KeyFrames);
    EXPECT_TRUE(path.GetAutoKey());
    EXPECT_EQ(path.GetAllParamsForUndo().size(), 12u);
    EXPECT_EQ(path.GetAllParamsForCopy().size(), 24u);
    EXPECT_TRUE(path.HandleTypes->Get<PEnum>(0)->KeyFrames.empty()); // handle kinds are not keyed
}

TEST_F(PathParamTest, SyncSkipsPointsWithOtherKeyCountsAndWarns) {
    PPath empty("_path", prop.get());
    empty.SyncKeyFrames(); // nothing to do
    PPath path("_path", prop.get());
    path.MakeSquare();
    auto r = ParamSetResult(EParamSetResult::KeyAdded, std::make_shared<PKeyFrame>(0.25f, nullptr));
    path.AddSetKey(r, {});
    // A point inserted without CreateKeyFramesFor has no keys.
    path.AddPoint({0, 0}, {0, 0}, {0, 0}, 0);
    path.P0s->Get<PVector2>(0)->X()->KeyFrames[0]->x_ = 0.3f;
    WarningLog log;
    path.SyncKeyFrames();
    EXPECT_EQ(log.lines.size(), 3u); // the new anchor and its two offsets
    EXPECT_EQ(log.lines[0], "key frames messed up! maybe add keyframes when not closed?");
    EXPECT_FLOAT_EQ(path.P2s->Get<PVector2>(3)->Y()->KeyFrames[0]->x_, 0.3f);
    EXPECT_TRUE(path.P0s->Get<PVector2>(4)->X()->KeyFrames.empty());
    // CreateKeyFramesFor gives an inserted point keys at every set time.
    path.CreateKeyFramesFor(*path.P0s->Get<PVector2>(4));
    EXPECT_EQ(KeyCount(*path.P0s->Get<PVector2>(4)), 1u);
    EXPECT_FLOAT_EQ(path.P0s->Get<PVector2>(4)->Y()->KeyFrames[0]->x_, 0.3f);
    path.DeleteKeyFrames({0});
    EXPECT_TRUE(path.GetKeyFrames(true).empty());
}

TEST_F(PathParamTest, ResetKeepsTheClosedSwitchKeysAndTransformFallsBackToTheProp) {
    PPath path("_path", prop.get());
    path.MakeSquare();
    path.Closed->KeyFrames.push_back(std::make_shared<PKeyFrame>(0.5f, path.Closed.get()));
    path.Closed->KeyFrames[0]->y_ = 1;
    path.Reset();
    EXPECT_EQ(path.P0s->Count(), 0u);
    EXPECT_EQ(path.Closed->KeyFrames.size(), 1u);
    EXPECT_TRUE(path.Closed->Boolean()); // it follows its keys
    EXPECT_TRUE(path.GetKeyFrames(false).empty());

    PPath old;
    old.OnFixRef(prop.get());
    EXPECT_EQ(old.Center(), nullptr);
    auto center = std::make_shared<PVector2>("_shape_center", glm::vec2(0.6f, 0.5f), glm::vec2(-1), glm::vec2(1),
                                             prop.get());
    auto section = std::make_shared<PList>("_transform", "", "", prop.get());
    section->Add(center);
    prop->AddParam(section);
    EXPECT_EQ(old.Center(), center.get());
    auto top = prop->AddParam(std::make_shared<PFloat>("_shape_scale", 2, 0, 4, nullptr, prop.get()));
    EXPECT_EQ(old.Scale(), top.get());
    EXPECT_EQ(old.Rotation(), nullptr);
}

TEST_F(PathParamTest, PathsCopyAndRoundTrip) {
    PPath path("_path", prop.get());
    path.MakeCircle();
    path.rotation_->Value = 90;
    auto copy = std::static_pointer_cast<PPath>(path.Clone());
    ASSERT_EQ(copy->P0s->Count(), 4u);
    EXPECT_NE(copy->P0s->List[0], path.P0s->List[0]);
    EXPECT_EQ(copy->rotation_->Value, 90);
    EXPECT_TRUE(copy->Closed->Boolean());

    std::string json = Engine::Serial::Serialize(path);
    auto back = Engine::Serial::Deserialize<PPath>(json);
    ASSERT_TRUE(back);
    back->OnFixRef(prop.get());
    EXPECT_EQ(back->P1s->Get<PVector2>(0)->EvalVec2(0.0f), glm::vec2(0.11068537f, -0.00026386976f));
    EXPECT_EQ(back->P0s->Get<PVector2>(0)->X()->Group, back->P0s->Get<PVector2>(0).get());
    EXPECT_EQ(back->rotation_->Value, 90);
    glm::vec2 c = back->GetCenter(0.0f);
    EXPECT_NEAR(c.x, 0, 1e-6f);
    EXPECT_NEAR(c.y, 0, 1e-6f);
}

TEST_F(PathParamTest, GridsKeyTheirNodesTogether) {
    PGrid grid("_animation", prop.get());
    BuildGrid(grid, 2, 1, prop.get());
    ASSERT_EQ(grid.P0s->Count(), 6u);
    const glm::vec2 nodes[] = {{0, 0}, {0.5f, 0}, {1, 0}, {0, 1}, {0.5f, 1}, {1, 1}};
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(grid.P0s->Get<PVector2>(i)->EvalVec2(0.0f), nodes[i]);
    EXPECT_EQ(grid.PXs->Get<PVector2>(0)->EvalVec2(0.0f), glm::vec2(0.25f, 0));
    EXPECT_EQ(grid.PYs->Get<PVector2>(5)->EvalVec2(0.0f), glm::vec2(0, 0.5f));

    auto dragged = grid.P0s->Get<PVector2>(4);
    dragged->X()->ForceAddKeyFrame(0.4f);
    dragged->Y()->ForceAddKeyFrame(0.4f);
    grid.AddSetKey(ParamSetResult(EParamSetResult::KeyAdded, dragged->X()->KeyFrames[0]), {dragged->X(), dragged->Y()});
    for (PList* list : grid.PointLists())
        for (auto& p : list->List) EXPECT_EQ(KeyCount(*std::static_pointer_cast<PVector2>(p)), 1u);
    EXPECT_EQ(grid.GetKeyFrames(true).size(), 36u);

    auto copy = std::static_pointer_cast<PGrid>(grid.Clone());
    EXPECT_EQ(copy->PXs->Count(), 6u);
    grid.Reset();
    EXPECT_EQ(grid.P0s->Count(), 0u);
    EXPECT_TRUE(grid.GetKeyFrames(false).empty());
    EXPECT_EQ(copy->P0s->Count(), 6u);
}
