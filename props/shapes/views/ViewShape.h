#pragma once
// The view of a primitive-shape prop: its shape tessellated by the primitive-shape drawer and drawn
// into the layer's image (2D pipeline) or into the 3D scene's colour pass. The pen-tool kind goes
// to the prop's vector view and the painted kind to the shape generator.
#include "props/shapes/views/PrimitiveDrawer.h"
#include "props/shapes/views/ViewRenderer.h"

#include <glm/gtc/quaternion.hpp>

#include <memory>

namespace Engine {
class Material;
class Mesh;
} // namespace Engine
namespace Quorvel::Data {
class DataShape2;
class NData;
class PVector2;
} // namespace Quorvel::Data

namespace Quorvel::Shapes {

class ViewShape : public ViewRenderer {
public:
    static constexpr const char* kTemplatePath = "View/view_shape";
    static void RegisterTemplate();

    // Keeps `data` when it is a primitive-shape prop, otherwise forgets the prop.
    void SetData(Data::NData* data);

    void Render2D(const Engine::RenderTargetIdentifier& source, const Engine::RenderTargetIdentifier& target) override;
    void Render3D(int mode) override;

    // Discs, lines, polylines and regular polygons of a billboard layer in the 3D pipeline face
    // the camera: the layer's position and scale with the camera's rotation.
    static bool UsesBillboard(int kind, bool billboard, bool is3D);
    static glm::mat4 Billboarded(const glm::mat4& model, const glm::quat& cameraRotation);

    // The editor viewport point at which the prop's 2D point parameter shows (through the 3D
    // camera when the layer renders in 3D), and the inverse: the parameter set, as a keyed edit
    // with a panel refresh, to show at `wpos` (z ignored; the same in 2D and 3D).
    glm::vec2 GetWPos(Data::PVector2& pvec) const;
    void SetWpos(glm::vec3 wpos, Data::PVector2& pvec) const;

    // Tessellates the prop's current shape into the drawer (tests read it); false when nothing is drawn.
    bool DrawShape(PrimitiveDrawer& drawer) const;

    std::shared_ptr<Engine::Material> Material;

private:
    std::shared_ptr<Engine::Mesh> MakeMesh() const;

    Data::DataShape2* data_ = nullptr;
};

} // namespace Quorvel::Shapes
