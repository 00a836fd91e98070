/*
 * Joins the slab prop's parameters, saved vertex lists and view to SlabBuilder, which does the
 * tracing and triangulating. A rebuild goes from Reset through GenerateMesh to GenerateMeshFrom
 * and reads the depth from "_extrusion" at that moment. A later change of depth takes a shorter
 * path that only moves the caps of the mesh already built. Drawing refreshes the view's mesh
 * first; in 3D the shader globals are then written to the shared command buffer before the view
 * draws. A static set of live objects lets a rebuild queued by a paste find out whether its prop
 * still exists.
 */
#include "props/mesh/DataExtruder.h"

#include "model/params/ParamRead.h"
#include "props/mesh/MaterialRows.h"
#include "core/Config.h"
#include "core/Context.h"
#include "core/Dispatcher.h"
#include "engine/base/Numbers.h"
#include "engine/gpu/Texture.h"
#include "engine/log/Log.h"
#include "engine/gpu/CubeTexture.h"
#include "engine/resources/Resources.h"
#include "model/OpenProject.h"
#include "model/nodes/Node.h"
#include "model/nodes/NodeKinds.h"
#include "model/params/ParamTable.h"
#include "props/mesh/LayerPictures.h"
#include "props/mesh/MaterialLook.h"
#include "props/mesh/SlabBuilder.h"
#include "props/mesh/ViewMesh.h"
#include "render/RenderManager.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <cstring>
#include <map>
#include <set>

