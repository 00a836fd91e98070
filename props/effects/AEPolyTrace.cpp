/*
 * Turns the layer into a mosaic by way of the CPU. Render has the asset's pass 0 draw a small
 * analysis image, reads it back and hands the pixels to Build, which seeds points, asks
 * VoronoiCells for their regions and triangulates these into vertices, UVs and indices. The mesh
 * is then drawn with a full-size copy of the layer as its texture, and pass 1 composes the outcome
 * into the target. The read-back has to come after the flush, and Build after the read-back.
 */
#include "props/effects/AEPolyTrace.h"

#include "engine/gpu/ReadBack.h"
#include "engine/base/Numbers.h"
#include "engine/mesh/Mesh.h"
#include "props/effects/AEParamRead.h"
#include "props/effects/VoronoiCells.h"
#include "props/text3d/SharedRandom.h"
#include "render/RenderCommand.h"
#include "render/RenderManager.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Quorvel::AE {

namespace {
using Random = Text3D::SharedRandom;
int Trunc(float v) { return Engine::SaturateToInt<int>(std::trunc(v)); }
} // namespace

// Scales the longer side to kLongSide and keeps the aspect: 1920 x 1080 gives 512 x 288, and 1080
// x 1920 gives 288 x 512. A size of zero or less falls back to a square.
glm::ivec2 AEPolyTrace::BufferSize(int width, int height) {
    if (width <= 0 || height <= 0) return {kLongSide, kLongSide};
    if (height < width) return {kLongSide, static_cast<int>(static_cast<float>(height) / width * kLongSide)};
    return {static_cast<int>(static_cast<float>(width) / height * kLongSide), kLongSide};
}

AEPolyTrace::Cells AEPolyTrace::Build(const std::vector<std::uint8_t>& px, int w, int h, const Settings& set) {
    Cells out;
    // The seed positions divide by w - 1 and h - 1, so a side of one pixel can't be handled.
    if (w < 2 || h < 2) return out;
    // Seeds live in a space where x runs from 0 to 1 and y from 0 to a, so distances are equal
    // along both axes and the cells aren't stretched. For 512 x 288, a is 0.5625.
    const float a = static_cast<float>(h) / static_cast<float>(w);
    // A size below one would never advance the grid.
    const int s = std::max(set.size, 1);
    const auto saved = Random::GetState();
    // A fixed seed gives the same picture and settings the same cells on every call, so a still
    // layer doesn't flicker.
    Random::InitState(kSeed);
    std::vector<glm::vec2> seeds;
    const long long count = static_cast<long long>(w) * h;
    const glm::vec2 centre(0.5f, a / 2.0f);
    for (int y = 0; y < h; y += s)
        for (int x = 0; x < w; x += s) {
            float sum = 0.0f;
            for (int i = 0; i < s; ++i)
                for (int j = 0; j < s; ++j) {
                    const long long idx = static_cast<long long>(y + i) * w + x + j;
                    // Samples past the end of the image are skipped yet still count in the divisor
                    // s * s, so a cell cut off by the bottom edge needs more alpha to pass. One
                    // opaque pixel in a 4 x 4 cell gives 0.0625 and seeds it; in 5 x 5 it gives
                    // 0.04 and doesn't.
                    if (idx < count) sum += static_cast<float>(px[static_cast<size_t>(idx) * 4 + 3]) / 255.0f;
                }
            if (!(sum / static_cast<float>(s * s) > 0.05f)) continue;
            const glm::vec2 p(static_cast<float>(x) / static_cast<float>(w - 1),
                              a * static_cast<float>(y) / static_cast<float>(h - 1));
            // Drawn only for cells that pass, so a change in one cell's alpha shifts the random
            // numbers of those after it.
            const float theta = Random::Range(-std::numbers::pi_v<float> / 2, std::numbers::pi_v<float> / 2);
            glm::vec2 d = p - centre;
            // Normalising a zero vector would give NaN; a seed at the centre stays where it is.
            d = glm::length(d) > 0.00001f ? glm::normalize(d) : glm::vec2(0.0f);
            const glm::vec2 turned(std::cos(theta) * d.x - std::sin(theta) * d.y,
                                   std::sin(theta) * d.x + std::cos(theta) * d.y);
            // The direction is turned by at most a quarter turn either way, so a positive
            // scattering moves the seed inwards or sideways, not outwards. With theta 0 and
            // scattering 0.1 it moves 0.1 straight along the line to the centre.
            seeds.push_back(p - set.scattering * turned);
        }
    const auto regions = VoronoiCells::Regions(seeds, glm::vec2(0.0f), glm::vec2(1.0f, a));
    // Takes corners in the 0 to 1 range of UVs and centres the mesh on the origin, x from -0.5 to
    // 0.5 and y from -a/2 to a/2.
    auto vertex = [a](glm::vec2 c) { return glm::vec3(c.x - 0.5f, a * (c.y - 0.5f), 0.0f); };
    for (const auto& region : regions) {
        if (region.size() < 3) continue;
        std::vector<glm::vec2> corners(region);
        glm::vec2 c(0.0f);
        for (auto& k : corners) {
            // Undoes the aspect scaling, so that a corner serves directly as a UV.
            k.y /= a;
            c += k;
        }
        c /= static_cast<float>(corners.size());
        // The extra 0.001 lets a dissolve of 1 put the threshold below zero, so that every cell
        // shows the image. A dissolve of 0.25 gives 0.749, about a quarter of the cells.
        const bool image = Random::Range(0.0f, 1.0f) > 1.0f - set.dissolve - 0.001f;
        const auto n = static_cast<std::uint32_t>(out.verts.size());
        const size_t k = corners.size();
        // Shape 0 splits the region into a fan of separate triangles, which works because Voronoi
        // regions are convex. Each triangle owns its vertices so that it can have its own flat
        // colour: six corners give 4 triangles and 12 vertices. Any shape other than 0 and 1 adds
        // no geometry.
        if (set.shape == 0) {
            for (size_t i = 2; i < k; ++i) {
                const glm::vec2 tri[3] = {corners[0], corners[i - 1], corners[i]};
                const glm::vec2 mid = (tri[0] + tri[1] + tri[2]) / 3.0f;
                for (const auto& t : tri) {
                    out.indices.push_back(static_cast<std::uint32_t>(out.verts.size()));
                    out.verts.push_back(vertex(t));
                    // Giving all three vertices the same UV makes the whole triangle sample one
                    // point of the layer, hence one colour.
                    out.uvs.push_back(image ? t : mid);
                }
            }
        } else if (set.shape == 1) {
            for (const auto& t : corners) {
                out.verts.push_back(vertex(t));
                out.uvs.push_back(image ? t : c);
            }
            // The corners are shared here, so indices count from n, the vertex total before this
            // cell was added.
            for (std::uint32_t i = 0; i + 2 < k; ++i) out.indices.insert(out.indices.end(), {n, n + i + 1, n + i + 2});
        }
    }
    Random::SetState(saved);
    return out;
}

