/*
 * Finds highlight pixels on the CPU and blends a sprite over the layer at each of them. Render
 * draws the material's first pass into a buffer, reads it back, lets Scan pick the pixels whose
 * alpha is strong enough and turns each into a quad of one mesh. The mesh is drawn into a
 * temporary target, which is then blended with the source. The buffers and the material are kept
 * between calls until Release, and the buffers are rebuilt when the root's size asks for other
 * dimensions.
 */
#include "props/effects/AEBling.h"

#include "core/Config.h"
#include "engine/gpu/ReadBack.h"
#include "engine/base/Numbers.h"
#include "engine/log/Log.h"
#include "engine/mesh/Mesh.h"
#include "model/nodes/DataTransform.h"
#include "model/nodes/Node.h"
#include "model/params/PColor.h"
#include "model/params/PEnum.h"
#include "props/effects/AEParamRead.h"
#include "props/effects/EffectAssets.h"
#include "render/RenderCommand.h"
#include "render/RenderManager.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

namespace Quorvel::AE {

glm::ivec2 AEBling::BufferSize(int width, int height) {
    if (width <= 0 || height <= 0) return {kLongSide, kLongSide};
    if (width > height) return {kLongSide, static_cast<int>(static_cast<float>(height) / width * kLongSide)};
    return {static_cast<int>(static_cast<float>(width) / height * kLongSide), kLongSide};
}

std::vector<AEBling::HPoint> AEBling::Scan(const std::vector<std::uint8_t>& px, int w, int h) {
    std::vector<HPoint> points;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t i = (static_cast<size_t>(y) * w + x) * 4;
            // Alpha is taken as the highlight's strength; the bounds test skips pixels past the
            // end of a short array.
            if (i + 3 >= px.size() || !(px[i + 3] / 255.0f > kMinStrength)) continue;
            // Positions run from 0 to 1 inclusive, the last column being (w - 1) / (w - 1); max
            // keeps a side of one pixel from dividing by zero.
            points.emplace_back(glm::vec2(static_cast<float>(x) / std::max(w - 1, 1),
                                          static_cast<float>(y) / std::max(h - 1, 1)),
                                glm::vec4(px[i], px[i + 1], px[i + 2], px[i + 3]) / 255.0f);
            // Checked after adding, so up to kMaxPoints + 1 points come back and the pixels after
            // them are dropped.
            if (points.size() > kMaxPoints) return points;
        }
    return points;
}

void AEBling::GenerateQuad(glm::vec2 pos, float size, int width, int height, glm::vec4 color, Quads& q) {
    // Must be read before the corners are pushed: it is the index of this quad's first vertex, on
    // which the six indices build.
    const auto i = static_cast<std::uint32_t>(q.verts.size());
    const float half = size * 0.5f;
    for (glm::vec2 uv : {glm::vec2(0, 0), glm::vec2(1, 0), glm::vec2(1, 1), glm::vec2(0, 1)}) {
        q.uvs.push_back(uv);
        q.colors.push_back(color);
        // Corners lie half a size either side of the centre: pos 0.5 and size 0.1 span 0.45 to
        // 0.55 before FixPos.
        q.verts.emplace_back(FixPos(pos + (uv * 2.0f - 1.0f) * half, width, height), 0.0f);
    }
    q.indices.insert(q.indices.end(), {i, i + 1, i + 2, i + 2, i + 3, i});
}

// Takes the text after the first colon in the second bar-separated field, so "a|b:c/d|e" gives
// "c/d". Without a bar, or without a colon in that field, the result is empty and Render draws no
// sparkles.
std::string AEBling::SpritePath(const std::string& option) {
    const auto bar = option.find('|');
    if (bar == std::string::npos) return "";
    std::string field = option.substr(bar + 1);
    field = field.substr(0, field.find('|'));
    const auto colon = field.find(':');
    return colon == std::string::npos ? "" : field.substr(colon + 1);
}

void AEBling::Init(Data::NData* data) {
    AssetEffect::Init(data);
    de_ = dynamic_cast<Data::DataEffect*>(data);
}

bool AEBling::InitBuffer(int width, int height) {
    const glm::ivec2 s = BufferSize(width, height);
    // Both buffers are released together, because the read-back texture is made with the same size
    // as the target.
    if (highlightBuffer_ && (highlightBuffer_->Width() != s.x || highlightBuffer_->Height() != s.y)) ReleaseBuffer();
    bool made = false;
    if (!highlightBuffer_) {
        highlightBuffer_ = Renderer::RenderManager::CreateRT(s.x, s.y, false, true, false);
        made = true;
    }
    if (!highlightTex_) {
        highlightTex_ = Engine::Texture2D::Create(s.x, s.y, Engine::TextureFormat::RGBA8);
        made = true;
    }
    return made;
}

