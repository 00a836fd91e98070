// The break window: one recording of 241 steps per piece, replayed by interpolation; the same
// seed gives the same break in a new view; the physics settings re-record and cannot animate.
#include "engine/scene/SceneObject.h"
#include "engine/scene/Templates.h"
#include "model/params/PEnum.h"
#include "model/params/PFloat.h"
#include "props/models/DataViewModel.h"
#include "props/models/ViewModelBreakWindow.h"
#include "models/LayerFixture.h"

#include <gtest/gtest.h>

using Quorvel::Models::ViewModelBreakWindow;

// Checks that a break is simulated once per set of physics settings and that moving through time
// just replays the recording. The template is registered first, then each view is made from it,
// given its data and simulated at chosen times. The tests compare the pieces' places with the
// recorded keys and watch the recording counter, which tells a replay from a new simulation.
// Objects made along the way belong to the fixture and are destroyed before the layer they were
// built for.
class BreakWindow : public LayerTest {
protected:
    void SetUp() override {
        LayerTest::SetUp();
        ViewModelBreakWindow::RegisterTemplate();
    }
    void TearDown() override {
        // Destroyed ahead of the base teardown, because the views were given a pointer to its
        // layer.
        for (auto* o : objects) Engine::SceneObject::Destroy(o);
        LayerTest::TearDown();
    }
    // Makes an independent view with data of its own, so two calls can be compared as two separate
    // breaks. The data is handed out through prop when a test wants to change settings.
    ViewModelBreakWindow* NewView(std::shared_ptr<Quorvel::Data::DataViewModel>* prop = nullptr) {
        auto* obj = Engine::Templates::Instantiate(ViewModelBreakWindow::kTemplate);
        objects.push_back(obj);
        auto* view = obj->GetComponent<ViewModelBreakWindow>();
        auto data = view->CreateData("view_model_breakwindow", layer.get());
        view->SetData(layer.get(), data);
        if (prop) *prop = data;
        // Keeps the data alive for the whole test, even when the caller does not ask for it.
        props.push_back(data);
        return view;
    }
    static glm::vec3 PieceAt(const ViewModelBreakWindow& v, size_t i) {
        // The fourth column of the matrix is the translation, here the piece's place in the world.
        return glm::vec3(v.Renderers[i].localToWorld[3]);
    }
    std::vector<Engine::SceneObject*> objects;
    std::vector<std::shared_ptr<Quorvel::Data::DataViewModel>> props;
};

TEST_F(BreakWindow, ARecordingHolds242PosesPerPieceAndReplaysByInterpolation) {
    auto* v = NewView();
    // Taken before the first Simulate, as the reference for the pose at time zero.
    const glm::vec3 start = PieceAt(*v, 5);
    v->Simulate(0.0f);
    ASSERT_EQ(v->Records().size(), 12u);
    // 241 steps and the start pose before them make 242 records.
    for (const auto& r : v->Records()) EXPECT_EQ(r.Size(), 242u);
    // 241 steps of 1/60 s end at 4.0167 s.
    EXPECT_NEAR(v->Records()[0].Keys().back().t, 4.0167f, 1e-3f);
    EXPECT_EQ(PieceAt(*v, 5), start) << "at 0 the start pose";
    v->Simulate(-1.0f);
    EXPECT_EQ(PieceAt(*v, 5), start);

    // A reference into the recording; it stays good because the calls below replay and do not
    // record again.
    const auto& keys = v->Records()[5].Keys();
    v->Simulate(keys[30].t);
    EXPECT_EQ(PieceAt(*v, 5), keys[30].position) << "an exact step shows that record";
    v->Simulate((keys[30].t + keys[31].t) * 0.5f);
    const glm::vec3 mid = (keys[30].position + keys[31].position) * 0.5f;
    EXPECT_NEAR(glm::distance(PieceAt(*v, 5), mid), 0.0f, 1e-5f);
    EXPECT_GT(glm::distance(keys.back().position, start), 0.01f) << "the piece flew";
    v->Simulate(1.0f);
    // Jumps from 1 s to beyond the end, so the pose must follow from the time alone and not from
    // the frame shown before.
    v->Simulate(9.0f);
    EXPECT_EQ(PieceAt(*v, 5), keys.back().position) << "past the end the last pose, whatever was shown";
    EXPECT_EQ(v->Recordings(), 1) << "scrubbing never simulates again";
}

TEST_F(BreakWindow, TheSameSeedBreaksTheSameAndAChangedSettingRecordsAgain) {
    std::shared_ptr<Quorvel::Data::DataViewModel> prop;
    auto* a = NewView(&prop);
    auto* b = NewView();
    a->Simulate(2.0f);
    b->Simulate(2.0f);
    for (size_t i = 0; i < 12; ++i) EXPECT_EQ(a->Records()[i], b->Records()[i]) << i;

    auto seed = prop->Get<Quorvel::Data::PFloat>("_physics/_random_seed");
    EXPECT_EQ(seed->Style, 0) << "no keys or influences";
    // The counter goes from 1 to 2 without another Simulate: changing a physics setting records at
    // once.
    prop->Get<Quorvel::Data::PEnum>("_physics/_force_type")->Set(0.0f, false, false); // "_random"
    EXPECT_EQ(a->Recordings(), 2);
    // A copy, since the next recordings replace the one it came from.
    const auto randomOne = a->Records()[3];
    seed->Set(7.0f, false, false);
    EXPECT_EQ(a->Recordings(), 3);
    EXPECT_FALSE(a->Records()[3] == randomOne) << "another seed, another break";
    seed->Set(1.0f, false, false);
    EXPECT_EQ(a->Records()[3], randomOne) << "back to the first seed, the first break";
    prop->Get<Quorvel::Data::PFloat>("_evolution")->Set(1.5f, false, false);
    // The counter went 1, 2, 3 and then 4 when the seed was set back; the evolution leaves it
    // there.
    EXPECT_EQ(a->Recordings(), 4) << "the evolution is not a physics setting";
}