namespace Quorvel::Data {

// The flags are saved next to the base class's vertex lists because MoveCaps needs both to change
// the depth of a loaded mesh without tracing the layer again.
QV_SERIAL_REGISTER(DataExtruder, "Quorvel.Data.DataExtruder", DataMesh) {
    b.Field("VertsType", &DataExtruder::VertsType);
}

using Mesh::EulerDegrees;
using Mesh::ImageTexture;
using Mesh::LoadTextureResource;
using Mesh::VideoTexture;
using Renderer::RenderManager;

namespace {

bool IsText2D(const Logic::Node* n) {
    return Logic::IsKind(n, Logic::kNodeViewText) || Logic::IsKind(n, Logic::kNodeViewText2);
}

glm::vec4 ToVec(const Color& c) { return {c.r, c.g, c.b, c.a}; }

} // namespace

// Holds the address of each constructed and not yet destroyed extruder. A deferred task compares
// its pointer with the set before using it, so both constructors must insert and the destructor
// must erase.
std::set<const DataExtruder*>& DataExtruder::LiveExtruders() {
    // Never destroyed: a prop that a static still holds is destroyed after every function-local
    // static, and its destructor erases itself here.
    static auto* live = new std::set<const DataExtruder*>;
    return *live;
}

// Builds no parameters and no mesh. Subscribe skips a missing "_extrusion", and OnFixRef
// subscribes again later.
DataExtruder::DataExtruder() {
    LiveExtruders().insert(this);
    Subscribe();
}

DataExtruder::~DataExtruder() { LiveExtruders().erase(this); }

// The parameters must exist before Subscribe looks up "_extrusion" and before the rebuild reads
// the depth.
DataExtruder::DataExtruder(Logic::NodeBase* node) : DataMesh(node) {
    LiveExtruders().insert(this);
    BuildParameters();
    Subscribe();
    Reset(true);
}

void DataExtruder::BuildParameters() {
    auto* layer = Layer();
    ParamTable t(*this);
    t.Float("_extrusion", 0.05f, 0.0f, 0.5f).Influence();
    // Text layers start on option 1, "_Color", which also shows the "_edge_color" row; other
    // layers start on "_Keep".
    t.Choice("_edge", IsText2D(layer) ? 1 : 0, {"_Keep", "_Color"}).Influence();
    t.Color("_edge_color", Color(0.5f, 0.5f, 0.5f, 1.0f)).Influence().ShownWhen("_edge", {1});
    t.Color("_tint", Color(1, 1, 1, 1));

    auto material = Mesh::AddMaterialList(t, 1, 2);
    material.Float("_reflection", 2.0f, 0.0f, 2.0f).AboveZero();
    material.Float("_diffusion", 0.6f, 0.0f, 1.0f).Clamp();
    // Types 1 and 2 are the cube map and the panorama in ShadeSlab, so the row stays hidden for
    // the matcap, type 0.
    material.Choice("_reflection_mode", 0, {"_Multiply", "_Add"}).Influence().ShownWhen("_type", {1, 2});
}

void DataExtruder::Subscribe() {
    if (auto p = GetParam("_extrusion"))
        p->SetOnValueChanged(
            MakeValueChanged([this](const std::string& name, EDataChange c) { OnExtrutionChanged(name, c); }));
}

float DataExtruder::Extrusion() const { return FloatOf(*this, "_extrusion", 0.05f); }

float DataExtruder::SubDetail() const { return Mesh::SlabBuilder::SubDetail(Width, Height); }

void DataExtruder::OnFixRef(Logic::NodeBase* node) {
    DataMesh::OnFixRef(node);
    Subscribe();
}

void DataExtruder::OnPaste() {
    // With no main dispatcher there is no queue to wait in, so the rebuild runs at once.
    auto* dispatcher = Dispatcher::Main();
    if (!dispatcher) {
        Reset(true);
        return;
    }
    // The prop may be gone by the next frame (undo, layer deleted): only a live one rebuilds.
    dispatcher->Enqueue(
        [this] {
            if (LiveExtruders().count(this)) Reset(true);
        },
        1);
}

void DataExtruder::ResetParameters() { DataMesh::ResetParameters(); }

void DataExtruder::CaptureSize(int w, int h, bool fitExactly, int& outW, int& outH) {
    Mesh::SlabBuilder::CaptureSize(w, h, fitExactly, outW, outH);
}

// With `init` false nothing happens and the present mesh stays.
void DataExtruder::Reset(bool init) {
    if (init) Mesh::SlabBuilder::AtHighResolution(Layer(), "extruder", [this] { GenerateMesh(); });
}

void DataExtruder::GenerateMesh() {
    if (auto* layer = Layer()) GenerateMeshFrom(*Mesh::SlabBuilder::Capture(layer, "extruder"));
}

Mesh::SlabLists DataExtruder::Lists() { return {Vertices, VertsType, Indices, UVs, Colors, Width, Height}; }

void DataExtruder::GenerateMeshFrom(const Engine::Texture2D& image) {
    Mesh::SlabBuilder::FromImage(image, Extrusion(), Lists());
}

void DataExtruder::_Quad() { Mesh::SlabBuilder::Quad(Extrusion(), Lists()); }

void DataExtruder::_Path(const std::vector<Native::QVBpath::Curve>& curves) {
    Mesh::SlabBuilder::Path(curves, Extrusion(), Lists());
}

// Outlines and triangles do not depend on the depth, so moving the caps is enough. Before the
// first build there are no vertices to move, and the build will read the new depth itself.
void DataExtruder::OnExtrutionChanged(const std::string&, EDataChange) {
    if (Vertices) Mesh::SlabBuilder::MoveCaps(*Vertices, VertsType, Extrusion());
}

void DataExtruder::RefreshViewMesh(bool is3D) {
    if (auto* view = View()) view->RefreshMesh(this, is3D);
}

// Media layers get a material of their own; the other kinds share the second one.
std::shared_ptr<Engine::Material> DataExtruder::GetMaterial() {
    const bool media = Logic::IsKind(Layer(), "Quorvel.Logic.NodeMedia");
    return RenderManager::GetMat(media ? "extrude_tex" : "extrude_rt", "Quorvel/RenderCommand/");
}

void DataExtruder::SetShader(const Engine::RenderTargetIdentifier& source, Engine::CommandBuffer& cmd) {
    ShadeSlab(*this, "", source, cmd);
}

// Reads two parameter layouts: a flat one with the material values directly on the prop, and a
// nested one under "_material/". It is static and takes the prop as an argument, so it depends on
// no extruder's own state.
void DataExtruder::ShadeSlab(const NData& prop, const std::string& edgeList,
                             const Engine::RenderTargetIdentifier& source, Engine::CommandBuffer& cmd) {
    auto* layer = prop.Layer();
    const bool image = Logic::IsKind(layer, Logic::kNodeMediaImage);
    // Globals outlast a draw, so the rotation goes back to 0 here; otherwise a rotated video would
    // also turn the next prop's picture.
    cmd.SetGlobalInt("_tex_rotation", 0);
    cmd.SetGlobalInt("_is_image_asset", image ? 1 : 0);
    int rotation = 0;
    // The layer's own picture comes first, then its video, then the rendered `source`. An image
    // layer whose texture is not available falls through to the later choices.
    if (auto tex = image ? std::shared_ptr<Engine::Texture>(ImageTexture(layer)) : nullptr) {
        cmd.SetGlobalTexture("_source_tex", tex);
    } else if (auto video = VideoTexture(layer, &rotation)) {
        cmd.SetGlobalTexture("_source_tex", video);
        cmd.SetGlobalInt("_tex_rotation", rotation);
    } else {
        cmd.SetGlobalTexture("_source_tex", source);
    }
    // A "_reflection" parameter directly on the prop marks the flat layout. That layout has no
    // diffusion or reflection mode here, so both are sent as 0.
    const bool flat = prop.GetParam("_reflection") != nullptr;
    const int m = flat ? IntOf(prop, "_material", 0) : IntOf(prop, "_material/_type", 0);
    cmd.SetGlobalInt("_material", m);
    cmd.SetGlobalFloat("_reflection",
                       flat ? FloatOf(prop, "_reflection", 0.0f) : FloatOf(prop, "_material/_reflection", 0.0f));
    cmd.SetGlobalFloat("_diffusion", flat ? 0.0f : FloatOf(prop, "_material/_diffusion", 0.0f));
    cmd.SetGlobalInt("_reflection_mode", flat ? 0 : IntOf(prop, "_material/_reflection_mode", 0));
    if (m == 0) {
        const std::string option = OptionOf(prop, flat ? "_matcap_texture" : "_material/_matcap_texture");
        if (auto tex = LoadTextureResource(Mesh::MatcapTexturePath(option))) cmd.SetGlobalTexture("_mat_cap", tex);
    } else if (m == 1) {
        const std::string option = OptionOf(prop, flat ? "_environment_texture" : "_material/_environment_texture");
        if (auto cube = Engine::CubeTexture::Load("CubeMap/" + option)) cmd.SetGlobalTexture("_cube", cube);
    } else if (auto* pano = ParamOf<PEnum>(prop, "_material/_panoramic_texture")) {
        auto* picked = dynamic_cast<Logic::Node*>(pano->GetPickedNode());
        if (auto tex = ImageTexture(picked)) {
            cmd.SetGlobalTexture("_panoramic_texture", std::shared_ptr<Engine::Texture>(tex));
            // The flag is 0 for a still picture and 1 for a video, so it has to be set together
            // with the texture.
            cmd.SetGlobalInt("_panoramic_upside_down", 0);
        } else if (auto video = VideoTexture(picked, nullptr)) {
            cmd.SetGlobalTexture("_panoramic_texture", video);
            cmd.SetGlobalInt("_panoramic_upside_down", 1);
        }
    }
    const glm::mat4 world = layer ? layer->GetWorldTransMat3D(layer->CCurTime) : glm::mat4(1.0f);
    auto* light = ParamOf<PVector3>(prop, flat ? "_light_direction" : "_material/_light_direction");
    // The light direction is stored in turns: 0.25 on an axis becomes 90 degrees. In the product
    // below the inverse world matrix applies first and the light's rotation second.
    const glm::mat4 r = light ? EulerDegrees(light->EvalVec3() * 360.0f) : glm::mat4(1.0f);
    cmd.SetGlobalMatrix("_WorldToObject", r * glm::inverse(world));
    cmd.SetGlobalInt("_is_text", IsText2D(layer) ? 1 : 0);
    glm::vec4 text(1.0f);
    if (layer) {
        // The break leaves only the inner loop, so the first prop of each kind is looked at. If a
        // layer has both kinds, the DataText2 colour is written last and wins; with neither, the
        // text stays white.
        for (const char* kind : {"Quorvel.Data.DataText", "Quorvel.Data.DataText2"})
            for (const auto& p : layer->GetPropList())
                if (p && Logic::IsExactKind(p.get(), kind)) {
                    if (auto* fill = ParamOf<PColor>(*p, "_text_fill/_fill_color")) text = ToVec(fill->EvalColor());
                    break;
                }
    }
    cmd.SetGlobalColor("_text_color", text);
    auto* tint = ParamOf<PColor>(prop, "_tint");
    cmd.SetGlobalColor("_tint", tint ? ToVec(tint->EvalColor()) : glm::vec4(1.0f));
    for (const char* key : {"_edge", "_edge_color"})
        if (auto p = prop.GetParam(edgeList + key)) p->SetShader(&cmd, nullptr);
}

void DataExtruder::Render2D(const Engine::RenderTargetIdentifier& source,
                            const Engine::RenderTargetIdentifier& target) {
    auto* view = View();
    if (!view) return;
    RefreshViewMesh(false);
    view->Render2D(source, target);
}

void DataExtruder::Render3D(ERenderMode mode) {
    auto* view = View();
    auto* layer = Layer();
    // SetShader takes the command buffer by reference, so a missing buffer has to end the draw
    // before that call.
    if (!view || !RenderManager::SharedCommandBuffer) return;
    RefreshViewMesh(true);
    SetShader(layer && layer->RT ? Engine::RenderTargetIdentifier(layer->RT) : Engine::RenderTargetIdentifier(),
              *RenderManager::SharedCommandBuffer);
    view->Render3D(static_cast<int>(mode));
}

} // namespace Quorvel::Data
