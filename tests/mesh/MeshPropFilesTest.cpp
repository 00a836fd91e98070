// What the mesh props keep in the project file comes back as it was saved: the mesh lists, the
// deform's rest polygon, the puppet's rest vertices and pins, the shatter's slab; the fracture
// keeps only its settings and rebuilds the same shards.
#include "engine/gpu/Texture.h"
#include "engine/serial/Serializer.h"
#include "model/params/PFloat.h"
#include "model/params/PGrid.h"
#include "model/params/PList.h"
#include "model/params/PPath.h"
#include "model/params/PBool.h"
#include "props/mesh/DataFracture.h"
#include "props/mesh/DataMeshWarp.h"
#include "props/mesh/DataPolygonDeform.h"
#include "props/mesh/DataPuppet.h"
#include "props/mesh/DataShatter.h"
#include "support/ProjectTree.h"

#include <gtest/gtest.h>

using namespace Quorvel::Data;

namespace {
// Each byte is 255, alpha included, so the whole w x h area counts as covered when a mesh is made
// from it.
std::shared_ptr<Engine::Texture2D> Opaque(int w, int h) {
    auto tex = Engine::Texture2D::Create(w, h, Engine::TextureFormat::RGBA8);
    std::fill(tex->RawData().begin(), tex->RawData().end(), std::uint8_t(255));
    return tex;
}

// Writes the prop out and reads it back as a new object. The result is null when reading fails, so
// callers ASSERT on it before using it.
template <class T>
std::shared_ptr<T> RoundTrip(const T& prop) {
    std::string error;
    auto back = Engine::Serial::Deserialize<T>(Engine::Serial::Serialize(prop), &error);
    // EXPECT rather than ASSERT, since a fatal assertion can only be used in a function that
    // returns void.
    EXPECT_TRUE(back) << error;
    return back;
}
} // namespace

TEST(MeshPropFiles, MeshListsAndRestShapesAreReadBackAsSaved) {
    DataMeshWarp warp(nullptr);
    warp.Reset(true);
    auto w = RoundTrip(warp);
    ASSERT_TRUE(w && w->Vertices);
    // Both sides are dereferenced to compare the vertices themselves; the pointers would differ
    // even after a perfect read.
    EXPECT_EQ(*w->Vertices, *warp.Vertices);
    EXPECT_EQ(w->Indices, warp.Indices);
    EXPECT_EQ(w->Grid()->P0s->Count(), 36u);

    DataPolygonDeform deform(nullptr);
    auto path = deform.Get<PPath>("_shape_path");
    for (glm::vec2 p : {glm::vec2(-0.2f, -0.2f), glm::vec2(0.2f, -0.2f), glm::vec2(0.2f, 0.2f), glm::vec2(-0.2f, 0.2f)})
        path->AddPoint(p, glm::vec2(0), glm::vec2(0), 0);
    // The path is closed last, once its four corners are in place.
    path->Closed->Set(1, false);
    auto d = RoundTrip(deform);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->OriPoints, deform.OriPoints);
    // Holds straight after reading, with no OnFixRef or Reset in between, unlike the puppet and
    // the fracture below.
    EXPECT_TRUE(d->IsBuilt());
    EXPECT_EQ(d->Indices, deform.Indices);

    DataPuppet puppet(nullptr);
    puppet.GenerateMeshFrom(*Opaque(32, 32));
    // The pins sit exactly on rest vertices 3 and 200, so compiling them after the read has to
    // find those same two indices, in the order they were added.
    puppet.AddPin(glm::vec2(puppet.OriVertices[3]));
    puppet.AddPin(glm::vec2(puppet.OriVertices[200]));
    auto p = RoundTrip(puppet);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->OriVertices, puppet.OriVertices);
    p->OnFixRef(nullptr); // a read project compiles its pins from the stored rest mesh
    EXPECT_EQ(p->Pins()->Count(), 2u);
    EXPECT_TRUE(p->HasSolver());
    EXPECT_EQ(p->CompiledPins(), (std::vector<int>{3, 200}));

    DataShatter shatter(nullptr);
    shatter.GenerateMeshFrom(*Opaque(40, 20));
    auto s = RoundTrip(shatter);
    ASSERT_TRUE(s && s->Vertices);
    EXPECT_EQ(*s->Vertices, *shatter.Vertices);
    EXPECT_EQ(s->VertsType, shatter.VertsType);
    EXPECT_EQ(*s->Colors, *shatter.Colors);
    EXPECT_EQ(s->Width, 40);
}

TEST(MeshPropFiles, AReadFractureRebuildsTheSameShards) {
    auto root = QvTest::ProjectTree::Open();
    DataFracture f(root.get());
    // The seed is a physics setting, so this builds the shards at once. It also has to survive the
    // save, or the rebuilt recordings would not match.
    f.Get<PFloat>("_physics/_random_seed")->Set(42.0f, false, false);
    ASSERT_TRUE(f.Built());
    const std::string json = Engine::Serial::Serialize(f);
    // The quotes are part of the search, so only the exact name as a JSON string would match.
    EXPECT_EQ(json.find("\"Records\""), std::string::npos) << "only the settings are saved";
    auto back = Engine::Serial::Deserialize<DataFracture>(json);
    ASSERT_TRUE(back);
    back->OnFixRef(root.get());
    // Restoring the references does not build anything; the shards come back only with the Reset
    // below, computed again from the settings that were read.
    EXPECT_FALSE(back->Built());
    back->Reset();
    ASSERT_EQ(back->Records().size(), f.Records().size());
    for (size_t i = 0; i < f.Records().size(); ++i) EXPECT_TRUE(back->Records()[i] == f.Records()[i]) << i;
    QvTest::ProjectTree::Close();
}
