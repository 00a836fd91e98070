/*
 * Draws a shape prop by reading its parameters at the current time, building primitives in a
 * PrimitiveDrawer and turning them into a mesh. DrawShape is the core: MakeMesh wraps its result,
 * and both Render2D and Render3D draw that mesh with different passes and matrices. Pen-tool
 * shapes are forwarded to their vector graphics and painted ones, in 2D, to ShapeGenerator, so
 * neither reaches the primitives. SetData has to come first, since it supplies the prop and the
 * material. GetWPos and SetWpos convert point parameters to and from view positions.
 */
#include "props/shapes/views/ViewShape.h"

#include "model/params/ParamRead.h"
#include "engine/base/Numbers.h"
#include "engine/mesh/Mesh.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Templates.h"
#include "model/nodes/Node.h"
#include "model/nodes/NodeServices.h"
#include "model/params/GroupParam.h"
#include "model/params/PBool.h"
#include "model/params/PColor.h"
#include "model/params/PEnum.h"
#include "model/params/PFloat.h"
#include "model/params/PList.h"
#include "props/shapes/DataShape2.h"
#include "props/shapes/ShapeGenerator.h"
#include "props/shapes/ShapeShader.h"
#include "props/shapes/views/VectorGeometry.h"
#include "props/shapes/views/ViewVectorGraphics.h"
#include "render/ERenderCommand.h"
#include "render/GlobalCamera.h"
#include "render/RenderManager.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace Quorvel::Shapes {

using Data::DataShape2;
using Renderer::RenderManager;
using Kind = DataShape2::EKind;

