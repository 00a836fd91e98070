/*
 * Sorts pixels in main memory between two trips through the same material. The first blit turns
 * the layer into imageBuffer_, whose pixels are copied into texture_, sorted there and uploaded;
 * the second blit turns them back onto the target. Both resources have the turned size and are
 * kept until that size changes.
 */
#include "props/effects/AECPUPixelSorting.h"

#include "model/ProjectConfig.h"
#include "core/Extension.h"
#include "engine/base/Numbers.h"
#include "media/native/QVNative.h"
#include "props/effects/AEParamRead.h"
#include "render/RenderManager.h"

#include <cmath>
#include <utility>

namespace Quorvel::AE {

void AECPUPixelSorting::Init(Data::NData* data) {
    AssetEffect::Init(data);
    de_ = dynamic_cast<Data::DataEffect*>(data);
    ReleaseResource();
}

void AECPUPixelSorting::ReleaseResource() {
    Renderer::RenderManager::DestroyRT(imageBuffer_);
    texture_.reset();
}

void AECPUPixelSorting::CheckInitResource(int& W, int& H, bool vertical) {
    ProjectConfig::Instance().GetRes(W, H, false);
    // A 1920x1080 layer sorted by columns needs 1080x1920 buffers, so changing the direction also
    // rebuilds them unless the layer is square.
    if (vertical) std::swap(W, H);
    if (imageBuffer_ && imageBuffer_->Width() == W && imageBuffer_->Height() == H && texture_) return;
    ReleaseResource();
    imageBuffer_ = Renderer::RenderManager::CreateRT(W, H, false, false);
    texture_ = Engine::Texture2D::Create(W, H, Engine::TextureFormat::RGBA8);
}

void AECPUPixelSorting::Render(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source,
                               const Engine::RenderTargetIdentifier& target, bool) {
    using namespace ParamRead;
    using Renderer::RenderManager;
    const float threshold = Float(de_, "_threshold");
    // Tested before anything is allocated, so a pass-through costs one blit and no read-back.
    if (threshold > kPassThrough) {
        cmd.Blit(source, target);
        return;
    }
    const bool vertical = Engine::SaturateToInt(std::trunc(Float(de_, "_direction"))) == 1;
    int W = 0, H = 0;
    CheckInitResource(W, H, vertical);
    if (!imageBuffer_ || !texture_) {
        cmd.Blit(source, target);
        return;
    }
    auto sortMat = RenderManager::GetMat("_pixel_sort", "Quorvel/RenderCommand/");
    cmd.SetGlobalTexture("_source", source);
    cmd.SetGlobalTexture("_oriTex", source);
    cmd.SetGlobalFloat("_angle", vertical ? 90.0f : 0.0f);
    cmd.Blit(source, imageBuffer_, sortMat);
    // Run what is recorded so far, so that the read-back sees this frame's turned copy rather than
    // the previous render's (which would lag the layer by a frame and mix frames in an export).
    RenderManager::Flush();
    Extension::ToTexture2D(imageBuffer_, *texture_);
    // Works directly on the texture's own bytes, so W and H must be the turned sizes that texture_
    // was created with.
    qv_cpu_eft_pixelsort(texture_->RawData().data(), W, H, Engine::SaturateToInt(std::trunc(Float(de_, "_type"))),
                         threshold, Float(de_, "_continues"), Float(de_, "_random") > 0.0f,
                         Float(de_, "_reverse") > 0.0f, Float(de_, "_angle"));
    // Uploads the sorted bytes; without it the blit below would draw the texture's earlier
    // contents.
    texture_->Apply();
    cmd.SetGlobalTexture("_source", texture_);
    cmd.SetGlobalTexture("_oriTex", source);
    // The opposite angle undoes the first turn: 90 degrees going in, -90 coming out, and 0 both
    // times for rows.
    cmd.SetGlobalFloat("_angle", vertical ? -90.0f : 0.0f);
    cmd.Blit(texture_, target, sortMat);
}

// The preview is a plain copy of the source, with no sorting; a missing command buffer, source or
// preview makes it do nothing.
void AECPUPixelSorting::RenderToPreview(const std::shared_ptr<Engine::Texture>& source,
                                        const std::shared_ptr<Engine::RenderTexture>& preview) {
    if (auto cmd = Renderer::RenderManager::SharedCommandBuffer; cmd && source && preview) cmd->Blit(source, preview);
}

} // namespace Quorvel::AE
