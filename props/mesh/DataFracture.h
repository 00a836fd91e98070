#pragma once
// Breaks a layer into Voronoi shards that fly apart under rigid-body physics. On the first draw,
// and whenever a physics setting changes, the layer's rectangle (the project's aspect, unit
// diagonal) is cut into cells, each becomes a thin textured slab and a body, the bodies get their
// push and 480 steps of 1/60 s are recorded. Drawing only looks the poses up at "_evolution", so
// preview and export show the same shards in any order of frames. Each recording runs in a world
// of its own: other props' bodies and gravity never reach it, and replay past the last step holds
// the last pose.
#include "engine/physics/PoseTrack.h"
#include "engine/scene/Handle.h"
#include "model/params/NData.h"
#include "render/IRender3DProperty.h"
#include "render/IRenderProperty.h"

#include <glm/glm.hpp>

#include <memory>
#include <optional>
#include <vector>

namespace Engine {
class Mesh;
}
namespace Quorvel::Mesh {
class ViewFractureMesh;
}

namespace Quorvel::Data {

class DataFracture : public NData, public Renderer::IRenderProperty, public Renderer::IRender3DProperty {
    QV_SERIAL_CLASS(DataFracture)
public:
    // One shard: its mesh (centred on its own origin), where that origin starts, its mass.
    struct Shard {
        std::shared_ptr<Engine::Mesh> mesh;
        glm::vec3 centre{0.0f};
        float mass = 1.0f;
    };

    static constexpr float kRecordSeconds = 8.0f;

    DataFracture();
    explicit DataFracture(Logic::NodeBase* node);
    ~DataFracture() override;

    int Width() const;
    int Height() const;

    // Rebuilds cells, shards, bodies and the recording.
    void Reset();
    bool Built() const { return built_; }
    const std::vector<Shard>& Shards() const { return shards_; }
    const std::vector<Engine::Physics::PoseTrack>& Records() const { return records_; }
    // The pose of shard `index` at "_evolution" evaluated at layer time `time`.
    glm::mat4 GePhysicsMat(int index, float time);

    // The cells of the rectangle (nx, ny) for `sites` sites drawn from the shared generator.
    static std::vector<std::vector<glm::vec2>> CreateRegions(int sites, glm::vec2 size);
    // The slab of one polygon (ring 0 at +h, rings 1 and 2 at -h), flat-shaded and centred.
    static Shard Subdivide(const std::vector<glm::vec2>& polygon, glm::vec2 size, float h);

    Mesh::ViewFractureMesh* View() const;

    void OnFixRef(Logic::NodeBase* node) override;
    void ResetResolution() override { Reset(); }
    void OnAddedOrRemoved(bool added) override;
    bool Is3DPipeline() const { return true; }
    void SetShader(const Engine::RenderTargetIdentifier& source, Engine::CommandBuffer& cmd) override;
    std::shared_ptr<Engine::Material> GetMaterial() override { return nullptr; }
    Renderer::ERenderCommand GetCommand() override { return Renderer::ERenderCommand::Fracturer; }
    void Render2D(const Engine::RenderTargetIdentifier& source, const Engine::RenderTargetIdentifier& target);
    void Render3D(ERenderMode mode) override;

private:
    void BuildParameters();
    void Subscribe();
    void CreateView();
    void DestroyView();
    void DestroyPhysicObjs();
    void InitPhysics(int seed);

    Engine::Handle<Mesh::ViewFractureMesh> view_;
    std::vector<Shard> shards_;
    std::vector<Engine::Physics::PoseTrack> records_;
    bool built_ = false;
};

} // namespace Quorvel::Data
