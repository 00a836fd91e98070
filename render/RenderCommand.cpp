#include "render/RenderCommand.h"

#include "engine/log/Log.h"
#include "render/RenderManager.h"

#include <array>

namespace Quorvel::Renderer {

using namespace Engine;

namespace {
std::array<RenderCommand::Factory, kRenderCommandCount>& Factories() {
    static std::array<RenderCommand::Factory, kRenderCommandCount> f;
    return f;
}

CommandBuffer* Cmd() { return RenderManager::SharedCommandBuffer.get(); }
} // namespace

const char* ToString(ERenderCommand kind) {
    static const char* names[] = {"TexSource",   "Color",         "Effect",       "EffectMask", "Transform2D",
                                  "Blend",       "Shape",         "ShapeMask",    "ViewRender", "HumanClip",
                                  "ColorCurve",  "ColorMask",     "Paint",        "Mesh",       "Saber",
                                  "Flow",        "RotoBrush",     "ColorGrading", "Fracturer",  "CustomLut",
                                  "Particulate", "AudioSpectrum", "Shatter",      "Shape2",     "PathMirror",
                                  "Twitch"};
    const int i = static_cast<int>(kind);
    return i >= 0 && i < kRenderCommandCount ? names[i] : "Unknown";
}

RenderCommand::RenderCommand(ERenderCommand kind, std::shared_ptr<IRenderProperty> prop)
    : kind_(kind), prop_(std::move(prop)) {}

void RenderCommand::Render(const RenderTargetIdentifier& source, const RenderTargetIdentifier& target) {
    Copy(source, target);
}

std::shared_ptr<RenderCommand> RenderCommand::Create(ERenderCommand kind, std::shared_ptr<IRenderProperty> prop) {
    const int i = static_cast<int>(kind);
    if (i >= 0 && i < kRenderCommandCount && Factories()[static_cast<size_t>(i)]) {
        if (auto pass = Factories()[static_cast<size_t>(i)](prop)) return pass;
    }
    return std::make_shared<RenderCommand>(kind, std::move(prop));
}

void RenderCommand::Register(ERenderCommand kind, Factory factory) {
    const int i = static_cast<int>(kind);
    if (i >= 0 && i < kRenderCommandCount) Factories()[static_cast<size_t>(i)] = std::move(factory);
}

void RenderCommand::Copy(const RenderTargetIdentifier& source, const RenderTargetIdentifier& target) {
    if (auto cmd = Cmd()) cmd->Blit(source, target);
}

void RenderCommand::Clear(const RenderTargetIdentifier& target) {
    auto cmd = Cmd();
    if (!cmd) return;
    cmd->SetRenderTarget(target);
    cmd->ClearRenderTarget(false, true, glm::vec4(0.0f));
}

void RenderCommand::FillColor(const RenderTargetIdentifier& target, const glm::vec4& color) {
    auto cmd = Cmd();
    if (!cmd) return;
    cmd->SetGlobalInt("_fill_type", 0);
    cmd->SetGlobalColor("_fill_color", color);
    cmd->Blit(RenderTargetIdentifier(), target, RenderManager::GetMat("color"), -1);
}

void RenderCommand::Blend(const RenderTargetIdentifier& source, const RenderTargetIdentifier& target,
                          const LayerBounds::Area& area) {
    auto cmd = Cmd();
    if (!cmd) return;
    cmd->SetGlobalTexture("_g_SrcTex", source);
    cmd->SetGlobalTexture("_g_DstTex", target); // read through a copy (the feedback guard)
    cmd->Blit(source, target, RenderManager::GetMat("_blend"), -1, 0, 0, area);
}

void RenderCommand::BlendAdditive(const RenderTargetIdentifier& source, const RenderTargetIdentifier& target) {
    auto cmd = Cmd();
    if (!cmd) return;
    cmd->SetGlobalTexture("_g_SrcTex", source);
    cmd->SetGlobalTexture("_g_DstTex", target);
    cmd->Blit(source, target, RenderManager::GetMat("_blend_add"), -1);
}

std::string RenderCommand::DoGaussianBlur(const RenderTargetIdentifier& source, int width, int height, float radius,
                                          const std::string& name) {
    auto cmd = Cmd();
    if (!cmd) return name;
    RenderManager::GetTempRT(name, -1, -1);
    if (!(radius >= 0.0001f)) { // also NaN: nothing to blur
        cmd->Blit(source, name);
        return name;
    }
    auto mat = RenderManager::GetMat("gaussian_blur_auto", "Quorvel/Effect/");
    cmd->SetGlobalFloat("_blur_amount", radius);
    cmd->SetGlobalVector("_resolution", glm::vec4(static_cast<float>(width), static_cast<float>(height), 0, 0));
    cmd->SetGlobalTexture("_inputImg", source);
    const int hw = std::max(1, width / 2), hh = std::max(1, height / 2);
    RenderManager::GetTempRT("_downImg", hw, hh);
    RenderManager::GetTempRT("_hblur", hw, hh);
    RenderManager::GetTempRT("_vblur", hw, hh);
    cmd->Blit(source, "_downImg", mat, 0);
    cmd->Blit("_downImg", "_hblur", mat, 1);
    cmd->Blit("_hblur", "_vblur", mat, 2);
    cmd->Blit("_vblur", name, mat, 3);
    RenderManager::ReleaseTempRT("_downImg");
    RenderManager::ReleaseTempRT("_hblur");
    RenderManager::ReleaseTempRT("_vblur");
    return name;
}

void RenderCommand::ClippingMask(const RenderTargetIdentifier& source, const RenderTargetIdentifier& mask) {
    auto cmd = Cmd();
    if (!cmd) return;
    cmd->SetGlobalTexture("_clip_mask", mask);
    RenderManager::GetTempRT("clip_temp", -1, -1);
    cmd->Blit(source, "clip_temp", RenderManager::GetMat("_clipping_mask"), -1);
    cmd->Blit("clip_temp", source);
    RenderManager::ReleaseTempRT("clip_temp");
}

} // namespace Quorvel::Renderer
