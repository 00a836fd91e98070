#pragma once
// The scene object of one shatter prop. A rebuild turns the prop's slab into a mesh, cuts it with
// the slash planes one after another into generations of pieces, simulates the pieces at 1/60 s
// in a physics world of its own and records every piece's pose after every step. Drawing shows
// the latest generation at "_evolution" less the delay (shaken while a slash passes) and one
// glowing streak per slash. Made from the "View/view_shatter_mesh" template. A slash later than
// the latest evolution makes no generation, and the cutting stops before the bodies times the
// steps would pass a budget (`kMaxBodySteps`).
#include "engine/physics/PoseTrack.h"
#include "props/mesh/MeshSplitter.h"
#include "props/shapes/views/ViewRenderer.h"

#include <memory>
#include <vector>

namespace Engine {
class Material;
class Mesh;
} // namespace Engine
namespace Quorvel::Data {
class DataShatter;
}

namespace Quorvel::Mesh {

class ViewShatterMesh : public Shapes::ViewRenderer {
public:
    static constexpr const char* kTemplatePath = "View/view_shatter_mesh";
    static void RegisterTemplate(); // idempotent

    struct SlashData {
        glm::vec3 PlaneNormal{0.0f};
        float PlaneDistance = 0.0f; // points p with dot(n, p) + d = 0
        glm::vec3 Point{0.0f};
        glm::vec3 Dir{0.0f};
        glm::vec3 Normal{0.0f};
        int StretchDir = 0;
        glm::vec2 SizeRandom{0.0f};
    };
    struct Piece {
        PieceGeometry Geometry;
        std::shared_ptr<Engine::Mesh> Mesh;
        int Body = -1; // in the recording's world; -1 for generation 0
        int Side = 0;  // 0: from the side the cut plane's normal points to
    };

    // The time between two slashes.
    float Interval() const;
    void RebuildMesh(Data::DataShatter* data, bool is3D);
    void Render2D(const Engine::RenderTargetIdentifier& source, const Engine::RenderTargetIdentifier& target) override {
    }
    void Render3D(int mode) override;
    void Destroy();

    // Whether piece `i` of generation `g` is drawn at evolution `e` with `delay`, and its pose.
    bool GePhysicsMat(int g, int i, float e, float delay, glm::mat4& m) const;
    // The streak quads at evolution `e`.
    void UpdateSlashMesh(float e);

    Data::DataShatter* Data() const { return data_; }
    const std::vector<std::vector<Piece>>& Generations() const { return generations_; }
    const std::vector<std::vector<Engine::Physics::PoseTrack>>& Records() const { return grecords_; }
    const std::vector<SlashData>& Slashes() const { return slashDatas_; }
    const std::vector<std::shared_ptr<Engine::Mesh>>& SlashMeshes() const { return slashMeshes_; }
    const std::shared_ptr<Engine::Mesh>& EngineMesh() const { return mesh_; }
    // The generation shown at evolution `e`.
    int ShownGeneration(float e, float delay) const;

    // The most bodies times steps one simulation runs (each costs about a microsecond, a few when
    // the pieces collide): the simulation runs inside the first draw.
    static constexpr long kMaxBodySteps = 1000000;
    static constexpr float kSettleSeconds = 6.0f;
    // What the last simulation cost.
    struct Work {
        long Steps = 0;
        long BodySteps = 0; // the bodies in the world, summed over the steps
    };
    const Work& LastWork() const { return work_; }

private:
    void Simulate();
    // The latest evolution the prop can show: no slash after it is ever seen.
    float LatestEvolution() const;
    int ShownGeneration(float e, float delay, int last) const;
    // At most the steps a simulation still takes at time `t` when `cuts` slashes are made.
    static long StepsLeft(float t, float interval, int cuts);
    void BuildSlash(const std::vector<SlashData>& planes);
    void DestroyGenerations();

    Data::DataShatter* data_ = nullptr; // non-owning: the prop owns the view
    std::shared_ptr<Engine::Mesh> mesh_;
    PieceGeometry own_;
    std::vector<std::shared_ptr<Engine::Mesh>> slashMeshes_;
    std::vector<SlashData> slashDatas_;
    std::vector<std::vector<Piece>> generations_;
    std::vector<std::vector<Engine::Physics::PoseTrack>> grecords_;
    Work work_;
};

} // namespace Quorvel::Mesh
