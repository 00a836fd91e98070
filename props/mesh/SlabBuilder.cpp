/*
 * Turns a layer's picture into an extruded slab. AtHighResolution redraws the layer large and runs
 * the caller's build step while that picture exists; Capture copies the picture to the CPU, and
 * FromImage picks a traced Path or a plain Quad. The vertex, type, UV and colour lists run in
 * parallel, so whatever adds a vertex has to extend all four, and indices count from the start of
 * the combined list. MoveCaps later changes the depth without tracing again.
 */
#include "props/mesh/SlabBuilder.h"

#include "core/Config.h"
#include "model/ProjectConfig.h"
#include "core/Context.h"
#include "engine/gpu/ReadBack.h"
#include "engine/gpu/Texture.h"
#include "engine/log/Log.h"
#include "model/OpenProject.h"
#include "model/nodes/Node.h"
#include "model/nodes/NodeKinds.h"
#include "props/mesh/DataMesh.h"
#include "props/mesh/LayerPictures.h"
#include "render/RenderManager.h"

#include <cmath>

namespace Quorvel::Mesh {

using Data::DataMesh;
using Renderer::RenderManager;

namespace {
bool IsText2D(const Logic::Node* n) {
    return Logic::IsKind(n, Logic::kNodeViewText) || Logic::IsKind(n, Logic::kNodeViewText2);
}
} // namespace

// The result grows with the picture's diagonal, at 0.4 per pixel: 800 x 600 has a diagonal of 1000
// and gives 400.
float SlabBuilder::SubDetail(int width, int height) {
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    return std::sqrt(w * w + h * h) / 750.0f * 300.0f;
}

// If MAX_RES were 2048, a 4096 x 1000 source would become 2048 x 500. Empty sizes come back
// unchanged, and truncation can bring the shorter side of a very thin picture down to 0, so
// callers have to check both results.
void SlabBuilder::CaptureSize(int w, int h, bool fitExactly, int& outW, int& outH) {
    outW = w;
    outH = h;
    if (w <= 0 || h <= 0) return;
    const int larger = std::max(w, h);
    if (!fitExactly && larger <= Config::MAX_RES) return;
    const double k = static_cast<double>(Config::MAX_RES) / larger;
    if (w >= h) {
        outW = Config::MAX_RES;
        outH = static_cast<int>(h * k);
    } else {
        outH = Config::MAX_RES;
        outW = static_cast<int>(w * k);
    }
}

// A null layer returns without running the build step. A standard exception from the drawing or
// the build is logged and goes no further, so the caller learns of a failure only through what its
// build step left behind.
void SlabBuilder::AtHighResolution(Logic::Node* layer, const char* what, const std::function<void()>& build) {
    if (!layer) return;
    const bool text2 = Logic::IsKind(layer, Logic::kNodeViewText2);
    // Declared outside the try block, so its destructor runs after the build step and after the
    // catch, when nobody needs the large picture any more.
    struct Restore { // normal resolution again whatever happens in between
        Logic::Node* layer;
        ~Restore() {
            if (OpenProject::Current().Context) OpenProject::Current().Context->ForceHighResolution = false;
            layer->ResetRTRecursive(false);
        }
    } restore{layer};
    try {
        // This kind of text layer gets a render target of the exact capture size in place of its
        // own; the other layers are switched through the context flag and a recursive reset.
        if (text2) {
            const int ow = layer->RT ? layer->RT->Width() : ProjectConfig::Instance().ResWidth();
            const int oh = layer->RT ? layer->RT->Height() : ProjectConfig::Instance().ResHeight();
            int w = 0, h = 0;
            CaptureSize(ow, oh, true, w, h);
            RenderManager::DestroyRT(layer->RT);
            if (w > 0 && h > 0) layer->RT = RenderManager::CreateRT(w, h, false, false, false);
        } else {
            if (OpenProject::Current().Context) OpenProject::Current().Context->ForceHighResolution = true;
            layer->ResetRTRecursive(true);
        }
        // The draw has to come before the build step, which reads the picture it leaves.
        layer->Draw(-1.0f, true);
        build();
    } catch (const std::exception& e) {
        Engine::Log::Error(std::string(what) + ": building the mesh failed: " + e.what());
    }
}

// Prefers the layer's image texture and falls back to its render target; only a 2D text layer read
// from its target is scaled to the exact size. The result is not null even without a layer: a
// failed read yields a white, opaque picture of at least 1 x 1.
std::shared_ptr<Engine::Texture2D> SlabBuilder::Capture(Logic::Node* layer, const char* what) {
    Engine::RenderTargetIdentifier source;
    int sw = 0, sh = 0;
    bool exact = false;
    if (auto image = layer ? ImageTexture(layer) : nullptr) {
        source = image;
        sw = image->Width();
        sh = image->Height();
    } else if (layer && layer->RT) {
        source = layer->RT;
        sw = layer->RT->Width();
        sh = layer->RT->Height();
        exact = IsText2D(layer);
    }
    int w = 0, h = 0;
    CaptureSize(sw, sh, exact, w, h);
    auto captured = Engine::Texture2D::Create(std::max(w, 1), std::max(h, 1), Engine::TextureFormat::RGBA8);
    bool ok = false;
    if (w > 0 && h > 0 && RenderManager::SharedCommandBuffer) {
        auto rt = RenderManager::CreateRT(w, h, false, false, false);
        RenderManager::SharedCommandBuffer->Blit(source, rt);
        // Has to stay between the blit and the readback, which needs the finished pixels.
        RenderManager::EndRender();
        ok = Engine::ReadBack::ReadPixels(rt, *captured);
        RenderManager::DestroyRT(rt);
    }
    if (!ok) {
        Engine::Log::Error(std::string(what) + ": the layer's image could not be captured; extruding its rectangle");
        captured = Engine::Texture2D::Create(std::max(w, 1), std::max(h, 1), Engine::TextureFormat::RGBA8);
        std::fill(captured->RawData().begin(), captured->RawData().end(), std::uint8_t(255));
    }
    return captured;
}

// The lists are passed by value but hold references, so the writes reach the prop. The size is
// stored first because Path derives its triangle detail from it. Only the first curve is tested:
// with 4 points or fewer the slab falls back to the unit square.
void SlabBuilder::FromImage(const Engine::Texture2D& image, float depth, SlabLists out) {
    out.Width = image.Width();
    out.Height = image.Height();
    const auto curves = Native::QVBpath::GenerateOutline(image, 20, 4, 1.0, 1, 0.2);
    if (!curves.empty() && curves.front().count > 4) Path(curves, depth, out);
    else Quad(depth, out);
}

// Replaces the lists with two caps and the walls around the unit square. At depth 0.2 the caps lie
// at z -0.1 and 0.1.
void SlabBuilder::Quad(float depth, SlabLists out) {
    const float e = depth;
    out.Vertices = std::vector<glm::vec3>();
    out.Colors = std::vector<glm::vec4>();
    out.VertsType.clear();
    out.Indices.clear();
    out.UVs.clear();
    auto append = [&out](const std::vector<glm::vec3>& v, const std::vector<std::int32_t>& i,
                         const std::vector<glm::vec2>& uv, const glm::vec4& colour) {
        out.Vertices->insert(out.Vertices->end(), v.begin(), v.end());
        out.Indices.insert(out.Indices.end(), i.begin(), i.end());
        out.UVs.insert(out.UVs.end(), uv.begin(), uv.end());
        out.Colors->insert(out.Colors->end(), v.size(), colour);
    };
    std::vector<glm::vec3> v;
    std::vector<std::int32_t> i;
    std::vector<glm::vec2> uv;
    DataMesh::GenerateQuadMesh(v, i, uv, false, 0, -e / 2);
    append(v, i, uv, glm::vec4(0.0f));
    out.VertsType.insert(out.VertsType.end(), v.size(), DataMesh::Top | DataMesh::Normal);
    // The 4 is the index of this cap's first vertex, after the four of the front cap; the walls
    // below start at 8 for the same reason.
    DataMesh::GenerateQuadMesh(v, i, uv, true, 4, e / 2);
    append(v, i, uv, glm::vec4(0.0f));
    out.VertsType.insert(out.VertsType.end(), v.size(), DataMesh::Bottom | DataMesh::Normal);
    // The walls' types go in through VertsType here, which is why no insert follows as it does for
    // the caps.
    DataMesh::GenerateExtrudeMesh({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, e, 8, out.VertsType, v, i, uv);
    append(v, i, uv, glm::vec4(1.0f));
}

void SlabBuilder::Path(const std::vector<Native::QVBpath::Curve>& curves, float depth, SlabLists out) {
    const float e = depth;
    std::vector<glm::vec3> front;
    std::vector<std::int32_t> tris;
    std::vector<glm::vec2> uv;
    const auto outlines = DataMesh::GeneratePathMesh(curves, static_cast<float>(EdgeUnit),
                                                     SubDetail(out.Width, out.Height), -e / 2, false, front, tris, uv);
    out.Vertices = front;
    out.Indices = tris;
    out.UVs = uv;
    out.Colors = std::vector<glm::vec4>(front.size(), glm::vec4(0.0f));
    out.VertsType.assign(front.size(), DataMesh::Top | DataMesh::Normal);
    const auto n = static_cast<std::int32_t>(front.size());
    for (size_t k = 0; k < front.size(); ++k) {
        // The back cap repeats the front vertices in the same order, so front vertex k has its
        // twin at n + k.
        out.Vertices->emplace_back(front[k].x, front[k].y, e / 2);
        out.UVs.push_back(uv[k]);
        out.Colors->emplace_back(0.0f);
        out.VertsType.push_back(DataMesh::Bottom | DataMesh::Normal);
    }
    // Swapping the last two corners reverses the winding so that the back cap faces the other way:
    // with n = 100, triangle 0, 1, 2 becomes 100, 102, 101.
    for (size_t t = 0; t + 2 < tris.size(); t += 3)
        out.Indices.insert(out.Indices.end(), {tris[t] + n, tris[t + 2] + n, tris[t + 1] + n});
    for (const auto& outline : outlines) {
        std::vector<glm::vec3> wv;
        std::vector<std::int32_t> wi;
        std::vector<glm::vec2> wuv;
        // The base index is the current vertex count, so each wall must be appended before the
        // next outline is built.
        DataMesh::GenerateExtrudeMesh(outline.Points, e, static_cast<int>(out.Vertices->size()), out.VertsType, wv, wi,
                                      wuv);
        out.Vertices->insert(out.Vertices->end(), wv.begin(), wv.end());
        out.Indices.insert(out.Indices.end(), wi.begin(), wi.end());
        out.UVs.insert(out.UVs.end(), wuv.begin(), wuv.end());
        out.Colors->insert(out.Colors->end(), wv.size(), glm::vec4(1.0f));
    }
}

// Wall vertices carry a Top or Bottom bit too, so the wall edges move along with the caps and the
// slab stays closed. A depth of 0.4 puts them at -0.2 and 0.2.
void SlabBuilder::MoveCaps(std::vector<glm::vec3>& v, const std::vector<int>& VertsType, float depth) {
    const float e = depth;
    for (size_t i = 0; i < v.size() && i < VertsType.size(); ++i) {
        if (VertsType[i] & DataMesh::Top) v[i].z = -e / 2;
        else if (VertsType[i] & DataMesh::Bottom) v[i].z = e / 2;
    }
}

} // namespace Quorvel::Mesh
