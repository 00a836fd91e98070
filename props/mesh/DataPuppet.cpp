/*
 * Deforms a layer's picture by moving pins on a triangle mesh and letting a solver place the
 * remaining vertices. Reset captures the picture and meshes its largest outline, or a regular grid
 * when that is not possible. OriVertices keeps the rest shape and Vertices the deformed one.
 * Compilation ties each pin to a vertex of its own and prepares the solver; each draw then runs
 * DeformMesh, which relies on that pairing, so Compilation has to follow a change of the pins or
 * the mesh.
 */
#include "props/mesh/DataPuppet.h"

#include "engine/gpu/ReadBack.h"
#include "engine/gpu/Texture.h"
#include "engine/log/Log.h"
#include "engine/serial/GlmCodec.h"
#include "model/nodes/Node.h"
#include "model/nodes/NodeKinds.h"
#include "model/params/PFloat.h"
#include "model/params/PList.h"
#include "model/params/ParamTable.h"
#include "props/mesh/DeformShading.h"
#include "props/mesh/LayerPictures.h"
#include "props/mesh/QVARAP.h"
#include "props/mesh/QVBpath.h"
#include "props/mesh/ViewMesh.h"
#include "render/RenderManager.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace Quorvel::Data {

QV_SERIAL_REGISTER(DataPuppet, "Quorvel.Data.DataPuppet", DataMesh) {
    // The rest mesh is saved because Compilation, run from OnFixRef, registers the solver with it.
    b.Field("OriVertices", &DataPuppet::OriVertices);
}

using Renderer::RenderManager;

namespace {

constexpr int kMaxCapture = 640;

// Entries of another type are skipped, so a position in the result need not be the index in the
// list.
std::vector<PVector2*> PinParams(PList* pins) {
    std::vector<PVector2*> out;
    if (pins)
        for (const auto& p : pins->List)
            if (auto* v = dynamic_cast<PVector2*>(p.get())) out.push_back(v);
    return out;
}
} // namespace

DataPuppet::DataPuppet() = default;
DataPuppet::~DataPuppet() = default;

DataPuppet::DataPuppet(Logic::NodeBase* node) : DataMesh(node) {
    ParamTable t(*this);
    t.Float("_rotation_refine", 0.3f, 0.0f, 1.0f).Clamp();
    t.Add(std::make_shared<PList>("_pins", "", "", this));
    HookUndo();
    Reset();
}

PList* DataPuppet::Pins() const { return dynamic_cast<PList*>(GetParam("_pins").get()); }

void DataPuppet::HookUndo() {
    if (auto* pins = Pins()) pins->OnUndoRedo = [this] { OnPinsUndoRedo(); };
}

// Grows with the image's diagonal: 600 by 450 has a diagonal of 750 and gives 300, half that size
// gives 150.
float DataPuppet::SubDetail() const {
    const float w = static_cast<float>(Width), h = static_cast<float>(Height);
    return std::sqrt(w * w + h * h) / 750.0f * 300.0f;
}

bool DataPuppet::IsPinMoved() {
    float sum = 0.0f;
    for (auto* pin : PinParams(Pins())) {
        const glm::vec2 d = pin->EvalVec2() - pin->OriVec2();
        sum += glm::dot(d, d);
    }
    // Compares the sum of squared distances, so one pin must move by more than 0.1, while two that
    // move 0.08 each (0.0128 together) also count.
    return sum > 0.01f;
}

// Does not compile: compiled_ lacks the new pin's vertex until Compilation runs.
std::shared_ptr<PVector2> DataPuppet::AddPin(glm::vec2 rest) {
    auto pin = std::make_shared<PVector2>("_pin", rest, glm::vec2(0.0f), glm::vec2(1.0f), this);
    pin->SetOriVec2(rest);
    if (auto* pins = Pins()) pins->Add(pin);
    return pin;
}

// The vertex indices in compiled_ belong to the mesh the solver was registered with, so they go
// with it.
void DataPuppet::FreeSolver() {
    if (solver_) solver_->Dispose();
    solver_.reset();
    compiled_.clear();
}

void DataPuppet::PlaneMesh(int width, int height) {
    std::vector<glm::vec3> verts;
    GeneratePlaneMesh(width, height, verts, Indices, UVs);
    Vertices = verts;
    OriVertices = verts;
    Colors.reset();
}

