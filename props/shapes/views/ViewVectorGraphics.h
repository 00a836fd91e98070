#pragma once
// The view that turns a prop's Bezier path into a filled or stroked mesh and draws it: pen-tool
// shapes and masks, and the mask regions of the trackers. Created from "View/vector_graphics";
// the mesh is rebuilt from the prop's parameters before every draw.
#include "props/shapes/views/VectorScene.h"
#include "props/shapes/views/VectorViewServices.h"
#include "props/shapes/views/ViewRenderer.h"

#include <memory>

namespace Engine {
class Material;
class Mesh;
} // namespace Engine
namespace Quorvel::Data {
class NData;
class PEnum;
class PPath;
} // namespace Quorvel::Data

namespace Quorvel::Shapes {

class ViewVectorGraphics : public ViewRenderer {
public:
    static constexpr const char* kTemplatePath = "View/vector_graphics";
    // Registers the view's template (idempotent; also done at start-up).
    static void RegisterTemplate();
    // The application's spare view ("dummyVectorGraph"), made from the template on first use and
    // kept for the run: effects and canvas tools measure and project the paths of props that have
    // no vector view of their own in its orthographic frame.
    static ViewVectorGraphics* Shared();

    // Passes of the renderer's material: straight into a target, blended into the 3D scene,
    // premultiplied into a multisampled target, and the blit that makes that straight again.
    static constexpr int kPassFlat = 0, kPassScene = 1, kPassPremultiplied = 2, kPassUnpremultiply = 3;

    // Draws the mesh with its material.
    struct MeshRendererSlot {
        std::shared_ptr<Engine::Material> Material;
    } Renderer;
    // Holds the mesh the renderer draws.
    struct MeshFilterSlot {
        std::shared_ptr<Engine::Mesh> SharedMesh;
    } MeshFilter;

    // Binds the prop (a non-owning back reference: the prop owns the view); path and fill type
    // are looked up as "_shape_path" and "_vector_fill_type" on first use when not given.
    void SetData(Data::NData* data, std::shared_ptr<Data::PPath> path = nullptr,
                 std::shared_ptr<Data::PEnum> fillType = nullptr);

    void Render2D(const Engine::RenderTargetIdentifier& source, const Engine::RenderTargetIdentifier& target) override;
    void Render3D(int mode) override;
    // The mesh moved by a tracking record, drawn into a w x h target (left untouched when empty).
    void RenderForTracking(const Engine::RenderTargetIdentifier& target, const VectorTracking& tracking, int w, int h);
    // The mesh at `time` (anchors, controls, rotation, scale) into a w x h target, optionally inverted.
    void RenderForCameraTracking(const Engine::RenderTargetIdentifier& target, float time, int w, int h, bool invert);

    // The shape the last refresh tessellated (tests and the shape views read it).
    const VectorShape& LastShape() const { return shape_; }
    // Rebuilds the mesh; false when there is nothing to draw. ctime < 0: the tracking record's
    // time, else the layer's current time.
    bool RefreshMesh(const VectorTracking* tracking, float ctime);

    static const TessellationOptions& Options();

private:
    void Invert(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& target);
    void DrawInto(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& target, int w, int h, int pass);
    float LayerTime() const;

    Data::NData* data_ = nullptr;
    std::shared_ptr<Engine::Mesh> mesh_;
    std::shared_ptr<Data::PPath> path_;
    std::shared_ptr<Data::PEnum> fillType_;
    VectorShape shape_;
};

} // namespace Quorvel::Shapes
