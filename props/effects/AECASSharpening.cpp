#include "props/effects/AECASSharpening.h"

#include "core/Config.h"
#include "engine/gpu/ComputeBuffer.h"
#include "engine/log/Log.h"
#include "props/effects/AEParamRead.h"
#include "render/GBK.h"
#include "render/RenderManager.h"

namespace Quorvel::AE {

void AECASSharpening::Init(Data::NData* data) {
    AssetEffect::Init(data);
    _imageBuffer.reset();
    _casParametersBuffer.reset();
    _de = dynamic_cast<Data::DataEffect*>(data);
}

void AECASSharpening::CheckInitResource(int& w, int& h) {
    Config::Instance().GetRes(w, h, false);
    if (_imageBuffer && _imageBuffer->Width() == w && _imageBuffer->Height() == h) return;
    ReleaseResource();
    _casParametersBuffer = Engine::ComputeBuffer::Create(2, 16);
    Engine::RenderTextureDesc desc;
    desc.width = w;
    desc.height = h;
    desc.randomWrite = true;
    _imageBuffer = Engine::RenderTexture::Create(desc);
    if (_imageBuffer) _imageBuffer->SetName("cas_image");
}

void AECASSharpening::ReleaseResource() {
    _casParametersBuffer.reset();
    Renderer::RenderManager::DestroyRT(_imageBuffer);
}

void AECASSharpening::Render(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source,
                             const Engine::RenderTargetIdentifier& target, bool) {
    int w = 0, h = 0;
    CheckInitResource(w, h);
    auto cs = GPU::ComputeAssets::Get(GPU::ComputeAssets::CASSharpening);
    if (!cs || !_imageBuffer || !_casParametersBuffer) {
        Engine::Log::Error("CAS sharpening: can't make its image or kernel");
        cmd.Blit(source, target);
        return;
    }
    const int init = cs->FindKernel("KInitialize");
    const int main = cs->FindKernel("KMain");
    const glm::vec4 dims(static_cast<float>(w), static_cast<float>(h), 0.0f, 0.0f);
    cmd.SetComputeBufferParam(cs, init, "CasParameters", _casParametersBuffer);
    cmd.SetComputeFloatParam(cs, "Sharpness", ParamRead::Float(_de, "_sharpen"));
    cmd.SetComputeVectorParam(cs, "InputTextureDimensions", dims);
    cmd.SetComputeVectorParam(cs, "OutputTextureDimensions", dims);
    cmd.DispatchCompute(cs, init, 1, 1, 1);
    cmd.SetComputeBufferParam(cs, main, "CasParameters", _casParametersBuffer);
    cmd.SetComputeTextureParam(cs, main, "_InputTexture", source);
    cmd.SetComputeTextureParam(cs, main, "_OutputTexture", _imageBuffer);
    cmd.DispatchCompute(cs, main, DivRoundUp(w, kGroupSize), DivRoundUp(h, kGroupSize), 1);
    cmd.SetGlobalTexture("_outputTexture", _imageBuffer);
    cmd.Blit(source, target, Mat());
}

} // namespace Quorvel::AE
