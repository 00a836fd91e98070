/*
 * Blurs the layer into a temporary target, then gives both the layer and the blur to the asset's
 * shader in a single blit. Init hooks "_preset", and a later choice there overwrites "_amount" and
 * "_radius", so the preset index itself plays no part in Render.
 */
#include "props/effects/AEUnSharpMask.h"

#include "model/ProjectConfig.h"
#include "engine/base/Numbers.h"
#include "model/params/PEnum.h"
#include "props/effects/AEParamRead.h"
#include "render/RenderCommand.h"
#include "render/RenderManager.h"

namespace Quorvel::AE {

AEUnSharpMask::Preset AEUnSharpMask::PresetValues(int index) {
    if (index == 0) return {1.0f, 2.0f};
    if (index == 1) return {1.0f, 20.0f};
    return {0.1f, 500.0f};
}

void AEUnSharpMask::Init(Data::NData* data) {
    AssetEffect::Init(data);
    de_ = dynamic_cast<Data::DataEffect*>(data);
    if (auto preset = de_ ? de_->Get<Data::PEnum>("_preset") : nullptr)
        preset->SetOnValueChanged(Data::MakeValueChanged(
            [this](const std::string& name, Data::EDataChange change) { OnSetPreset(name, change); }));
}

// Clears the callback Init installed, which captures this.
void AEUnSharpMask::Release() {
    // The parameter outlives this instance.
    if (auto preset = de_ ? de_->Get<Data::PEnum>("_preset") : nullptr) preset->SetOnValueChanged(nullptr);
}

void AEUnSharpMask::OnSetPreset(const std::string&, Data::EDataChange change) {
    // Keyframe notifications are ignored, so they cannot overwrite amounts and radii.
    if (change == Data::EDataChange::KeyFrame || !de_) return;
    auto preset = de_->Get<Data::PEnum>("_preset");
    if (!preset) return;
    // Out-of-range indices, negative ones included, end in the third preset.
    const Preset v = PresetValues(Engine::SaturateToInt(preset->Eval(ParamRead::LayerTime(de_))));
    if (auto p = de_->Get<Data::AnimParam>("_amount")) p->Set(v.amount, true);
    if (auto p = de_->Get<Data::AnimParam>("_radius")) p->Set(v.radius, true);
}

void AEUnSharpMask::Render(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source,
                           const Engine::RenderTargetIdentifier& target, bool) {
    const float r = ParamRead::Float(de_, "_radius");
    int w = 0, h = 0;
    ProjectConfig::Instance().GetRes(w, h, false);
    // The presets' radii of 2, 20 and 500 become 0.02, 0.2 and 5 pixels.
    const std::string n = Renderer::RenderCommand::DoGaussianBlur(source, w, h, r * 0.01f, "_bluredTex");
    cmd.SetGlobalTexture("_bluredTex", n);
    cmd.Blit(source, target, Mat());
    // Released only after the blit that samples it is recorded.
    Renderer::RenderManager::ReleaseTempRT(n);
}

} // namespace Quorvel::AE