void AEBling::ReleaseBuffer() {
    Renderer::RenderManager::DestroyRT(highlightBuffer_);
    highlightTex_.reset();
}

void AEBling::Release() {
    ReleaseBuffer();
    mesh_.reset();
    meshMat_.reset();
}

void AEBling::Render(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source,
                     const Engine::RenderTargetIdentifier& target, bool) {
    using namespace ParamRead;
    using Renderer::RenderManager;
    int rw = 0, rh = 0;
    RootSize(rw, rh);
    InitBuffer(rw, rh);
    if (!meshMat_)
        if (auto sh = ClassShader("MeshMat")) meshMat_ = std::make_shared<Engine::Material>(sh);
    if (!highlightBuffer_ || !highlightTex_ || !meshMat_) {
        cmd.Blit(source, target);
        return;
    }
    cmd.Blit(source, highlightBuffer_, Mat(), 0);
    // Run the highlight pass before reading it back, so the sparkles follow this frame and not the
    // one before (an export would otherwise mix neighbouring frames).
    RenderManager::Flush();
    Engine::ReadBack::ReadPixels(highlightBuffer_, *highlightTex_);
    const int w = highlightBuffer_->Width(), h = highlightBuffer_->Height();
    const float s = Float(de_, "_size");
    Quads q;
    // The square root makes the quad's area follow the strength: alpha 0.25 gives half the side
    // and so a quarter of the area.
    for (const auto& p : Scan(highlightTex_->RawData(), w, h))
        GenerateQuad(p.Pos, s * std::sqrt(p.Color.a), w, h, p.Color, q);
    cmd.Blit(source, target);
    if (!mesh_) mesh_ = Engine::Mesh::Create();
    mesh_->Clear();
    mesh_->SetVertices(std::move(q.verts));
    mesh_->SetUVs(std::move(q.uvs));
    mesh_->SetColors(std::move(q.colors));
    mesh_->SetIndices(std::move(q.indices));
    RenderManager::GetTempRT("TempRT", -1, -1, Engine::FilterMode::Bilinear, 1);
    // Needed even when no sprite is found, since the target is blended below whether or not the
    // mesh was drawn.
    Renderer::RenderCommand::Clear("TempRT");
    cmd.SetRenderTarget("TempRT");
    UseVectorViewCamera(cmd, w, h); // the quad space spans the target
    meshMat_->SetVector("_viewport_ratio", MeshViewportRatio(de_, w, h));
    meshMat_->SetFloat("_intensity", Float(de_, "_intensity", 1.0f));
    auto type = de_ ? de_->Get<Data::PEnum>("_type") : nullptr;
    const std::string sprite = type ? SpritePath(type->GetEnumStr()) : "";
    auto tex = sprite.empty() ? nullptr : EffectAssets::Texture(sprite);
    auto color = de_ ? de_->Get<Data::PColor>("_color") : nullptr;
    const Data::Color col = color ? color->EvalColor(LayerTime(de_)) : Data::Color::White();
    meshMat_->SetColor("_color", glm::vec4(col.r, col.g, col.b, col.a));
    if (tex) { // an option naming no sprite draws no sparkles
        meshMat_->SetTexture("_MainTex", tex);
        cmd.DrawMesh(mesh_, glm::mat4(1.0f), *meshMat_);
    }
    cmd.SetGlobalInt("_blend_mode",
                     Has(de_, "_blend_mode") ? Engine::SaturateToInt(std::trunc(Float(de_, "_blend_mode"))) : 3);
    cmd.SetGlobalTexture("_g_SrcTex", source);
    cmd.SetGlobalTexture("_g_OverlayTex", "TempRT");
    cmd.Blit(source, target, RenderManager::GetMat("_blend_mode_masking", "Quorvel/RenderCommand/"));
    RenderManager::ReleaseTempRT("TempRT");
}

void AEBling::RenderToPreview(const std::shared_ptr<Engine::Texture>& source,
                              const std::shared_ptr<Engine::RenderTexture>& preview) {
    // No highlight pass, read-back or sparkle mesh is run here for the preview.
    CopyInOwnStep(source, preview);
}

} // namespace Quorvel::AE