namespace {

constexpr float kDeg = ShapeShader::kDegToRad;

// The camera sees one world unit across, centred on the origin, so point parameters from 0 to 1
// span the picture's width once 0.5 is subtracted. The shape plane at z = 0 is 10 units away,
// between the clip planes.
void ConfigureTemplate(Engine::SceneObject& root) {
    auto* view = root.AddComponent<ViewShape>();
    Engine::Camera& cam = view->Camera;
    cam.orthographic = true;
    cam.orthographicSize = 1.0f;
    cam.position = {0.0f, 0.0f, -10.0f};
    cam.nearClip = 0.3f;
    cam.farClip = 1000.0f;
}

// Reads the prop's parameters at its layer's current time.
struct Reader {
    // Only a reference, so a Reader must not outlive its prop. The colour functions made by
    // DiscColor copy the values they need instead of keeping the Reader.
    const Data::NData& prop;
    float F(const char* key, float fallback = 0.0f) const { return Data::FloatOf(prop, key, fallback); }
    // Truncates toward zero before the saturating conversion: 2.9 becomes 2 and -2.9 becomes -2.
    int I(const char* key) const { return Engine::SaturateToInt(std::trunc(F(key))); }
    bool B(const char* key) const { return Data::BoolOf(prop, key); }
    glm::vec2 V(const char* key) const { return Data::Vec2Of(prop, key, glm::vec2(0.0f)); }
    // A point parameter at its world position.
    glm::vec2 W(const char* key) const { return Data::Vec2Of(prop, key, glm::vec2(0.5f)) - glm::vec2(0.5f); }
    // A missing colour reads as white. Only the colour channels are converted to linear; alpha is
    // already a plain coverage factor.
    glm::vec4 C(const char* key) const {
        auto p = prop.Get<Data::PColor>(key);
        const Data::Color c = p ? p->EvalColor() : Data::Color::White();
        return {SrgbToLinear(c.r), SrgbToLinear(c.g), SrgbToLinear(c.b), c.a};
    }
    // Entries of another type are skipped, so the result can be shorter than the list.
    std::vector<glm::vec2> Points(const char* key) const {
        std::vector<glm::vec2> out;
        if (auto list = prop.Get<Data::PList>(key))
            for (const auto& p : list->List)
                if (auto* v = dynamic_cast<Data::PVector2*>(p.get())) out.push_back(v->EvalVec2() - glm::vec2(0.5f));
        return out;
    }
    std::vector<glm::vec4> Colors(const char* key) const {
        std::vector<glm::vec4> out;
        // Skipping works as in Points: an index into the result counts colour entries only.
        if (auto list = prop.Get<Data::PList>(key))
            for (const auto& p : list->List)
                if (auto* c = dynamic_cast<Data::PColor*>(p.get())) {
                    const Data::Color v = c->EvalColor();
                    out.emplace_back(SrgbToLinear(v.r), SrgbToLinear(v.g), SrgbToLinear(v.b), v.a);
                }
        return out;
    }
    // Reads a group such as "_dashes", whose members have keys like "_dashes/_enable". The values
    // are stored in the drawer, so this has to run before the primitive is drawn. The enum values
    // are clamped first, as a stored number may lie outside the enum.
    void Dashes(PrimitiveDrawer& d, const std::string& key) const {
        const std::string k = key + "/";
        d.Dashes.Enabled = B((k + "_enable").c_str());
        d.Dashes.Snap = static_cast<DashSnap>(std::clamp(I((k + "_snap").c_str()), 0, 2));
        d.Dashes.Count = F((k + "_count").c_str(), 10.0f);
        d.Dashes.Spacing = F((k + "_spacing").c_str(), 0.5f);
        d.Dashes.Offset = F((k + "_offset").c_str());
        d.Dashes.Type = static_cast<DashType>(std::clamp(I((k + "_style").c_str()), 0, 3));
        d.Dashes.Modifier = F((k + "_shape_modifier").c_str(), 1.0f);
    }
    void Gradient(PrimitiveDrawer& d, const std::string& key) const {
        const std::string k = key + "/";
        d.Gradient.Enabled = B((k + "_enable").c_str());
        // Every type other than 1 leaves Radial false.
        d.Gradient.Radial = I((k + "_type").c_str()) == 1;
        d.Gradient.Start = Data::Vec2Of(prop, (k + "_start_pos").c_str(), glm::vec2(-0.5f, 0.0f));
        d.Gradient.End = Data::Vec2Of(prop, (k + "_end_pos").c_str(), glm::vec2(0.5f, 0.0f));
        d.Gradient.Radius = F((k + "_radius").c_str(), 0.5f);
        d.Gradient.StartColor = C((k + "_start_color").c_str());
        d.Gradient.EndColor = C((k + "_end_color").c_str());
    }
};

// The disc's colour at p by its colour mode.
PrimitiveDrawer::ColorAt DiscColor(const Reader& r, glm::vec2 c, float radius) {
    const int mode = r.I("_color_mode");
    // Keeps the divisions below finite when the radius is zero or negative.
    const float rr = radius > 0.0f ? radius : 1.0f;
    // Fraction of a full counter-clockwise turn about the centre, starting at the positive x axis.
    // A point straight below has atan2 -pi/2, which wraps to 3 pi/2 and gives 0.75.
    auto along = [c](glm::vec2 p) {
        const float a = std::atan2(p.y - c.y, p.x - c.x);
        return (a < 0.0f ? a + 6.2831853f : a) / 6.2831853f;
    };
    // Mode 1 blends from the centre outwards, 2 around the angle and 3 both ways; other values
    // fall through to the flat colour.
    if (mode == 1) {
        const glm::vec4 in = r.C("_inner_color"), out = r.C("_outer_color");
        return [=](glm::vec2 p) { return glm::mix(in, out, std::clamp(glm::length(p - c) / rr, 0.0f, 1.0f)); };
    }
    if (mode == 2) {
        const glm::vec4 s = r.C("_start_color"), e = r.C("_end_color");
        return [=](glm::vec2 p) { return glm::mix(s, e, along(p)); };
    }
    if (mode == 3) {
        const glm::vec4 is = r.C("_inner_start_color"), os = r.C("_outer_start_color");
        const glm::vec4 ie = r.C("_inner_end_color"), oe = r.C("_outer_end_color");
        return [=](glm::vec2 p) {
            const float t = std::clamp(glm::length(p - c) / rr, 0.0f, 1.0f), a = along(p);
            // Blends along the radius for the start and end colours first, then between the two by
            // angle. Halfway out at a quarter turn, the result is 0.75 of the start mix and 0.25
            // of the end mix.
            return glm::mix(glm::mix(is, os, t), glm::mix(ie, oe, t), a);
        };
    }
    const glm::vec4 flat = r.C("_color");
    return [flat](glm::vec2) { return flat; };
}

} // namespace

void ViewShape::RegisterTemplate() { Engine::Templates::Register(kTemplatePath, ConfigureTemplate); }

// A prop of another type leaves data_ null, which the drawing methods check for. The material is
// fetched once and kept when the data changes.
void ViewShape::SetData(Data::NData* data) {
    data_ = dynamic_cast<DataShape2*>(data);
    if (!Material) Material = RenderManager::GetMat("vector_graphics", "Quorvel/Shapes/");
}

