// The fracture: the requested number of shards, a recording of 481 poses per shard that repeats
// exactly on every rebuild whatever other physics props the project holds, replay held at the
// last pose, the shared generator left as it was, and the shards drawn in the 3D scene.
#include "draw/DrawFixture.h"

#include "engine/mesh/Mesh.h"
#include "engine/ui/PngFile.h"
#include "model/params/GroupParam.h"
#include "model/nodes/Data3DSettings.h"
#include "model/params/PBool.h"
#include "props/mesh/DataFracture.h"
#include "props/mesh/DataShatter.h"
#include "props/mesh/ViewShatterMesh.h"
#include "props/mesh/VoronoiCells.h"
#include "props/text3d/SharedRandom.h"
#include "render/GlobalCamera.h"

using Quorvel::Data::DataFracture;
using Quorvel::Data::PFloat;
using namespace QvTest;

namespace {
// Closes the project in the destructor, so a failed ASSERT, which returns from the test at once,
// still closes it. The tests declare the tree first: locals are destroyed in reverse order, so
// their own fracture pointers are released before Close runs.
struct Tree {
    std::shared_ptr<NodeGroup> root = QvTest::ProjectTree::Open();
    ~Tree() { QvTest::ProjectTree::Close(); }
    // Pushes the fracture straight into the layer's Props. OnAddedOrRemoved is not called here, so
    // the tests bring about the build themselves, by setting a physics parameter or calling Reset.
    std::shared_ptr<DataFracture> Add() {
        auto layer = Node::New<NodeFill>(NodeFill::kSolidColor, Quorvel::Data::Color{1, 0, 0, 1});
        root->AddChild(layer);
        auto f = std::make_shared<DataFracture>(layer.get());
        layer->Props->push_back(f);
        return f;
    }
};

// Compares in index order, so the same recordings in another shard order count as different. The
// sizes are checked first because the loop indexes both lists by the length of a.
bool SameRecords(const DataFracture& a, const DataFracture& b) {
    if (a.Records().size() != b.Records().size()) return false;
    for (size_t i = 0; i < a.Records().size(); ++i)
        if (!(a.Records()[i] == b.Records()[i])) return false;
    return true;
}
} // namespace

TEST(DataFracture, DetailSetsTheShardCountAndTrianglesCutEveryCell) {
    Tree tree;
    auto f = tree.Add();
    // The count is ten times the whole part of the detail: 1.9 gives 10 shards, not 19.
    struct Case {
        float detail, triangles;
        size_t shards;
    } cases[] = {{4, 0, 40}, {1, 0, 10}, {1.9f, 0, 10}};
    for (const auto& c : cases) {
        // Set before the detail, so that the rebuild the detail brings about already sees this
        // value.
        f->Get<PFloat>("_physics/_triangles")->Set(c.triangles, false, false);
        f->Get<PFloat>("_physics/_detail")->Set(c.detail, false, false); // a physics change rebuilds at once
        ASSERT_TRUE(f->Built());
        EXPECT_EQ(f->Shards().size(), c.shards) << c.detail;
        for (const auto& r : f->Records()) EXPECT_EQ(r.Size(), 481u);
    }
    // Cut into triangles: each cell of n corners becomes n - 2 three-sided slabs.
    size_t fan = 0;
    // A slab of n corners has two faces of n - 2 triangles and n side quads, 12n - 12 indices in
    // all, which is solved for n here. With 48 indices, (48 + 12) / 12 = 5 corners, so that cell
    // gives 3 slabs. The sum must be taken before the cut is switched on, which replaces these
    // shards.
    for (const auto& s : f->Shards()) fan += (s.mesh->Indices().size() + 12) / 12 - 2;
    f->Get<PFloat>("_physics/_triangles")->Set(1.0f, false, false);
    EXPECT_EQ(f->Shards().size(), fan);
    // For n = 3 that is 24 indices: 6 for the two end triangles and 18 for the three side quads.
    for (const auto& s : f->Shards()) EXPECT_EQ(s.mesh->Indices().size(), 12u * 3 - 12);
}

TEST(DataFracture, RecordingsRepeatExactlyWhateverElseThePhysicsHolds) {
    Tree tree;
    auto a = tree.Add();
    a->Reset();
    // Held by value, because the second Reset records into the same fracture and a reference would
    // compare the new list with itself.
    const auto first = a->Records();
    // Another fracture with its own gravity and seed records in between.
    auto b = tree.Add();
    b->Get<Quorvel::Data::PBool>("_physics/_use_gravity")->Set(1.0f, false, false);
    b->Get<Quorvel::Data::PVector3>("_physics/_gravity")->Set(glm::vec3(0, -30, 5));
    b->Get<PFloat>("_physics/_random_seed")->Set(7.0f, false, false);
    ASSERT_TRUE(b->Built());
    a->Reset();
    ASSERT_EQ(a->Records().size(), first.size());
    for (size_t i = 0; i < first.size(); ++i) EXPECT_TRUE(a->Records()[i] == first[i]) << "shard " << i;
    // Shows that b's settings really gave other recordings; had both been alike, the match above
    // would say little about b disturbing a.
    EXPECT_FALSE(SameRecords(*a, *b));
    // Replay: the intact layer at 0, the last pose held past the end.
    auto* evolution = a->Get<PFloat>("_evolution").get();
    evolution->Set(0.0f, false, false);
    const glm::mat4 m0 = a->GePhysicsMat(0, 0.0f);
    // Column 3 of a glm matrix is its translation, so this is the shard's position at the start of
    // the replay.
    EXPECT_EQ(glm::vec3(m0[3]), a->Shards()[0].centre);
    const auto last = a->Records()[3].Keys().back();
    EXPECT_NE(last.position, a->Shards()[3].centre) << "the shards have flown";
    // The limit is raised before the value is set, so that 50 lies within the parameter's range.
    a->Get<PFloat>("_evolution")->Max = 100.0f;
    evolution->Set(50.0f, false, false);
    EXPECT_EQ(glm::vec3(a->GePhysicsMat(3, 0.0f)[3]), last.position);
}

