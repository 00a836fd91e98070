#pragma once
// The ball view of a ball-action prop: one combined mesh of the chosen shape (spheres, cubes or
// two-sided triangles) drawn once per block of copies until every grid cell of the layer's image
// has its object; the ball shader places, turns and shades each copy from the material
// properties set here and the layer time.
#include "engine/scene/Component.h"
#include "props/models/BulkMesh.h"

#include <memory>

namespace Engine {
class Material;
}

namespace Quorvel::Data {
class DataBallAction;
}

namespace Quorvel::Models {

class ViewBallAction : public Engine::Component {
public:
    static constexpr const char* kTemplatePath = "View/view_ballaction";
    static void RegisterTemplate(); // idempotent

    Data::DataBallAction* data = nullptr; // the owning prop

    // The view keeps no simulation state: nothing to restart.
    void Init() {}
    // Rebuilds the combined mesh from the shapes of the current "_shape".
    void ResetResources();
    // Writes the prop's settings into the ball material for a render of w x h pixels.
    void SetMaterial(Engine::Material& mat, int w, int h) const;
    // The grid cell size in pixels: "_grid_spacing" x 9 + 1.
    float GridUnit() const;
    // How many draws of the combined mesh cover a w x h image.
    int BlockCount(int w, int h) const;
    void Render3D(int mode);

    const BulkMesh* Bulk() const { return bulk_.get(); }
    const std::shared_ptr<Engine::Material>& Material() const { return mat_; }

private:
    std::unique_ptr<BulkMesh> bulk_;
    int shape_ = -1;
    std::shared_ptr<Engine::Material> mat_;
};

} // namespace Quorvel::Models