void AEPolyTrace::Init(Data::NData* data) {
    AssetEffect::Init(data);
    de_ = dynamic_cast<Data::DataEffect*>(data);
}

// Returns whether anything was made. A changed analysis size drops all three resources together,
// as the read-back texture must match the analysis target.
bool AEPolyTrace::InitBuffer(int width, int height) {
    const glm::ivec2 s = BufferSize(width, height);
    if (polyBuffer_ && (polyBuffer_->Width() != s.x || polyBuffer_->Height() != s.y)) ReleaseBuffer();
    bool made = false;
    if (!polyBuffer_) polyBuffer_ = Renderer::RenderManager::CreateRT(s.x, s.y, false, true), made = true;
    if (!oriPolyBuffer_) oriPolyBuffer_ = Renderer::RenderManager::CreateRT(width, height, false, true), made = true;
    if (!polyTex_) polyTex_ = Engine::Texture2D::Create(s.x, s.y, Engine::TextureFormat::RGBA8), made = true;
    return made;
}

void AEPolyTrace::ReleaseBuffer() {
    Renderer::RenderManager::DestroyRT(polyBuffer_);
    Renderer::RenderManager::DestroyRT(oriPolyBuffer_);
    polyTex_.reset();
}

void AEPolyTrace::Release() {
    ReleaseBuffer();
    mesh_.reset();
    meshMat_.reset();
}

void AEPolyTrace::Render(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source,
                         const Engine::RenderTargetIdentifier& target, bool) {
    using Renderer::RenderManager;
    using namespace ParamRead;
    int rw = 0, rh = 0;
    RootSize(rw, rh);
    InitBuffer(rw, rh);
    if (!meshMat_)
        if (auto sh = ClassShader("MeshMat")) meshMat_ = std::make_shared<Engine::Material>(sh);
    if (!polyBuffer_ || !oriPolyBuffer_ || !polyTex_ || !meshMat_) {
        cmd.Blit(source, target);
        return;
    }
    cmd.Blit(source, polyBuffer_, Mat(), 0);
    cmd.Blit(source, oriPolyBuffer_);
    // Run the analysis before reading it back, so the cells follow this frame and not the one
    // before (an export would otherwise lay out every frame's cells from its predecessor).
    RenderManager::Flush();
    Engine::ReadBack::ReadPixels(polyBuffer_, *polyTex_);
    const int w = polyBuffer_->Width(), h = polyBuffer_->Height();
    Settings set;
    set.size = Trunc(Float(de_, "_size", 1.0f));
    set.dissolve = Float(de_, "_dissolve");
    set.scattering = Float(de_, "_more/_scattering");
    set.shape = Trunc(Float(de_, "_more/_shape", 1.0f));
    Cells cells = Build(polyTex_->RawData(), w, h, set);
    if (!mesh_) mesh_ = Engine::Mesh::Create();
    // The old indices must go before a shorter vertex list comes in, or they would point past its
    // end.
    mesh_->Clear();
    mesh_->SetVertices(std::move(cells.verts));
    mesh_->SetUVs(std::move(cells.uvs));
    mesh_->SetIndices(std::move(cells.indices));
    RenderManager::GetTempRT("TempRT", -1, -1, Engine::FilterMode::Bilinear, 4);
    Renderer::RenderCommand::Clear("TempRT");
    cmd.SetRenderTarget("TempRT");
    UseVectorViewCamera(cmd, w, h);
    // The cells are laid out from the small image but take their colours from the full-size copy,
    // so image-showing cells keep their detail.
    meshMat_->SetTexture("_MainTex", oriPolyBuffer_);
    cmd.DrawMesh(mesh_, glm::mat4(1.0f), *meshMat_);
    cmd.SetGlobalTexture("_ori_source", source);
    cmd.SetGlobalTexture("_poly_tex", "TempRT");
    cmd.Blit("TempRT", target, Mat(), 1);
    RenderManager::ReleaseTempRT("TempRT");
}

void AEPolyTrace::RenderToPreview(const std::shared_ptr<Engine::Texture>& source,
                                  const std::shared_ptr<Engine::RenderTexture>& preview) {
    CopyInOwnStep(source, preview);
}

} // namespace Quorvel::AE
