#pragma once
// Slashes a layer to pieces: the layer's image becomes a slab (as the extruder makes it) that its
// view cuts with random planes, one per slash, and whose pieces fly apart under rigid-body
// physics, recorded once and replayed at "_evolution" together with a glowing streak per cut.
// The prop owns the parameters, the slab and the view; the view cuts, simulates and draws.
#include "engine/scene/Handle.h"
#include "model/params/NData.h"
#include "props/mesh/SlabBuilder.h"
#include "render/IRender3DProperty.h"
#include "render/IRenderProperty.h"

#include <glm/glm.hpp>

#include <optional>
#include <set>
#include <vector>

namespace Engine {
class Texture2D;
}
namespace Quorvel::Mesh {
class ViewShatterMesh;
}

namespace Quorvel::Data {

class DataShatter : public NData, public Renderer::IRenderProperty, public Renderer::IRender3DProperty {
    QV_SERIAL_CLASS(DataShatter)
public:
    static constexpr const char* kMenuPath = "_NewProp/_Effect/3D/_Shatter";

    DataShatter();
    explicit DataShatter(Logic::NodeBase* node);
    ~DataShatter() override;

    std::vector<int> VertsType;
    std::optional<std::vector<glm::vec3>> Vertices;
    std::vector<std::int32_t> Indices;
    std::vector<glm::vec2> UVs;
    std::optional<std::vector<glm::vec4>> Colors;
    std::int32_t Width = 0;
    std::int32_t Height = 0;

    static constexpr int EdgeUnit = Mesh::SlabBuilder::EdgeUnit;
    float SubDetail() const { return Mesh::SlabBuilder::SubDetail(Width, Height); }

    // Marks the view for a new cut and simulation; with `init` also rebuilds the slab from the layer.
    void Reset(bool init);
    void GenerateMesh();
    void GenerateMeshFrom(const Engine::Texture2D& image);
    void OnExtrutionChanged();
    // Cuts and simulates again when marked.
    void RebuildMesh(bool is3D);
    bool NeedsRebuild() const { return needRebuildMesh_; }

    glm::vec2 Local2ViewPort(glm::vec2 local) const;
    glm::vec2 ViewPort2Local(glm::vec2 view) const;

    Mesh::ViewShatterMesh* View() const;

    void OnFixRef(Logic::NodeBase* node) override;
    void OnPaste() override;
    void ResetParameters() override;
    void OnAddedOrRemoved(bool added) override;
    bool Is3DPipeline() const { return true; }
    void SetShader(const Engine::RenderTargetIdentifier& source, Engine::CommandBuffer& cmd) override;
    std::shared_ptr<Engine::Material> GetMaterial() override;
    Renderer::ERenderCommand GetCommand() override { return Renderer::ERenderCommand::Shatter; }
    void Render2D(const Engine::RenderTargetIdentifier& source, const Engine::RenderTargetIdentifier& target);
    void Render3D(ERenderMode mode) override;

private:
    static std::set<const DataShatter*>& Live();
    void BuildParameters();
    void SetDataChanges();
    void CreateView();
    void DestroyView();
    float Extrusion() const;
    Mesh::SlabLists Lists() { return {Vertices, VertsType, Indices, UVs, Colors, Width, Height}; }

    Engine::Handle<Mesh::ViewShatterMesh> view_;
    bool needRebuildMesh_ = false;
};

} // namespace Quorvel::Data
