// Shatter: the plane splitter closes both parts, the slashes cut generations at their times, the
// recording repeats exactly whatever else simulates, and only motion settings ask for a new one.
#include "engine/gpu/Texture.h"
#include "engine/mesh/Mesh.h"
#include "model/params/PBool.h"
#include "model/params/PFloat.h"
#include "model/params/AnimParam.h"
#include "props/mesh/DataShatter.h"
#include "props/mesh/MeshSplitter.h"
#include "props/mesh/MeshTriangulator.h"
#include "props/mesh/ViewShatterMesh.h"
#include "props/text3d/SharedRandom.h"
#include "render/GlobalCamera.h"

#include <gtest/gtest.h>

using Quorvel::Data::DataShatter;
using Quorvel::Data::PFloat;
using Quorvel::Mesh::MeshSplitter;
using Quorvel::Mesh::MeshTriangulator;
using Quorvel::Mesh::PieceGeometry;
using Quorvel::Mesh::ViewShatterMesh;

namespace {
// The closed unit cube, outward faces.
PieceGeometry Cube() {
    PieceGeometry g;
    g.Vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    // The splitter's input carries one UV and one colour for each vertex, so both lists are as
    // long as Vertices.
    g.UVs.assign(8, glm::vec2(0.0f));
    g.Colors.assign(8, glm::vec4(0.0f));
    // The order of the corners makes each face look outward. The first triangle, 0, 2, 1, has its
    // normal along -z, out of the z = 0 face; reversing the order would make Volume negative.
    g.Triangles = {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
                   1, 2, 6, 1, 6, 5, 2, 3, 7, 2, 7, 6, 3, 0, 4, 3, 4, 7};
    return g;
}

// Signed volume by the divergence theorem: the volume for a closed, outward-facing mesh.
double Volume(const PieceGeometry& g) {
    double v = 0.0;
    for (size_t t = 0; t + 2 < g.Triangles.size(); t += 3) {
        const glm::dvec3 a(g.Vertices[g.Triangles[t]]), b(g.Vertices[g.Triangles[t + 1]]),
            c(g.Vertices[g.Triangles[t + 2]]);
        // Each triangle forms a tetrahedron with the origin. For the cube, the faces touching the
        // origin add nothing and the six triangles on the far faces add 1/6 each, giving 1. A
        // missing face off the origin spoils the sum: half the cube without its cap at x = 0.5
        // would give 0.667 instead of 0.5.
        v += glm::dot(a, glm::cross(b, c)) / 6.0;
    }
    return v;
}

std::shared_ptr<Engine::Texture2D> Opaque(int w, int h) {
    auto tex = Engine::Texture2D::Create(w, h, Engine::TextureFormat::RGBA8);
    std::fill(tex->RawData().begin(), tex->RawData().end(), std::uint8_t(255));
    return tex;
}

// A shatter of a plain 64 x 36 slab with its view, simulated once.
std::unique_ptr<DataShatter> Shatter(int cuts, const std::vector<std::pair<const char*, float>>& values = {}) {
    auto s = std::make_unique<DataShatter>(nullptr);
    // The mesh comes first, then the settings, then the rebuild, so the single simulation works on
    // a finished slab with every value in place.
    s->GenerateMeshFrom(*Opaque(64, 36));
    s->Get<PFloat>("_slash/_cuts")->Set(float(cuts), false, false);
    for (const auto& [key, value] : values) s->Get<Quorvel::Data::AnimParam>(key)->Set(value, false, false);
    s->OnAddedOrRemoved(true);
    s->RebuildMesh(false);
    return s;
}
} // namespace