// The solver is freed first because Compilation registers a mesh only when no solver exists; a
// kept one would go on with the old mesh. All pins are dropped too, even when there is no layer
// and the old mesh stays.
void DataPuppet::Reset() {
    FreeSolver();
    if (auto* pins = Pins()) pins->List.clear();
    auto* layer = Layer();
    if (!layer) return;
    // A video gets a regular grid at its frame size, with no outline traced.
    if (Logic::IsKind(layer, Logic::kNodeMediaVideo)) {
        const glm::vec2 size = layer->GetSize(false);
        Width = static_cast<std::int32_t>(size.x);
        Height = static_cast<std::int32_t>(size.y);
        PlaneMesh(Width, Height);
        Compilation();
        return;
    }
    Engine::RenderTargetIdentifier source;
    int sw = 0, sh = 0;
    if (auto image = Mesh::ImageTexture(layer)) {
        source = image;
        sw = image->Width();
        sh = image->Height();
    } else if (layer->RT) {
        source = layer->RT;
        sw = layer->RT->Width();
        sh = layer->RT->Height();
    }
    int w = sw, h = sh;
    if (std::max(sw, sh) > kMaxCapture) {
        // Shrinks the longer side to the limit and keeps the proportions: 1280 by 640 becomes 640
        // by 320. A very thin picture can reach zero, as 2000 by 2 does, and takes the fallback
        // below.
        const double k = static_cast<double>(kMaxCapture) / std::max(sw, sh);
        w = sw >= sh ? kMaxCapture : static_cast<int>(sw * k);
        h = sw >= sh ? static_cast<int>(sh * k) : kMaxCapture;
    }
    auto cmd = RenderManager::SharedCommandBuffer;
    auto mat = RenderManager::GetMat("dilate", "Quorvel/RenderCommand/");
    // Without a picture, command buffer or material the mesh is a plain grid, which is empty for a
    // zero size.
    if (w <= 0 || h <= 0 || !cmd || !mat) {
        Width = std::max(w, 0);
        Height = std::max(h, 0);
        PlaneMesh(Width, Height);
        return;
    }
    auto rt = RenderManager::CreateRT(w, h, false, false, false);
    cmd->SetGlobalFloat("_dilate", 4.0f);
    cmd->SetGlobalFloat("_dilate_threshold", 0.5f);
    cmd->SetGlobalTexture("_SourceTex", source);
    cmd->Blit(source, rt, mat);
    // The blit is only recorded above; the pass has to end before its pixels are read, and the
    // target can go only after that.
    RenderManager::EndRender();
    auto captured = Engine::Texture2D::Create(w, h, Engine::TextureFormat::RGBA8);
    const bool ok = Engine::ReadBack::ReadPixels(rt, *captured);
    RenderManager::DestroyRT(rt);
    // A failed read back is replaced by opaque white, so the tracing works on defined pixels.
    if (!ok) std::fill(captured->RawData().begin(), captured->RawData().end(), std::uint8_t(255));
    GenerateMeshFrom(*captured);
}

void DataPuppet::GenerateMeshFrom(const Engine::Texture2D& image) {
    Width = image.Width();
    Height = image.Height();
    auto curves = Native::QVBpath::GenerateOutline(image, 20, 4, 1.0, 1, 0.2);
    if (!curves.empty()) {
        // Compares sizes without the sign of the area. Only the largest outline is meshed; smaller
        // ones get no triangles.
        std::stable_sort(curves.begin(), curves.end(),
                         [](const auto& a, const auto& b) { return std::abs(a.area) > std::abs(b.area); });
        if (curves.front().count > 4) {
            std::vector<glm::vec3> verts;
            GeneratePathMesh({curves.front()}, static_cast<float>(EdgeUnit), SubDetail(), 0.0f, true, verts, Indices,
                             UVs);
            if (!verts.empty()) {
                Vertices = verts;
                OriVertices = verts;
                Colors.reset();
                Compilation();
                return;
            }
        }
    }
    PlaneMesh(Width, Height);
}

// Returns the nearest vertex not yet in picked and adds it there, or nothing when all are taken.
// Two pins at one spot thus get the nearest and the second nearest vertex. Depth is ignored, and
// equal distances go to the lower index.
std::vector<int> DataPuppet::PickPinVertices(glm::vec2 pinPos, std::vector<int>& picked, bool fromOriginal) const {
    const std::vector<glm::vec3>& from = fromOriginal || !Vertices ? OriVertices : *Vertices;
    std::vector<int> order(from.size());
    std::iota(order.begin(), order.end(), 0);
    std::vector<float> d(from.size());
    for (size_t i = 0; i < from.size(); ++i) d[i] = glm::distance(glm::vec2(from[i]), pinPos);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return d[size_t(a)] < d[size_t(b)]; });
    for (int v : order)
        if (std::find(picked.begin(), picked.end(), v) == picked.end()) {
            picked.push_back(v);
            return {v};
        }
    return {};
}

