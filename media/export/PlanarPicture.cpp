/*
 * Allocates the target and material once, then fills the target with two draws per picture, luma
 * above chroma; Convert does nothing if either is lacking.
 */
#include "media/export/PlanarPicture.h"

#include "engine/gpu/CommandBuffer.h"
#include "engine/gpu/Shader.h"

namespace Quorvel::Logic {

bool PlanarPicture::Fits(int width, int height) {
    // Each chroma plane takes height / 4 whole target rows, and its rows of width / 2 bytes fill
    // width / 8 whole texels.
    return width >= 8 && height >= 4 && width % 8 == 0 && height % 4 == 0;
}

size_t PlanarPicture::Bytes(int width, int height) {
    return static_cast<size_t>(width) * static_cast<size_t>(height) * 3 / 2;
}

PlanarPicture::PlanarPicture(int width, int height) {
    if (!Fits(width, height)) return;
    auto shader = Engine::Shader::Find("Quorvel/RenderCommand/_export_planes");
    if (!shader || shader->IsFallback()) return;
    target_ = Engine::RenderTexture::Create(width / 4, height * 3 / 2, 0, Engine::TextureFormat::RGBA8, 1);
    // Dropping the target is enough to make Valid() false, though the material is still made.
    if (target_ && !target_->Valid()) target_.reset();
    material_ = std::make_shared<Engine::Material>(shader);
}

void PlanarPicture::Convert(const std::shared_ptr<Engine::Texture>& picture) {
    if (!Valid() || !picture) return;
    material_->SetTexture("_g_SrcTex", picture);
    // For 1280 x 720 the target is 320 x 1080: 720 luma rows, then 360 for chroma.
    const int w = target_->Width(), lumaRows = target_->Height() * 2 / 3;
    Engine::CommandBuffer cmd("export planes");
    cmd.Blit(Engine::RenderTargetIdentifier(), target_, material_.get(), 0, 0, 0, glm::ivec4(0, 0, w, lumaRows));
    cmd.Blit(Engine::RenderTargetIdentifier(), target_, material_.get(), 1, 0, 0,
             glm::ivec4(0, lumaRows, w, target_->Height() - lumaRows));
    cmd.Execute();
    // The material outlives this call, so the picture is unbound once the draws have been
    // executed.
    material_->SetTexture("_g_SrcTex", nullptr);
}

} // namespace Quorvel::Logic
