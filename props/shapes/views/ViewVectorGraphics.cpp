/*
 * Turns a prop's Bezier path parameters into a coloured triangle mesh and records the commands
 * that draw it in 2D, for tracking, or in the 3D scene. The drawing methods first call
 * RefreshMesh, which evaluates the parameters, places the anchors, tessellates the contour and
 * puts the result into MeshFilter; when it returns false, they skip the draw. DrawInto records the
 * draw under the 2D camera, while Render3D uses the layer's world matrix. SetData has to bind a
 * prop first, because without one RefreshMesh returns false.
 */
#include "props/shapes/views/ViewVectorGraphics.h"

#include "engine/base/Numbers.h"
#include "engine/mesh/Mesh.h"
#include "engine/scene/Handle.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Templates.h"
#include "model/nodes/Node.h"
#include "model/params/GroupParam.h"
#include "model/params/NData.h"
#include "model/params/PBool.h"
#include "model/params/PColor.h"
#include "model/params/PEnum.h"
#include "model/params/PFloat.h"
#include "model/params/PList.h"
#include "model/params/PPath.h"
#include "props/shapes/views/VectorGraphicExtension.h"
#include "props/shapes/views/VectorTessellator.h"
#include "render/ERenderCommand.h"
#include "render/RenderManager.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