std::vector<int> DataPuppet::PickPinAt(glm::vec2 pinPos, bool fromOriginal) const {
    // Works on a copy, so asking does not reserve the vertex.
    std::vector<int> picked = compiled_;
    return PickPinVertices(pinPos, picked, fromOriginal);
}

void DataPuppet::Compilation() {
    if (OriVertices.empty()) return;
    if (!solver_) {
        solver_ = std::make_unique<Native::QVARAP>(1000.0f);
        solver_->Registration(OriVertices, Indices);
    }
    compiled_.clear();
    // Uses rest positions, so the choice of vertices does not depend on the current time or
    // deformation.
    for (auto* pin : PinParams(Pins())) PickPinVertices(pin->OriVec2(), compiled_, true);
    if (!compiled_.empty()) solver_->Compilation(compiled_);
}

void DataPuppet::DeformPoint(int index, glm::vec2 dir) {
    if (!Vertices || index < 0 || static_cast<size_t>(index) >= Vertices->size() ||
        static_cast<size_t>(index) >= OriVertices.size())
        return;
    // Offsets start from the rest position, so repeated draws do not add up.
    const glm::vec3 rest = OriVertices[static_cast<size_t>(index)];
    (*Vertices)[static_cast<size_t>(index)] = glm::vec3(rest.x + dir.x, rest.y + dir.y, 0.0f);
}

void DataPuppet::DeformMesh(bool is3D) {
    if (!Vertices) return;
    // Fewer than two pinned vertices restore the rest shape, so a single pin moves nothing.
    if (solver_ && compiled_.size() >= 2) {
        std::vector<int> used;
        for (auto* pin : PinParams(Pins())) {
            // The pinned vertex moves as far as its pin in the layer's own space, so it stays under
            // the pin whatever part of the viewport the layer covers.
            const glm::vec2 d = pin->EvalVec2() - pin->OriVec2();
            // Picking again from an empty list, in the same pin order, finds the vertices
            // Compilation chose. A pin moved from (0.5, 0.5) to (0.6, 0.5) takes a vertex resting
            // at x = 0.49 to 0.59.
            for (int v : PickPinVertices(pin->OriVec2(), used, true)) DeformPoint(v, d);
        }
        auto* refine = dynamic_cast<AnimParam*>(GetParam("_rotation_refine").get());
        // The pinned vertices are in place by now; the others enter with their positions from the
        // previous draw.
        solver_->Solve(*Vertices, Indices, compiled_, refine ? refine->Eval() : 0.3f);
    } else {
        *Vertices = OriVertices;
    }
    RefreshViewMesh(is3D);
}

void DataPuppet::RefreshViewMesh(bool is3D) {
    if (auto* view = View()) view->RefreshMesh(this, is3D);
}

void DataPuppet::OnFixRef(Logic::NodeBase* node) {
    DataMesh::OnFixRef(node);
    HookUndo();
    Compilation();
}

void DataPuppet::OnAddedOrRemoved(bool added) {
    // A removed prop gives up its solver; adding it again rebuilds one from the kept rest mesh and
    // pins.
    if (added) Compilation();
    else FreeSolver();
    DataMesh::OnAddedOrRemoved(added);
}

// Captures the picture anew and drops the pins, but leaves the rotation refinement value alone.
void DataPuppet::ResetParameters() { Reset(); }

bool DataPuppet::Is3DPipeline() {
    auto* layer = Layer();
    return layer && layer->Transform() && layer->Is3DPipeline();
}

void DataPuppet::SetShader(const Engine::RenderTargetIdentifier& source, Engine::CommandBuffer& cmd) {
    Mesh::DeformShading::SetShader(Layer(), source, cmd);
}

std::shared_ptr<Engine::Material> DataPuppet::GetMaterial() { return Mesh::DeformShading::Material(Layer()); }

void DataPuppet::Render2D(const Engine::RenderTargetIdentifier& source, const Engine::RenderTargetIdentifier& target) {
    auto* view = View();
    if (!view) return;
    DeformMesh(false);
    view->Render2D(source, target);
}

void DataPuppet::Render3D(ERenderMode mode) {
    auto* view = View();
    if (!view) return;
    // Deforms again even after a 2D pass, as the view's mesh has to be refreshed for the 3D scene.
    DeformMesh(true);
    view->Render3D(static_cast<int>(mode));
}

} // namespace Quorvel::Data
