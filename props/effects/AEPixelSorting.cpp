/*
 * Sorts the layer's pixels with compute kernels that share an agent buffer and a read-write
 * working picture. Render first has CheckInitResource fit both to the current resolution and
 * direction, then copies the layer into the picture, runs the Sort kernel once per line and blits
 * the result to the target. The agents outlive a render and are initialised again only when one of
 * the two resources was made anew. Where a resource or kernel can't be had, the layer is copied
 * unchanged.
 */
#include "props/effects/AEPixelSorting.h"

#include "model/ProjectConfig.h"
#include "engine/base/Numbers.h"
#include "engine/gpu/ComputeBuffer.h"
#include "engine/log/Log.h"
#include "props/effects/AEParamRead.h"
#include "render/GBK.h"
#include "render/RenderManager.h"

#include <cmath>

namespace Quorvel::AE {

// The order of the list matters, as the first divisor found wins: 1080 fails 32 and 16 and gives
// 8, while 1920 gives 32. Render and CheckInitResource must pass the same agent count so that the
// Init and Sort kernels match.
int AEPixelSorting::SelectThreadCount(int n) {
    for (int d : {32, 16, 8, 4})
        if (n % d == 0) return d;
    return 2;
}

// Dropping both resources makes the next render build them again and restart the agents. The cast
// leaves de_ null for data of another type.
void AEPixelSorting::Init(Data::NData* data) {
    AssetEffect::Init(data);
    de_ = dynamic_cast<Data::DataEffect*>(data);
    imageBuffer_.reset();
    agentBuffer_.reset();
}

void AEPixelSorting::Release() {
    Renderer::RenderManager::DestroyRT(imageBuffer_);
    agentBuffer_.reset();
}

int AEPixelSorting::Direction() const { return Engine::SaturateToInt(std::trunc(ParamRead::Float(de_, "_direction"))); }

bool AEPixelSorting::CheckInitResource(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source, int& w,
                                       int& h) {
    ProjectConfig::Instance().GetRes(w, h, false);
    // A new resolution drops the agents along with the picture, since their number and positions
    // depend on its size.
    if (imageBuffer_ && (imageBuffer_->Width() != w || imageBuffer_->Height() != h)) Release();
    if (!packMat_)
        if (auto sh = ClassShader("PackShader")) packMat_ = std::make_shared<Engine::Material>(sh);
    bool made = false;
    if (!imageBuffer_) {
        Engine::RenderTextureDesc desc;
        desc.width = w;
        desc.height = h;
        desc.format = Engine::TextureFormat::R32F; // read-write images of GLES 3.1 are single-channel
        desc.filter = Engine::FilterMode::Point;
        desc.randomWrite = true;
        imageBuffer_ = Engine::RenderTexture::Create(desc);
        if (!imageBuffer_ || !packMat_) return false;
        imageBuffer_->SetName("pixel_sort_image");
        cmd.Blit(source, imageBuffer_, packMat_);
        made = true;
    }
    // One agent per row for direction 0, else one per column: at 1920 x 1080 that is 1080 or 1920
    // agents.
    agentCount_ = Direction() == 0 ? h : w;
    // A direction change at the same size changes the count: the buffer follows, so that no kernel
    // writes beyond it.
    if (agentBuffer_ && agentBuffer_->Count() != agentCount_) agentBuffer_.reset();
    if (!agentBuffer_) {
        agentBuffer_ = Engine::ComputeBuffer::Create(agentCount_, kAgentBytes);
        made = true;
    }
    if (!agentBuffer_) return false;
    // With nothing made anew the agents keep the state of the last render; dispatching Init here
    // would restart them every frame.
    if (!made) return true;
    auto cs = GPU::ComputeAssets::Get(GPU::ComputeAssets::PixelSorting);
    if (!cs) return false;
    const int kernel = cs->FindKernel(GPU::GBKHelper::GetKernelNameByChannel("Init", SelectThreadCount(agentCount_)));
    if (kernel < 0) return false;
    cmd.SetComputeBufferParam(cs, kernel, "AgentBuffer", agentBuffer_);
    cmd.SetComputeTextureParam(cs, kernel, "Image", imageBuffer_);
    cmd.SetComputeIntParam(cs, "direction", Direction());
    cmd.SetComputeFloatParam(cs, "width", static_cast<float>(w));
    cmd.SetComputeFloatParam(cs, "height", static_cast<float>(h));
    // Dispatch counts groups, not agents: 1080 agents in groups of 8 take 135 groups. The floor of
    // 1 keeps the division valid.
    const unsigned gx = std::max(GPU::GBKHelper::GetThreadGroupSizeVector(*cs, kernel).x, 1u);
    cmd.DispatchCompute(cs, kernel, agentCount_ / static_cast<int>(gx), 1, 1);
    return true;
}

void AEPixelSorting::Render(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source,
                            const Engine::RenderTargetIdentifier& target, bool) {
    using namespace ParamRead;
    int w = 0, h = 0;
    auto cs = GPU::ComputeAssets::Get(GPU::ComputeAssets::PixelSorting);
    if (!cs || !CheckInitResource(cmd, source, w, h)) {
        Engine::Log::Once(Engine::LogType::Error, "pixel sorting: can't make its picture, agents or kernels");
        cmd.Blit(source, target);
        return;
    }
    const int kernel = cs->FindKernel(GPU::GBKHelper::GetKernelNameByChannel("Sort", SelectThreadCount(agentCount_)));
    if (kernel < 0) {
        cmd.Blit(source, target);
        return;
    }
    cmd.SetComputeBufferParam(cs, kernel, "AgentBuffer", agentBuffer_);
    cmd.SetComputeTextureParam(cs, kernel, "Image", imageBuffer_);
    // This must be recorded before the Sort dispatches, which work on the picture in place.
    cmd.Blit(source, imageBuffer_, packMat_);
    const int direction = Direction(), order = Engine::SaturateToInt(std::trunc(Float(de_, "_order")));
    cmd.SetComputeIntParam(cs, "direction", direction);
    cmd.SetComputeIntParam(cs, "order", order);
    cmd.SetComputeFloatParam(cs, "decayAmount", Float(de_, "_decay") * 0.1f);
    cmd.SetComputeFloatParam(cs, "valueThreshold", Float(de_, "_threshold"));
    cmd.SetComputeFloatParam(cs, "hueSimilarityRange", Float(de_, "_amount"));
    cmd.SetComputeFloatParam(cs, "width", static_cast<float>(w));
    cmd.SetComputeFloatParam(cs, "height", static_cast<float>(h));
    // The agents walk across the axis they are not spread along, so direction 0 takes one step per
    // column.
    const int lines = direction == 0 ? w : h;
    const int groups = agentCount_ /
                       static_cast<int>(std::max(GPU::GBKHelper::GetThreadGroupSizeVector(*cs, kernel).x, 1u));
    for (int k = 0; k < lines; ++k) {
        const int c = order == 0 ? k : lines - 1 - k;
        cmd.SetComputeFloatParam(cs, "currentColumn", static_cast<float>(c));
        cmd.DispatchCompute(cs, kernel, groups, 1, 1);
    }
    cmd.SetGlobalTexture("_outputTexture", imageBuffer_);
    cmd.Blit(source, target, Mat());
}

} // namespace Quorvel::AE