TEST(DataFracture, ARebuildLeavesTheSharedGeneratorAsItWas) {
    Tree tree;
    auto f = tree.Add();
    using Quorvel::Text3D::SharedRandom;
    // A rebuild that drew from the shared generator without putting its state back would shift the
    // numbers of whatever reads it next.
    SharedRandom::InitState(99);
    const auto before = SharedRandom::GetState();
    f->Reset();
    EXPECT_EQ(SharedRandom::GetState(), before);
}

TEST_F(DrawTest, AFracturedLayerDrawsWholeAtTheStartAndBrokenLater) {
    auto a = Fill(root, {1, 0, 0, 1}, "A");
    Prepare();
    auto f = std::make_shared<DataFracture>(a.get());
    a->Props->push_back(f);
    f->OnAddedOrRemoved(true);
    // A narrow field of view frames the layer's quad (unit diagonal) as the 3D scene shows it.
    CameraView(4.0f);
    root->Draw(1.0f, false);
    ASSERT_TRUE(f->Built());
    const auto whole = Output();
    const auto centre = QvTest::PixelAt(whole, kW, kW / 2, kH / 2);
    EXPECT_GT(centre[0], 100) << "the shards together show the red layer";
    f->Get<PFloat>("_evolution")->Set(3.0f, false, false);
    root->Draw(1.0f, false);
    const auto broken = Output();
    Engine::UI::WritePngFile(testing::TempDir() + "fracture_whole.png", kW, kH, whole);
    Engine::UI::WritePngFile(testing::TempDir() + "fracture_broken.png", kW, kH, broken);
    // Red alone is enough, as the layer is pure red. The picture is 64 x 36, so a tenth of it is
    // 230 pixels.
    int changed = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            if (std::abs(QvTest::PixelAt(broken, kW, x, y)[0] - QvTest::PixelAt(whole, kW, x, y)[0]) > 40) ++changed;
    CameraView(60.0f);
    EXPECT_GT(changed, kW * kH / 10) << "the shards have moved";
}

TEST_F(DrawTest, AShatteredLayerDrawsItsPiecesAndStreaksInThe3DScene) {
    auto a = Fill(root, {0, 0, 1, 1}, "A");
    Prepare();
    auto s = std::make_shared<Quorvel::Data::DataShatter>(a.get());
    a->Props->push_back(s);
    s->OnAddedOrRemoved(true);
    CameraView(4.0f);
    root->Draw(1.0f, false);
    const auto whole = Output();
    s->Get<PFloat>("_evolution")->Set(0.35f, false, false); // a streak is passing
    root->Draw(1.0f, false);
    const auto slashed = Output();
    // Comes before the ASSERT below, which would leave the test with the narrow view still set.
    CameraView(60.0f);
    Engine::UI::WritePngFile(testing::TempDir() + "shatter.png", kW, kH, slashed);
    ASSERT_NE(s->View(), nullptr);
    EXPECT_GT(s->View()->Generations().size(), 1u);
    EXPECT_GT(QvTest::PixelAt(whole, kW, kW / 2, kH / 2)[2], 60) << "the intact slab shows the blue layer";
    int changed = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const auto p = QvTest::PixelAt(slashed, kW, x, y), q = QvTest::PixelAt(whole, kW, x, y);
            // Differences are summed over the three channels, so a change in colour counts
            // whichever channel it falls in.
            if (std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 30) ++changed;
        }
    EXPECT_GT(changed, 10) << "a streak or moved pieces";
}

namespace {
// The search resumes one character after each match, so overlapping matches count too. It is a
// plain substring search: a longer name that begins with `what` is counted as well.
size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}
} // namespace

TEST_F(DrawTest, ShardsGoThroughTheDepthMotionAndColourPassesWithTheChosenLook) {
    auto a = Fill(root, {1, 0, 0, 1}, "A");
    root->GetProp<Quorvel::Data::Data3DSettings>()->GetParam("_motion_blur/_enable")->Set(1.0f, false);
    Prepare();
    auto f = std::make_shared<DataFracture>(a.get());
    a->Props->push_back(f);
    f->OnAddedOrRemoved(true);
    f->Get<PFloat>("_physics/_detail")->Set(1.0f, false, false); // 10 shards
    for (int type : {0, 1, 2}) {
        f->Get<Quorvel::Data::PEnum>("_material/_type")->Set(float(type), false);
        // The trace starts after the material type is set and stops right after the draw, so each
        // round counts the commands of one draw only.
        Quorvel::Renderer::RenderTrace::Start();
        root->Draw(1.0f, false);
        const std::string trace = Quorvel::Renderer::RenderTrace::Stop();
        EXPECT_EQ(Count(trace, "mat Quorvel/3D/depth"), 10u) << type;
        EXPECT_EQ(Count(trace, "mat Quorvel/3D/motion_vector"), 10u) << type;
        EXPECT_EQ(Count(trace, "mat Quorvel/RenderCommand/fracture_shard"), 10u) << type;
        EXPECT_NE(trace.find("SetGlobalInt _material = " + std::to_string(type)), std::string::npos) << trace;
        EXPECT_NE(trace.find("SetGlobalFloat _opacity = 1"), std::string::npos);
        // Compares two truth values, so the cube map must be bound for type 1 and must be absent
        // for types 0 and 2.
        EXPECT_EQ(trace.find("SetGlobalTexture _cube") != std::string::npos, type == 1)
            << "the environment look samples its cube map: " << type;
    }
}
