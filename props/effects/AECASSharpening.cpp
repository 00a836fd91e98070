/*
 * Sharpens the layer with two compute kernels and composites the result through the asset's
 * material. Render first makes sure the image and the parameter buffer fit the current resolution,
 * then dispatches KInitialize and KMain over the same buffer, and blits last. If a resource or the
 * shader is missing, the layer is copied unchanged.
 */
#include "props/effects/AECASSharpening.h"

#include "model/ProjectConfig.h"
#include "engine/gpu/ComputeBuffer.h"
#include "engine/log/Log.h"
#include "props/effects/AEParamRead.h"
#include "render/GBK.h"
#include "render/RenderManager.h"

namespace Quorvel::AE {

void AECASSharpening::Init(Data::NData* data) {
    AssetEffect::Init(data);
    imageBuffer_.reset();
    casParametersBuffer_.reset();
    de_ = dynamic_cast<Data::DataEffect*>(data);
}

// Hands the resolution back through w and h even when nothing is rebuilt. A failed image stays
// null, so the next render tries again.
void AECASSharpening::CheckInitResource(int& w, int& h) {
    ProjectConfig::Instance().GetRes(w, h, false);
    if (imageBuffer_ && imageBuffer_->Width() == w && imageBuffer_->Height() == h) return;
    ReleaseResource();
    casParametersBuffer_ = Engine::ComputeBuffer::Create(2, 16);
    Engine::RenderTextureDesc desc;
    desc.width = w;
    desc.height = h;
    desc.randomWrite = true;
    imageBuffer_ = Engine::RenderTexture::Create(desc);
    if (imageBuffer_) imageBuffer_->SetName("cas_image");
}

void AECASSharpening::ReleaseResource() {
    casParametersBuffer_.reset();
    Renderer::RenderManager::DestroyRT(imageBuffer_);
}

void AECASSharpening::Render(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source,
                             const Engine::RenderTargetIdentifier& target, bool) {
    int w = 0, h = 0;
    CheckInitResource(w, h);
    auto cs = GPU::ComputeAssets::Get(GPU::ComputeAssets::CASSharpening);
    if (!cs || !imageBuffer_ || !casParametersBuffer_) {
        Engine::Log::Error("CAS sharpening: can't make its image or kernel");
        cmd.Blit(source, target);
        return;
    }
    const int init = cs->FindKernel("KInitialize");
    const int main = cs->FindKernel("KMain");
    const glm::vec4 dims(static_cast<float>(w), static_cast<float>(h), 0.0f, 0.0f);
    cmd.SetComputeBufferParam(cs, init, "CasParameters", casParametersBuffer_);
    cmd.SetComputeFloatParam(cs, "Sharpness", ParamRead::Float(de_, "_sharpen"));
    cmd.SetComputeVectorParam(cs, "InputTextureDimensions", dims);
    cmd.SetComputeVectorParam(cs, "OutputTextureDimensions", dims);
    // Has to be recorded before KMain: it is the dispatch that receives the sharpness and sizes,
    // while both kernels share CasParameters.
    cmd.DispatchCompute(cs, init, 1, 1, 1);
    cmd.SetComputeBufferParam(cs, main, "CasParameters", casParametersBuffer_);
    cmd.SetComputeTextureParam(cs, main, "_InputTexture", source);
    cmd.SetComputeTextureParam(cs, main, "_OutputTexture", imageBuffer_);
    // Rounding up covers the edges: 1080 rows give (1080 + 15) / 16 = 68 groups, or 1088 rows,
    // where plain division would stop at 67 groups and 1072 rows.
    cmd.DispatchCompute(cs, main, DivRoundUp(w, kGroupSize), DivRoundUp(h, kGroupSize), 1);
    cmd.SetGlobalTexture("_outputTexture", imageBuffer_);
    cmd.Blit(source, target, Mat());
}

} // namespace Quorvel::AE