TEST(MeshSplitter, BothPartsOfACutCubeAreClosedAndShareItsVolume) {
    struct Case {
        glm::vec3 point, normal;
        // Volume of the part on the side the normal points to, which Split returns first. Turning
        // the normal to -x at x = 0.25 therefore expects the thin quarter, and the plane at x = 2
        // misses the cube and expects nothing there.
        double positive;
    } cases[] = {{{0.5f, 0.5f, 0.5f}, {1, 0, 0}, 0.5},
                 {{0.25f, 0.5f, 0.5f}, {-1, 0, 0}, 0.25},
                 {{0.5f, 0.5f, 0.5f}, {1, 1, 1}, 0.5},
                 {{2.0f, 0.0f, 0.0f}, {1, 0, 0}, 0.0}};
    for (const auto& c : cases) {
        const auto parts = MeshSplitter::Split(Cube(), c.point, c.normal);
        EXPECT_NEAR(Volume(parts[0]), c.positive, 1e-5) << c.normal.x << c.normal.y;
        // The two parts together must make up the whole cube, so nothing is lost or counted twice
        // at the cut.
        EXPECT_NEAR(Volume(parts[1]), 1.0 - c.positive, 1e-5);
        EXPECT_EQ(parts[0].Empty(), c.positive == 0.0);
        // Some normals are not of unit length, so the normal is scaled here to make the dot
        // product a true distance. Corners made by the cut lie on the plane itself and may fall a
        // rounding error behind it.
        for (const auto& p : parts[0].Vertices) EXPECT_GE(glm::dot(p - c.point, glm::normalize(c.normal)), -1e-5f);
    }
}

TEST(DataShatter, SlashesMakeGenerationsAtTheirTimesAndTheRecordingSpansSixSeconds) {
    auto s = Shatter(4);
    auto* view = s->View();
    ASSERT_NE(view, nullptr);
    // Four slashes and the uncut shape, which is generation 0.
    ASSERT_EQ(view->Generations().size(), 5u);
    // At 60 steps a second this is 3.6 steps, so the slashes fall due at 0, 3.6, 7.2 and 10.8 and
    // take effect on the next whole step: 0, 4, 8 and 11.
    EXPECT_NEAR(view->Interval(), 0.06f, 1e-6);
    // Generations at steps 0, 4, 8 and 11, then 360 settling steps: 372 in all.
    const size_t expect[] = {0, 373, 369, 365, 362};
    for (size_t g = 1; g < 5; ++g) {
        ASSERT_FALSE(view->Generations()[g].empty()) << g;
        // A track holds a pose for its first step and each one after it up to 372, so generation
        // 2, made at step 4, has 372 - 4 + 1 = 369. The zero at the front of the table is a
        // filler, as the loop starts at 1.
        for (const auto& track : view->Records()[g]) EXPECT_EQ(track.Size(), expect[g]) << "generation " << g;
    }
    // The last generation has just 362 poses but its duration is still 372 / 60 = 6.2 seconds:
    // time is counted from the start of the recording, not from the slash that made the pieces.
    EXPECT_NEAR(view->Records()[4][0].Duration(), 372.0f / 60.0f, 1e-3);
    // Each slash splits what it meets: the last generation has the most pieces.
    EXPECT_GE(view->Generations()[4].size(), view->Generations()[1].size());
    EXPECT_EQ(view->ShownGeneration(0.1f, 0.15f), 1) << "before the first slash the intact shape shows";
    EXPECT_EQ(view->ShownGeneration(6.0f, 0.0f), 4);
}

TEST(DataShatter, RecordingsRepeatExactlyAndIgnoreOtherSimulations) {
    using Quorvel::Text3D::SharedRandom;
    // A known starting state, so that any draw from the shared generator during the simulation
    // would show up in the comparison.
    SharedRandom::InitState(5);
    const auto state = SharedRandom::GetState();
    auto a = Shatter(5);
    EXPECT_EQ(SharedRandom::GetState(), state) << "the shared generator is left as it was";
    // auto makes a copy here, not a reference, so the records survive the reset and the second
    // simulation of the same view.
    const auto first = a->View()->Records();
    // Another shatter with other seeds and collisions simulates in between.
    auto b = Shatter(3);
    b->Get<PFloat>("_physics/_random_seed")->Set(3.0f, false, false);
    b->Get<Quorvel::Data::PBool>("_explosion")->Set(1.0f, false, false);
    b->RebuildMesh(false);
    a->Reset(false);
    a->RebuildMesh(false);
    // The sizes are asserted before the loops, which index both recordings side by side.
    ASSERT_EQ(a->View()->Records().size(), first.size());
    for (size_t g = 0; g < first.size(); ++g) {
        ASSERT_EQ(a->View()->Records()[g].size(), first[g].size());
        for (size_t p = 0; p < first[g].size(); ++p) EXPECT_TRUE(a->View()->Records()[g][p] == first[g][p]);
    }
}

