/*
 * Draws a colour mask through the prop's material and then, if switched on, cleans its edge and
 * fills it. Without refinement or fill, one blit goes straight to the target. Otherwise the mask
 * is drawn into a temporary texture, and denoise, blur and fill run in that order, each reading
 * the latest result. The `written` flag tells whether that result is still in the temporary
 * texture or already in the target. Each step must point "_SourceTex" at its input before it
 * blits.
 */
#include "props/shapes/RCColorMask.h"

#include "model/params/ParamRead.h"
#include "model/ProjectConfig.h"
#include "model/params/NData.h"
#include "model/params/PColor.h"
#include "props/shapes/ShapeShader.h"
#include "render/RenderManager.h"

#include <cmath>

namespace Quorvel::Renderer {

using Shapes::ShapeShader;

namespace {

// Denoise and blur settings at or below this value skip their pass.
constexpr float kMinStep = 0.005f;

// A Gaussian of sigma 7 over 25 taps, its outermost taps zero.
const std::vector<float>& BlurKernel() {
    static const std::vector<float> k = [] {
        std::vector<float> v(25, 0.0f);
        // The divisor 98 is 2 * 7 * 7, and 0.39894 is about 1 / sqrt(2 * pi). The middle tap is
        // about 0.057; i = 11 fills taps 1 and 23, which leaves 0 and 24 at zero.
        for (int i = 0; i < 12; ++i)
            v[12 + i] = v[12 - i] = std::exp(-static_cast<float>(i * i) / 98.0f) * 0.39894f / 7.0f;
        return v;
    }();
    return k;
}

} // namespace

void RCColorMask::Render(const RenderTargetIdentifier& source, const RenderTargetIdentifier& target) {
    auto cmd = RenderManager::SharedCommandBuffer;
    auto* prop = dynamic_cast<Data::NData*>(Prop().get());
    auto mat = Prop() ? Prop()->GetMaterial() : nullptr;
    // Without a command buffer, prop or material the source is copied, so the target still gets a
    // picture.
    if (!cmd || !prop || !mat) {
        Copy(source, target);
        return;
    }
    Prop()->SetShader(source, *cmd);
    const bool refine = prop->Params.contains("_refine") && Data::BoolOf(*prop, "_refine/_enable");
    const bool fill = prop->Params.contains("_refine") && Data::BoolOf(*prop, "_fill/_enable");
    cmd->SetGlobalTexture("_SourceTex", source);
    if (!refine && !fill) {
        cmd->Blit(source, target, mat, 0);
        return;
    }
    const std::string keyed = "temp_color_mask";
    RenderManager::GetTempRT(keyed, -1, -1, Engine::FilterMode::Bilinear, 1);
    Clear(keyed);
    cmd->Blit(source, keyed, mat, 0);
    auto clean = RenderManager::GetMat("refine", "Quorvel/RenderCommand/");
    bool written = false;
    // Has to be called again at each step, because its answer changes once a step has written the
    // target.
    auto input = [&]() { return written ? target : RenderTargetIdentifier(keyed); };
    if (refine && clean) {
        const float d = Data::FloatOf(*prop, "_refine/_denoise", 0.0f);
        if (d > kMinStep) {
            cmd->SetGlobalTexture("_SourceTex", keyed);
            cmd->SetGlobalFloat("_denoise_threshold", d);
            cmd->SetGlobalFloat("_denoise_radius", 5.0f);
            cmd->Blit(keyed, target, clean, 2);
            written = true;
        }
        const float b = Data::FloatOf(*prop, "_refine/_blur", 0.0f);
        if (b > kMinStep) {
            const auto& k = BlurKernel();
            float z = 0.0f;
            // The cut-off tails leave the sum near 0.90, not 1, so the shader is given the sum
            // along with the kernel.
            for (float v : k) z += v;
            int w = 0, h = 0;
            ProjectConfig::Instance().GetRes(w, h, true);
            const RenderTargetIdentifier in = input();
            cmd->SetGlobalFloat("_z", z);
            cmd->SetGlobalFloatArray("_kernel", k);
            cmd->SetGlobalFloat("_blur_amount", 2.0f * b);
            cmd->SetGlobalTexture("_SourceTex", in);
            cmd->SetGlobalVector("_resolution", glm::vec4(static_cast<float>(w), static_cast<float>(h), 0.0f, 0.0f));
            RenderManager::GetTempRT("gaussian_buffer", -1, -1, Engine::FilterMode::Bilinear, 1);
            // The blur takes two passes through its own buffer. Its input may already be the
            // target, which cannot be read and written in the same blit.
            cmd->Blit(in, "gaussian_buffer", clean, 0);
            cmd->SetGlobalTexture("gaussian_buffer", "gaussian_buffer");
            cmd->Blit("gaussian_buffer", target, clean, 1);
            RenderManager::ReleaseTempRT("gaussian_buffer");
            written = true;
        }
    }
    if (fill && clean) {
        const RenderTargetIdentifier in = input();
        auto color = prop->Get<Data::PColor>("_fill/_color");
        const Data::Color c = color ? color->EvalColor() : Data::Color::White();
        RenderManager::GetTempRT("temp_dialte_buffer", -1, -1, Engine::FilterMode::Bilinear, 1);
        cmd->SetGlobalTexture("_SourceTex", in);
        cmd->SetGlobalColor("_fill_color", glm::vec4(c.r, c.g, c.b, c.a));
        // The fill also goes through a buffer, as its input is the target whenever denoise or blur
        // has run.
        cmd->Blit(in, "temp_dialte_buffer", clean, 3);
        cmd->Blit("temp_dialte_buffer", target);
        RenderManager::ReleaseTempRT("temp_dialte_buffer");
        written = true;
    }
    // Reached when refinement is on but both strengths are too small, say 0.002, and fill is off,
    // or when the "refine" material is missing. The mask is then drawn directly, as in the plain
    // case.
    if (!written) {
        cmd->SetGlobalTexture("_SourceTex", source);
        cmd->Blit(source, target, mat, 0);
    }
    RenderManager::ReleaseTempRT(keyed);
}

} // namespace Quorvel::Renderer