namespace Quorvel::Shapes {

using Renderer::RenderManager;

namespace {

// A missing key and a parameter of another type both give null, so callers test one pointer and
// fall back to a default.
template <class T>
std::shared_ptr<T> TopParam(const Data::NData& data, const std::string& key) {
    auto it = data.Params.find(key);
    return it == data.Params.end() ? nullptr : std::dynamic_pointer_cast<T>(it->second);
}

glm::vec2 Rotate(glm::vec2 v, float a) {
    return {v.x * std::cos(a) - v.y * std::sin(a), v.x * std::sin(a) + v.y * std::cos(a)};
}

// A missing list, an index past its end or an entry that is not a 2D vector gives (0, 0). In a
// control list this puts the control point on its anchor.
glm::vec2 Entry(const std::shared_ptr<Data::PList>& list, size_t i, float t) {
    if (!list || i >= list->List.size()) return glm::vec2(0.0f);
    auto* v = dynamic_cast<Data::PVector2*>(list->List[i].get());
    return v ? v->EvalVec2(t) : glm::vec2(0.0f);
}

// The signed-distance shape prop trims filled paths too.
bool IsSignedDistanceShape(const Data::NData& data) { return data.GetTypeInfo().ShortName() == "DataShape"; }

void ConfigureTemplate(Engine::SceneObject& root) {
    auto* view = root.AddComponent<ViewVectorGraphics>();
    Engine::Camera& cam = view->Camera;
    cam.orthographic = true;
    cam.orthographicSize = 1.0f; // one world unit across the render width
    cam.position = {0.0f, 0.0f, -10.0f};
    cam.nearClip = 0.3f;
    cam.farClip = 1000.0f;
    view->Renderer.Material = RenderManager::GetMat("vector_graphics", "Quorvel/Shapes/");
}

} // namespace

void ViewVectorGraphics::RegisterTemplate() { Engine::Templates::Register(kTemplatePath, ConfigureTemplate); }

// The handle is resolved on each call, and the view is built again whenever it yields null.
ViewVectorGraphics* ViewVectorGraphics::Shared() {
    static Engine::Handle<ViewVectorGraphics> shared;
    if (ViewVectorGraphics* view = shared.Get()) return view;
    RegisterTemplate();
    Engine::SceneObject* root = Engine::Templates::Instantiate(kTemplatePath);
    if (!root) return nullptr;
    root->SetName("dummyVectorGraph");
    shared = root->GetComponent<ViewVectorGraphics>();
    return shared.Get();
}

const TessellationOptions& ViewVectorGraphics::Options() {
    static const TessellationOptions options{0.001f, 0.01f, 0.1f, 0.01f};
    return options;
}

void ViewVectorGraphics::SetData(Data::NData* data, std::shared_ptr<Data::PPath> path,
                                 std::shared_ptr<Data::PEnum> fillType) {
    data_ = data;
    // An empty mesh is set at once, so MeshFilter holds one before the first refresh.
    mesh_ = Engine::Mesh::Create();
    MeshFilter.SharedMesh = mesh_;
    if (path) path_ = std::move(path);
    if (fillType) fillType_ = std::move(fillType);
    if (!Renderer.Material) Renderer.Material = RenderManager::GetMat("vector_graphics", "Quorvel/Shapes/");
}

float ViewVectorGraphics::LayerTime() const { return data_ && data_->Node ? data_->Node->GetCurTime() : 0.0f; }

// The false returns come before the mesh and shape_ are touched, so a failed refresh leaves the
// previous ones in place. It fails with no prop, no path or anchor list, fewer than two anchors,
// or an open path in fill mode.
bool ViewVectorGraphics::RefreshMesh(const VectorTracking* tracking, float ctime) {
    if (!data_) return false;
    if (!path_) path_ = TopParam<Data::PPath>(*data_, "_shape_path");
    if (!fillType_) fillType_ = TopParam<Data::PEnum>(*data_, "_vector_fill_type");
    if (!path_ || !path_->P0s) return false;
    const size_t n = path_->P0s->List.size();
    if (n < 2) return false;
    // A missing choice counts as 0, which fills; 1 strokes.
    const int fill = fillType_ ? Engine::SaturateToInt(fillType_->Eval()) : 0;
    const bool closed = path_->Closed && path_->Closed->Boolean();
    if (fill == 0 && !closed) return false; // only closed paths are filled

    int W = 0, H = 0;
    CurrentRenderSize(W, H);
    const glm::vec2 size(static_cast<float>(W), static_cast<float>(H));
    Data::PVector2* centerParam = path_->Center();
    const glm::vec2 centre = centerParam ? centerParam->EvalVec2() : glm::vec2(0.5f);
    const glm::vec2 c = glm::vec2(RTToWorld(centre * size));

    // A ctime of 0 is a real time; only a negative one falls through to the record's clock and
    // then to the layer's.
    const float t = ctime >= 0.0f ? ctime : (tracking && tracking->Time ? tracking->Time() : LayerTime());
    // The angle is stored in degrees: 90 becomes about 1.5708, which turns the offset (1, 0) into
    // (0, 1).
    const float theta = (path_->Rotation() ? path_->Rotation()->Eval(t) : 0.0f) * 0.017453292f;
    const float S = path_->Scale() ? path_->Scale()->Eval(t) : 1.0f;

    auto strokeSize = TopParam<Data::PFloat>(*data_, "_vector_stroke_size");
    auto cap = TopParam<Data::PEnum>(*data_, "_vector_line_cap");
    auto join = cap ? TopParam<Data::PEnum>(*data_, "_vector_line_join") : nullptr;
    auto colorParam = TopParam<Data::PColor>(*data_, "_fill_color");
    auto trimStart = TopParam<Data::PFloat>(*data_, "_vector_trim_start");
    auto trimEnd = TopParam<Data::PFloat>(*data_, "_vector_trim_end");
    const Data::Color srgb = colorParam ? colorParam->EvalColor() : Data::Color::White();
    const glm::vec4 color(SrgbToLinear(srgb.r), SrgbToLinear(srgb.g), SrgbToLinear(srgb.b), srgb.a);

    BezierContour contour;
    contour.Closed = closed;
    contour.Segments.resize(n);
    for (size_t i = 0; i < n; ++i) {
        glm::vec2 anchor = c + S * Rotate(Entry(path_->P0s, i, t), theta);
        // Tracking works on fractions of the render size: in a 1920 x 1080 render, pixel (960,
        // 540) is passed as (0.5, 0.5), and the answer is scaled back to pixels and then to world
        // units. Only the anchor is moved; the controls are added to it afterwards and keep their
        // own length and direction.
        if (tracking && tracking->ApplyTo) {
            const glm::vec2 px = glm::vec2(WorldToRT(glm::vec3(anchor, 0.0f))) / size;
            anchor = glm::vec2(RTToWorld(tracking->ApplyTo(px.x, px.y) * size));
        }
        contour.Segments[i].P0 = anchor;
        contour.Segments[i].P1 = anchor + S * Rotate(Entry(path_->P1s, i, t), theta);
    }
    // This needs a second pass, because P2 is an offset from the next segment's anchor, which must
    // already be placed and tracked. With three anchors, segment 2 hangs its P2 on anchor 0.
    for (size_t i = 0; i < n; ++i)
        contour.Segments[i].P2 = contour.Segments[(i + 1) % n].P0 + S * Rotate(Entry(path_->P2s, i, t), theta);

    if ((fill == 1 || IsSignedDistanceShape(*data_)) && trimStart)
        contour = VectorGraphicExtension::TrimPath(trimStart->Eval(), trimEnd ? trimEnd->Eval() : 1.0f, contour);

    shape_ = VectorShape{};
    shape_.Contours.push_back(std::move(contour));
    if (fill == 1) {
        VectorStroke stroke;
        stroke.Color = color;
        // Negative sizes are held at 0. A size of 2 gives a half thickness of 0.02, so a stroke
        // 0.04 units wide.
        stroke.HalfThickness = std::max(strokeSize ? strokeSize->Eval() : 0.0f, 0.0f) * 0.01f;
        const int capIndex = cap ? Engine::SaturateToInt(cap->Eval()) : static_cast<int>(PathEnding::Round);
        const int joinIndex = join ? Engine::SaturateToInt(join->Eval()) : static_cast<int>(PathCorner::Round);
        // Clamping comes before the cast, so a stored index of 5 is taken as 2.
        stroke.Head = stroke.Tail = static_cast<PathEnding>(std::clamp(capIndex, 0, 2));
        stroke.Corners = static_cast<PathCorner>(std::clamp(joinIndex, 0, 2));
        shape_.Stroke = stroke;
    } else {
        shape_.Fill = VectorFill{color};
    }

    const auto geometries = VectorTessellator::TessellateScene({shape_}, Options());
    std::vector<glm::vec3> vertices;
    std::vector<glm::vec4> colors;
    std::vector<std::uint32_t> indices;
    for (const auto& g : geometries) {
        // Each geometry counts its indices from 0, so they are shifted by the vertices already
        // collected: after a first geometry with 4 vertices, index 0 of the second becomes 4.
        const auto base = static_cast<std::uint32_t>(vertices.size());
        for (const auto& v : g.Vertices) {
            vertices.emplace_back(v.x, v.y, 0.0f); // one unit per contour unit, y not flipped
            colors.push_back(g.Color);
        }
        for (auto i : g.Indices) indices.push_back(base + i);
    }
    // A fresh mesh per refresh: draws recorded earlier in the same step keep the mesh they saw.
    mesh_ = Engine::Mesh::Create();
    MeshFilter.SharedMesh = mesh_;
    mesh_->SetVertices(std::move(vertices));
    mesh_->SetColors(std::move(colors));
    mesh_->SetIndices(std::move(indices));
    mesh_->RecalculateBounds();
    return true;
}

void ViewVectorGraphics::DrawInto(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& target, int w,
                                  int h, int pass) {
    cmd.SetRenderTarget(target);
    SetupCamera2D(cmd, w, h);
    if (Renderer.Material) cmd.DrawMesh(MeshFilter.SharedMesh, glm::mat4(1.0f), *Renderer.Material, 0, pass);
}

// The inverted picture goes through a temporary target, because the pass reads the same texture
// that must receive the result.
void ViewVectorGraphics::Invert(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& target) {
    RenderManager::GetTempRT("Invert_Temp", -1, -1, Engine::FilterMode::Bilinear, 1);
    cmd.SetGlobalTexture("_src1", target);
    cmd.Blit(target, "Invert_Temp", RenderManager::GetMat("vector_graphics_post", "Quorvel/Effect/"), 0);
    cmd.Blit("Invert_Temp", target);
    RenderManager::ReleaseTempRT("Invert_Temp");
}

void ViewVectorGraphics::Render2D(const Engine::RenderTargetIdentifier& source,
                                  const Engine::RenderTargetIdentifier& target) {
    auto cmd = RenderManager::SharedCommandBuffer;
    if (!cmd) return;
    std::optional<VectorTracking> tracking;
    if (data_ && VectorViewServices::Get().TrackingOf) tracking = VectorViewServices::Get().TrackingOf(*data_);
    // With nothing to draw, the source is passed on, so the target still receives a picture.
    if (!RefreshMesh(tracking ? &*tracking : nullptr, -1.0f)) {
        cmd->Blit(source, target);
        return;
    }
    int W = 0, H = 0;
    CurrentRenderSize(W, H);
    RenderManager::GetTempRT("TempRT", -1, -1, Engine::FilterMode::Bilinear, 4);
    DrawInto(*cmd, "TempRT", W, H, kPassPremultiplied);
    if (Renderer.Material) cmd->Blit("TempRT", target, Renderer.Material, kPassUnpremultiply);
    else cmd->Blit("TempRT", target);
    RenderManager::ReleaseTempRT("TempRT");
    // RefreshMesh returned true, so data_ is not null here. Inverting comes last and works on the
    // picture after its alpha has been made straight.
    auto invert = TopParam<Data::PBool>(*data_, "_invert");
    if (invert && invert->Boolean()) Invert(*cmd, target);
}

void ViewVectorGraphics::RenderForTracking(const Engine::RenderTargetIdentifier& target, const VectorTracking& tracking,
                                           int w, int h) {
    auto cmd = RenderManager::SharedCommandBuffer;
    if (!cmd || !RefreshMesh(&tracking, -1.0f)) return;
    DrawInto(*cmd, target, w, h, kPassFlat);
}

void ViewVectorGraphics::RenderForCameraTracking(const Engine::RenderTargetIdentifier& target, float time, int w, int h,
                                                 bool invert) {
    auto cmd = RenderManager::SharedCommandBuffer;
    if (!cmd || !RefreshMesh(nullptr, time)) return;
    DrawInto(*cmd, target, w, h, kPassFlat);
    if (invert) Invert(*cmd, target);
}

void ViewVectorGraphics::Render3D(int mode) {
    auto cmd = RenderManager::SharedCommandBuffer;
    // The mode is tested before RefreshMesh, so a call for another mode does not pay for
    // tessellation.
    if (!cmd || mode != static_cast<int>(ERenderMode::Color) || !RefreshMesh(nullptr, -1.0f) || !Renderer.Material)
        return;
    auto* node = data_ ? data_->Layer() : nullptr;
    const glm::mat4 model = node ? node->GetWorldTransMat3D(node->CCurTime) : glm::mat4(1.0f);
    // The matrices apply right to left: PictureToLayerPlane first takes the mesh from picture
    // units to the layer's plane, then the layer's transform at its current time places it in the
    // scene.
    cmd->DrawMesh(MeshFilter.SharedMesh, model * PictureToLayerPlane(), *Renderer.Material, 0, kPassScene);
}

} // namespace Quorvel::Shapes
