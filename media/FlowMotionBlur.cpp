#include "media/FlowMotionBlur.h"

#include "engine/gpu/GfxContext.h"
#include "model/nodes/media/NodeMediaVideo.h"

#include <algorithm>
#include <chrono>

namespace Quorvel::Native {

namespace {
bool Upload(std::shared_ptr<Engine::Texture2D>& tex, const std::uint8_t* rgb, int w, int h) {
    if (!tex || tex->Width() != w || tex->Height() != h)
        tex = Engine::Texture2D::Create(w, h, Engine::TextureFormat::RGB24);
    if (!tex || !tex->LoadRawData(rgb, static_cast<size_t>(w) * static_cast<size_t>(h) * 3)) return false;
    tex->Apply();
    return true;
}

bool Target(std::shared_ptr<Engine::RenderTexture>& rt, int w, int h) {
    if (!rt || rt->Width() != w || rt->Height() != h) rt = Engine::RenderTexture::Create(w, h);
    return rt != nullptr;
}
} // namespace

float FlowMotionBlur::ReachOf(float length, int flowW, int flowH) {
    const float g = static_cast<float>(std::max(std::min(flowW, flowH), 1));
    const float l = std::clamp(g * 0.001f + (g * 0.05f - g * 0.001f) * std::clamp(0.9f * length, 0.0f, 1.0f), 0.5f,
                               50.0f);
    return l / (g * 0.05f);
}

bool FlowMotionBlur::Run(const Logic::NodeMediaVideo& layer, const std::uint8_t* last, const std::uint8_t* current,
                         int w, int h, bool newPair, float weight, bool gpuFlow, const std::vector<float>& cpuFlow,
                         int fw, int fh, std::vector<std::uint8_t>& out) {
    if (!Engine::GfxContext::Current() || !last || !current || w <= 0 || h <= 0) return false;
    const bool gpu = gpuFlow;
    int flowW = fw, flowH = fh;
    if (newPair || !flow_ || flowOnGpu_ != gpu) {
        flowOnGpu_ = gpu;
        if (!Upload(lastTex_, last, w, h) || !Upload(currentTex_, current, w, h)) return false;
        if (gpu) {
            if (!Prepare(layer)) return false;
            flow_ = gpu_.Coarse2FineFlow(lastTex_, currentTex_);
        } else {
            if (fw <= 0 || fh <= 0 || cpuFlow.size() < static_cast<size_t>(fw) * static_cast<size_t>(fh) * 2)
                return false;
            // The native field is in flow pixels; the passes read texture units.
            std::vector<float> uv(cpuFlow.begin(), cpuFlow.begin() + static_cast<std::ptrdiff_t>(fw) * fh * 2);
            for (size_t i = 0; i < uv.size(); i += 2) {
                uv[i] /= static_cast<float>(fw);
                uv[i + 1] /= static_cast<float>(fh);
            }
            if (!cpuFlowTex_ || cpuFlowTex_->Width() != fw || cpuFlowTex_->Height() != fh)
                cpuFlowTex_ = Engine::Texture2D::Create(fw, fh, Engine::TextureFormat::RG32F);
            if (!cpuFlowTex_ || !cpuFlowTex_->LoadRawData(uv.data(), uv.size() * sizeof(float))) return false;
            cpuFlowTex_->Apply();
            flow_ = cpuFlowTex_;
        }
    }
    if (!flow_) return false;
    if (gpu) {
        flowW = gpu_.Current().width;
        flowH = gpu_.Current().height;
    }
    // The gpu flow object also draws the passes that use a given field.
    if (!gpu_.Ready()) {
        Renderer::GPUOF::Settings s;
        s.width = std::max(flowW, 8);
        s.height = std::max(flowH, 8);
        s.levels = 1;
        if (!gpu_.Init(s)) return false;
    }
    std::shared_ptr<Engine::Texture> picture = currentTex_;
    if (layer.DoFrameMixInMB()) {
        if (!Target(mix_, w, h) || !gpu_.WarpOut(lastTex_, currentTex_, flow_, weight, mix_)) return false;
        picture = mix_;
    }
    const bool forward = layer.OFMBDirection == Logic::EOpticalFlowMBDirection::Forward;
    if (!Target(out_, w, h) ||
        !gpu_.MotionBlurOut(picture, flow_, ReachOf(layer.OFLength, flowW, flowH), layer.OFDispersion, forward, out_))
        return false;
    out = out_->ReadRGB24();
    return out.size() == static_cast<size_t>(w) * static_cast<size_t>(h) * 3;
}

bool FlowMotionBlur::Prepare(const Logic::NodeMediaVideo& layer) {
    const auto settings = Renderer::GPUOF::SettingsOf(layer);
    return (gpu_.Ready() && gpu_.Current() == settings) || gpu_.Init(settings);
}

float FlowMotionBlur::TimeOneFlow(const Logic::NodeMediaVideo& layer, const std::uint8_t* frame, int w, int h) {
    if (!frame || !Engine::GfxContext::Current() || !Prepare(layer) || !Upload(currentTex_, frame, w, h)) return 0.0f;
    const auto start = std::chrono::steady_clock::now();
    auto flow = gpu_.Coarse2FineFlow(currentTex_, currentTex_);
    // Reading one texel back waits for every pass before it.
    if (!flow || flow->ReadRGBAFloat().empty()) return 0.0f;
    flow_.reset(); // the field of the frame with itself is no pair's
    return std::chrono::duration<float>(std::chrono::steady_clock::now() - start).count();
}

void FlowMotionBlur::Release() {
    gpu_.Release();
    lastTex_.reset();
    currentTex_.reset();
    cpuFlowTex_.reset();
    flow_.reset();
    mix_.reset();
    out_.reset();
}

} // namespace Quorvel::Native
