/*
 * Draws layer styles from a blurred copy of the source for the shadow plus one prepared buffer per
 * enabled style, all combined by a final material pass. The glass style takes a separate route:
 * GlassProp finds the prop, RenderGlass evaluates its parameters at the layer's time, and
 * DrawGlass does the drawing with its own material. Shader inputs travel as global values and
 * textures, so they must be set before the blit that reads them.
 */
#include "props/effects/AEStyles.h"

#include "model/ProjectConfig.h"
#include "model/params/PColor.h"
#include "props/effects/AEParamRead.h"
#include "render/RenderCommand.h"
#include "render/RenderManager.h"

namespace Quorvel::AE {

namespace {
// Ties a style's switch parameter to the temporary target it is drawn into, the global texture
// name the composite reads and the material pass that fills it.
struct StylePass {
    const char* enabled;
    const char* buffer;
    const char* binding;
    int pass;
};
// In the order the styles are prepared.
constexpr StylePass kPasses[] = {{"_outline/_outline_enabled", "DistBuff", "_hdist", 0},
                                 {"_bevel/_bevel_enabled", "xDistBuff", "_xdist", 1},
                                 {"_glow/_glow_enabled", "rDistBuff", "_rdist", 2},
                                 {"_glow_inner/_glow_inner_enabled", "rDistBuff2", "_rdist2", 3}};

void SetResolution(Engine::CommandBuffer& cmd) {
    int w = 0, h = 0;
    ProjectConfig::Instance().GetRes(w, h, false);
    cmd.SetGlobalVector("_resolution", glm::vec4(static_cast<float>(w), static_cast<float>(h), 0.0f, 0.0f));
}
} // namespace

bool AEStyles::IsOld(const Data::NData& prop) {
    // A prop with no recorded version counts as 1.0.0 and so as old.
    return prop.OriVersion.value_or(Engine::Serial::Version(1, 0, 0)) < kScaledShadow;
}

Data::DataEffect* AEStyles::GlassProp(const std::vector<std::shared_ptr<Data::NData>>& props) {
    for (const auto& p : props) {
        auto* e = dynamic_cast<Data::DataEffect*>(p.get());
        // Only the first match decides: if it is hidden or its glass is off, the result is null
        // even when a later prop would qualify.
        if (!e || !e->AE() || e->AE()->Name != "_LayerStyles2") continue;
        return !e->Hided && ParamRead::Float(e, "_glass/_glass_enabled") > 0.0f ? e : nullptr;
    }
    return nullptr;
}

void AEStyles::Init(Data::NData* data) {
    AssetEffect::Init(data);
    de_ = dynamic_cast<Data::DataEffect*>(data);
}

void AEStyles::Render(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source,
                      const Engine::RenderTargetIdentifier& target, bool) {
    using Renderer::RenderManager;
    // A missing prop also ends here, because the code below dereferences de_.
    if (Name == "_LayerStyles" || !de_) {
        cmd.Blit(source, target, Mat());
        return;
    }
    const bool old = IsOld(*de_);
    int w = 0, h = 0;
    ProjectConfig::Instance().GetRes(w, h, false);
    const std::string blurred = Renderer::RenderCommand::DoGaussianBlur(
        source, w, h, ShadowRadius(*de_, ParamRead::Float(de_, "_shadow/_shadow_blur")), "_bluredTex");
    cmd.SetGlobalTexture("_bluredTex", blurred);
    // The resolution goes into the shared command buffer when there is one, not into cmd.
    if (auto shared = RenderManager::SharedCommandBuffer) SetResolution(*shared);
    bool on[4];
    // The switches are read once, so the release loop below frees exactly the targets that were
    // acquired.
    for (int i = 0; i < 4; ++i) on[i] = ParamRead::Float(de_, kPasses[i].enabled) > 0.0f;
    cmd.SetGlobalInt("_old_version", old ? 1 : -1);
    for (int i = 0; i < 4; ++i) {
        // A disabled style leaves its global texture binding as it was; the composite pass gets no
        // replacement for it here.
        if (!on[i]) continue;
        RenderManager::GetTempRT(kPasses[i].buffer, -1, -1, Engine::FilterMode::Bilinear, 1);
        cmd.Blit(source, kPasses[i].buffer, Mat(), kPasses[i].pass);
        cmd.SetGlobalTexture(kPasses[i].binding, kPasses[i].buffer);
    }
    cmd.Blit(source, target, Mat(), 4);
    for (int i = 0; i < 4; ++i)
        if (on[i]) RenderManager::ReleaseTempRT(kPasses[i].buffer);
    RenderManager::ReleaseTempRT(blurred);
}

void AEStyles::RenderGlass(Data::DataEffect& ge, Engine::CommandBuffer& cmd,
                           const Engine::RenderTargetIdentifier& source, const Engine::RenderTargetIdentifier& target) {
    const float time = ParamRead::LayerTime(&ge);
    // A colour parameter the prop lacks evaluates to white.
    auto color = [&](const char* name) {
        auto p = ge.Get<Data::PColor>(std::string("_glass/") + name);
        const Data::Color c = p ? p->EvalColor(time) : Data::Color::White();
        return glm::vec4(c.r, c.g, c.b, c.a);
    };
    auto value = [&](const char* name) { return ParamRead::FloatAt(&ge, std::string("_glass/") + name, time); };
    GlassValues v;
    v.radius = value("_glass_radius");
    v.angle = value("_glass_angle");
    v.diffuse = color("_glass_diffuse_color");
    v.specular = color("_glass_specular_color");
    v.intensity = value("_glass_intensity");
    v.elevation = value("_glass_elevation");
    v.specularAmount = value("_glass_specular");
    v.shine = value("_glass_shine");
    v.refraction = value("_glass_refraction");
    v.fill = value("_glass_fill");
    DrawGlass(cmd, source, target, v);
}

// Works on copies and a separate output, so source is never written and target is changed only by
// the final Blend. The temporary targets use the default size (-1, -1) and are released at the
// end.
void AEStyles::DrawGlass(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source,
                         const Engine::RenderTargetIdentifier& target, const GlassValues& v) {
    using Renderer::RenderManager;
    auto m = RenderManager::GetMat("layer_style_glass", "Quorvel/Effect/");
    for (const char* t : {"xDistBuff", "temp_glass_target", "temp_input"})
        RenderManager::GetTempRT(t, -1, -1, Engine::FilterMode::Bilinear, 1);
    SetResolution(cmd);
    cmd.SetGlobalFloat("_glass_radius", v.radius);
    cmd.SetGlobalFloat("_glass_angle", v.angle);
    cmd.SetGlobalColor("_glass_diffuse_color", v.diffuse);
    cmd.SetGlobalColor("_glass_specular_color", v.specular);
    cmd.SetGlobalFloat("_glass_intensity", v.intensity);
    cmd.SetGlobalFloat("_glass_elevation", v.elevation);
    cmd.SetGlobalFloat("_glass_specular", v.specularAmount);
    cmd.SetGlobalFloat("_glass_shine", v.shine);
    cmd.SetGlobalFloat("_glass_refraction", v.refraction);
    cmd.SetGlobalFloat("_glass_fill", v.fill);
    cmd.Blit(source, "temp_input");
    cmd.SetGlobalTexture("_input", "temp_input");
    // Pass 0 fills the buffer that pass 1 reads as "_xdist". The bevel style uses the same target
    // and binding names, so drawing glass replaces that global binding.
    cmd.Blit("temp_input", "xDistBuff", m, 0);
    cmd.SetGlobalTexture("_xdist", "xDistBuff");
    // The material reads the picture already in target while it draws, which is why pass 1 writes
    // to its own temporary target instead of straight into target.
    cmd.SetGlobalTexture("_comp", target);
    cmd.Blit("temp_input", "temp_glass_target", m, 1);
    Renderer::RenderCommand::Blend("temp_glass_target", target);
    for (const char* t : {"xDistBuff", "temp_glass_target", "temp_input"}) RenderManager::ReleaseTempRT(t);
}

} // namespace Quorvel::AE