// Fills d with the prop's primitives and tells whether there is anything to draw. The drawer is
// reset first, so settings made for an earlier shape do not carry over. Kinds without a case here,
// the pen tool and paint among them, return false.
bool ViewShape::DrawShape(PrimitiveDrawer& d) const {
    d.Reset();
    if (!data_) return false;
    const Reader r{*data_};
    const glm::vec2 c = r.W("_shape_center");
    switch (static_cast<Kind>(data_->Kind())) {
    case Kind::Disc: {
        const int t = r.I("_disc_type");
        const float radius = r.F("_radius"), w = r.F("_thickness");
        const auto color = DiscColor(r, c, radius);
        const float a0 = r.F("_angle_start") * kDeg, a1 = r.F("_angle_end") * kDeg;
        // Only the outlined forms, ring and arc, take dashes; disc and pie are filled.
        if (t == 1 || t == 3) r.Dashes(d, "_dashes");
        if (t == 0) d.Disc(c, radius, color);
        else if (t == 1) d.Ring(c, radius, w, color);
        else if (t == 2) d.Pie(c, radius, a0, a1, color);
        else d.Arc(c, radius, w, a0, a1, r.B("_round_caps"), color);
        break;
    }
    case Kind::Rectangle: {
        const int t = r.I("_rectangle_type");
        glm::vec4 radii(0.0f);
        // Types 1 and 3 have rounded corners and types 2 and 3 have a border, so type 3 combines
        // both and type 0 is a plain filled rectangle.
        if (t == 1 || t == 3) {
            if (r.I("_radius_mode") == 0) radii = glm::vec4(r.F("_radius_rectangle"));
            else {
                const glm::vec2 top = r.V("_radius_top"), bottom = r.V("_radius_bottom");
                // Goes around the rectangle instead of row by row: top (1, 2) and bottom (3, 4)
                // become (3, 1, 2, 4).
                radii = {bottom.x, top.x, top.y, bottom.y};
            }
        }
        if (t >= 2) r.Dashes(d, "_dashes2");
        r.Gradient(d, "_fill");
        // A thickness of -1 takes the place of a border width for the filled types.
        d.Rectangle(c, r.V("_size"), radii, t >= 2 ? r.F("_thickness_rectangle") : -1.0f, r.C("_color_rectangle"));
        break;
    }
    case Kind::Line: {
        const bool two = r.I("_color_mode_line") != 0;
        r.Dashes(d, "_dashes3");
        // With a single colour both ends receive the same value, so the drawer needs no separate
        // case.
        d.Line(r.W("_start_pos_line"), r.W("_end_pos_line"), r.F("_thickness_line"),
               static_cast<LineCap>(std::clamp(r.I("_end_caps"), 0, 2)), r.C(two ? "_color1_line" : "_color_line"),
               r.C(two ? "_color2_line" : "_color_line"));
        break;
    }
    case Kind::RegularPolygon: {
        const bool border = r.I("_regular_polygon_type") != 0;
        if (border) r.Dashes(d, "_dashes4");
        r.Gradient(d, "_fill2");
        const float sides = r.F("_sides");
        // An infinite or NaN side count is passed as 0 instead of going through the integer
        // conversion.
        d.RegularPolygon(std::isfinite(sides) ? r.I("_sides") : 0, c, r.F("_radius_regular_polygon"),
                         r.F("_angle_regular_polygon") * kDeg, border ? r.F("_thickness_regular_polygon") : -1.0f,
                         r.C("_color_regular_polygon"), r.F("_roundness"));
        break;
    }
    case Kind::Triangle: {
        const bool border = r.I("_triangle_type") != 0, corners = r.I("_color_mode_triangle") != 0;
        if (border) r.Dashes(d, "_dashes5");
        // As with the line, the single-colour mode hands the same colour to all three corners.
        d.Triangle(r.W("A"), r.W("B"), r.W("C"), border ? r.F("_thickness_triangle") : -1.0f,
                   r.C(corners ? "_colorA" : "_color_triangle"), r.C(corners ? "_colorB" : "_color_triangle"),
                   r.C(corners ? "_colorC" : "_color_triangle"), r.F("_roundness_triangle"));
        break;
    }
    case Kind::Polygon:
        r.Gradient(d, "_fill3");
        d.Polygon(r.Points("_polygon_points"), r.C("_color_polygon"));
        break;
    case Kind::Polyline: {
        const glm::vec4 line = r.C("_color_polyline");
        auto colors = r.Colors("_polyline_colors");
        // The line colour tints each point's colour, alpha included: 0.5 times 0.5 gives 0.25.
        // Both are already linear here, so the product is taken in linear space.
        for (auto& col : colors) col *= line;
        d.Polyline(r.Points("_polyline_points"), colors, r.F("_thickness_polyline"),
                   static_cast<PolylineJoin>(std::clamp(r.I("_joins"), 0, 3)), r.B("_closed"));
        break;
    }
    case Kind::Quad: {
        const bool corners = r.I("_color_mode_quad") != 0;
        const glm::vec2 p[4] = {r.W("_quad_A"), r.W("_quad_B"), r.W("_quad_C"), r.W("_quad_D")};
        const glm::vec4 col[4] = {r.C(corners ? "_colorA_quad" : "_color_quad"),
                                  r.C(corners ? "_colorB_quad" : "_color_quad"),
                                  r.C(corners ? "_colorC_quad" : "_color_quad"),
                                  r.C(corners ? "_colorD_quad" : "_color_quad")};
        d.Quad(p, col);
        break;
    }
    default: return false;
    }
    // A handled kind can still produce no triangles, and callers treat that the same as an unknown
    // kind.
    return !d.Indices.empty();
}

