#pragma once
// Animates a layer's image like a puppet: the image's main opaque shape (or the whole layer for
// video) becomes a triangle mesh, pins stuck into it move or animate, and every draw solves an
// as-rigid-as-possible pose in which each pinned vertex follows its pin and the rest of the mesh
// bends as stiffly as it can.
#include "props/mesh/DataMesh.h"

#include <memory>

namespace Engine {
class Texture2D;
}
namespace Quorvel::Native {
class QVARAP;
}

namespace Quorvel::Data {

class PList;
class PVector2;

class DataPuppet : public DataMesh {
    QV_SERIAL_CLASS(DataPuppet)
public:
    DataPuppet();
    explicit DataPuppet(Logic::NodeBase* node);
    ~DataPuppet() override;

    std::vector<glm::vec3> OriVertices; // rest positions (saved)

    static constexpr int EdgeUnit = 10;
    float SubDetail() const;
    bool IsPinMoved();

    // Frees the solver, removes every pin and builds the mesh again from the layer.
    void Reset();
    // Builds the mesh from an already captured picture (rows bottom first).
    void GenerateMeshFrom(const Engine::Texture2D& image);
    // Creates the solver when needed and tells it which vertices the pins hold.
    void Compilation();
    // The nearest vertex to `pinPos` not yet in `picked` (added to it); empty when none is left.
    std::vector<int> PickPinVertices(glm::vec2 pinPos, std::vector<int>& picked, bool fromOriginal) const;
    std::vector<int> PickPinAt(glm::vec2 pinPos, bool fromOriginal) const;
    void DeformMesh(bool is3D);
    void DeformPoint(int index, glm::vec2 dir);
    void RefreshViewMesh(bool is3D);
    void OnPinsUndoRedo() { Compilation(); }
    // Appends a pin at rest position `rest` (the canvas tool's way of adding one).
    std::shared_ptr<PVector2> AddPin(glm::vec2 rest);

    PList* Pins() const;
    bool HasSolver() const { return solver_ != nullptr; }
    const std::vector<int>& CompiledPins() const { return compiled_; }

    void OnFixRef(Logic::NodeBase* node) override;
    void OnAddedOrRemoved(bool added) override;
    void ResetParameters() override;
    bool Is3DPipeline() override;
    void SetShader(const Engine::RenderTargetIdentifier& source, Engine::CommandBuffer& cmd) override;
    std::shared_ptr<Engine::Material> GetMaterial() override;
    void Render2D(const Engine::RenderTargetIdentifier& source, const Engine::RenderTargetIdentifier& target) override;
    void Render3D(ERenderMode mode) override;

private:
    void FreeSolver();
    void HookUndo();
    void PlaneMesh(int width, int height);
    std::unique_ptr<Native::QVARAP> solver_;
    std::vector<int> compiled_;
};

} // namespace Quorvel::Data
