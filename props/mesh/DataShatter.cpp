/*
 * Keeps a saved slab and the view that cuts it in step through one rebuild mark. Edits to the cut,
 * physics or extrusion parameters, fixing references, pasting and being added set the mark; the
 * next draw that finds a view passes the prop to it and clears the mark, so several edits between
 * two draws cost one simulation. Reset(false) sets the mark alone, while Reset(true) also makes
 * the slab again from the layer. Parameters must exist before their callbacks are attached, and a
 * view must exist before a draw does anything.
 */
#include "props/mesh/DataShatter.h"

#include "props/mesh/MaterialRows.h"
#include "core/Config.h"
#include "core/Dispatcher.h"
#include "engine/gpu/Texture.h"
#include "engine/log/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Templates.h"
#include "engine/serial/GlmCodec.h"
#include "model/nodes/Node.h"
#include "model/nodes/NodeKinds.h"
#include "model/params/PList.h"
#include "model/params/ParamTable.h"
#include "props/mesh/DataExtruder.h"
#include "props/mesh/DataMesh.h"
#include "props/mesh/ViewShatterMesh.h"
#include "render/RenderManager.h"

namespace Quorvel::Data {

// The slab itself is saved, so OnFixRef can ask for a new cut without capturing the layer again.
// The view and the rebuild mark are not saved and are set up anew.
QV_SERIAL_REGISTER(DataShatter, "Quorvel.Data.DataShatter", NData) {
    b.Field("VertsType", &DataShatter::VertsType);
    b.Field("Vertices", &DataShatter::Vertices);
    b.Field("Indices", &DataShatter::Indices);
    b.Field("UVs", &DataShatter::UVs);
    b.Field("Colors", &DataShatter::Colors);
    b.Field("Width", &DataShatter::Width);
    b.Field("Height", &DataShatter::Height);
}

using Renderer::RenderManager;


// Holds each constructed prop until its destructor runs, so that work queued by OnPaste can tell
// whether its prop still exists.
std::set<const DataShatter*>& DataShatter::Live() {
    // Never destroyed: a prop that a static still holds is destroyed after every function-local
    // static, and its destructor erases itself here.
    static auto* live = new std::set<const DataShatter*>;
    return *live;
}

DataShatter::DataShatter() { Live().insert(this); }

// The order matters: SetDataChanges looks up the parameters that BuildParameters adds, and
// Reset(true) needs the extrusion. No view is made here; OnAddedOrRemoved(true) does that.
DataShatter::DataShatter(Logic::NodeBase* node) : NData(node) {
    Live().insert(this);
    BuildParameters();
    SetDataChanges();
    Reset(true);
}

// Leaving the set first makes queued paste work skip this prop; the view's scene object goes with
// it.
DataShatter::~DataShatter() {
    Live().erase(this);
    DestroyView();
}

// The layer's kind picks two defaults: a kNodeViewText2 layer starts with extrusion 0.05 and
// "_edge" at 1 ("_Color"), which also shows "_edge_color"; other layers start with 0.01 and
// "_Keep".
void DataShatter::BuildParameters() {
    const bool text2 = Logic::IsKind(Layer(), Logic::kNodeViewText2);
    ParamTable t(*this);
    t.Float("_evolution", 0.0f, 0.0f, 6.0f).Clamp();
    t.Switch("_explosion").Influence();
    t.Float("_fracture_delay", 0.15f, 0.0f, 1.0f).AboveZero();
    auto slash = t.List("_slash");
    slash.Float("_random_seed", 10, 0, 100).SnapToInt().Influence();
    slash.Float("_cuts", 7, 1, 20).Clamp().SnapToInt().Influence();
    slash.Float("_interval", 0.2f, 0, 1).AboveZero().Influence();
    slash.Vec2("_center", glm::vec2(0.0f), glm::vec2(0.0f), glm::vec2(1.0f)).Influence();
    slash.Float("_random_position", 0.1f, 0, 1).Clamp().Influence();
    slash.Vec2("_size", glm::vec2(2.0f), glm::vec2(0.0f), glm::vec2(1.0f)).AboveZero();
    slash.Vec2("_size_randomness", glm::vec2(0.2f), glm::vec2(0.0f), glm::vec2(1.0f))
        .ClampAxes(true)
        .AboveZero()
        .Influence();
    slash.Float("_speed", 5, 0, 10).AboveZero();
    slash.Color("_color", Color(1, 1, 1, 1));
    auto physics = t.List("_physics");
    physics.Float("_random_seed", 19, 0, 100).SnapToInt().Influence();
    physics.Float("_mass", 2, 0, 10).AboveZero().Influence();
    physics.Float("_force", 0.3f, 0, 2).AboveZero().Influence();
    physics.Vec3("_force_randomness", glm::vec3(1.0f), glm::vec3(0.0f), glm::vec3(1.0f)).Influence();
    physics.Float("_torque", 1, 0, 3).AboveZero().Influence();
    physics.Vec3("_torque_randomness", glm::vec3(0.5f, 0.5f, 0.0f), glm::vec3(0.0f), glm::vec3(1.0f)).Influence();
    physics.Float("_spread", 1, 0, 2).AboveZero().Influence();
    auto shake = t.SwitchedList("_shake", "_enable", true);
    shake.Float("_amplitude", 2, 0, 4).AboveZero();
    shake.Float("_duration", 0.1f, 0, 1).AboveZero();
    auto material = Mesh::AddMaterialList(t, 1, 2);
    material.Float("_reflection", 2.0f, 0.0f, 2.0f).AboveZero();
    material.Float("_diffusion", 0.6f, 0.0f, 1.0f).Clamp();
    material.Choice("_reflection_mode", 0, {"_Multiply", "_Add"}).Influence().ShownWhen("_type", {1, 2});
    material.Float("_extrusion", text2 ? 0.05f : 0.01f, 0.0f, 0.5f).Influence();
    material.Choice("_edge", text2 ? 1 : 0, {"_Keep", "_Color"}).Influence();
    material.Color("_edge_color", Color(0.5f, 0.5f, 0.5f, 1.0f)).Influence().ShownWhen("_edge", {1});
}

// Attaches the callbacks to the parameters as they are now, so it has to run again whenever the
// parameter objects are new. Rows left out, such as "_slash/_speed" and "_slash/_color", can
// change without starting a new simulation from here. A missing parameter is skipped.
void DataShatter::SetDataChanges() {
    auto physics = MakeValueChanged([this](const std::string&, EDataChange) { Reset(false); });
    if (auto* list = dynamic_cast<PList*>(GetParam("_physics").get()))
        for (const auto& p : list->List)
            if (p) p->SetOnValueChanged(physics);
    for (const char* key : {"_explosion", "_slash/_cuts", "_slash/_size_randomness", "_slash/_interval",
                            "_slash/_random_position", "_slash/_center", "_slash/_random_seed"})
        if (auto p = GetParam(key)) p->SetOnValueChanged(physics);
    // Extrusion alters the slab as well as the cut, so it gets its own handler instead of the
    // plain mark.
    if (auto p = GetParam("_material/_extrusion"))
        p->SetOnValueChanged(MakeValueChanged([this](const std::string&, EDataChange) { OnExtrutionChanged(); }));
}

// Falls back to 0.01 when the parameter is absent or of another type, the same value most layers
// start with.
float DataShatter::Extrusion() const {
    auto* p = dynamic_cast<AnimParam*>(GetParam("_material/_extrusion").get());
    return p ? p->Eval() : 0.01f;
}

glm::vec2 DataShatter::Local2ViewPort(glm::vec2 local) const { return DataMesh::Local2ViewPort(Node, local); }
glm::vec2 DataShatter::ViewPort2Local(glm::vec2 view) const { return DataMesh::ViewPort2Local(Node, view); }

Mesh::ViewShatterMesh* DataShatter::View() const { return view_.Get(); }

// Drops the old view first, so that one prop never owns two. The template has to be registered
// before it can be instantiated by path. On failure view_ stays empty and both draws return early.
void DataShatter::CreateView() {
    DestroyView();
    Mesh::ViewShatterMesh::RegisterTemplate();
    auto* obj = Engine::Templates::Instantiate(Mesh::ViewShatterMesh::kTemplatePath);
    auto* view = obj ? obj->GetComponent<Mesh::ViewShatterMesh>() : nullptr;
    if (!view) {
        Engine::Log::Error(std::string("cannot make the view \"") + Mesh::ViewShatterMesh::kTemplatePath + "\"");
        return;
    }
    view_ = view;
}

// The view's own Destroy runs while its scene object still exists; the object is destroyed after
// it. Without a view this merely clears the handle.
void DataShatter::DestroyView() {
    if (auto* view = view_.Get()) {
        view->Destroy();
        if (auto* obj = view->Owner()) Engine::SceneObject::Destroy(obj);
    }
    view_ = nullptr;
}

// The mark is set even when the slab is rebuilt, since the pieces in the view come from the former
// slab.
void DataShatter::Reset(bool init) {
    needRebuildMesh_ = true;
    if (init) Mesh::SlabBuilder::AtHighResolution(Layer(), "shatter", [this] { GenerateMesh(); });
}

// Without a layer the lists keep what they held.
void DataShatter::GenerateMesh() {
    if (auto* layer = Layer()) GenerateMeshFrom(*Mesh::SlabBuilder::Capture(layer, "shatter"));
}

void DataShatter::GenerateMeshFrom(const Engine::Texture2D& image) {
    Mesh::SlabBuilder::FromImage(image, Extrusion(), Lists());
}

// Moves the caps of the existing slab to the new depth, which avoids capturing the layer again.
// Without a slab there is nothing to move, but the view is still marked.
void DataShatter::OnExtrutionChanged() {
    if (Vertices) Mesh::SlabBuilder::MoveCaps(*Vertices, VertsType, Extrusion());
    Reset(false);
}

// The mark survives a call without a view, so the rebuild is put off until a view exists rather
// than lost.
void DataShatter::RebuildMesh(bool is3D) {
    auto* view = View();
    if (!view || !needRebuildMesh_) return;
    view->RebuildMesh(this, is3D);
    needRebuildMesh_ = false;
}

// The view and callbacks are not part of the saved fields, so both are made here; the saved slab
// is kept and just cut again.
void DataShatter::OnFixRef(Logic::NodeBase* node) {
    NData::OnFixRef(node);
    CreateView();
    SetDataChanges();
    Reset(false);
}

// Queues two steps: the first rebuilds the slab from the layer, the second marks the view once
// more without another capture. With no dispatcher the full reset runs at once.
void DataShatter::OnPaste() {
    auto* dispatcher = Dispatcher::Main();
    if (!dispatcher) {
        Reset(true);
        return;
    }
    // The prop may be gone by then (undo, layer deleted): only a live one rebuilds.
    dispatcher->Enqueue(
        [this] {
            if (Live().count(this)) Reset(true);
        },
        1);
    dispatcher->Enqueue(
        [this] {
            if (Live().count(this)) Reset(false);
        },
        2);
}

void DataShatter::ResetParameters() {
    NData::ResetParameters();
    Reset(false);
}

// A removed prop keeps its slab and gives up only the view. When it is added back, the new view
// has no pieces yet, hence the mark.
void DataShatter::OnAddedOrRemoved(bool added) {
    if (added) {
        CreateView();
        needRebuildMesh_ = true;
    } else {
        DestroyView();
    }
}

// Uses the extruder's materials: "extrude_tex" for media layers, "extrude_rt" for the rest.
std::shared_ptr<Engine::Material> DataShatter::GetMaterial() {
    const bool media = Logic::IsKind(Layer(), "Quorvel.Logic.NodeMedia");
    return RenderManager::GetMat(media ? "extrude_tex" : "extrude_rt", "Quorvel/RenderCommand/");
}

void DataShatter::SetShader(const Engine::RenderTargetIdentifier& source, Engine::CommandBuffer& cmd) {
    DataExtruder::ShadeSlab(*this, "_material/", source, cmd);
}

void DataShatter::Render2D(const Engine::RenderTargetIdentifier& source, const Engine::RenderTargetIdentifier& target) {
    if (!View()) return;
    RebuildMesh(false); // the view draws nothing in 2D
    (void)source;
    (void)target;
}

void DataShatter::Render3D(ERenderMode mode) {
    auto* view = View();
    if (!view) return;
    // A view without data is marked again even if an earlier call, such as one from Render2D, has
    // cleared the mark.
    if (!view->Data()) needRebuildMesh_ = true;
    RebuildMesh(true);
    auto* layer = Layer();
    // Shading values go into the shared command buffer before the view draws. A layer without a
    // target passes an empty identifier.
    if (auto cmd = RenderManager::SharedCommandBuffer)
        SetShader(layer && layer->RT ? Engine::RenderTargetIdentifier(layer->RT) : Engine::RenderTargetIdentifier(),
                  *cmd);
    view->Render3D(static_cast<int>(mode));
}

} // namespace Quorvel::Data