// Builds a new mesh on each call from the parameter values of the moment, at z = 0. Returns null
// when there is nothing to draw, which the render methods test before drawing. Colours and indices
// are moved out of the local drawer, as it is not used again.
std::shared_ptr<Engine::Mesh> ViewShape::MakeMesh() const {
    PrimitiveDrawer d;
    if (!DrawShape(d)) return nullptr;
    std::vector<glm::vec3> vertices;
    vertices.reserve(d.Vertices.size());
    for (const auto& v : d.Vertices) vertices.emplace_back(v, 0.0f);
    auto mesh = Engine::Mesh::Create();
    mesh->SetVertices(std::move(vertices));
    mesh->SetColors(std::move(d.Colors));
    mesh->SetIndices(std::move(d.Indices));
    mesh->RecalculateBounds();
    return mesh;
}

void ViewShape::Render2D(const Engine::RenderTargetIdentifier& source, const Engine::RenderTargetIdentifier& target) {
    auto cmd = RenderManager::SharedCommandBuffer;
    if (!cmd) return;
    const int kind = data_ ? data_->Kind() : -1;
    if (kind == static_cast<int>(Kind::PenTool)) {
        // Without vector graphics the source is copied, so the layer's image passes through
        // unchanged.
        if (auto* vector = data_->GetVectorGraphics()) vector->Render2D(source, target);
        else cmd->Blit(source, target);
        return;
    }
    if (kind == static_cast<int>(Kind::Paint)) {
        const std::string filled = ShapeGenerator::Begin(*data_, source);
        // With no filled picture the method ends here and records nothing into the target.
        if (filled.empty()) return;
        cmd->Blit(filled, target);
        // The temporary target is given back only after the copy that reads it has been recorded.
        RenderManager::ReleaseTempRT(filled);
        return;
    }
    int W = 0, H = 0;
    CurrentRenderSize(W, H);
    RenderManager::GetTempRT("Shape2_RT", -1, -1, Engine::FilterMode::Bilinear, 4);
    cmd->SetRenderTarget("Shape2_RT");
    SetupCamera2D(*cmd, W, H); // the layer's picture is replaced: cleared to transparent black
    // The lower bound of 1 keeps the reciprocals finite. At 1920 x 1080 the vector is (1920, 1080,
    // 1.00052, 1.00093).
    const float fw = static_cast<float>(std::max(W, 1)), fh = static_cast<float>(std::max(H, 1));
    cmd->SetGlobalVector("_ScreenParams", glm::vec4(fw, fh, 1.0f + 1.0f / fw, 1.0f + 1.0f / fh));
    cmd->SetGlobalTexture("_source_rt", source);
    auto mesh = MakeMesh();
    // This pass and the one in the following blit belong together: the shape is drawn with
    // premultiplied colour, and the copy divides alpha out again. Changing only one would leave
    // the edges too dark or too bright. Without a mesh the blit still runs and delivers the
    // cleared picture.
    if (mesh && Material) cmd->DrawMesh(mesh, glm::mat4(1.0f), *Material, 0, ViewVectorGraphics::kPassPremultiplied);
    if (Material) cmd->Blit("Shape2_RT", target, Material, ViewVectorGraphics::kPassUnpremultiply);
    else cmd->Blit("Shape2_RT", target);
    RenderManager::ReleaseTempRT("Shape2_RT");
}

