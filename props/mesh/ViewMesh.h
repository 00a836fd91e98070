#pragma once
// The view through which every mesh prop draws: one engine mesh rebuilt from the prop's lists
// before each draw, drawn into the layer's 2D target through the view's own camera or into the
// 3D scene. Made from the "View/view_mesh" template; it never changes the prop.
#include "props/shapes/views/ViewRenderer.h"
#include "render/ERenderCommand.h"

#include <memory>

namespace Engine {
class Mesh;
}

namespace Quorvel::Data {
class DataMesh;
}

namespace Quorvel::Mesh {

class ViewMesh : public Shapes::ViewRenderer {
public:
    static constexpr const char* kTemplatePath = "View/view_mesh";
    static void RegisterTemplate(); // idempotent

    // Holds the engine mesh after every refresh.
    struct MeshFilterSlot {
        std::shared_ptr<Engine::Mesh> SharedMesh;
    } MeshFilter;

    // Rebuilds the engine mesh from `data`; `is3D`: on the 3D layer plane (DataMesh::ModelScale),
    // else unit-wide with the prop's aspect.
    void RefreshMesh(Data::DataMesh* data, bool is3D);
    void Render2D(const Engine::RenderTargetIdentifier& source, const Engine::RenderTargetIdentifier& target) override;
    void Render3D(int mode) override;

    Data::DataMesh* Data() const { return data_; }
    const std::shared_ptr<Engine::Mesh>& EngineMesh() const { return mesh_; }

private:
    Data::DataMesh* data_ = nullptr; // non-owning: the prop owns the view
    std::shared_ptr<Engine::Mesh> mesh_;
};

} // namespace Quorvel::Mesh