TEST(DataShatter, OnlyMotionSettingsAskForANewSimulation) {
    auto s = Shatter(2);
    EXPECT_FALSE(s->NeedsRebuild());
    // Streak speed and evolution affect how a finished recording is shown, so neither makes it out
    // of date.
    s->Get<PFloat>("_slash/_speed")->Set(8.0f, false, false);
    s->Get<PFloat>("_evolution")->Set(2.0f, false, false);
    EXPECT_FALSE(s->NeedsRebuild());
    s->Get<PFloat>("_physics/_force")->Set(1.0f, false, false);
    EXPECT_TRUE(s->NeedsRebuild());
    // Brings the recording up to date again, so that the next answer is due to the extrusion
    // alone.
    s->RebuildMesh(false);
    s->Get<PFloat>("_material/_extrusion")->Set(0.2f, false, false);
    EXPECT_TRUE(s->NeedsRebuild());
    // The slab is centred on z = 0, so an extrusion of 0.2 puts its sides at 0.1 and -0.1. The
    // lowest bit of VertsType tells which side a vertex is on. No rebuild comes before this loop,
    // so the flat mesh has already taken the new thickness.
    for (size_t i = 0; i < s->Vertices->size(); ++i)
        EXPECT_FLOAT_EQ((*s->Vertices)[i].z, s->VertsType[i] & 1 ? -0.1f : 0.1f);
}

TEST(DataShatter, StreaksGrowFadeAndFaceTheCamera) {
    auto s = Shatter(3);
    auto* view = s->View();
    const glm::vec3 camera = Quorvel::Renderer::GlobalCamera::Camera.position;
    view->UpdateSlashMesh(0.1f); // the first streak half grown (it grows for 1 / 5 s)
    const auto& v = view->SlashMeshes()[0]->Vertices();
    ASSERT_EQ(v.size(), 4u);
    // Two edges leaving corner 0 span the streak's quad, so their cross product is its normal.
    const glm::vec3 n = glm::normalize(glm::cross(v[1] - v[0], v[3] - v[0]));
    const glm::vec3 toCamera = glm::normalize(camera - view->Slashes()[0].Point);
    // The sign is dropped because either side may face the camera; 0.99 allows a tilt of about 8
    // degrees.
    EXPECT_GT(std::abs(glm::dot(n, toCamera)), 0.99f) << "seen face on, not edge on";
    const float alpha = view->SlashMeshes()[0]->Colors()[0].a;
    EXPECT_GT(alpha, 0.3f);
    EXPECT_LT(alpha, 1.0f);
    view->UpdateSlashMesh(1.0f); // long gone: no width left
    const auto& gone = view->SlashMeshes()[0]->Vertices();
    // Corners 0 and 1 lie across the streak, so its width is their distance. A finished streak
    // keeps its four vertices and shrinks to nothing.
    EXPECT_LT(glm::distance(gone[0], gone[1]), 1e-6f);
}

TEST(MeshTriangulator, OutlinesWithoutAnAreaGiveNoTriangles) {
    using Quorvel::Mesh::TriContour;
    struct Case {
        const char* what;
        std::vector<TriContour> contours;
        size_t triangles;
    } cases[] = {
        {"three corners on one line", {{{{0, 0}, {1, 1}, {2, 2}}}}, 0},
        {"one corner three times", {{{{1, 1}, {1, 1}, {1, 1}}}}, 0},
        {"two corners back and forth", {{{{0, 0}, {1, 0}, {0, 0}, {1, 0}}}}, 0},
        {"an outline and a hole on one line", {{{{0, 0}, {4, 0}, {2, 0}}}, {{{1, 0}, {3, 0}}, true}}, 0},
        {"a triangle", {{{{0, 0}, {1, 0}, {0, 1}}}}, 1},
    };
    // The triangle with an area is the counterexample among the cases: a triangulator that gave
    // nothing for every outline would fail on it.
    for (const auto& c : cases) {
        const auto r = MeshTriangulator::Triangulate(c.contours);
        EXPECT_EQ(r.Triangles.size(), 3 * c.triangles) << c.what;
        for (auto i : r.Triangles) EXPECT_LT(size_t(i), r.Points.size()) << c.what;
    }
}

