#include "media/FlowSolverChoice.h"

#include "engine/gpu/GfxContext.h"
#include "engine/gpu/GpuCaps.h"
#include "engine/gpu/RenderTexture.h"
#include "engine/gpu/Texture.h"
#include "engine/log/Log.h"
#include "engine/prefs/Prefs.h"
#include "media/native/QVVision.h"
#include "model/nodes/media/NodeMediaVideo.h"
#include "render/flow/GPUOF.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace Quorvel::Native {

namespace {

// The flow of a motion-blurred layer: 200 pixels on the short side, four levels, five
// linearisations; the native solver with its twenty inner iterations.
constexpr int kW = 356, kH = 200;

// A smooth two-colour pattern moved by (dx, dy) pixels (RGB24, row 0 on top).
std::vector<std::uint8_t> Pattern(float dx, float dy) {
    std::vector<std::uint8_t> rgb(size_t(kW) * kH * 3);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const float u = static_cast<float>(x) - dx, v = static_cast<float>(y) - dy;
            const float g = 0.5f + 0.2f * std::sin(u * 0.09f + std::cos(v * 0.04f)) + 0.2f * std::sin(v * 0.07f);
            const auto c = static_cast<std::uint8_t>(std::lround(std::clamp(g, 0.0f, 1.0f) * 255.0f));
            std::uint8_t* p = &rgb[(size_t(y) * kW + size_t(x)) * 3];
            p[0] = c;
            p[1] = static_cast<std::uint8_t>(255 - c);
            p[2] = c / 2;
        }
    return rgb;
}

using Clock = std::chrono::steady_clock;
double Since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// Seconds of one flow between the pair on each solver, the better of two runs (the first GPU run
// also builds its program and targets, and is not counted); a negative GPU time when the GPU flow
// cannot run.
void TimeBoth(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b, double& gpu, double& cpu) {
    gpu = -1.0;
    auto upload = [](const std::vector<std::uint8_t>& rgb) {
        auto t = Engine::Texture2D::Create(kW, kH, Engine::TextureFormat::RGB24);
        if (t && t->LoadRawData(rgb.data(), rgb.size())) t->Apply();
        return t;
    };
    Renderer::GPUOF of;
    Renderer::GPUOF::Settings s;
    s.width = kW;
    s.height = kH;
    const auto ta = upload(a), tb = upload(b);
    if (ta && tb && of.Init(s)) {
        auto flow = of.Coarse2FineFlow(ta, tb);
        // Reading the field back waits for every pass before it.
        if (flow && !flow->ReadRGBAFloat().empty()) {
            for (int i = 0; i < 2; ++i) {
                const auto t0 = Clock::now();
                flow = of.Coarse2FineFlow(ta, tb);
                if (!flow || flow->ReadRGBAFloat().empty()) break;
                const double t = Since(t0);
                gpu = gpu < 0.0 ? t : std::min(gpu, t);
            }
        }
    }
    of.Release();
    const qv_of_params p{0.02f, 5, 20, 0.5f, 0.15f, 24, 1, 0, kW, kH};
    std::vector<float> field(size_t(kW) * kH * 2);
    cpu = -1.0;
    for (int i = 0; i < 2; ++i) {
        const auto t0 = Clock::now();
        qv_of_compute(&p, a.data(), b.data(), kW, kH, field.data());
        const double t = Since(t0);
        cpu = cpu < 0.0 ? t : std::min(cpu, t);
    }
}

} // namespace

std::string FlowSolverChoice::Device() {
    if (!Engine::GfxContext::Current()) return "";
    const Engine::GpuCaps& caps = Engine::GpuCaps::Get();
    return caps.vendor + " / " + caps.renderer + " / " + caps.version;
}

bool FlowSolverChoice::GpuIsFaster() {
    const std::string device = Device();
    if (device.empty()) return false;
    const std::string kept = Engine::Prefs::GetString(Key);
    const size_t bar = kept.find('|');
    if (bar != std::string::npos && kept.compare(bar + 1, std::string::npos, device) == 0) {
        const std::string solver = kept.substr(0, bar);
        if (solver == "gpu" || solver == "cpu") return solver == "gpu";
    }
    double gpu = 0.0, cpu = 0.0;
    TimeBoth(Pattern(0.0f, 0.0f), Pattern(7.0f, 3.0f), gpu, cpu);
    const bool onGpu = gpu >= 0.0 && gpu <= cpu;
    char line[160];
    std::snprintf(line, sizeof line, "optical flow: the %s solver is the faster here (GPU %.1f ms, native %.1f ms)",
                  onGpu ? "GPU" : "native", gpu * 1000.0, cpu * 1000.0);
    Engine::Log::Info(line);
    // A GPU flow that could not run at all is not kept: the next context may run it.
    if (gpu >= 0.0) Engine::Prefs::SetString(Key, std::string(onGpu ? "gpu" : "cpu") + "|" + device);
    return onGpu;
}

bool FlowSolverChoice::FlowOnGpu(const Logic::NodeMediaVideo& layer) {
    return layer.IsGPUAccelerated() && GpuIsFaster();
}

} // namespace Quorvel::Native
