#pragma once
// Draws a fracture prop's shards in the 3D scene: each shard's mesh with the layer's 3D world
// matrix times the shard's recorded pose, in the colour, depth and motion passes; in the 2D
// chain it only copies the image. Made from the "View/view_fracture_mesh" template.
#include "props/shapes/views/ViewRenderer.h"

#include <memory>

namespace Engine {
class Material;
}
namespace Quorvel::Data {
class DataFracture;
class PList;
} // namespace Quorvel::Data

namespace Quorvel::Mesh {

class ViewFractureMesh : public Shapes::ViewRenderer {
public:
    static constexpr const char* kTemplatePath = "View/view_fracture_mesh";
    static void RegisterTemplate(); // idempotent

    void SetData(Data::DataFracture* data) { data_ = data; }
    Data::DataFracture* Data() const { return data_; }
    // The shard material of the colour pass.
    std::shared_ptr<Engine::Material> GetMaterial() const;

    void Render2D(const Engine::RenderTargetIdentifier& source, const Engine::RenderTargetIdentifier& target) override;
    void Render3D(int mode) override;

    // The material globals that do not depend on the shard (once per colour pass).
    void SetMaterial1(Engine::CommandBuffer& cmd);
    // The light turn for one shard drawn with `matrix`.
    void SetMaterial2(Engine::CommandBuffer& cmd, const glm::mat4& matrix);

private:
    Data::PList* PMaterial() const;
    Data::DataFracture* data_ = nullptr; // non-owning: the prop owns the view
};

} // namespace Quorvel::Mesh