void ViewShape::Render3D(int mode) {
    auto cmd = RenderManager::SharedCommandBuffer;
    if (!cmd || !data_) return;
    // The pen tool is forwarded before the mode check, so its vector graphics see every mode,
    // while the mesh shapes below draw in the colour pass only.
    if (data_->Kind() == static_cast<int>(Kind::PenTool)) {
        if (auto* vector = data_->GetVectorGraphics()) vector->Render3D(mode);
        return;
    }
    if (mode != static_cast<int>(ERenderMode::Color)) return;
    auto* node = data_->Layer();
    // A prop without a layer is drawn with the identity transform and never as a billboard.
    glm::mat4 model = node ? node->GetWorldTransMat3D(node->CCurTime) : glm::mat4(1.0f);
    if (UsesBillboard(data_->Kind(), node && node->Billboard(), data_->Is3DPipeline()))
        model = Billboarded(model, Renderer::GlobalCamera::Camera.rotation);
    // Multiplied on the right, so mesh points pass through it before the layer transform. It has
    // to come after Billboarded, which keeps only the translation and column lengths of the matrix
    // it is given.
    model *= PictureToLayerPlane();
    auto mesh = MakeMesh();
    if (mesh && Material) cmd->DrawMesh(mesh, model, *Material, 0, ViewVectorGraphics::kPassScene);
}

// Three conditions must hold together: the layer asks for it, the prop is in the 3D pipeline, and
// the kind is one of these four. Other kinds keep the layer's own rotation.
bool ViewShape::UsesBillboard(int kind, bool billboard, bool is3D) {
    const auto k = static_cast<Kind>(kind);
    return billboard && is3D &&
           (k == Kind::Disc || k == Kind::Line || k == Kind::Polyline || k == Kind::RegularPolygon);
}

// Replaces the rotation of the model matrix with the camera's, so the shape faces the view. Scale
// is recovered from the column lengths, for example 2 for a first column of (0, 2, 0), and the
// position comes from the last column.
glm::mat4 ViewShape::Billboarded(const glm::mat4& model, const glm::quat& cameraRotation) {
    const glm::vec3 scale(glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])),
                          glm::length(glm::vec3(model[2])));
    return glm::translate(glm::mat4(1.0f), glm::vec3(model[3])) * glm::mat4_cast(cameraRotation) *
           glm::scale(glm::mat4(1.0f), scale);
}

// Maps a point parameter to its place in the view. In the 3D pipeline it goes through the layer
// transform and the global camera; in 2D through pixels to a fraction of the picture, which the
// service then maps to its own space. Parameter (0.5, 0.5) is the world origin and, with the
// template camera, fraction (0.5, 0.5).
glm::vec2 ViewShape::GetWPos(Data::PVector2& pvec) const {
    const glm::vec2 p = pvec.EvalVec2();
    const glm::vec3 w(p.x - 0.5f, p.y - 0.5f, 0.0f);
    int width = 0, height = 0;
    RenderManager::GetRenderSize(width, height);
    auto* node = data_ ? data_->Layer() : nullptr;
    auto& services = Logic::NodeServices::Get();
    if (node && node->Is3DPipeline()) {
        const glm::vec3 world = glm::vec3(node->GetWorldTransMat3D(node->CCurTime) * glm::vec4(w, 1.0f));
        return Renderer::GlobalCamera::World2View(world, width, height,
                                                  services.ViewportSize ? services.ViewportSize() : glm::vec2(1.0f));
    }
    const glm::vec3 r = WorldToRT(w, width, height);
    // Dividing by the size that WorldToRT scaled with makes the fraction independent of the
    // resolution. The lower bound of 1 avoids a division by zero.
    const glm::vec2 n(r.x / static_cast<float>(std::max(width, 1)), r.y / static_cast<float>(std::max(height, 1)));
    // If no service is installed, the fraction itself is returned; SetWpos mirrors this by taking
    // its input as a fraction.
    return services.DeNormalizePoint ? services.DeNormalizePoint(n) : n;
}

// Runs the 2D path of GetWPos backwards and stores the result in the parameter; the z of wpos is
// not used. With the template camera at 1920 x 1080, fraction (1, 0.5) is pixel (1920, 540), then
// world (0.5, 0), and is stored as (1, 0.5).
void ViewShape::SetWpos(glm::vec3 wpos, Data::PVector2& pvec) const {
    int width = 0, height = 0;
    RenderManager::GetRenderSize(width, height);
    auto& services = Logic::NodeServices::Get();
    const glm::vec2 n = services.NormalizePoint ? services.NormalizePoint(glm::vec2(wpos)) : glm::vec2(wpos);
    const glm::vec3 r = RTToWorld({n.x * static_cast<float>(width), n.y * static_cast<float>(height)}, width, height);
    pvec.Set(glm::vec2(r.x + 0.5f, r.y + 0.5f), true);
}

} // namespace Quorvel::Shapes
