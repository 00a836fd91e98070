#pragma once
// Base of the props that replace a layer's flat image by a triangle mesh textured with it. Holds
// the mesh (x, y in the layer's normalised space over its image, z the depth) and the size of the
// image it was built from, owns the view that draws it, converts points between the layer's space
// and the viewport's, and offers the mesh builders the subclasses share.
#include "engine/scene/Handle.h"
#include "props/mesh/QVBpath.h"
#include "model/params/NData.h"
#include "render/IRender3DProperty.h"
#include "render/IRenderProperty.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <optional>
#include <vector>

namespace Quorvel::Mesh {
class ViewMesh;
}


namespace Quorvel::Data {

class DataMesh : public NData, public Renderer::IRenderProperty, public Renderer::IRender3DProperty {
    QV_SERIAL_CLASS(DataMesh)
public:
    enum class ESpace { Local = 0, Canvas = 1 };
    // Per-vertex flags of the extruder.
    enum EVertType : int { None = 0, Top = 1, Bottom = 2, Normal = 4, Contour = 8 };
    // One traced outline as used for side walls, normalised by the traced image's size.
    struct ExContour {
        std::vector<glm::vec2> Points;
        bool Hole = false;
    };

    DataMesh();
    explicit DataMesh(Logic::NodeBase* node);
    ~DataMesh() override;

    std::optional<std::vector<glm::vec3>> Vertices; // none until a mesh is built
    std::vector<std::int32_t> Indices;
    std::vector<glm::vec2> UVs;
    std::optional<std::vector<glm::vec4>> Colors;
    std::int32_t Width = 0;
    std::int32_t Height = 0;

    void OnFixRef(Logic::NodeBase* node) override;
    void OnAddedOrRemoved(bool added) override;

    // --- render slots ---
    void SetShader(const Engine::RenderTargetIdentifier& source, Engine::CommandBuffer& cmd) override {}
    virtual bool Is3DPipeline() { return false; }
    virtual bool IsOrthographic() { return true; }
    // Where the prop's control points live: the layer's space, or the viewport's (mesh warp).
    virtual ESpace Space() const { return ESpace::Local; }
    Renderer::ERenderCommand GetCommand() override { return Renderer::ERenderCommand::Mesh; }
    std::shared_ptr<Engine::Material> GetMaterial() override { return nullptr; }
    virtual void Render2D(const Engine::RenderTargetIdentifier& source, const Engine::RenderTargetIdentifier& target) {}
    void Render3D(ERenderMode mode) override {}

    Mesh::ViewMesh* View() const;

    // Layer space (0..1 over its image) to the viewport's normalised space and back.
    glm::vec2 Local2ViewPort(glm::vec2 local) const { return Local2ViewPort(Node, local); }
    glm::vec2 ViewPort2Local(glm::vec2 view) const { return ViewPort2Local(Node, view); }
    // The same for any layer (props that are not mesh props share the layer's fit).
    static glm::vec2 Local2ViewPort(const Logic::NodeBase* layer, glm::vec2 local);
    static glm::vec2 ViewPort2Local(const Logic::NodeBase* layer, glm::vec2 view);
    // Model space of the views' engine meshes: a viewport point p lands at (p - 0.5) times this
    // scale. In a 2D pass the layer spans x from -0.5 to 0.5 and y by the aspect of the prop's
    // image (width, height); in the 3D scene it lies on the plane of a plain 3D layer's quad (a
    // diagonal of 1 at the project's aspect), so the slab covers what the layer showed before.
    static glm::vec2 ModelScale(bool is3D, int width, int height);

    // --- builders: new lists through the outputs (vertsType is appended to) ---
    static void GenerateQuadMesh(std::vector<glm::vec3>& vertices, std::vector<std::int32_t>& indices,
                                 std::vector<glm::vec2>& uvs, bool clockwise, int start, float z);
    // A regular grid of 20 rows over the unit square; false (lists empty) for a zero size.
    static bool GeneratePlaneMesh(int width, int height, std::vector<glm::vec3>& vertices,
                                  std::vector<std::int32_t>& indices, std::vector<glm::vec2>& uvs);
    static void GenerateExtrudeMesh(const std::vector<glm::vec2>& points, float z, int start,
                                    std::vector<int>& vertsType, std::vector<glm::vec3>& vertices,
                                    std::vector<std::int32_t>& indices, std::vector<glm::vec2>& uvs);
    static void GenerateShapeMesh(const std::vector<glm::vec2>& points, std::vector<glm::vec3>& vertices,
                                  std::vector<std::int32_t>& indices, std::vector<glm::vec2>& uvs);
    static std::vector<ExContour> GeneratePathMesh(const std::vector<Native::QVBpath::Curve>& curves, float unit,
                                                   float subDetail, float z, bool smooth,
                                                   std::vector<glm::vec3>& vertices, std::vector<std::int32_t>& indices,
                                                   std::vector<glm::vec2>& uvs);

protected:
    void CreateView();
    void DestroyView();

private:
    Engine::Handle<Mesh::ViewMesh> view_;
};

} // namespace Quorvel::Data
