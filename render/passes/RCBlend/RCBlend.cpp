/*
 * Draws a layer's picture over its parent with the blend prop's material, recorded on the shared
 * buffer. Render does this when its prop is a DataBlend and copies the source otherwise. Composite
 * binds the prop's values and both pictures, then blits with a material copy whose keyword
 * SelectMode picks. SelectMode and ModeAndOpacity take the mode from the same helper, so they
 * agree on which modes have a variant.
 */
#include "render/passes/RCBlend/RCBlend.h"

#include "model/nodes/draw/DataBlend.h"
#include "model/params/PEnum.h"
#include "model/params/PFloat.h"
#include "render/RenderManager.h"

namespace Quorvel::Renderer {

void RCBlend::Render(const RenderTargetIdentifier& source, const RenderTargetIdentifier& target) {
    if (auto* blend = dynamic_cast<Data::DataBlend*>(Prop().get())) Composite(*blend, source, target);
    else Copy(source, target);
}

void RCBlend::Composite(Data::DataBlend& blend, const RenderTargetIdentifier& source,
                        const RenderTargetIdentifier& target, const LayerBounds::Area& area) {
    auto cmd = RenderManager::SharedCommandBuffer;
    if (!cmd) return;
    blend.SetShader(source, *cmd);
    cmd->SetGlobalTexture("_source", source);
    cmd->SetGlobalTexture("_dst", target);
    auto mat = blend.GetMaterial();
    if (!mat) return;
    // Copied so that the mode's keyword does not stay on the prop's material for later draws.
    Engine::Material variant(*mat);
    SelectMode(variant, blend);
    cmd->Blit(source, target, &variant, -1, 0, 0, area);
}

namespace {
// The mode SetShader binds when it has a program variant of its own, else -1.
int VariantMode(Data::DataBlend& blend) {
    // A missing parameter and an index outside the mode list both give -1; with 20 modes, 19 is
    // the last one accepted.
    auto m = blend.Get<Data::PEnum>("_blend_mode");
    const int mode = m ? m->GetShaderBinding().i : -1;
    return mode >= 0 && mode < static_cast<int>(Data::DataBlend::BlendModes().size()) ? mode : -1;
}
} // namespace

void RCBlend::SelectMode(Engine::Material& mat, Data::DataBlend& blend) {
    const int m = VariantMode(blend);
    // Mode 3 enables "_BLEND_MODE_3"; for -1 the material keeps the keywords it has.
    if (m >= 0) mat.EnableKeyword("_BLEND_MODE_" + std::to_string(m));
}

bool RCBlend::ModeAndOpacity(Data::DataBlend& blend, int& mode, float& opacity) {
    mode = VariantMode(blend);
    const auto o = blend.Get<Data::PFloat>("_opacity");
    const auto binding = o ? o->GetShaderBinding() : Data::ShaderBinding{};
    // The opacity may be bound as an integer or a float, so an integer 1 becomes 1.0. Both outputs
    // are written even when the result is false.
    opacity = binding.kind == Data::ShaderBinding::Kind::Int ? static_cast<float>(binding.i) : binding.f;
    return mode >= 0 && binding.kind != Data::ShaderBinding::Kind::None;
}

} // namespace Quorvel::Renderer