TEST(MeshSplitter, ACutThroughASliverLeavesItsCapOpen) {
    // A flat square (no volume): the cut meets it along one line, a cap with no area.
    PieceGeometry flat;
    flat.Vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    flat.UVs.assign(4, glm::vec2(0.0f));
    flat.Colors.assign(4, glm::vec4(1.0f));
    // The same two triangles in both windings, so the surface is closed but holds no volume. A cut
    // at x = 0.5 meets it along a line, which no cap can fill.
    flat.Triangles = {0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2};
    const auto parts = MeshSplitter::Split(flat, {0.5f, 0.5f, 0.0f}, {1, 0, 0});
    for (const auto& part : parts) {
        ASSERT_FALSE(part.Empty());
        for (auto i : part.Triangles) EXPECT_LT(i, part.Vertices.size());
        // Exact on purpose: every corner starts at z = 0, so points interpolated along the edges
        // stay there too.
        for (const auto& v : part.Vertices) EXPECT_EQ(v.z, 0.0f) << "no cap corner leaves the square's plane";
    }
}

TEST(DataShatter, SettingsAtTheirLargestSimulateWithinTheBudget) {
    // Steps of one slash after another up to the latest evolution, then the settling.
    const long mostSteps = 6 * 60 + 2 + 360 + 2;
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, float>> values;
        bool cutShort; // by the budget
    } cases[] = {
        {"slashes a step apart through a thick slab",
         {{"_slash/_interval", 0.0f}, {"_material/_extrusion", 0.5f}, {"_slash/_random_position", 0.0f}},
         true},
        {"the same, colliding",
         {{"_slash/_interval", 0.0f},
          {"_material/_extrusion", 0.5f},
          {"_slash/_random_position", 0.0f},
          {"_explosion", 1.0f}},
         true},
        {"pieces that stay together",
         {{"_material/_extrusion", 0.5f},
          {"_slash/_random_position", 0.0f},
          {"_physics/_spread", 0.0f},
          {"_physics/_force", 0.0f}},
         true},
        {"slashes a second apart", {{"_slash/_interval", 1.0f}}, false},
        // Typed beyond the slider: the slashes after the first come later than any evolution.
        {"slashes far apart", {{"_slash/_interval", 1e9f}, {"_explosion", 1.0f}}, false},
    };
    for (const auto& c : cases) {
        auto s = Shatter(20, c.values);
        const auto* view = s->View();
        const auto& work = view->LastWork();
        EXPECT_LE(work.BodySteps, ViewShatterMesh::kMaxBodySteps) << c.what;
        EXPECT_LE(work.Steps, mostSteps) << c.what;
        // Converted before subtracting, so an empty list gives -1 and stops at the assertion below
        // instead of wrapping to a huge index.
        const int last = static_cast<int>(view->Generations().size()) - 1;
        ASSERT_GE(last, 1) << c.what;
        // When the budget ends the run early there are fewer generations, but the last one kept
        // still has pieces in it.
        EXPECT_FALSE(view->Generations()[static_cast<size_t>(last)].empty()) << c.what;
        EXPECT_EQ(view->ShownGeneration(6.0f, 0.0f), last) << c.what;
        // Checked one way only. A case not marked as cut short may still stop before 20, as
        // slashes far apart do, so there is no opposite check.
        if (c.cutShort) EXPECT_LT(last, 20) << c.what;
        // Whatever generation an evolution shows has poses up to it.
        for (float e : {0.0f, 1.0f, 3.0f, 6.0f}) {
            // The generation is chosen by the view itself and then asked for the pose of its first
            // piece at the same evolution. A recording ended by the budget must still answer at 6
            // seconds, or a late evolution would have nothing to show.
            const int g = view->ShownGeneration(e, 0.0f);
            glm::mat4 m(1.0f);
            EXPECT_TRUE(view->GePhysicsMat(g, 0, e, 0.0f, m)) << c.what << " at " << e;
        }
    }
    // A second apart, twenty slashes fit in the evolution's six seconds; far apart, only the first.
    EXPECT_EQ(Shatter(20, {{"_slash/_interval", 1e9f}})->View()->Generations().size(), 2u);
    // The uncut shape and all twenty slashes make 21, so here the budget does not end the run
    // early.
    EXPECT_EQ(
        Shatter(20, {{"_slash/_interval", 1.0f}, {"_slash/_random_position", 0.0f}})->View()->Generations().size(),
        21u);
}
